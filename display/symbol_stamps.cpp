#include "display/symbol_stamps.h"

#include <QImage>
#include <algorithm>
#include <iterator>

#include "core/config_record.h"
#include "display/symbol_renderer.h"

namespace {

// Far more than the largest symbol (size 8, or a text symbol) reaches from its centre.
constexpr int32_t kStampSide = 64;
constexpr int32_t kStampCentre = kStampSide / 2;

}  // namespace

SymbolStampCache::Key SymbolStampCache::KeyOf(const ConfigRecord& cfg) {
  Key k;
  std::copy(std::begin(cfg.SymbolShape), std::end(cfg.SymbolShape), k.shape.begin());
  std::copy(std::begin(cfg.SymbolSize), std::end(cfg.SymbolSize), k.size.begin());
  std::copy(std::begin(cfg.SymbolColour), std::end(cfg.SymbolColour), k.colour.begin());
  std::copy(std::begin(cfg.HistoryColours), std::end(cfg.HistoryColours), k.history.begin());
  return k;
}

void SymbolStampCache::Prepare(const ConfigRecord& cfg, Canvas& canvas) {
  // A stamp holds the pixels of a 32-bit RGB picture; other formats get their symbols drawn.
  copyable_ = canvas.Image().format() == QImage::Format_RGB32;
  const Key k = KeyOf(cfg);
  if (keyed_ && k == key_) return;
  key_ = k;
  keyed_ = true;
  stamps_ = {};
}

const SymbolStamp* SymbolStampCache::Build(const ConfigRecord& cfg, int32_t index, int32_t slot) {
  SymbolStamp& stamp = built_[static_cast<size_t>(index)][static_cast<size_t>(slot)];
  stamp = Render(cfg, index, slot == 0 ? -1 : slot);
  stamps_[static_cast<size_t>(index)][static_cast<size_t>(slot)] = &stamp;
  return &stamp;
}

void SymbolStampCache::DrawDirect(Canvas& canvas, const ConfigRecord& cfg, int32_t x, int32_t y, int32_t index,
                                  int32_t bucket) {
  renderSymbol(&canvas, cfg, x, y, index, bucket, false);
}

SymbolStamp SymbolStampCache::Render(const ConfigRecord& cfg, int32_t index, int32_t bucket) {
  // Drawn over black and over white: a pixel that either drawing changed belongs to the symbol, and it
  // must have come out the same on both, or it depends on what was under it.
  const QRgb under[2] = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  QImage drawn[2];
  for (int k = 0; k < 2; ++k) {
    drawn[k] = QImage(kStampSide, kStampSide, QImage::Format_RGB32);
    drawn[k].fill(under[k]);
    Canvas c(drawn[k]);
    renderSymbol(&c, cfg, kStampCentre, kStampCentre, index, bucket, false);
  }
  SymbolStamp stamp;
  PixelRuns& p = stamp.pixels;
  p.left = p.top = kStampSide;
  p.right = p.bottom = -kStampSide;
  for (int32_t y = 0; y < kStampSide; ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(drawn[0].constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(drawn[1].constScanLine(y));
    bool inRun = false;
    for (int32_t x = 0; x < kStampSide; ++x) {
      if (a[x] == under[0] && b[x] == under[1]) {
        inRun = false;
        continue;
      }
      const bool edge = x == 0 || y == 0 || x == kStampSide - 1 || y == kStampSide - 1;
      if (a[x] != b[x] || edge) return SymbolStamp{};
      const int32_t dx = x - kStampCentre, dy = y - kStampCentre;
      if (!inRun) {
        p.runs.push_back(PixelRun{static_cast<int16_t>(dx), static_cast<int16_t>(dy), 0,
                                  static_cast<int32_t>(p.colours.size())});
        inRun = true;
      }
      p.colours.push_back(a[x]);
      ++p.runs.back().length;
      p.left = std::min(p.left, dx);
      p.right = std::max(p.right, dx);
      p.top = std::min(p.top, dy);
      p.bottom = std::max(p.bottom, dy);
    }
  }
  if (p.runs.empty()) p = PixelRuns{};
  stamp.exact = true;
  return stamp;
}
