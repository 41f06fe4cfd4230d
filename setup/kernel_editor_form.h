#pragma once
#include <QDialog>
#include <functional>
#include <string>

#include "core/ranging_kernel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QSpinBox;
class ZarvaneState;

// "Segmented ranging correction kernel": edits CFG's kernel cell by cell, loads and saves ".krn" files.
class TfrmRCM : public QDialog {
  Q_OBJECT

 public:
  TfrmRCM(ZarvaneState& state, QWidget* parent = nullptr);

  RangingKernelFile KernelFileImage{};
  bool KernelModified = false;
  int32_t KernelStepDirection = 0;  // 0 none, 1 up (or unchanged), 2 down
  bool KernelEditorOpen = false;

  // File dialogs; tests replace them. start is a folder and a file name; they return the chosen path,
  // or an empty text when cancelled. The save dialog itself adds ".krn" to a file name without an
  // extension: its question before replacing a file then names the file that is written, and the editor
  // writes the path as returned.
  std::function<std::string(const std::string& title, const std::string& start)> openDialog;
  std::function<std::string(const std::string& title, const std::string& start)> saveDialog;

  bool LoadKernelFile();
  bool SaveKernelFile();
  void ApplyKernelToForm();
  void CaptionRangeBands();
  // The "RNG KERNEL" tag in the map's top-left corner while the editor is open.
  static void DrawKernelTag(QPainter& painter);

  void FormShow();
  void FormClose();
  void ucmClick(int band, int sector, int position);
  void cbSegBoostClick(bool checked);
  void Loadkernel1Click();
  void Savekernelas1Click();
  void Kernelinfo1Click();
  void Resetkernel1Click();

  QSpinBox* UpDown(int band, int sector) const { return ucm_[band][sector]; }
  QLineEdit* Cell(int band, int sector) const { return ecm_[band][sector]; }
  QCheckBox* SectorLink(int sector) const { return cbLnkH_[sector]; }
  QCheckBox* BandLink(int band) const { return cbLnkV_[band]; }
  QLabel* BandCaption(int band) const { return lbD_[band]; }
  QLabel* lbRangeTag = nullptr;
  QCheckBox* cbSegBoost = nullptr;

 signals:
  // The map is cleared when the editor opens, and cleared and replotted when it closes.
  void mapClearRequested();
  void replotRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ColourCell(int sector, int band);
  // Up-downs, texts and colours from the live kernel.
  void ShowLiveKernel();
  // Whether a chosen path can name a kernel file; false, with a message, for one the field cannot hold or
  // whose file name holds a wildcard.
  bool KernelPathUsable(const std::string& chosen);
  // Writes the live kernel with the image's revision and comment; a failure is told with its reason.
  bool SaveKernelTo(const std::string& path);
  void SetUpDown(int band, int sector, int value);
  void PropagateSectorLink(int sector, int band, int step);
  void PropagateBandLink(int sector, int band, int step);
  // The file dialogs' start: the home folder's "rkernel" folder.
  std::string KernelDialogStart() const;

  ZarvaneState& state_;
  QSpinBox* ucm_[kKernelBands][kKernelSectors] = {};
  QLineEdit* ecm_[kKernelBands][kKernelSectors] = {};
  QCheckBox* cbLnkH_[kKernelSectors] = {};
  QCheckBox* cbLnkV_[kKernelBands] = {};
  QLabel* lbD_[kKernelBands] = {};
  bool syncing_ = false;
};

// "Ranging kernel info": the file's revision and comment.
class TfrmKernelInfo : public QDialog {
  Q_OBJECT

 public:
  TfrmKernelInfo(TfrmRCM& editor, ZarvaneState& state, QWidget* parent = nullptr);
  void FormShow();
  void BitBtn1Click();
  void BitBtn2Click();

  QLabel* lbInfo = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QSpinBox* udMajor = nullptr;
  QSpinBox* udMinor = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TfrmRCM& editor_;
  ZarvaneState& state_;
};
