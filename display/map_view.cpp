// The map window's geometry: screen mode, layout, range steps, scale and the background copy.
#include <QGuiApplication>
#include <QMargins>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <string>

#include "core/config_record.h"
#include "core/map_geometry.h"
#include "display/canvas.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "display/frame_place.h"

namespace {

// The menu bar's height at a width, as the window's layout gives it: what the client area loses.
int32_t MenuBarHeight(const QMainWindow& window, int32_t width) {
  const QMenuBar* bar = window.menuBar();
  const int32_t h = bar->heightForWidth(width);
  return h >= 0 ? h : bar->sizeHint().height();
}

ScreenInfo DesktopScreen(const QMainWindow& window) {
  ScreenInfo s;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return s;
  QRect full = screen->geometry();
  QRect work = screen->availableGeometry();
  s.screenWidth = full.width();
  s.screenHeight = full.height();
  s.workWidth = work.width();
  s.workHeight = work.height();
  s.taskbarWidth = full.width() - work.width();
  // The window manager's frame once it has framed the window; before that the style's guess at one.
  const QMargins frame = KnownFrame(&window);
  const QStyle* style = window.style();
  const int32_t border = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
  const bool framed = !frame.isNull();
  s.windowChromeHeight = MenuBarHeight(window, s.workWidth) +
                         (framed ? frame.top() + frame.bottom() : style->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border);
  s.windowFrameWidth = framed ? frame.left() + frame.right() : 2 * border;
  return s;
}

void FillBlack(QImage& image, int side) {
  image = QImage(side, side, QImage::Format_RGB32);
  image.fill(Qt::black);
}

}  // namespace

int32_t TForm1::getScreenRes() { return getScreenRes(DesktopScreen(*this)); }

int32_t TForm1::getScreenRes(const ScreenInfo& screen) {
  ScreenMode = -1;
  WriteLog("abd X=" + std::to_string(screen.taskbarWidth));
  WriteLog("TASKBAR X=" + std::to_string(screen.screenWidth - screen.workWidth));
  WriteLog("TASKBAR Y=" + std::to_string(screen.screenHeight - screen.workHeight));
  WriteLog("<getScreenRes()> CFG.STATIC_SCREENMODE=" + std::to_string(CFG.STATIC_SCREENMODE));
  ScreenChoice c = ChooseScreenMode(screen, CFG.STATIC_SCREENMODE);
  if (c.limited) WriteLog("Limiting GUI size");
  if (c.mapTooShort) WriteLog("getScreenRes() work area too short for the map: " + std::to_string(screen.workHeight));
  EffectiveScreenMode = c.EffectiveScreenMode;
  GuiWidth = c.GuiWidth;
  GuiHeight = c.GuiHeight;
  ScreenMode = c.ScreenMode;
  if (c.autoStyle) {
    setMinimumSize(0, 0);  // a fixed size from an earlier layout no longer holds
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    autoArea_ = QSize(c.GuiWidth, c.GuiHeight);
  }
  return c.fontDelta;
}

void TForm1::FontsizeAdapter() { FontsizeAdapter(DesktopScreen(*this)); }

void TForm1::FontsizeAdapter(const ScreenInfo& screen) {
  int32_t d = getScreenRes(screen);
  WriteLog("<FontsizeAdapter()> CFG.STATIC_SCREENMODE=" + std::to_string(CFG.STATIC_SCREENMODE));
  FontSizes f = AdaptFontSizes(d, CountersFontSize, 8);
  IndicatorsFontSize = f.IndicatorsFontSize;
  CountersFontSize = f.CountersFontSize;
  TotalsFontSize = f.TotalsFontSize;
  LabelFontSize = f.LabelFontSize;
}

void TForm1::LayoutMainWindow(bool mapPresent, bool mapOnly) {
  if (mapOnly) {
    baseMap = QImage();
    bufferMap = QImage();
  }
  // The window is sized before its client height is read: the auto window to the work area less the
  // frame, which the window manager tells only once it has framed the shown window.
  if (!mapOnly) PlaceMainWindow();
  LayoutInput in;
  // The auto window's client is the window less its menu bar; the window's own size is set at once,
  // while its widgets follow only at the next pass.
  const bool autoWindow = EffectiveScreenMode == -1;
  in.GuiWidth = autoWindow ? width() : GuiWidth;
  in.clientHeight = height() - MenuBarHeight(*this, in.GuiWidth);
  in.GuiHeight = GuiHeight;
  in.EffectiveScreenMode = EffectiveScreenMode;
  in.ScreenMode = ScreenMode < 0 ? 0 : ScreenMode;
  in.labelHeight = fontMetrics().height();
  in.clockHeight = fontMetrics().height() + 6;
  in.menuBarHeight = MenuBarHeight(*this, in.GuiWidth);
  in.captionHeight = 0;  // the window manager adds the caption outside the size we set
  MainLayout l = ComputeMainLayout(in);
  if (!l.valid) {
    // Never a negative or empty bitmap: the start-up refuses such a screen already; keep what we have.
    WriteLog("LayoutMainWindow() map window too small: " + std::to_string(l.mapSide));
    return;
  }
  const int s = l.mapSide;
  imgMap->SetSide(s);
  FillBlack(baseMap, s);
  FillBlack(bufferMap, s);
  WriteLog("Generic map window w/h = " + std::to_string(s));
  if (!mapPresent || VectorMapLoaded) FillBlack(MapBitmap, s);
  if (mapPresent && VectorMapLoaded) RenderVectorMap(MapBitmap);
  if (mapPresent && !MapBitmap.isNull()) {
    const IntRect all{0, 0, s + 1, s + 1};
    const IntRect src{0, 0, MapBitmap.width(), MapBitmap.height()};
    for (QImage* image : {&imgMap->picture, &baseMap, &bufferMap}) {
      Canvas c(*image);
      if (VectorMapLoaded) {
        c.Draw(0, 0, MapBitmap);
      } else {
        c.StretchDraw(all, MapBitmap, src);
      }
    }
    if (mapOnly) {
      ShowMapPicture();
      return;
    }
  }
  MapHalfWidth = s / 2;
  MapWidth = s;
  MapRect = IntRect{0, 0, imgMap->picture.width(), imgMap->picture.height()};
  imgMap->move(l.mapLeft, l.mapTop);

  WindowLayout = l;
  ActivityFrameRect = l.ActivityFrameRect;
  SystemFrameRect = l.SystemFrameRect;
  StatsFrameRect = l.StatsFrameRect;
  GraphRect = l.GraphRect;

  if (EffectiveScreenMode != -1) setFixedSize(l.windowWidth, l.windowHeight);
  LayoutSidePanel();
  ShowMapPicture();
}

void TForm1::InitMapGeometry() {
  MapCropOffset = 0;
  PixelsPerKm = BasePixelsPerKm(imgMap->picture.width(), MapRangeKm(), !FieldText(CFG.MediumBaseMapFile).empty());
}

void TForm1::SetMapScale(bool skipOverlay) {
  MapScaleBusy = true;
  // The step indices follow the range in force (a range from the file that is no step counts as 1200 km).
  const RangeState range = CurrentRangeState();
  RangeStepIndex = range.RangeStepIndex;
  RangeRingIndex = range.RangeRingIndex;
  const int32_t w = imgMap->picture.width();
  PixelsPerKm = BasePixelsPerKm(w, MapRangeKm(), !FieldText(CFG.MediumBaseMapFile).empty());
  MapCropOffset = MapCropOffsetFor(w, MapRangeKm(), PixelsPerKm);
  if (!InterceptMMap(false)) BlitMapView();
  if (!skipOverlay) DrawMapOverlay(MapRangeKm());
  CheckRangeMenuItem();
  MapScaleBusy = false;
  ShowMapPicture();
}

void TForm1::BlitMapView() {
  RefreshMapsDialog();
  if (VectorMapLoaded || baseMap.isNull()) return;
  const int32_t w = imgMap->picture.width();
  const int32_t h = imgMap->picture.height();
  const size_t slot = static_cast<size_t>(std::clamp(RangeStepIndex, 0, 13));
  const bool oneToOne = !FieldText(CFG.CustomMapFile[slot]).empty();
  CropRects crop = MapViewCrop(w, h, MapCropOffset, oneToOne);
  for (QImage* image : {&imgMap->picture, &bufferMap}) {
    Canvas c(*image);
    c.SetClipRect(0, 0, w, h);
    c.StretchDraw(crop.destination, baseMap, crop.source);
  }
}

void TForm1::BlitBackground() {
  {
    Canvas c(imgMap->picture);
    c.SetClipRect(0, 0, imgMap->picture.width(), imgMap->picture.height());
    if (!MapBitmap.isNull()) c.Draw(0, 0, MapBitmap);
  }
  BlitMapView();
}

void TForm1::lbZPlusClick() {
  RangeState s = CurrentRangeState();
  if (!ZoomIn(s)) return;
  ApplyRangeState(s);
  SetMapScale(false);
}

void TForm1::lbZMinusClick() {
  RangeState s = CurrentRangeState();
  if (!ZoomOut(s)) return;
  ApplyRangeState(s);
  SetMapScale(false);
}

void TForm1::AutoZoom(int32_t distanceKm) {
  if (!AutoZoomOn) return;
  int32_t r = AutoZoomTarget(distanceKm, AutoZoomMin, AutoZoomMax);
  if (r <= 0 || static_cast<uint32_t>(r) == CFG.MapRange) return;
  // A target that is not a step (odd AutoRange limits) goes to the steps' rule like any stored range.
  ApplyRangeState(RangeStateFor(static_cast<uint32_t>(r)));
  SetMapScale(false);
}

void TForm1::ShowMapPicture() {
  if (imgMap != nullptr) imgMap->ShowPicture();
}
