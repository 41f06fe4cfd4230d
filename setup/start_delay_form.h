#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class ZarvaneState;

// "Startup delay": the seconds the program waits before it starts (0..300), kept in "DelayStart".
class TfrmStartDelay : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmStartDelay(ZarvaneState& state, QWidget* owner = nullptr);

  static constexpr int kMaxDelaySeconds = 300;

  QLineEdit* edDelay = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* btSet = nullptr;

  void FormShow();
  void btSetClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* owner_;
  ZarvaneState& state_;
};
