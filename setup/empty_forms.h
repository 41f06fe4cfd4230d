#pragma once
#include <QDialog>

// The program's forms that are not built yet: empty dialogs of the right class, created by the entry in
// their order. Each subject replaces its class here with the real form in a file of its own.

// storm-cell report
class TfrmTRACRep : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmTRACRep(QWidget* parent = nullptr);
};

// maps dialog
class TfrmMaps : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmMaps(QWidget* parent = nullptr);
};

// vector-map configuration dialog
class TfrmVConfig : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmVConfig(QWidget* parent = nullptr);
};

// configuration dialog
class TfrmConfig : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmConfig(QWidget* parent = nullptr);
};

