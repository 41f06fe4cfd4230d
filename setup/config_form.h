#pragma once
#include <QDialog>
#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/colour_swatch.h"
#include "platform/system_probes.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;
class ZarvaneState;

// "Zarvane configuration options": every control writes its setting into the main window the moment it
// changes and makes the change visible there. There is no Apply and no Cancel; closing saves the
// registry settings and recomputes the night factor. Shown without being modal.
//
// The pages are built and loaded in files of their own (setup/config_*_page.cpp); this file's class
// holds the controls under their names so that tests reach each one.
class TfrmConfig : public QDialog {
  Q_OBJECT

 public:
  // mainWindow: the window whose menu items and labels some controls touch (may be null in tests); the
  // dialog stays above it unless another parent is given.
  TfrmConfig(ZarvaneState& state, QWidget* mainWindow = nullptr, QWidget* parent = nullptr);
  ~TfrmConfig() override;

  // Pages of pcConfig in tab order.
  enum Page { tsOverlayPage, tsProcessPage, tsSymbolsPage, tsDensityPage, tsTRACPage, tsSoundPage,
              tsAlarmsPage, tsHardwarePage, tsSystemPage, tsLocalPage, kPageCount };
  // Selects a page and shows the dialog without waiting for it.
  void ShowPage(int page);
  // A page by its tab sheet's name ("tsOverlay", "tsHardware" ...); the first page for another name.
  static int PageOf(const char* tabSheet);

  // Replaceable dialogs, so that no modal window blocks a test. The colour dialog returns false when
  // cancelled; the file and folder dialogs return an empty text then.
  std::function<bool(uint32_t& colour)> colourDialog;
  std::function<std::string(const std::string& title, const std::string& filter, const std::string& folder)>
      openDialog;
  std::function<std::string(const std::string& start)> folderDialog;

  double UnitFactor = 1.0;
  std::string UnitName;
  int16_t SymbolEntry = 0;
  int32_t SymbolPreviewX = 0, SymbolPreviewY = 0;
  int32_t TracPreviewX = 0, TracPreviewY = 0;
  int32_t DiskTotalMB = 0, DiskFreeMB = 0, DiskUsedMB = 0;

  void FormShow();
  void FormClose();
  void UpdateUnits();
  uint32_t PickColor(uint32_t colour);
  void SyncGraphOptions();
  void scXparencyChange(int position);
  // Taken over from the main window at each show.
  bool ShowsHints() const { return showHints_; }
  // The disk holding the archive: total and free megabytes; false when it cannot be measured.
  std::function<bool(const std::string& folder, int64_t& totalMB, int64_t& freeMB)> diskSpace;
  // The mount point of the disk that holds a folder: the drive the disk gauge names.
  std::function<std::string(const std::string& folder)> mountPoint = MountPointOf;

  // ----- frame
  QTabWidget* pcConfig = nullptr;
  QWidget* tsOverlay = nullptr;
  QWidget* tsProcess = nullptr;
  QWidget* tsSymbols = nullptr;
  QWidget* tsDensity = nullptr;
  QWidget* tsTRAC = nullptr;
  QWidget* tsSound = nullptr;
  QWidget* tsAlarms = nullptr;
  QWidget* tsHardware = nullptr;
  QWidget* tsSystem = nullptr;
  QWidget* tsLocal = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QScrollBar* scXparency = nullptr;
  QLabel* lbXparency = nullptr;

  // ----- hardware page
  QComboBox* cbDetectorType = nullptr;
  QRadioButton* rbISA = nullptr;
  QRadioButton* rbPCI = nullptr;
  QRadioButton* rbKX40 = nullptr;
  QLineEdit* edHexPortAdr = nullptr;
  QPushButton* Button1 = nullptr;
  QComboBox* cbCommPort = nullptr;
  // The device behind the selected "COMn": the serial devices present, listed when the list opens, or
  // a path typed in. It sets that port's "COMn" registry value.
  QComboBox* cbCommDevice = nullptr;
  std::function<std::vector<std::string>()> serialDevices;
  QCheckBox* cbAutoConnect = nullptr;
  QScrollBar* sbAlign = nullptr;
  QCheckBox* cbXYSwap = nullptr;
  QLabel* lbAlign = nullptr;
  QScrollBar* scMinsig = nullptr;
  QLabel* lbSquelch = nullptr;
  QComboBox* cbFCheck = nullptr;
  QCheckBox* cbLowTimer = nullptr;
  QWidget* precisionGroup = nullptr;
  QCheckBox* cbPEC = nullptr;
  QCheckBox* cbDiscANoise = nullptr;
  void cbDetectorTypeChange(int index);
  void Button1Click();
  void UpdateAlignLabel();
  void scMinsigChange(int position);
  // "COM1".."COM8", and the device of the selected port beside them.
  void FillCommPorts();
  void ShowCommDevice();
  void CommDeviceChosen(const QString& path);

  // ----- alarms page
  QSpinBox* udCAlarm = nullptr;
  QLabel* lbRange = nullptr;
  QCheckBox* cbCActive = nullptr;
  QCheckBox* cbCDraw = nullptr;
  QCheckBox* cbSingleStrike = nullptr;
  QSpinBox* udSAlarm = nullptr;
  QCheckBox* cbSActive = nullptr;
  QCheckBox* cbSDraw = nullptr;
  QSpinBox* udDAlarm = nullptr;
  QCheckBox* cbDActive = nullptr;
  QSpinBox* udLoop = nullptr;
  QSpinBox* udPause = nullptr;
  QSpinBox* udBeepRange = nullptr;
  QLabel* lbBeepRangeUnits = nullptr;
  QCheckBox* cbBeepRange = nullptr;
  void tsAlarmsShow();
  void UpdateCloseAlarmControls();
  void UpdateBeepRangeControls();

  // ----- map graphics page
  QCheckBox* cbDRings = nullptr;
  QCheckBox* cbDLabels = nullptr;
  QCheckBox* cbDLabels2 = nullptr;
  QCheckBox* cbALines = nullptr;
  QCheckBox* cbCenterX = nullptr;
  QCheckBox* cbDrawPlaces = nullptr;
  QLineEdit* edNumRings = nullptr;
  QLineEdit* edFirstRing = nullptr;
  QLineEdit* edRingSpacing = nullptr;
  QComboBox* cbUnits = nullptr;
  QCheckBox* cbNSFlag = nullptr;
  QScrollBar* scNSTime = nullptr;
  QLabel* lbNSTime = nullptr;
  QScrollBar* scPTime = nullptr;
  QLabel* lbPTime = nullptr;
  QWidget* autoRangeGroup = nullptr;
  QSpinBox* udAutoZoomLo = nullptr;
  QLineEdit* edAutoZoomLo = nullptr;
  QSpinBox* udAutoZoomHi = nullptr;
  QLineEdit* edAutoZoomHi = nullptr;
  QComboBox* cbxZoomRef = nullptr;
  QCheckBox* cbAutoZoom = nullptr;
  void cbUnitsChange(int index);
  void edNumRingsExit();
  void edRingDistanceExit(QLineEdit* edit, int32_t& setting);
  void udAutoZoomClick(bool inner);

  // ----- data graphics page
  QScrollBar* scPoll = nullptr;
  QLabel* lbSeq = nullptr;
  std::array<ColourSwatch*, 15> gCode{};  // gCode1..gCode14 at their numbers; 0 and 9 unused
  QCheckBox* cbAlmLabel = nullptr;
  QCheckBox* cbGraphmode = nullptr;
  QCheckBox* cbSmooth = nullptr;
  QCheckBox* cbUseDiff = nullptr;
  QCheckBox* cbShowNoise = nullptr;
  ColourSwatch* gLSIBgnd = nullptr;
  ColourSwatch* gLSIBngCol = nullptr;
  ColourSwatch* gLSIDistCol = nullptr;
  void cbGraphmodeClick(bool checked);

  // ----- strike symbols page
  QGroupBox* cbLType = nullptr;
  QButtonGroup* cbLTypeGroup = nullptr;
  QToolButton* sbNewStk = nullptr;
  QToolButton* sbOldStk = nullptr;
  QSpinBox* udSymIter = nullptr;
  QSpinBox* udSize = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* btSyncSym = nullptr;
  QLabel* imgPreview = nullptr;
  QImage previewImage;
  QCheckBox* cbSTKLegend = nullptr;
  QCheckBox* cbCHistory = nullptr;
  std::array<ColourSwatch*, 8> hCode{};  // hCode1..hCode7 at their numbers
  std::array<QLabel*, 8> lbAge{};        // lbAge1..lbAge7 at their numbers
  QScrollBar* scHInterval = nullptr;
  QLabel* lbHInterval = nullptr;
  QPushButton* btResetCol = nullptr;
  void cbLTypeXChange();
  void SelectNewOld(bool old);
  void BitBtn2Click();
  void btSyncSymClick();
  void PickHistoryColor(int index);
  void scHIntervalChange(int minutes);
  void btResetColClick();
  void ClearSymbolPreview();
  void DrawSymbolPreview();
  int SelectedClass() const;

  // ----- TRAC settings page
  QCheckBox* cbPlotTargets = nullptr;
  QCheckBox* cbPlotPath = nullptr;
  QCheckBox* cbPlotTraject = nullptr;
  QCheckBox* cbNoUncorrelated = nullptr;
  QCheckBox* cbNoStrikes = nullptr;
  QComboBox* cbShape = nullptr;
  QSpinBox* udTSYMWidth = nullptr;
  QComboBox* cbLineStyle = nullptr;
  QComboBox* cbInt = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QLabel* imgTPreview = nullptr;
  QImage tracPreviewImage;
  QSpinBox* udCAngle = nullptr;
  QSpinBox* udCLimit = nullptr;
  QLineEdit* edCLimit = nullptr;
  QLabel* lbCLimit = nullptr;
  QWidget* tracPopGroup = nullptr;
  QSpinBox* udTracPop = nullptr;
  QComboBox* cbxIdent = nullptr;
  QPushButton* btFlipTag = nullptr;
  QSpinBox* udLifetime = nullptr;
  void tsTRACShow();
  void ShowCouplingRange();
  void DrawTracPreview();
  void BitBtn3Click();
  void btFlipTagClick();

  // ----- sound setup page
  QScrollBar* scBeepFreq = nullptr;
  QScrollBar* scNBeepFreq = nullptr;
  QScrollBar* scBeepDur = nullptr;
  QLabel* lbBeepDur = nullptr;
  QCheckBox* cbUseBeeps = nullptr;
  QCheckBox* cbUseNBeeps = nullptr;
  QGroupBox* rgUseSnd = nullptr;
  QRadioButton* rbSpeaker = nullptr;
  QRadioButton* rbWav = nullptr;
  std::array<QLineEdit*, 5> edSnd{};      // edStrikeSnd, edNoiseSnd, edCSnd, edGSnd, edSSnd
  std::array<QToolButton*, 5> sbSnd{};    // sbStrikeSnd, sbNoiseSound, sbCSnd, sbGSnd, sbSSnd
  QComboBox* cbTestAlarm = nullptr;
  QPushButton* btTestAlarm = nullptr;
  void SoundChoice(int slot);
  void SoundRemoval(int slot);
  void btTestAlarmClick();

  // ----- system page
  QProgressBar* pbIBU = nullptr;
  QLabel* lbAREC = nullptr;
  QLabel* lbAVM = nullptr;
  QLabel* lbFVM = nullptr;
  QProgressBar* pbMEM = nullptr;
  QLabel* Label53 = nullptr;
  QProgressBar* pbDSK = nullptr;
  QLabel* lbPurgedAt = nullptr;
  QLabel* lbPurgeRecs = nullptr;
  QLabel* lbPurgeNext = nullptr;
  QSpinBox* udSMAlloc = nullptr;
  QPushButton* Button3 = nullptr;
  QCheckBox* cbAutoClip = nullptr;
  QPushButton* btClip = nullptr;
  QCheckBox* cbStore = nullptr;
  QPushButton* btStoreDir = nullptr;
  QCheckBox* cbArcNoises = nullptr;
  void RefreshSystemStatus();
  void ShowBufferUsage();
  void ShowMemoryStatus();
  void ShowDiskUsage();
  void ShowPurgeInfo();
  void btStoreDirClick();

  // ----- density plot page (its tab is hidden; only the close reads it)
  std::array<QSpinBox*, 4> udDen{};
  QSpinBox* udABlend = nullptr;

  // ----- ranging page
  QScrollBar* scRanging = nullptr;
  QLabel* lbRanging = nullptr;
  QPushButton* Button2 = nullptr;
  QScrollBar* scPlotScale = nullptr;
  QLabel* lbScale = nullptr;
  QPushButton* btPlotScaleRst = nullptr;
  QLineEdit* edLat = nullptr;
  QLineEdit* edLon = nullptr;
  QLineEdit* edUTCOffset = nullptr;
  QCheckBox* cbNiteRngEnabled = nullptr;
  QSpinBox* udNiteRng = nullptr;
  QSpinBox* udNiteBounds = nullptr;
  QLineEdit* edNiteBounds = nullptr;
  QLabel* lbSunrise = nullptr;
  QLabel* lbSunset = nullptr;
  QSlider* trkNRAEffect = nullptr;
  QCheckBox* cbGenBoost = nullptr;
  QWidget* cgGroup = nullptr;
  QCheckBox* cbCGRng = nullptr;
  QCheckBox* cbNegCGRng = nullptr;
  QCheckBox* cbCGPlot = nullptr;
  void scRangingChange(int position);
  void Button2Click();
  void UpdatePlotScaleLabel();
  void CoordinateExit(QLineEdit* edit, bool latitude);
  void edUTCOffsetExit();
  void UpdateSunTimes();
  void udNiteBoundsClick();
  void cbCGRngClick(bool checked);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* BuildHardwarePage();
  QWidget* BuildAlarmsPage();
  QWidget* BuildMapGraphicsPage();
  QWidget* BuildDataGraphicsPage();
  QWidget* BuildSymbolsPage();
  QWidget* BuildTracPage();
  QWidget* BuildSoundPage();
  QWidget* BuildSystemPage();
  QWidget* BuildDensityPage();
  QWidget* BuildRangingPage();
  void LoadHardwarePage();
  void LoadAlarmsPage();
  void LoadMapGraphicsPage();
  void LoadDataGraphicsPage();
  void LoadSymbolsPage();
  void LoadTracPage();
  void LoadSoundPage();
  void LoadSystemPage();
  void LoadRangingPage();
  // The dialog-side enabling that follows the detector type; changes nothing in the main window.
  void EnableForDetectorType();
  // Store, run the sub-execution pass at the next tick, redraw the map with its overlay.
  void OverlayRedraw();
  void GraphColourPick(ColourSwatch* swatch, int32_t& setting);
  void SetMainMenuItem(const char* name, int visible, int enabled, int checked);
  void ShowError(const std::string& text);
  // The colour dialog, opening at the colour it showed last; false when cancelled.
  bool RunColourDialog(uint32_t& chosen);
  void RedrawIndicators();
  void ShowImage(QLabel* label, const QImage& image);

  ZarvaneState& state_;
  QWidget* mainWindow_ = nullptr;
  bool loading_ = false;
  bool inEditExit_ = false;
  uint32_t lastColour_ = 0;
  bool showHints_ = true;
};
