// Mouse input of the main window: the map's pop-up menu, the wheel zoom, and the side-panel labels,
// whose clicks reach the window because the labels themselves take no mouse input.
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include "display/main_form.h"
#include "display/map_image.h"

namespace {
// The label (or labelled panel) a click landed on: the nearest ancestor of the widget that has a name.
QWidget* NamedWidgetAt(QWidget* w, const QWidget* window) {
  while (w != nullptr && w != window) {
    if (!w->objectName().isEmpty() && w->objectName() != "imgMap") return w;
    w = w->parentWidget();
  }
  return nullptr;
}

bool IsRangeLabel(const QWidget* w) {
  return w != nullptr && (w->objectName() == "lbMapScaleTag" || w->objectName() == "lbMapScale");
}
}  // namespace

bool TForm1::SideLabelClick(const QString& name) {
  if (name == "lbMapScaleTag" || name == "lbPersistenceTag") {
    ShowConfigPage("tsOverlay");
  } else if (name == "lbSquelchTag") {
    ShowConfigPage("tsHardware");
  } else if (name == "lbSystime") {
    ShowConfigPage("tsProcess");
  } else if (name == "lbReceiverTag") {
    ConnectReceiver();
    update();
  } else {
    return false;
  }
  return true;
}

void TForm1::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  QWidget* target = NamedWidgetAt(childAt(p), this);
  if (event->button() == Qt::RightButton) {
    if (IsRangeLabel(target)) {
      popRange->popup(event->globalPosition().toPoint());
      event->accept();
      return;
    }
    // Strictly inside the map picture: its edges do not count.
    const QRect map(imgMap->mapTo(this, QPoint(0, 0)), imgMap->size());
    if (p.x() > map.left() && p.x() < map.left() + map.width() && p.y() > map.top() &&
        p.y() < map.top() + map.height()) {
      popMap->popup(event->globalPosition().toPoint());
      event->accept();
      return;
    }
  }
  pressedLabel_ = event->button() == Qt::LeftButton ? target : nullptr;
  QMainWindow::mousePressEvent(event);
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
  QWidget* pressed = pressedLabel_;
  pressedLabel_ = nullptr;
  if (event->button() == Qt::LeftButton && pressed != nullptr &&
      pressed == NamedWidgetAt(childAt(event->position().toPoint()), this) && SideLabelClick(pressed->objectName())) {
    event->accept();
    return;
  }
  QMainWindow::mouseReleaseEvent(event);
}

void TForm1::wheelEvent(QWheelEvent* event) {
  if (event->angleDelta().y() > 0) {
    lbZPlusClick();
  } else {
    lbZMinusClick();
  }
  event->accept();
}
