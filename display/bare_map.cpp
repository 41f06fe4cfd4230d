// The empty map's redraw kept as a picture: what background and overlay are drawn from, and whether a
// redraw has nothing else to draw.
#include <cstring>

#include "core/storm_cell.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "setup/kernel_editor_form.h"

TForm1::BareMapKey TForm1::BareMapInputs() const {
  BareMapKey k;
  k.size = imgMap != nullptr ? imgMap->picture.size() : QSize();
  k.mapBitmap = MapBitmap.cacheKey();
  k.baseMap = baseMap.cacheKey();
  k.legend = StrikeLegendBitmap.cacheKey();
  k.vectorMap = VectorMapLoaded;
  k.scaleBusy = MapScaleBusy;
  k.heading = HeadingIndicatorShown();
  k.cropOffset = MapCropOffset;
  k.rangeStep = RangeStepIndex;
  k.firstRing = FirstRingDistance;
  k.ringSpacing = RangeRingSpacing;
  k.rings = NumRangeRings;
  k.range = MapRangeKm();
  k.config = CFG;
  return k;
}

bool TForm1::SameBareMap(const BareMapKey& a, const BareMapKey& b) {
  return a.size == b.size && a.mapBitmap == b.mapBitmap && a.baseMap == b.baseMap && a.legend == b.legend &&
         a.vectorMap == b.vectorMap && a.scaleBusy == b.scaleBusy && a.heading == b.heading &&
         a.cropOffset == b.cropOffset && a.rangeStep == b.rangeStep && a.firstRing == b.firstRing &&
         a.ringSpacing == b.ringSpacing && a.rings == b.rings && a.range == b.range &&
         std::memcmp(&a.config, &b.config, sizeof(ConfigRecord)) == 0;
}

bool TForm1::MapHasNoStrikesOrCells() {
  // The kernel editor's marks are drawn anew each time, and so are strikes and cells.
  if (frmRCM != nullptr && frmRCM->KernelEditorOpen) return false;
  if (!IsStrikeRingEmpty() && !CFG.IgnoreAllStrikes) return false;
  return Tracker == nullptr || !Tracker->AnyCellActive();
}
