#pragma once
#include <QImage>
#include <QMainWindow>

#include "core/map_geometry.h"
#include "core/zarvane_state.h"
#include "display/form_set.h"
#include "display/status_frames.h"

class QAction;
class QCloseEvent;
class QTimer;

class Canvas;
class FormCanvas;
class QLabel;
class MapImage;
class TfrmRCM;

// The main window: the widgets, the drawing and the hooks' overrides over the window-free state.
class TForm1 : public QMainWindow, public ZarvaneState {
  Q_OBJECT

 public:
  TForm1(const Clock& clock, RegistryStore& registry, QWidget* parent = nullptr);
  ~TForm1() override;

  int MessageBoxHook(const std::string& text, const std::string& caption, int flags) override;

  // ----- map view: geometry, strikes, overlay (display/map_view.cpp, strike_plotting.cpp, map_overlay.cpp)
  MapImage* imgMap = nullptr;  // the visible map; its picture is side S
  QImage baseMap;              // window-size copy of the base map, source of the zoom crop
  QImage bufferMap;            // the background as last composed
  QImage MapBitmap;            // the loaded map (native size) or the rendered vector map
  IntRect MapRect;             // (0, 0, picture width, picture height)
  QImage StrikeLegendBitmap;
  TfrmRCM* frmRCM = nullptr;   // the ranging-kernel editor, while it exists

  void CreateMapView();
  // Window size and style from the screen; returns the font delta. The overload takes the screen from tests.
  int32_t getScreenRes();
  int32_t getScreenRes(const ScreenInfo& screen);
  void FontsizeAdapter() override;
  void LayoutMainWindow(bool mapPresent, bool mapOnly) override;
  void InitMapGeometry() override;
  void SetMapScale(bool skipOverlay) override;
  void BlitMapView();
  void BlitBackground() override;
  void lbZPlusClick();
  void lbZMinusClick();
  void AutoZoom(int32_t distanceKm);

  void PlotStrike(QImage& target, int32_t distance, int32_t bucket, int32_t index, int32_t recentMarker,
                  double bearing);
  void PlotNewestStrike(int32_t distance, int32_t bucket, int32_t slot, int32_t marker, double bearing) override;
  void drawStrikes(bool suspendSubExec) override;
  void DrawStrikeAgeLegend() override;
  void DrawLegendInCorner(QImage& target);
  void DrawMapOverlay(uint32_t range) override;
  void DrawMapLegend();
  void DrawKernelOverlay();

  // Calls into map loading and storm-cell drawing, which other parts of the window fill in.
  bool InterceptMMap(bool reload);
  void DrawCellIdents(uint32_t now);
  void CheckRangeMenuItem();

 private:
  void PlotStrikeOn(Canvas& canvas, int32_t distance, int32_t bucket, int32_t index, int32_t recentMarker,
                    double bearing);
  // Redraws the live ring onto the map picture.
  void DrawLiveStrikes(uint32_t now);
  // The GPS heading arrow of the serial detector, drawn after the strikes.
  void DrawHeadingIndicator();
  void ShowMapPicture();
  // ----- end of map view

 public:
  // ----- side panel: labels, status frames, lamps (display/side_panel.cpp, status_frames.cpp, activity_lamps.cpp)
  FormCanvas* FormImage = nullptr;  // the client area's picture; frames are copied into it
  StatusFrameSet Frames;

  // Creates the side column's labels once; the layout places them.
  void CreateSidePanel();
  // Places labels and frames from WindowLayout and paints every frame once.
  void LayoutSidePanel();
  // The rounded outlines of the system and statistics frames.
  void FormPaint();
  QLabel* SideLabel(const char* name) const;
  void SetStatusLabel(const char* name, const std::string& text, uint32_t colour) override;
  void SetReceiverLabel(uint32_t colour, const std::string& caption) override;
  bool LegendBitmapsExist() const override;
  void CreateLegendBitmaps() override;

  void UpdateStatFrameTitle();
  void InitDistributionFrame(int32_t x, int32_t y, int32_t w, int32_t h);
  void StatFrameRender() override;
  void DistributionFrameRender();
  void GpsFrameRender() override;
  void InitCountersFrame(int32_t x, int32_t y, int32_t w, int32_t gap);
  void CountersRender() override;
  void InitTotalsFrame(int32_t x, int32_t y, int32_t w, int32_t gap);
  void TotalsRender() override;
  void InitSysdataFrame(int32_t x, int32_t y, int32_t c2, int32_t c3, int32_t width, int32_t height,
                        int32_t secondRowY);
  void SysdataRender(const std::string& text, int row) override;
  void InitIndicatorsFrame(int32_t x, int32_t y, bool redrawOnly, int32_t height, int32_t width);
  void IndicatorsRender(const std::string& b, const std::string& d, bool strike, bool noise, bool force) override;

 private:
  void DrawColumnTag(Canvas& canvas, int32_t x, int32_t y, bool highlighted, int column);
  void DrawIndicatorBevels(Canvas& canvas);
  // Copies a frame's bitmap onto the window picture at (x, y).
  void CopyToWindow(const QImage& bitmap, int32_t x, int32_t y);
  // ----- end of side panel

 public:
  // ---------------------------------------------------------------- life cycle
  // The other forms, filled by the entry as it creates them.
  FormSet* Forms = nullptr;
  QTimer* tmTimer = nullptr;

  // The receiving side of the single-instance handshake: true only for the restore message.
  bool RestoreHook(uint32_t message);
  void tmTimerTimer() { MainTick(); }

  void DoWindowStep(WindowStep step) override;
  void EnableToolkitTimer(bool on, int intervalMs) override;
  uint32_t CreatePrecisionTimer(int intervalMs) override;
  bool KillPrecisionTimer(uint32_t id) override;
  void PostSubExecPass() override;
  void PostToGuiThread(std::function<void()> fn) override;
  void RequestQuit() override;
  void UpdateClockLabel(const std::string& text) override;
  bool ConfigFormExists() const override;
  void MapPictureSize(int& width, int& height) const override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* MenuItem(const char* name) const;
  void SetMenuItem(const char* name, int visible, int enabled, int checked) const;

  QTimer* precisionTimer_ = nullptr;
  bool restoreHookInstalled_ = false;
};
