// Every window of the started program carries the program's icon (the picture its tray icon shows) in its
// title bar: the forms made with the main window as their parent and those made without one alike.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <string>

#include "tests/display/program_windows.h"

namespace {

QImage Picture(const QIcon& icon) {
  return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(WindowIcons, EveryWindowMadeAtStartCarriesTheTrayIconsPicture) {
  zvtest::ProgramWindows p;
  const QImage icon = Picture(p.form->windowIcon());
  ASSERT_FALSE(icon.isNull());
  int windows = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowType() == Qt::Popup) continue;  // menus have no title bar
    ++windows;
    const std::string name =
        w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
    const QImage own = Picture(w->windowIcon());
    EXPECT_TRUE(own == icon) << name << (own.isNull() ? " has no icon" : " has another icon");
  }
  EXPECT_GE(windows, 13) << "the main window and its twelve forms";
}

}  // namespace
