#pragma once
#include <QDialog>

#include "setup/form_helpers.h"

class QLabel;
class QPushButton;
class ZarvaneState;

// The about box: the program's version, the tracker's processing-core and control-parameter revisions
// and the release type, filled each time it is shown.
class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAbout(ZarvaneState& state, QWidget* owner = nullptr);

  QLabel* lbSoftRel = nullptr;
  QLabel* lbPCoreRev = nullptr;
  QLabel* lbConPrmRev = nullptr;
  QLabel* lbRelType = nullptr;
  QLabel* lbMirevant = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Image2 = nullptr;  // removed at the first show
  QPushButton* BitBtn1 = nullptr;
  WebLinkHook OpenUrlHook;

  void FormShow();
  void BitBtn1Click() { close(); }
  void lbMirevantClick() { OpenWebLink(OpenUrlHook, kMakerWebSite); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* owner_;
  ZarvaneState& state_;
};
