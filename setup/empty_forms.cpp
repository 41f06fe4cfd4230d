#include "setup/empty_forms.h"

#include <QTimer>

TfrmTRACRep::TfrmTRACRep(QWidget* parent) : QDialog(parent) { setObjectName("frmTRACRep"); }

TfrmRPL::TfrmRPL(QWidget* parent) : QDialog(parent) { setObjectName("frmRPL"); }

TfrmReplaySetup::TfrmReplaySetup(QWidget* parent) : QDialog(parent) { setObjectName("frmReplaySetup"); }

TfrmGraph::TfrmGraph(QWidget* parent) : QDialog(parent) { setObjectName("frmGraph"); }

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) { setObjectName("frmAbout"); }

TfrmMaps::TfrmMaps(QWidget* parent) : QDialog(parent) { setObjectName("frmMaps"); }

TfrmVConfig::TfrmVConfig(QWidget* parent) : QDialog(parent) { setObjectName("frmVConfig"); }

TfrmStartDelay::TfrmStartDelay(QWidget* parent) : QDialog(parent) { setObjectName("frmStartDelay"); }

TfrmUpgrade::TfrmUpgrade(QWidget* parent) : QDialog(parent) { setObjectName("frmUpgrade"); }

TfrmConfig::TfrmConfig(QWidget* parent) : QDialog(parent) { setObjectName("frmConfig"); }

TfrmSplash::TfrmSplash(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSplash");
  setWindowTitle("Zarvane Vesk");
  // The splash closes and frees itself; the entry never touches it again.
  setAttribute(Qt::WA_DeleteOnClose);
  QTimer::singleShot(3000, this, &QDialog::close);
}
