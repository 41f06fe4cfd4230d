#pragma once
#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/map_geometry.h"
#include "core/strike_positions.h"
#include "core/zarvane_state.h"
#include "display/form_set.h"
#include "display/forms_with_window.h"
#include "display/status_frames.h"
#include "display/symbol_stamps.h"
#include "setup/form_helpers.h"

class QAction;
class QActionGroup;
class QCloseEvent;
class QEvent;
class QMouseEvent;
class QWheelEvent;
class QColorDialog;
class QMenu;
class QTimer;
class QUrl;

class Canvas;
class FormCanvas;
class QLabel;
class MapImage;
class TfrmRCM;
class TrayIcon;
class UserExit;
class WindowFrameWatch;

// The main window: the widgets, the drawing and the hooks' overrides over the window-free state.
class TForm1 : public QMainWindow, public ZarvaneState, public DialogOwnerHost {
  Q_OBJECT

 public:
  TForm1(const Clock& clock, RegistryStore& registry, QWidget* parent = nullptr);
  ~TForm1() override;

  int MessageBoxHook(const std::string& text, const std::string& caption, int flags) override;
  // A failing archive save shows in the window title (never a box: the save may run inside a store).
  void ShowSaveNotice(const std::string& text) override;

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
  void FontsizeAdapter(const ScreenInfo& screen);
  void LayoutMainWindow(bool mapPresent, bool mapOnly) override;
  // The window on the desktop (display/window_placement.cpp): the auto window takes the work area less
  // the frame the window manager adds, a fixed window is centred on it with its frame, and either follows
  // a frame or a work area that changes later.
  void PlaceMainWindow();
  void CentreOnWorkArea();
  void FollowWindowFrame(bool unplaced);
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

  // Calls into the menus.
  void CheckRangeMenuItem() override;

  // ----- maps (display/map_loading.cpp, vector_map_render.cpp)
  bool Safe_LoadMap(const std::string& path, QImage& picture);
  bool Safe_LoadMap(const std::string& file) override;  // into MapBitmap
  // A base map into MapBitmap; a failure is logged and told on standard error.
  bool LoadBaseMap(const std::string& path);
  bool InterceptMMap(bool reload) override;
  void SelectMap(int32_t senderId);  // -1 full base map, -3 medium, -2 vector, 0..13 a range step's custom map
  void UnloadMap(int32_t senderId);
  void ClearMapCanvas();
  void RenderVectorMap(QImage& target);
  void SetVectorLayerPen(Canvas& canvas, int32_t colourClass) const;
  void GetVectorLayerColours(int32_t colourClass, uint32_t& outline, uint32_t& fill) const;
  void SetVectorLayerColour(uint32_t colour);
  bool WriteVectorMapHeader(const std::string& path);
  // A layer's line width as drawn: the stored width held to 1..6.
  int32_t VectorLineWidth(int layer) const;
  // The file dialog; tests replace it. An empty path means cancelled.
  virtual std::string OpenFileDialogHook(const std::string& title, const std::string& folder,
                                         const std::string& fileName, const std::string& filter);

  // ----- storm cells on the map (display/cell_drawing.cpp) and the report form
  void DrawCellIdents(TStormCell* tracker, uint32_t now);
  void PlotCellMarker(TStormCell* tracker, int32_t cell);
  void plotIdent(Canvas& canvas, TStormCell* tracker, int32_t x, int32_t y, int32_t cell);
  void plotIdentTag(Canvas& canvas, int32_t x, int32_t y, int32_t row);
  void UpdateReport(int32_t cellCount, bool noGrid) override;
  bool ReportVisible() const;

 private:
  // One strike of a ring record at its pixel; with stamps the symbol is copied from its stamp.
  void PlotStrikeOn(Canvas& canvas, PixelPoint p, SymbolStampCache* stamps, const StrikeRecord& record,
                    int32_t distance, int32_t bucket, int32_t recentMarker);
  SymbolStampCache SymbolStamps;
  StrikePositionCache StrikePositions;
  // Redraws the live ring onto the map picture.
  void DrawLiveStrikes(uint32_t now);
  // Redraws the running replay's ring: only its new records when the replay asks for it, else all of
  // it over a fresh background with its cells and the overlay (display/replay_plotting.cpp).
  // The area of the picture it changed (all of it for a full redraw).
  QRect DrawReplayStrikes(ReplayView& replay);
  // The GPS heading arrow of the serial detector, drawn after the strikes.
  void DrawHeadingIndicator();
  void ShowMapPicture();
  // The graph bitmaps go where the layout put the graph; the live one once its thread has placed it.
  void PlaceGraphs(int triesLeft);
  WindowFrameWatch* frameWatch_ = nullptr;
  QSize autoArea_;  // the work area the auto window was chosen for
  std::optional<QPoint> centredAt_;  // where the last centring put the fixed window's client
  void DrawOnMapImages(const QImage& picture, bool stretch);
  // The background after the custom map: vector map, medium or full base map.
  bool InterceptBackground();
  void UnloadMapState(int32_t senderId);
  // The maps dialog's custom-map line follows the range step while it is shown.
  void RefreshMapsDialog();
  std::string ChooseMapFile(bool vector);
  void SetMenuEnabled(const char* name, bool enabled) const { SetMenuItem(name, -1, enabled ? 1 : 0, -1); }
  double ShownCellDistance(const StormCell& cell) const;
  uint32_t reportStamp_ = 0;  // last report refresh by the cell tags
  bool reportStampSet_ = false;
  // The rows stand for the tracker as it is until a cell changes, so one build serves every tag of a pass.
  bool cellRowsStale_ = true;
  const TStormCell* cellRowsTracker_ = nullptr;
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
  mutable std::unordered_map<std::string, QPointer<QLabel>> sideLabels_;
  void SetStatusLabel(const char* name, const std::string& text, uint32_t colour) override;
  void SetReceiverLabel(uint32_t colour, const std::string& caption) override;
  bool LegendBitmapsExist() const override;
  void CreateLegendBitmaps() override;

  void UpdateStatFrameTitle() override;
  void InitDistributionFrame(int32_t x, int32_t y, int32_t w, int32_t h);
  void StatFrameRender() override;
  void DistributionFrameRender() override;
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
  // ----- main menu, pop-up menus, window handlers and tray
  // (display/main_menu.cpp builds the menus, main_menu_actions.cpp opens the dialogs, window_input.cpp
  // takes mouse and label clicks, colour_choice.cpp the colour dialog, tray_icon.cpp the tray,
  // forms_with_window.cpp the minimise and restore of the window with its forms.)
  QMenu* Zarvex1 = nullptr;
  QMenu* Settings1 = nullptr;
  QMenu* Help1 = nullptr;
  QMenu* popMap = nullptr;
  QMenu* popRange = nullptr;
  TrayIcon* Tray = nullptr;

  // The shared colour dialog: true and the colour (0x00BBGGRR) when the user confirms. It opens with the
  // colour it showed last. Tests replace ColourDialogHook so that no modal dialog runs.
  std::function<bool(uint32_t& colour)> ColourDialogHook;
  bool ExecuteColourDialog(uint32_t& colour);
  // The window a box or dialog opens over: the form whose action opens it, as that action names it
  // (DialogOwnerScope), else this window. A named form that is gone or hidden gives way to the one
  // that named itself before it.
  QWidget* DialogOwner();
  void EnterAction(QWidget* form) override;
  void LeaveAction() override;
  // The overlay colour items by name (AzCol, RingCol, LabelCol, CrossCol, CloseCol). The vector map
  // dialog passes its shape's name and applies the colour returned itself. Empty when cancelled.
  std::optional<uint32_t> CloseColClick(const QString& senderName);
  // Web links go to the desktop's URL handler; tests replace the hook.
  std::function<bool(const QUrl& url)> OpenUrlHook;
  static constexpr const char* kWebsiteUrl = "https://www.mirevant.com/";
  static constexpr const char* kSupportForumUrl = "https://www.mirevant.com/forum/";

  void CreateMainMenu();
  // The trend graph's menu goes into the menu bar before "Help".
  void AttachTrendMenu(QMenu* menu);
  void CheckMenuItem(const char* name, bool checked) override;
  void CloseMainWindow() override;
  void TrayIcon_Add(const std::string& tip) override;
  void TrayIcon_Delete() override;
  // The side-panel label clicks by label name; false for a name without a click.
  bool SideLabelClick(const QString& name);
  void ShowKernelEditor();
  // Connects the ranging-kernel editor: its marks on the map, and the map cleared and replotted with it.
  void AttachKernelEditor(TfrmRCM* editor);

  // Dialogs of the menu items (display/main_menu_actions.cpp): one routine each.
  void ShowMapsDialog();
  void ShowVectorMapConfig();
  // The configuration dialog at a tab sheet: "tsOverlay", "tsHardware", "tsProcess", "tsSymbols", "tsLocal".
  void ShowConfigPage(const char* tabSheet);
  void ConfigIgnoreUncorrelatedChanged();
  void SyncConfigGraphOptions();
  void Replay1Click();
  void TRACReport2Click();
  void ShowAboutBox();
  void ShowUpgradeForm();
  void ShowStartDelayDialog();
  void OpenLink(const char* url);
  void Redraw1Click();
  void Enablehints1Click();
  // Hints show while "Enable hints" is checked, on this window and on every dialog whose window carries
  // the property kFollowsHints.
  bool HintsShown() const;
  static constexpr const char* kFollowsHints = "followsMainWindowHints";
  void SetSimulMenuChecked(bool checked) override { CheckMenuItem("Simul1", checked); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QColorDialog* colDialog_ = nullptr;
  // The forms whose actions run, innermost last; a null form stands for this window's own action.
  struct ActionOwner {
    QPointer<QWidget> form;
    bool mainWindow = false;
  };
  std::vector<ActionOwner> actionOwners_;
  QWidget* pressedLabel_ = nullptr;
  bool hintBlockerInstalled_ = false;  // tool tips held back while hints are off
  void InstallHintBlocker();
  std::string mapLoadError_;         // why the last Safe_LoadMap failed
  // ----- end of main menu

 public:
  // ---------------------------------------------------------------- life cycle
  // The other forms, filled by the entry as it creates them.
  FormSet* Forms = nullptr;
  QTimer* tmTimer = nullptr;

  // A termination signal (a logout, a service stop) ends the run: nobody is there to answer a box, so
  // from then on none is shown. A close by the user asks as ever.
  bool StoppedBySignal = false;
  // The receiving side of the single-instance handshake: true only for the restore message.
  bool RestoreHook(uint32_t message);
  // Brings the program back after a minimise, into the tray or not: this window normal where it was,
  // and the forms that went with it shown normal again (display/forms_with_window.cpp). The tray's
  // "Restore" and a second start use it.
  void RestoreWindows();
  // The window manager brought a form back while this window is away: the user's restore through the form
  // (its own task bar entry), which brings back the rest; or one the user followed by a minimise again.
  void FormBackWhileAway(const QWidget* form);
  void tmTimerTimer() { MainTick(); }

  void DoWindowStep(WindowStep step) override;
  void EnableToolkitTimer(bool on, int intervalMs) override;
  uint32_t CreatePrecisionTimer(int intervalMs) override;
  bool KillPrecisionTimer(uint32_t id) override;
  void PostSubExecPass() override;
  void PostToGuiThread(std::function<void()> fn) override;
  void RequestQuit() override;
  bool UpdateClockLabel(const std::string& text) override;
  std::string ShortTimeText(uint32_t secondsOfDay) const override;
  // The peak time asks for the same second several times a second.
  mutable uint32_t shortTimeSeconds_ = UINT32_MAX;
  mutable std::string shortTimeText_;
  QPointer<QLabel> ClockLabel;
  std::string clockLabelText_;  // what ClockLabel shows
  bool ConfigFormExists() const override;
  void MapPictureSize(int& width, int& height) const override;

  // ---------------------------------------------------------------- strike-rate graph
  // (display/trend_graph.cpp, trend_graph_menu.cpp)
  void SRGRender() override;
  std::unique_ptr<ZV24GraphBitmap> CreateGraphBitmap() override;
  ZV24Graph* ReplayGraph() const override;
  void PostGraphError(const std::string& text) override;
  void CreateTrendGraphMenu();
  void mnIncTimeClick();
  void mnDecTimeClick();
  void Smoothing1Click();
  void Stack1Click();
  void mnGraphConfigClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* MenuItem(const char* name) const;
  void SetMenuItem(const char* name, int visible, int enabled, int checked) const;

  QTimer* precisionTimer_ = nullptr;
  UserExit* exit_ = nullptr;   // the user's Exit, which may wait for a question's answer
  FormsWithWindow formsAway_;  // the forms minimised with this window
  // The forms that went with this window come back above it; a running modal dialog takes the keyboard.
  void RestoreForms();
  // This window has just been minimised: the forms go with it, and it into the tray where it goes there.
  void TakeFormsAway();
  bool restoreHookInstalled_ = false;
  bool graphErrorShown_ = false;
  std::mutex windowCanvasLock_;  // the graph copy only tries it: a busy window skips one copy
  // What the window's graph area last received: a copy is needed again only when the graph shown, its
  // place, or its picture (a paint since) differs.
  struct GraphCopyKey {
    const ZV24Graph* graph = nullptr;
    const ZV24GraphBitmap* bitmap = nullptr;
    uint64_t paintCount = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const GraphCopyKey&) const = default;
  };
  GraphCopyKey copiedGraph_;
  StatusFrameMemos frameMemos_;
  void DrawActivityOutline();
  // After a copy onto the window: the outline drawn before it still stands if the copy kept clear of it.
  void KeepOutlineAcross(int64_t keyBefore, const QRect& drawn);
  // The redraw of a map with neither strikes nor cells: background and overlay, kept with everything they
  // are drawn from, and copied while none of it changes.
  struct BareMapKey {
    QSize size;
    int64_t mapBitmap = 0, baseMap = 0, legend = 0;  // image cache keys: any write to an image changes them
    bool vectorMap = false, scaleBusy = false, heading = false;
    int32_t cropOffset = 0, rangeStep = 0, firstRing = 0, ringSpacing = 0, rings = 0;
    uint32_t range = 0;
    ConfigRecord config{};
  };
  BareMapKey BareMapInputs() const;
  static bool SameBareMap(const BareMapKey& a, const BareMapKey& b);
  bool MapHasNoStrikesOrCells();
  QImage bareMap_;
  BareMapKey bareMapKey_;
  // The try-locked copy of a graph onto the window; false when nothing was copied.
  bool CopyGraphToWindow(ZV24Graph& graph, bool quietWhenBusy, const char* exceptionText, const char* nullText,
                         const GraphHandle* owner);
};
