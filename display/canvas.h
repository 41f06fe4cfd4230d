#pragma once
#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/map_geometry.h"

class QPainter;

// The one drawing layer of the program: a canvas over a QImage with the conventions every drawing routine
// counts its pixels by.
//  - Lines leave out their end pixel.
//  - Rectangles and ellipses (l, t, r, b) cover l..r-1 and t..b-1.
//  - Text is placed by its top-left corner, on the brush colour when the brush is solid.
//  - Colours are 0x00BBGGRR; the high byte is ignored.
//  - No antialiasing anywhere, so every pixel has exactly the colour asked for.
// One-pixel lines, rectangles, ellipses and arcs are drawn straight into the image's memory (exact and fast
// enough for a redraw of a whole strike ring); text, polygons and wide pens go through QPainter.

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
enum class PenMode { Copy, MaskNotPen };  // MaskNotPen: destination AND NOT pen
enum class BrushStyle { Solid, Clear };

struct CanvasPen {
  uint32_t colour = 0x000000;
  int32_t width = 1;
  PenStyle style = PenStyle::Solid;
  PenMode mode = PenMode::Copy;
};

struct CanvasBrush {
  uint32_t colour = 0xFFFFFF;
  BrushStyle style = BrushStyle::Solid;
};

struct CanvasFont {
  QString name = QStringLiteral("Tahoma");
  int32_t size = 8;  // points at 96 pixels per inch
  uint32_t colour = 0x000000;
  bool bold = false;
};

// A row of pixels at an offset from a point, its colours starting at index `first` of a colour table.
struct PixelRun {
  int16_t dx = 0;
  int16_t dy = 0;
  int16_t length = 0;
  int32_t first = 0;
};

// Prepared pixels around a point: rows of runs and their colours, with the box they cover.
struct PixelRuns {
  std::vector<PixelRun> runs;
  std::vector<QRgb> colours;
  int32_t left = 0, top = 0, right = -1, bottom = -1;  // offsets, inclusive
};

// The pixels a drawing wrote, from the same drawing done on two copies of a picture, one black and one
// white: runs of every pixel it changed on either, as offsets from `origin`, with their colours. False
// when a pixel came out differently on the two (it depends on what lay under it), when a pixel is not
// `onlyColour` (unless that is 0), or when the drawing reached the pictures' edge (it may reach further).
bool RunsOfDrawing(const QImage& overBlack, const QImage& overWhite, QPoint origin, QRgb onlyColour, PixelRuns& out);

// 0x00BBGGRR to an opaque QRgb, and back.
QRgb RgbOf(uint32_t colour);
uint32_t ColourOfRgb(QRgb rgb);

class Canvas {
 public:
  // The image is converted to 32-bit RGB when it is in another format.
  explicit Canvas(QImage& image);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  CanvasPen pen;
  CanvasBrush brush;
  CanvasFont font;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  QImage& Image() { return image_; }

  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveTo(x1, y1);
    LineTo(x2, y2);
  }
  // Outline in the pen, inside in the brush.
  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b);
  // The brush over the whole rectangle, no outline.
  void FillRect(int32_t l, int32_t t, int32_t r, int32_t b);
  // A one-pixel border in the brush colour.
  void FrameRect(int32_t l, int32_t t, int32_t r, int32_t b);
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b);
  // Counter-clockwise from the radial through (x3, y3) to the radial through (x4, y4).
  void Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
  // Returns whether any pixel changed (true when that is not known).
  bool RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cornerW, int32_t cornerH);
  // Closed: filled in the brush, outlined in the pen.
  void Polygon(const std::vector<QPoint>& points);
  void Polyline(const std::vector<QPoint>& points);

  void TextOut(int32_t x, int32_t y, const QString& text);
  // The same text laid out and drawn afresh, never from the kept glyphs (what TextOut must match).
  void TextOutDrawn(int32_t x, int32_t y, const QString& text);
  QSize TextExtent(const QString& text);

  // Surface fill: the area of (x, y)'s colour that touches it (four-way), in the brush colour.
  void FloodFill(int32_t x, int32_t y);

  void SetPixel(int32_t x, int32_t y, uint32_t colour);
  uint32_t Pixel(int32_t x, int32_t y) const;

  // Puts prepared pixel runs at offsets from (x, y), clipped like any other drawing.
  void PutRuns(int32_t x, int32_t y, const PixelRuns& pixels);
  // The runs of a mask, all in one colour.
  bool PutMask(int32_t x, int32_t y, const PixelRuns& mask, QRgb rgb);  // whether any pixel changed

  // Copies an image 1:1 with its top-left corner at (x, y).
  // Returns whether any pixel changed.
  bool Draw(int32_t x, int32_t y, const QImage& source);
  // Stretches the source rectangle of an image over the destination rectangle (no smoothing).
  void StretchDraw(const IntRect& destination, const QImage& source, const IntRect& sourceRect);

  void SetClipRect(int32_t l, int32_t t, int32_t r, int32_t b);
  void ClearClip();

 private:
  QPainter& Painter();
  void ApplyPainterPen();
  void ApplyPainterBrush();
  bool InClip(int32_t x, int32_t y) const {
    return x >= clipL_ && x < clipR_ && y >= clipT_ && y < clipB_;
  }
  void Plot(int32_t x, int32_t y, QRgb rgb, PenMode mode);
  void PlotPen(int32_t x, int32_t y);
  void HSpan(int32_t x0, int32_t x1, int32_t y, QRgb rgb);  // x0..x1 inclusive, copy mode
  void ThinLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Cuts a line down to a box well around the clip area; false when nothing of it is in the box.
  bool ClipToReach(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const;
  bool ThinPen() const { return pen.width <= 1; }
  bool OutlineMissesClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
  // Outline pixels of the ellipse inscribed in x0..x1, y0..y1 (inclusive), with each row's extent.
  void EllipsePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::vector<QPoint>& out) const;

  QImage& image_;
  uchar* bits_ = nullptr;
  qsizetype bytesPerLine_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t clipL_ = 0, clipT_ = 0, clipR_ = 0, clipB_ = 0;
  bool clipped_ = false;
  int32_t penX_ = 0;
  int32_t penY_ = 0;
  int32_t stylePos_ = 0;
  std::unique_ptr<QPainter> painter_;
};

// Puts pen, brush and font back as they were when the scope ends, so that no drawing leaks its pen width
// or style into the next one.
class CanvasStateGuard {
 public:
  explicit CanvasStateGuard(Canvas& canvas) : canvas_(canvas), pen_(canvas.pen), brush_(canvas.brush), font_(canvas.font) {}
  ~CanvasStateGuard() {
    canvas_.pen = pen_;
    canvas_.brush = brush_;
    canvas_.font = font_;
  }
  CanvasStateGuard(const CanvasStateGuard&) = delete;
  CanvasStateGuard& operator=(const CanvasStateGuard&) = delete;

 private:
  Canvas& canvas_;
  CanvasPen pen_;
  CanvasBrush brush_;
  CanvasFont font_;
};
