// The "Trend graph" menu of the main window: span, smoothing, stacking and the graph settings page.
#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "display/main_form.h"

namespace {
// Each action calls a TForm1 handler through a member pointer, and the finished menu goes to
// AttachTrendMenu. While a replay runs, or with no live graph, the span keys change the replay
// graph and leave SRGTimeRange alone. Otherwise they change the live graph and store its new span.
// Smooth and Stacked do nothing without a live graph. Otherwise they flip the shared flag and push
// it to the action's mark, the live graph, the settings page and any replay graph.
constexpr const char* kGraphSettingsPage = "tsProcess";  // "Data graphics"
}  // namespace

void TForm1::CreateTrendGraphMenu() {
  auto* menu = new QMenu(QStringLiteral("Trend graph"), this);
  menu->setObjectName("TrendGraph1");
  menu->menuAction()->setObjectName("TrendGraph1");
  // Captured by reference, so it is only called here. Each connection copies this and the member
  // pointer, so the actions work after the menu is built.
  auto item = [&](const char* name, const char* caption, const QKeySequence& key, void (TForm1::*handler)(),
                  bool checkable) {
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    a->setCheckable(checkable);
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  item("mnIncTime", "Increase time scale", QKeySequence(Qt::Key_F1), &TForm1::mnIncTimeClick, false);
  item("mnDecTime", "Decrease time scale", QKeySequence(Qt::Key_F2), &TForm1::mnDecTimeClick, false);
  menu->addSeparator();
  item("Smoothing1", "Smooth", QKeySequence(Qt::Key_F3), &TForm1::Smoothing1Click, true);
  item("Stack1", "Stacked", QKeySequence(Qt::Key_F4), &TForm1::Stack1Click, true);
  menu->addSeparator();
  item("mnGraphConfig", "Trend graph settings", QKeySequence(Qt::CTRL | Qt::Key_G), &TForm1::mnGraphConfigClick,
       false);
  AttachTrendMenu(menu);
}

// The stored span comes back from IncTimeSpan, so it is the value the graph actually took.
void TForm1::mnIncTimeClick() {
  if (!Replaying && LiveGraph) {
    SRGTimeRange = LiveGraph->IncTimeSpan();
  } else if (ZV24Graph* replay = ReplayGraph()) {
    replay->IncTimeSpan();
  }
}

void TForm1::mnDecTimeClick() {
  if (!Replaying && LiveGraph) {
    SRGTimeRange = LiveGraph->DecTimeSpan();
  } else if (ZV24Graph* replay = ReplayGraph()) {
    replay->DecTimeSpan();
  }
}

void TForm1::Smoothing1Click() {
  if (!LiveGraph) return;
  SRGSmooth = !SRGSmooth;
  // The mark is set from the flag so the two agree, whatever the checkable action's own toggle
  // did.
  if (QAction* a = findChild<QAction*>("Smoothing1")) a->setChecked(SRGSmooth);
  LiveGraph->SetSmoothing(SRGSmooth);
  SyncConfigGraphOptions();
  if (ZV24Graph* replay = ReplayGraph()) replay->SetSmoothing(SRGSmooth);
}

void TForm1::Stack1Click() {
  if (!LiveGraph) return;
  SRGStacked = !SRGStacked;
  if (QAction* a = findChild<QAction*>("Stack1")) a->setChecked(SRGStacked);
  LiveGraph->SetStacked(SRGStacked);
  SyncConfigGraphOptions();
  if (ZV24Graph* replay = ReplayGraph()) replay->SetStacked(SRGStacked);
}

void TForm1::mnGraphConfigClick() { ShowConfigPage(kGraphSettingsPage); }
