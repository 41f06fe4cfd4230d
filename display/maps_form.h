#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TForm1;

// "Map setup": the custom map of the current range step, the two base maps, the vector map and the
// custom-map reload interval.
class TfrmMaps : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmMaps(TForm1& form, QWidget* parent = nullptr);

  QLabel* lbZoomMap;
  QLineEdit* edCustomMap;
  QLineEdit* edGen12Map;
  QLineEdit* edGen6Map;
  QLineEdit* edVectorMap;
  QToolButton* sbLoadCMap;
  QToolButton* sbUnloadCMap;
  QToolButton* sbLoad12Map;
  QToolButton* sbUnload12Map;
  QToolButton* sbLoad6Map;
  QToolButton* sbUnload6Map;
  QToolButton* sbLoadVector;
  QToolButton* sbUnloadVector;
  QCheckBox* cbReloadCust;
  QLineEdit* edReloadInterval;

  void FormShow();
  void ShowMapAssignments();
  // The base and vector map path boxes.
  void ShowPaths();
  void cbReloadCustClick();
  bool ApplyReloadInterval();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ConfirmUnload(const char* question, int32_t id);
  TForm1& form_;
  bool refusing_ = false;  // the refusal's box is open
};
