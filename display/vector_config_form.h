#pragma once
#include <QDialog>
#include <cstdint>
#include <vector>

class ColourSwatch;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TForm1;

// "Vector map configuration": layer colours, line widths, visibility and the map's offset.
class TfrmVConfig : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmVConfig(TForm1& form, QWidget* parent = nullptr);

  QComboBox* cbLayers;
  QLabel* lbType;
  ColourSwatch* sColLyr1;  // outline colour
  ColourSwatch* sOutLyr1;  // fill colour, hatched for a polyline
  ColourSwatch* sBack;     // map background
  QCheckBox* cbDraw1;
  QLineEdit* edVThickness;
  QSpinBox* udVThickness;
  QToolButton* sbUp;
  QToolButton* sbDown;
  QToolButton* sbLeft;
  QToolButton* sbRight;
  QToolButton* SpeedButton1;
  QLabel* lbXo;
  QLabel* lbYo;
  QPushButton* bSave;
  QPushButton* bClose;

  void FormShow();
  void cbLayersChange();
  void cbDraw1Click();
  void edVThicknessChange();
  void sColLyr1MouseDown(ColourSwatch* box);
  void sbUpClick() { Offset(false, +1); }
  void sbDownClick() { Offset(false, -1); }
  void sbLeftClick() { Offset(true, +1); }
  void sbRightClick() { Offset(true, -1); }
  void SpeedButton1Click();
  void bSaveClick();
  void ShowOffsets();

  // The colour edit in progress, read by the main window's SetVectorLayerColour.
  int32_t EditClass() const { return editClass_; }
  bool EditOutline() const { return editOutline_; }
  bool ColoursSaved() const { return coloursSaved_; }
  // The layer index of the selected list position, -1 when none.
  int SelectedLayer() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Esc closes through the close handler, which asks about altered colours (a plain dialog only hides).
  void reject() override;

 private:
  void Offset(bool horizontal, int sign);
  // The map may have been unloaded or replaced while the dialog stayed open.
  bool HasCurrentObject() const;

  TForm1& form_;
  std::vector<int> layers_;  // list position -> layer index
  int32_t currentObject_ = -1;
  int32_t editClass_ = 0;
  bool editOutline_ = true;
  bool coloursSaved_ = true;
  bool filling_ = false;
};
