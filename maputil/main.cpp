/*
 * Starts Qt, shows the map control panel, and runs until quit.
 */
#include <QApplication>

#include "maputil/map_forms.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TfrmMain frmMain;
  frmMain.show();
  return app.exec();
}
