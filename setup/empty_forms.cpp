#include "setup/empty_forms.h"

TfrmConfig::TfrmConfig(QWidget* parent) : QDialog(parent) { setObjectName("frmConfig"); }
