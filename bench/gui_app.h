#pragma once
#include <QApplication>
#include <cstdlib>
#include <memory>

// One offscreen application for every benchmark that builds a window.
inline QApplication& GuiApp() {
  static int argc = 1;
  static char name[] = "zv_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *app;
}
