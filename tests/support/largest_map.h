#pragma once
#include "core/config_file.h"
#include "display/main_form.h"

namespace zvtest {

// The real main window with default settings, laid out in its largest fixed size (map side 800) on a
// 1280 x 1024 screen.
inline void LayOutLargestWindow(TForm1& form) {
  SetConfigDefaults(form.CFG, form.HOME_DIR);
  form.CFG.STATIC_SCREENMODE = 2;
  form.getScreenRes(ScreenInfo{1280, 1024, 1280, 984, 60, 0});
  form.LayoutMainWindow(false, false);
}

// The same, with the map's geometry made, at the 1200 km range.
inline void LayOutLargestMap(TForm1& form) {
  LayOutLargestWindow(form);
  form.InitMapGeometry();
  form.CFG.MapRange = 1200;
}

}  // namespace zvtest
