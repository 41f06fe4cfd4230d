#pragma once
#include <QApplication>
#include <cstdlib>

// One offscreen application for every benchmark that builds a window. It is never destroyed: torn down
// among the exit handlers, after Qt's own statics, it crashed once a window had been shown.
inline QApplication& GuiApp() {
  static int argc = 1;
  static char name[] = "zv_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}
