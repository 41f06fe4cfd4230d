#pragma once
#include <array>
#include <cstdint>

#include "display/canvas.h"

struct ConfigRecord;

// Strike symbols drawn once and then copied: a full redraw puts tens of thousands of the same few
// symbols on the map, and drawing each one from its shape costs far more than copying its pixels.
// A stamp holds exactly the pixels renderSymbol writes around the centre, so copying it gives the same
// picture; a symbol whose pixels depend on what lies under it (or that reaches past the stamp) is not
// stamped, and is drawn with renderSymbol as before.
struct SymbolStamp {
  bool exact = false;
  PixelRuns pixels;
};

class SymbolStampCache {
 public:
  // Before drawing on a canvas: forgets every stamp when a symbol or age-colour setting has changed
  // since the last call, and notes whether stamps can be copied onto this canvas's picture.
  void Prepare(const ConfigRecord& cfg, Canvas& canvas);
  // The map's symbol (legend flag off) at (x, y), for an index 0..7 and a colour bucket -1..6, as
  // renderSymbol draws it.
  void Draw(Canvas& canvas, const ConfigRecord& cfg, int32_t x, int32_t y, int32_t index, int32_t bucket) {
    if (index < 0 || index > 7) return;
    // Only symbols other than -CG take the age colours 1..6; every other bucket draws the symbol's own.
    const int32_t slot = index != 0 && bucket >= 1 && bucket <= 6 ? bucket : 0;
    const SymbolStamp* stamp = stamps_[index][slot];
    if (stamp == nullptr) stamp = Build(cfg, index, slot);
    if (stamp->exact && copyable_) {
      canvas.PutRuns(x, y, stamp->pixels);
    } else {
      DrawDirect(canvas, cfg, x, y, index, bucket);
    }
  }

  static SymbolStamp Render(const ConfigRecord& cfg, int32_t index, int32_t bucket);

 private:
  struct Key {
    std::array<uint16_t, 8> shape{};
    std::array<uint16_t, 8> size{};
    std::array<uint32_t, 8> colour{};
    std::array<uint32_t, 7> history{};
    bool operator==(const Key&) const = default;
  };
  static Key KeyOf(const ConfigRecord& cfg);
  const SymbolStamp* Build(const ConfigRecord& cfg, int32_t index, int32_t slot);
  static void DrawDirect(Canvas& canvas, const ConfigRecord& cfg, int32_t x, int32_t y, int32_t index,
                         int32_t bucket);

  Key key_;
  bool keyed_ = false;
  bool copyable_ = false;
  // By index and colour slot: 0 the symbol's own colour, 1..6 the age colours.
  std::array<std::array<SymbolStamp, 7>, 8> built_;
  std::array<std::array<const SymbolStamp*, 7>, 8> stamps_{};
};
