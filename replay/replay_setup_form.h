#pragma once
#include <QDialog>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QSpinBox;
class QToolButton;
class TForm1;
class ReplayEngine;

// "Replay setup": start and stop of the replay in half hours, looping, a loop over the last 30 or 60
// minutes of today's archive, and the daylight-saving override of the replay's sun. Closing it runs the
// replay again from its start.
class TfrmReplaySetup : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmReplaySetup(TForm1& form1, QWidget* parent = nullptr);

  static QString ReplayTimeLabel(uint32_t seconds);
  void FormShow();
  void FormClose();
  void ReleaseLoopButtons();

  // The work area the dialog keeps inside: the screen less the desktop's panels. Tests give their own.
  std::function<QRect()> WorkAreaHook;

  bool SetupChanged = false;
  QLabel* lbStart = nullptr;
  QLabel* lbStop = nullptr;
  QSpinBox* udStart = nullptr;
  QSpinBox* udStop = nullptr;
  QCheckBox* cbLoop = nullptr;
  QToolButton* sbLoop30 = nullptr;
  QToolButton* sbLoop60 = nullptr;
  QCheckBox* cbUseDST = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  // Closing, Escape and the close button all end here (the dialog's close goes through reject).
  void reject() override;

 private:
  ReplayEngine* Engine() const;
  void udStartChanged(int position);
  void udStopChanged(int position);
  void StartLoop(uint32_t span, uint32_t spanCode);
  void cbUseDSTClick();

  TForm1& form1_;
  int lastStart_ = 0;
  int lastStop_ = 48;
  bool loading_ = false;
};
