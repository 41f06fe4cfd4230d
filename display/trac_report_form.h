#pragma once
#include <QDialog>
#include <QImage>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/trac_report.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class TForm1;

// "Zarvane TRAC report": one coloured grid row per confirmed storm cell and, for the focused row, an
// information panel with the cell's counts and shares. The focused row's identifier is the one whose
// tag the map shows in the Single ident mode.
class TfrmTRACRep : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmTRACRep(TForm1& form, QWidget* parent = nullptr);
  ~TfrmTRACRep() override;

  QLabel* Label1;
  QTableWidget* sgReport;
  QLabel* Xdata;  // the information panel, painted into XdataImage
  QCheckBox* cbAutoSave;
  QComboBox* sbAutoInterval;
  QLabel* Label2;
  QFrame* Bevel1;
  QPushButton* BitBtn3;  // "Save", hidden
  QPushButton* BitBtn2;  // "Refresh"
  QPushButton* BitBtn1;  // "Close"
  QPushButton* btFlipTag;
  QImage XdataImage;

  int32_t ReportCount = 0;
  int32_t GridRow = 1;
  // Grid row r's texts and intensity (row 0 is the header), sized from the cell count at each update.
  std::vector<std::array<std::string, 18>> GridText;
  std::vector<int32_t> RowIntensity;

  void UpdateReport(int32_t cellCount, bool noGrid);
  void ConfReportTable();
  bool FillStateIndex(const TracGridRow& row);
  void DrawCellGraph(int32_t row, uint32_t panelColour);
  void FormShow();
  void BitBtn2Click();
  void btFlipTagClick();
  void sbAutoIntervalChange();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowGridRow(int32_t row);
  void FocusedRowChanged();
  void PaintPanelGrey();
  TForm1& form_;
};
