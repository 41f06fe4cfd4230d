#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <string>

#include "replay/replay_engine.h"

class QLabel;
class QTimer;
class QToolButton;
class TForm1;

// The replay window "Archive replay": open an archive, play, stop, back, speed, the set-up dialog and
// the activity graph. It holds the replay engine and its timer; the main window reads the engine while
// a replay runs.
class TfrmRPL : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmRPL(TForm1& form1, QWidget* parent = nullptr);
  ~TfrmRPL() override;

  ReplayEngine& Engine() { return *engine_; }

  // The archive chooser; previews each selected file through PreviewArchive. Returns the chosen path,
  // empty when cancelled. Tests replace it.
  std::function<std::string()> ChooseArchiveHook;

  void FormShow();
  void FormClose();
  // Ends the replay and frees its tracker; the program calls it before the main window's own end, so
  // its log lines come before the last one. Runs once; the destructor calls it when nobody did.
  void FormDestroy();
  void sbPlayClick();
  void sbStopClick();
  void sbBack1Click();
  void sbIncSpeedClick();
  void sbDecSpeedClick();
  void Setup1Click();
  void Exit1Click();
  void sbGfxClick();
  void sbStrikeSndClick();
  void PreviewArchive(const std::string& fileName);
  // One tick of the replay timer; the timer calls it, and tests call it in place of waiting.
  void TmrTimer();

  QToolButton* sbLess = nullptr;
  QToolButton* sbBack1 = nullptr;
  QToolButton* sbPause = nullptr;
  QToolButton* sbStop = nullptr;
  QToolButton* sbPlay = nullptr;
  QToolButton* sbIncSpeed = nullptr;
  QToolButton* sbDecSpeed = nullptr;
  QLabel* lbRPLSpeed = nullptr;
  QToolButton* sbMore = nullptr;
  QToolButton* sbClose = nullptr;
  QToolButton* sbStrikeSnd = nullptr;
  QLabel* lbFile = nullptr;
  QToolButton* sbGfx = nullptr;
  QTimer* Tmr = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  // Closing, Escape and the close button all end here (the dialog's close goes through reject).
  void reject() override;

 private:
  void SyncFromEngine();
  std::string RunFileDialog();
  void CloseSetupDialog();
  void CloseActivityGraph();

  TForm1& form1_;
  std::unique_ptr<ReplayEngine> engine_;
  uint32_t carriedUs_ = 0;
  // The ticks keep to a schedule: the next one is due a period after the last one was due, so the work
  // of a tick does not slow the replay's clock down.
  QElapsedTimer schedule_;
  int64_t nextDueMs_ = 0;
  void StartTick(bool first);
  bool closing_ = false;
  bool destroyed_ = false;
};
