#pragma once
#include <QFont>
#include <QFontInfo>
#include <QWidget>

namespace zvtest {

// The font a widget's text is really drawn in: the family and size the system resolved its font to (a
// missing family falls back to another, often wider, one).
inline QFont ResolvedFont(const QWidget* w) {
  const QFontInfo info(w->font());
  QFont font(info.family());
  // A font set in pixels stays in pixels: a size in points would round to another pixel size.
  if (w->font().pixelSize() > 0) {
    font.setPixelSize(info.pixelSize());
  } else {
    font.setPointSizeF(info.pointSizeF());
  }
  font.setBold(info.bold());
  font.setItalic(info.italic());
  return font;
}

}  // namespace zvtest
