// The map background: which map the current range step shows, loading BMP and JPEG files, and assigning
// and removing map files.
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/config_record.h"
#include "display/canvas.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "display/map_picture.h"
#include "display/maps_form.h"
#include "platform/file_ops.h"

namespace {

constexpr int kErrorBox = ZarvaneState::kMbOk | ZarvaneState::kMbIconError;

// An image already of the asked size is reused; any other is replaced by a new 32-bit one before
// it is blackened.
void FillImageBlack(QImage& image, int32_t w, int32_t h) {
  if (image.width() != w || image.height() != h) image = QImage(w, h, QImage::Format_RGB32);
  image.fill(Qt::black);
}

}  // namespace

// The file is read whole under kMaxMapFileBytes and decoded by the kind MapKindOfPath gives it;
// any failure sets mapLoadError_, logs it and returns false without touching the caller's picture.
bool TForm1::Safe_LoadMap(const std::string& path, QImage& picture) {
  mapLoadError_.clear();
  std::string bytes, why;
  // A map is read whole, within a cap far above any real map; a FIFO or a device in its place is refused.
  if (ReadWholeFile(path, bytes, kMaxMapFileBytes, &why) != ReadResult::Ok) {
    WriteLog("Safe_LoadMap: BMP file locked or missing!");
    // An empty reason from the read is shown as a generic one, so the error text is never blank.
    mapLoadError_ = why.empty() ? "cannot be read" : why;
    if (!why.empty()) WriteLog("Safe_LoadMap: " + path + " not read: " + why);
    return false;
  }
  // The extension is only logged; the decoder is chosen by MapKindOfPath.
  const std::string ext = path.size() >= 3 ? path.substr(path.size() - 3) : path;
  WriteLog("Safe_LoadMap: extender=" + ext);
  const MapFileKind kind = MapKindOfPath(path);
  if (kind == MapFileKind::Unknown) return true;  // nothing to load, as for any other extension
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  std::string error;
  QImage loaded;
  const bool ok = kind == MapFileKind::Jpeg ? DecodeJpegMap(data, bytes.size(), loaded, error)
                                            : DecodeBitmapMap(data, bytes.size(), loaded, error);
  if (!ok) {
    WriteLog("Safe_LoadMap: " + path + " not loaded: " + error);
    mapLoadError_ = error;
    return false;
  }
  // Assigned only after a successful decode, so a failing file leaves the caller's previous image,
  // for example MapBitmap, as it was.
  picture = loaded;
  return true;
}

bool TForm1::Safe_LoadMap(const std::string& file) { return LoadBaseMap(file); }

bool TForm1::LoadBaseMap(const std::string& path) {
  if (Safe_LoadMap(path, MapBitmap)) return true;
  // A base map that fails gives no box, but the user sees a black map: say why where it can be read.
  std::fprintf(stderr, "ZarvaneVesk: the base map %s was not loaded (%s)\n", path.c_str(), mapLoadError_.c_str());
  return false;
}

// Draws onto each of the three map images that exists. With stretch the whole picture is scaled
// into 0..MapRect.right by 0..MapRect.bottom; without it, it is drawn 1:1 from the top-left
// corner.
void TForm1::DrawOnMapImages(const QImage& picture, bool stretch) {
  const IntRect all{0, 0, MapRect.right, MapRect.bottom};
  for (QImage* image : {&imgMap->picture, &baseMap, &bufferMap}) {
    if (image->isNull()) continue;
    Canvas c(*image);
    if (stretch) {
      c.StretchDraw(all, picture, IntRect{0, 0, picture.width(), picture.height()});
    } else {
      c.Draw(0, 0, picture);
    }
  }
}

// Returns true only when a background was drawn. A custom map assigned to the current range step
// comes first; without one, InterceptBackground picks the vector or base map.
bool TForm1::InterceptMMap(bool reload) {
  if (imgMap == nullptr) return false;
  // The step is clamped to the fourteen custom slots, so a RangeStepIndex of 20 uses slot 13 and
  // -1 uses slot 0.
  const size_t step = static_cast<size_t>(std::clamp(RangeStepIndex, 0, 13));
  const std::string custom = FieldText(CFG.CustomMapFile[step]);
  if (!custom.empty()) {
    WriteLog("InterceptMMap segment");
    QImage picture;
    bool loaded = false;
    try {
      loaded = Safe_LoadMap(custom, picture);
    } catch (...) {
      // A thrown load drops the assignment unless this is a reload, where it stays for the next
      // attempt.
      if (!reload) {
        SetFieldText(CFG.CustomMapFile[step], "");
        CustomMapActive = false;
      }
      WriteLog("InterceptMMap - custom map not found");
      if (reload) WriteLog("InterceptMMap - Reload action, exception ignored");
      // The assignment is gone: the next kind of map takes the background, or the old picture would
      // stay, stretched to this range.
      if (!reload) SetMapScale(false);
      return false;
    }
    if (!loaded) {
      // A periodic reload keeps the assignment: the file may only be locked while it is being rewritten.
      const bool keep = reload || MapReloadEnable;
      if (!keep) MessageBoxHook("Custom map not found or locked by other process", "Error", kErrorBox);
      SetFieldText(CFG.CustomMapFile[step], "");
      CustomMapActive = false;
      SetMapScale(false);
      if (keep) SetFieldText(CFG.CustomMapFile[step], custom);
      return reload ? InterceptBackground() : false;
    }
    const int32_t W = imgMap->picture.width();
    // Only the width is compared with the window's width.
    if (picture.width() != W) {
      if (!reload) {
        MessageBoxHook("Custom map size invalid! Window=" + std::to_string(W) + "x" + std::to_string(W) +
                           " pixels, map image=" + std::to_string(picture.width()) + "x" +
                           std::to_string(picture.width()) + " pixels. Assignment removed.",
                       "Error", kErrorBox);
        SetFieldText(CFG.CustomMapFile[step], "");
        CustomMapActive = false;
      }
      WriteLog("InterceptMMap - custom map invalid");
      if (!reload) SetMapScale(false);  // as for a map that cannot be read
      return false;
    }
    MapBitmap = picture;
    // Both base map flags are cleared so that, once the custom map goes, InterceptBackground
    // reloads whichever base map the range needs.
    MediumMapLoaded = false;
    FullMapLoaded = false;
    CustomMapActive = true;
    // Drawn 1:1, since its width equals the window's.
    DrawOnMapImages(MapBitmap, false);
    BlitMapView();
    return true;
  }
  return InterceptBackground();
}

// The background is picked in this order: the vector map, then the medium base map up to 600 km,
// then the full base map, and otherwise none.
bool TForm1::InterceptBackground() {
  if (VectorMapLoaded) {
    // The header zoom is scaled by 1200 over the range: a zoom of 2 at 600 km gives 4.
    VecMap.WorkingZoom = VecMap.Header.zoom * 1200.0 / MapRangeKm();
    FillImageBlack(MapBitmap, imgMap->picture.width(), imgMap->picture.height());
    RenderVectorMap(MapBitmap);
    DrawOnMapImages(MapBitmap, false);
    BlitMapView();
    return true;
  }
  const std::string medium = FieldText(CFG.MediumBaseMapFile);
  const std::string full = FieldText(CFG.FullBaseMapFile);
  if (MapRangeKm() <= 600 && !medium.empty()) {
    // The flag is set even when the load fails or throws, so a missing file is not tried again on
    // every redraw until the range moves to the other map; MapBitmap then keeps its previous
    // picture.
    if (!MediumMapLoaded) {
      try {
        LoadBaseMap(medium);
        WriteLog("InterceptMMap - basemap 6 loaded");
      } catch (...) {
        WriteLog("InterceptMMap - basemap 6 not found");
      }
      MediumMapLoaded = true;
      FullMapLoaded = false;
    }
  } else if (!full.empty()) {
    if (!FullMapLoaded) {
      try {
        LoadBaseMap(full);
      } catch (...) {
        WriteLog("InterceptMMap - basemap 12 not found");
      }
      FullMapLoaded = true;
      MediumMapLoaded = false;
    }
  } else {
    // With no base map at all the state is reset and the canvas blackened; the full map field is
    // already empty.
    UnloadMapState(-1);
    return false;
  }
  // Stretched, because a base map may differ from the window size.
  if (!MapBitmap.isNull()) DrawOnMapImages(MapBitmap, true);
  BlitMapView();
  return true;
}

void TForm1::RefreshMapsDialog() {
  if (Forms && Forms->frmMaps && Forms->frmMaps->isVisible()) Forms->frmMaps->ShowMapAssignments();
}

void TForm1::ClearMapCanvas() {
  const int32_t w = MapRect.right - MapRect.left, h = MapRect.bottom - MapRect.top;
  // An empty or inverted map rectangle leaves every image as it is.
  if (w <= 0 || h <= 0) return;
  FillImageBlack(MapBitmap, w, h);
  for (QImage* image : {&imgMap->picture, &baseMap, &bufferMap}) {
    if (image->isNull()) continue;
    Canvas c(*image);
    c.brush = CanvasBrush{0x000000, BrushStyle::Solid};
    c.FillRect(0, 0, w, h);
  }
}

std::string TForm1::ChooseMapFile(bool vector) {
  if (vector)
    return OpenFileDialogHook("Select vector map", HOME_DIR, "*.cvm", "Mirevant map (*.cvm)|*.CVM");
  return OpenFileDialogHook("Load Bitmap or JPeg image", HOME_DIR, "",
                            "BMP image (*.bmp)|*.BMP|JPEG image (*.jpg)|*.JPG");
}

// The id names the map: 0 to 13 a custom map for that range step, -1 the full base map, -2 the
// vector map, -3 the medium base map; any other id is ignored.
void TForm1::SelectMap(int32_t id) {
  if (id < -3 || id > 13) return;
  const bool vector = id == -2;
  std::string path;
  try {
    path = ChooseMapFile(vector);
  } catch (...) {
    MessageBoxHook(vector ? "Invalid vector map!" : "Invalid map!", "Error", kErrorBox);
    return;
  }
  if (path.empty()) return;
  // The settings keep 255 characters of a path: a longer one would name another file.
  if (path.size() >= sizeof CFG.FullBaseMapFile) {
    MessageBoxHook("The map file path is too long (at most " + std::to_string(sizeof CFG.FullBaseMapFile - 1) +
                       " characters): " + path,
                   "Error", kErrorBox);
    return;
  }
  if (vector) {
    SetFieldText(CFG.VectorMapFile, path);
    FreeVectorMap();
    // The path is stored before loading, and a failed load empties it again.
    VectorMapLoaded = LoadVectorMap(path);
    if (VectorMapLoaded) {
      VecMap.WorkingZoom = VecMap.Header.zoom * 1200.0 / MapRangeKm();
      ClearMapCanvas();
      RenderVectorMap(MapBitmap);
      SetMenuEnabled("VecConfig", true);
      LayoutMainWindow(true, true);
      SetMapScale(false);
    } else {
      SetMenuEnabled("VecConfig", false);
      SetFieldText(CFG.VectorMapFile, "");
      MessageBoxHook("Invalid vector map!", "Error", kErrorBox);
    }
    if (Forms && Forms->frmMaps) Forms->frmMaps->ShowPaths();
  } else {
    const bool full = id == -1, medium = id == -3;
    if (full || medium) {
      SetFieldText(full ? CFG.FullBaseMapFile : CFG.MediumBaseMapFile, path);
      // A new full map is drawn above 600 km, or at any range while no medium map is loaded; a new
      // medium map is drawn at any range below 700 km. At 300 km with a medium map loaded, a new
      // full map is only stored.
      const bool shown = full ? MapRangeKm() > 600 || !MediumMapLoaded : MapRangeKm() < 700;
      if (!VectorMapLoaded && shown) {
        LoadBaseMap(path);
        FullMapLoaded = full;
        MediumMapLoaded = medium;
        LayoutMainWindow(true, true);
        SetMapScale(false);
      }
    } else {
      // InterceptMMap loads the file at once; a file it cannot use has its assignment removed
      // there, with a message.
      CustomMapActive = true;
      CustomMapsPresent = true;
      SetFieldText(CFG.CustomMapFile[static_cast<size_t>(id)], path);
      InterceptMMap(false);
    }
    IndicatorsRenderBearing(-1, -1);  // redrawn as it stands: a new map is no new strike
    DrawMapOverlay(MapRangeKm());
    if (Forms && Forms->frmMaps) Forms->frmMaps->ShowPaths();
  }
  RefreshMap(true);
}

void TForm1::UnloadMapState(int32_t id) {
  // After the slot is emptied, InterceptMMap draws whatever background is left, the vector or a
  // base map.
  if (id >= 0 && id <= 13) {
    WriteLog("Unload Sender ID = " + std::to_string(id));
    SetFieldText(CFG.CustomMapFile[static_cast<size_t>(id)], "");
    if (Forms && Forms->frmMaps) Forms->frmMaps->ShowMapAssignments();
    ClearMapCanvas();
    InterceptMMap(false);
  } else if (id == -1 || id == -3) {
    SetFieldText(id == -1 ? CFG.FullBaseMapFile : CFG.MediumBaseMapFile, "");
    if (Forms && Forms->frmMaps) Forms->frmMaps->ShowPaths();
    if (id == -1) FullMapLoaded = false;
    // Both removals clear MediumMapLoaded, so the next background pass loads a remaining medium
    // map again; only removing the full map clears FullMapLoaded.
    MediumMapLoaded = false;
    ClearMapCanvas();
  } else if (id == -2) {
    SetFieldText(CFG.VectorMapFile, "");
    if (Forms && Forms->frmMaps) Forms->frmMaps->ShowPaths();
    FreeVectorMap();
    VectorMapLoaded = false;
    SetMenuEnabled("VecConfig", false);
    FullMapLoaded = false;
    MediumMapLoaded = false;
    // Without a vector map the auto-zoom limits are held to 1200: a maximum of 2400 becomes 1200,
    // while a minimum above 1200, such as 1500, becomes 100.
    if (AutoZoomMax > 1200) AutoZoomMax = 1200;
    if (AutoZoomMin > 1200) AutoZoomMin = 100;
    ClearMapCanvas();
    SetMapScale(false);
  }
}

// Kept apart from UnloadMapState so that InterceptBackground can reset the map state without a
// refresh.
void TForm1::UnloadMap(int32_t id) {
  UnloadMapState(id);
  RefreshMap(false);
}

std::string TForm1::OpenFileDialogHook(const std::string& title, const std::string& folder,
                                       const std::string& fileName, const std::string& filter) {
  // The filter is written "description|pattern|description|pattern".
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  // Only each description is kept, carrying its pattern in parentheses as Qt name filters read it,
  // and these are joined with ";;": "BMP image (*.bmp)|*.BMP|JPEG image (*.jpg)|*.JPG" gives "BMP
  // image (*.bmp);;JPEG image (*.jpg)". A trailing unpaired piece is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
  const QString start = QString::fromStdString(folder) + (fileName.empty() ? "" : "/" + QString::fromStdString(fileName));
  return FileDialogOver(*this, DialogOwner(), FileDialogKind::Open, title, start.toStdString(), filters.join(";;"));
}
