#pragma once
#include <cstdint>

class Canvas;
struct ConfigRecord;

// Strike symbols and storm-cell targets, sized and coloured by the configuration record. Used by the map,
// the strike legend and the configuration dialog's previews. Each call leaves the canvas's pen, brush and
// font as it found them.

inline constexpr int32_t kMaxSymbolSize = 8;  // the dialog's largest size; larger stored values are held to it
// Every pixel a map symbol writes lies within this many pixels of its centre (the text symbols reach
// furthest, with room for a large font).
inline constexpr int32_t kSymbolReach = 48;

// Symbol index 0..7 (0 -CG, 1 -IC, 2 +CG, 3 +IC, 4..7 the same when old); bucket -1 for no age colour,
// 0..6 an age bucket. A null canvas or an index outside 0..7 draws nothing.
void renderSymbol(Canvas* canvas, const ConfigRecord& cfg, int32_t x, int32_t y, int32_t index, int32_t bucket,
                  bool legend);

// Cell target by intensity level: -1 tentative, 0 weak, 1 moderate, 2 strong.
void renderTSymbol(Canvas* canvas, const ConfigRecord& cfg, int32_t x, int32_t y, int32_t level);
