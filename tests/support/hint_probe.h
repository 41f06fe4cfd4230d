#pragma once
// Whether a widget's hint (its tool tip) shows when the toolkit asks for it, as a resting mouse does.
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QWidget>

namespace zvtest {

// A hint shows when the widget's tool-tip event gets through to it.
inline bool HintShows(QWidget* w) {
  QToolTip::hideText();  // the toolkit hides a tip after a short delay
  for (int i = 0; i < 100 && QToolTip::isVisible(); ++i) QTest::qWait(10);
  const QPoint at = w->rect().center();
  QHelpEvent e(QEvent::ToolTip, at, w->mapToGlobal(at));
  QApplication::sendEvent(w, &e);
  return QToolTip::isVisible() && QToolTip::text() == w->toolTip();
}

}  // namespace zvtest
