#pragma once
#include <functional>

class QWidget;

// Holds back the tool tips of a window, and of every widget that ever comes into it, while `blocked`
// says so for the top-level window the widget is in. Watched widget by widget: a filter on the whole
// application would be asked about every event of the program, the idle tick's 66 timer events a
// second included. The gate is a child of `window` and goes with it.
void GateToolTips(QWidget* window, std::function<bool(const QWidget* top)> blocked);
