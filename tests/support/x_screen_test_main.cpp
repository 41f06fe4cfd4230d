#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "tests/support/test_env.h"
#include "tests/support/x_session.h"

// The program's windows on an X screen of the run's own, with no window manager: what the program does
// there is all that happens, nothing a manager would do for it.
int main(int argc, char** argv) {
  zvtest::SetUpTestEnvironment();
  bool listing = false;  // the tests' names only: no screen needed
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  int rc = 1;
  {
    std::unique_ptr<zvtest::XSession> screen;
    if (listing) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else {
      screen = std::make_unique<zvtest::XSession>(1024, 768, zvtest::Manager::None);
      if (!screen->Ok()) {
        std::fprintf(stderr, "no X screen could be started (Xvfb)\n");
        return 1;
      }
      setenv("DISPLAY", screen->Display().c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    rc = RUN_ALL_TESTS();
  }
  std::error_code ec;
  std::filesystem::remove_all(zvtest::TestRoot(), ec);
  return rc;
}
