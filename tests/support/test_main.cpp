/*
 * Runs all tests under a temporary environment, then deletes its folders and returns the tests'
 * result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_env.h"

int main(int argc, char** argv) {
  zvtest::SetUpTestEnvironment();
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  // Removal failures land here instead of throwing, so cleanup never changes the tests' exit code.
  std::error_code ec;
  std::filesystem::remove_all(zvtest::TestRoot(), ec);
  return rc;
}
