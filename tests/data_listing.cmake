# Read by ctest before any test program lists its cases (tests/CMakeLists.txt
# registers it first), with KIVO_TESTS_BINARY_DIR and KIVO_DEFAULT_DATA_DIR
# set. The programs list their cases when the tests run and keep the list
# until they are built again; the cases made per game follow the data folder,
# so when the data folder named now (KIVO_DATA, else the default beside the
# checkout) or the games in it differ from those of the kept lists, every kept
# list is dropped and each program lists its cases again. A missing data
# folder is said here, once.
if(NOT "$ENV{KIVO_DATA}" STREQUAL "")
  set(kivo_data "$ENV{KIVO_DATA}")
else()
  set(kivo_data "${KIVO_DEFAULT_DATA_DIR}")
endif()

set(kivo_listing "${kivo_data}")
foreach(kivo_sub roms 32x cd)
  file(GLOB_RECURSE kivo_files RELATIVE "${kivo_data}" "${kivo_data}/${kivo_sub}/*")
  list(SORT kivo_files)
  string(APPEND kivo_listing "\n${kivo_files}")
endforeach()
set(kivo_stamp "${KIVO_TESTS_BINARY_DIR}/data_listing.txt")
set(kivo_kept "")
if(EXISTS "${kivo_stamp}")
  file(READ "${kivo_stamp}" kivo_kept)
endif()
if(NOT kivo_kept STREQUAL kivo_listing)
  file(GLOB_RECURSE kivo_lists "${KIVO_TESTS_BINARY_DIR}/*_tests.cmake")
  if(kivo_lists)
    file(REMOVE ${kivo_lists})
  endif()
  file(WRITE "${kivo_stamp}" "${kivo_listing}")
endif()

if(NOT IS_DIRECTORY "${kivo_data}/roms")
  message(NOTICE "No data folder at ${kivo_data} (KIVO_DATA): the test cases made per game of the data "
                 "folder are not listed, and the tests that use its material skip. Set KIVO_DATA to the data "
                 "folder to run them.")
endif()
