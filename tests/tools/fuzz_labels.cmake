# Read by ctest after the discovered tests: the mutation runs carry both
# labels (a list given to the discovery's PROPERTIES reaches ctest split
# into separate arguments, so the labels are set here).
foreach(t ${kivo_tests_tools_fuzz_TESTS})
  set_tests_properties(${t} PROPERTIES LABELS "tools;sanitizer")
endforeach()
