/*
 * Entry point for the GUI tests: isolates the environment, runs every test offscreen, then deletes
 * the temporary root it made.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "tests/support/test_env.h"

int main(int argc, char** argv) {
  // Headless: no test ever needs a real display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  zvtest::SetUpTestEnvironment();
  QApplication app(argc, argv);
  // Set after QApplication, which takes the locale from the environment.
  std::setlocale(LC_NUMERIC, "C");
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(zvtest::TestRoot(), ec);
  return rc;
}
