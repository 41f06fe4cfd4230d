#include "display/symbol_stamps.h"

#include <QImage>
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
  QImage drawn[2];
  for (int k = 0; k < 2; ++k) {
    drawn[k] = QImage(kStampSide, kStampSide, QImage::Format_RGB32);
    drawn[k].fill(k == 0 ? Qt::black : Qt::white);
    Canvas c(drawn[k]);
    renderSymbol(&c, cfg, kStampCentre, kStampCentre, index, bucket, false);
  }
  SymbolStamp stamp;
  stamp.exact = RunsOfDrawing(drawn[0], drawn[1], QPoint(kStampCentre, kStampCentre), 0, stamp.pixels);
  return stamp;
}
