#pragma once
#include <QBrush>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableWidget>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/resolved_font.h"

// The cells of a report grid as the user sees them: each shown cell's text, in the font the grid really
// gets from the system, must fit its column when drawn at (cell left + 1, cell top + 3), and the grabbed
// cell must show exactly that text, neither shortened nor in another font. The cell's outermost pixels
// are left out: they hold the focused row's frame. The header row's captions are measured on their ink.
namespace zvtest {

// The first and last columns of an image part that hold ink: pixels much darker than the background.
inline std::pair<int, int> InkColumns(const QImage& image, const QRect& part) {
  int first = -1, last = -1;
  for (int x = part.left(); x <= part.right(); ++x)
    for (int y = part.top(); y <= part.bottom(); ++y)
      if (qGray(image.pixel(x, y)) < 100) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

inline std::vector<std::string> GridCellFaults(QTableWidget* grid, const std::string& where) {
  std::vector<std::string> faults;
  const QFont font = ResolvedFont(grid);
  const QFontMetrics fm(font);
  // The header row's captions, dark on their light sections: each as wide as the caption in the grid's
  // resolved font (neither bolder nor cut), and inside its section.
  QHeaderView* header = grid->horizontalHeader();
  const QImage head = header->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int column = 0; column < grid->columnCount(); ++column) {
    const QTableWidgetItem* item = grid->horizontalHeaderItem(column);
    if (item == nullptr || item->text().isEmpty()) continue;
    QImage alone(fm.horizontalAdvance(item->text()) + 8, fm.height() + 4, QImage::Format_RGB32);
    alone.fill(Qt::white);
    {
      QPainter p(&alone);
      p.setFont(font);
      p.setPen(Qt::black);
      p.drawText(4, 2 + fm.ascent(), item->text());
    }
    const auto [aloneFirst, aloneLast] = InkColumns(alone, alone.rect());
    const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column), head.height());
    const auto [first, last] = InkColumns(head, section);
    const std::string name = where + " header \"" + item->text().toStdString() + "\"";
    if (first <= section.left() || last >= section.right())
      faults.push_back(name + " touches its section's edge");
    if (std::abs((last - first) - (aloneLast - aloneFirst)) > 1)
      faults.push_back(name + " is " + std::to_string(last - first + 1) + " px of ink, in " + font.family().toStdString() +
                       " it is " + std::to_string(aloneLast - aloneFirst + 1));
  }
  const QImage shown = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect view = grid->viewport()->rect();
  for (int row = 0; row < grid->rowCount(); ++row) {
    for (int column = 0; column < grid->columnCount(); ++column) {
      const QTableWidgetItem* item = grid->item(row, column);
      if (item == nullptr || item->text().isEmpty()) continue;
      const QRect cell = grid->visualItemRect(item);
      if (!view.contains(cell)) continue;  // scrolled out of view
      const std::string name = where + " row " + std::to_string(row) + " column " + std::to_string(column) + " \"" +
                               item->text().toStdString() + "\"";
      const int need = 1 + fm.horizontalAdvance(item->text());
      if (need > cell.width())
        faults.push_back(name + " needs " + std::to_string(need) + " px in " + font.family().toStdString() +
                         ", has " + std::to_string(cell.width()));
      QImage expected(cell.size(), QImage::Format_RGB32);
      expected.fill(item->background().color());
      {
        QPainter p(&expected);
        p.setFont(font);
        p.setPen(item->foreground().color());
        p.drawText(1, 3 + fm.ascent(), item->text());
      }
      const QRect inner = QRect(QPoint(0, 0), cell.size()).adjusted(1, 1, -1, -1);
      if (shown.copy(cell).copy(inner) != expected.copy(inner))
        faults.push_back(name + " is not drawn whole in " + font.family().toStdString() + " " +
                         std::to_string(font.pointSize()) + " pt");
    }
  }
  return faults;
}

}  // namespace zvtest
