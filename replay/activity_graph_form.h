#pragma once
#include <QDialog>
#include <QImage>
#include <string>

#include "archive/archive_file.h"

class QLabel;
class TForm1;
class ReplayEngine;
struct ArchiveActivity;

// The archive activity graph: strikes per 100 s of one whole day file, the first and last event, and
// the day's counters. Shown as the open dialog's preview and on the replay window's graph button.
class TfrmGraph : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmGraph(TForm1& form1, QWidget* parent = nullptr);

  // "0": axes only; "" or the "*.zrv" pattern: labels reset only; a path: that archive's graph (axes
  // only with axesOnly). A file that cannot be read sets the replay's archive error.
  void BuildArchiveGraph(const std::string& path, bool axesOnly);
  void FormShow();

  QImage picture;  // imgLF's picture, 250 x 92
  uint32_t FirstEventTime = 0;
  uint32_t LastEventTime = 0;
  QLabel* imgLF = nullptr;
  QLabel* lbEvent1 = nullptr;
  QLabel* lbEventN = nullptr;
  QLabel* lbCumStrikes = nullptr;
  QLabel* lbCumNoises = nullptr;
  QLabel* lbCGP = nullptr;
  QLabel* lbCGN = nullptr;
  QLabel* lbICP = nullptr;
  QLabel* lbICN = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void DrawAxes();
  void DrawCurve(const ArchiveActivity& activity);
  ReplayEngine* Engine() const;

  TForm1& form1_;
  ArchiveCounters counters_{};  // the last archive read, kept between calls
};
