#include <gtest/gtest.h>

#include "cpu/m68k/m68k.h"
#include "support/data.h"

TEST(Build, LibraryLinksAndDataFolderIsReported) {
  EXPECT_GE(M68kStateSize(), 100u);
  // The data folder may be absent on a developer machine; that is not a failure.
  SUCCEED() << "data folder: " << kivo_test::DataDir();
}
