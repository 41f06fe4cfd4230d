/*
 * Suppresses tool tips per window. A filter object sits on the window and on each widget under it,
 * and it adds itself to any widget that later arrives as a child. Each ToolTip event is answered
 * by asking the callback about the widget's top-level window.
 */
#include "display/tool_tip_gate.h"

#include <QChildEvent>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <utility>

namespace {

class ToolTipGate : public QObject {
 public:
  ToolTipGate(QWidget* window, std::function<bool(const QWidget*)> blocked)
      : QObject(window), blocked_(std::move(blocked)) {
    Watch(window);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returns false, so the child-added event still reaches its widget.
    if (event->type() == QEvent::ChildAdded) {
      // A widget made under a watched one, or moved into it with whatever it holds already.
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child->isWidgetType()) Watch(static_cast<QWidget*>(child));
      return false;
    }
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
    // Returning true consumes the tool tip, so it never shows.
    return blocked_(static_cast<QWidget*>(watched)->window());
  }

 private:
  void Watch(QWidget* widget) {
    widget->installEventFilter(this);  // installing twice keeps one
    // findChildren searches the whole subtree, so a widget moved in with descendants has all of
    // them watched.
    for (QWidget* inner : widget->findChildren<QWidget*>()) inner->installEventFilter(this);
  }

  std::function<bool(const QWidget*)> blocked_;
};

}  // namespace

void GateToolTips(QWidget* window, std::function<bool(const QWidget* top)> blocked) {
  // Its parent, window, owns the gate and deletes it, so no pointer is kept.
  new ToolTipGate(window, std::move(blocked));
}
