#pragma once
#include <QMainWindow>

#include "core/zarvane_state.h"

// The main window: the widgets, the drawing and the hooks' overrides over the window-free state.
class TForm1 : public QMainWindow, public ZarvaneState {
  Q_OBJECT

 public:
  TForm1(const Clock& clock, RegistryStore& registry, QWidget* parent = nullptr);
  ~TForm1() override;

  int MessageBoxHook(const std::string& text, const std::string& caption, int flags) override;
};
