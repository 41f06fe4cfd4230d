#include "setup/empty_forms.h"

TfrmTRACRep::TfrmTRACRep(QWidget* parent) : QDialog(parent) { setObjectName("frmTRACRep"); }

TfrmRPL::TfrmRPL(QWidget* parent) : QDialog(parent) { setObjectName("frmRPL"); }

TfrmReplaySetup::TfrmReplaySetup(QWidget* parent) : QDialog(parent) { setObjectName("frmReplaySetup"); }

TfrmGraph::TfrmGraph(QWidget* parent) : QDialog(parent) { setObjectName("frmGraph"); }

TfrmMaps::TfrmMaps(QWidget* parent) : QDialog(parent) { setObjectName("frmMaps"); }

TfrmVConfig::TfrmVConfig(QWidget* parent) : QDialog(parent) { setObjectName("frmVConfig"); }

TfrmConfig::TfrmConfig(QWidget* parent) : QDialog(parent) { setObjectName("frmConfig"); }
