/*
 * Test images and colours for the map tests: Quadrants paints a known layout, and At reads one
 * pixel back as RGB so it compares exactly with the constants.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

namespace zrvmaptest {

inline const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);
inline const QColor kBlack(0, 0, 0), kSilver(192, 192, 192), kYellow(255, 255, 0);

// Four coloured quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
inline QImage Quadrants(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(0, 0, w / 2, h / 2, kRed);
  // Odd sizes give the extra column to the right half: width 5 is red in columns 0–1 and green in
  // 2–4.
  p.fillRect(w / 2, 0, w - w / 2, h / 2, kGreen);
  p.fillRect(0, h / 2, w / 2, h - h / 2, kBlue);
  p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, kWhite);
  return img;
}

inline QColor At(const QImage& img, int x, int y) { return QColor(img.pixel(x, y)).toRgb(); }

}  // namespace zrvmaptest
