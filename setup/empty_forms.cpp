#include "setup/empty_forms.h"

TfrmTRACRep::TfrmTRACRep(QWidget* parent) : QDialog(parent) { setObjectName("frmTRACRep"); }

TfrmMaps::TfrmMaps(QWidget* parent) : QDialog(parent) { setObjectName("frmMaps"); }

TfrmVConfig::TfrmVConfig(QWidget* parent) : QDialog(parent) { setObjectName("frmVConfig"); }

TfrmConfig::TfrmConfig(QWidget* parent) : QDialog(parent) { setObjectName("frmConfig"); }
