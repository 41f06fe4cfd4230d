// The floor under the idle program: a bare Qt Widgets program with one main window of the program's size
// and a 15 ms timer of the default type whose slot does nothing. scripts/idle_cpu.sh runs it beside the
// program and reports the program's idle CPU as a multiple of this one's.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(1145, 810);
  window.show();
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &window, [] {});
  tick.start(15);
  return QApplication::exec();
}
