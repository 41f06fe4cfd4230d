#pragma once
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QWidget>
#include <string>
#include <vector>

// What a user sees of a form: every visible caption must fit its widget in the widget's own font, and
// no two visible sibling widgets may lie over each other. Each fault is one readable line.
namespace zvtest {

inline QString ShownCaption(QString text) {
  text.replace(QStringLiteral("&&"), QChar(1));
  text.remove(QChar('&'));
  text.replace(QChar(1), QChar('&'));
  return text;
}

inline std::string WidgetName(const QWidget* w) {
  QString name = w->objectName();
  if (name.isEmpty()) name = QString::fromLatin1(w->metaObject()->className());
  return name.toStdString();
}

// True when the text's ink, placed in `area` with `alignment`, lies inside `bounds` from top to bottom,
// and its advance fits the area's width.
inline bool TextFits(const QFontMetrics& fm, const QString& text, const QRect& area, Qt::Alignment alignment,
                     const QRect& bounds, QSize& need) {
  const QStringList lines = text.split(QChar('\n'));
  int width = 0;
  for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
  const int height = fm.height() * static_cast<int>(lines.size());
  need = QSize(width, height);
  if (width > area.width()) return false;
  const QRect box = QStyle::alignedRect(Qt::LeftToRight, alignment, QSize(width, height), area);
  int top = box.top() + fm.ascent();
  for (const QString& line : lines) {
    const QRect ink = fm.tightBoundingRect(line.isEmpty() ? QStringLiteral("x") : line).translated(0, top);
    if (ink.top() < bounds.top() || ink.bottom() > bounds.bottom()) return false;
    top += fm.height();
  }
  return true;
}

// One caption's fault, or an empty text when it fits.
inline std::string CaptionFault(QWidget* w) {
  const QFontMetrics fm(w->font());
  QString text;
  QRect area;
  Qt::Alignment alignment = Qt::AlignCenter;
  QStyle* style = w->style();
  if (auto* label = qobject_cast<QLabel*>(w)) {
    text = label->text();
    if (text.isEmpty()) return {};
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
      text = QTextDocumentFragment::fromHtml(text).toPlainText();
    if (label->wordWrap()) {
      if (label->heightForWidth(label->width()) > label->height())
        return "\"" + text.toStdString() + "\" wraps to " + std::to_string(label->heightForWidth(label->width())) +
               " px, has " + std::to_string(label->height());
      return {};
    }
    const int m = label->margin();
    area = label->contentsRect().adjusted(m, m, -m, -m);
    if (label->indent() > 0) area.setLeft(area.left() + label->indent());
    alignment = label->alignment();
  } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
    text = ShownCaption(box->title());
    if (text.isEmpty()) return {};
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    opt.textAlignment = box->alignment();
    if (box->isFlat()) opt.features |= QStyleOptionFrame::Flat;
    const QRect labelRect = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
    area = labelRect.intersected(box->rect());
    alignment = Qt::AlignLeft | Qt::AlignVCenter;
  } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
    text = ShownCaption(tool->text());
    if (text.isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return {};
    const int fw = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool);
    area = tool->rect().adjusted(fw, fw, -fw, -fw);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    text = ShownCaption(button->text());
    if (text.isEmpty()) return {};
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(button)) element = QStyle::SE_CheckBoxContents;
    if (qobject_cast<QRadioButton*>(button)) element = QStyle::SE_RadioButtonContents;
    area = style->subElementRect(element, &opt, button);
    if (element != QStyle::SE_PushButtonContents) alignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (!button->icon().isNull()) area.setLeft(area.left() + button->iconSize().width() + 4);
  } else {
    return {};
  }
  QSize need;
  if (TextFits(fm, text, area, alignment, w->rect(), need)) return {};
  return "\"" + text.toStdString() + "\" needs " + std::to_string(need.width()) + " x " +
         std::to_string(need.height()) + " px, has " + std::to_string(area.width()) + " x " +
         std::to_string(area.height());
}

// Inside these the children are the widget's own parts, not the form's.
inline bool IsCompound(const QWidget* w) {
  return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
         qobject_cast<const QTabBar*>(w);
}

inline std::vector<QWidget*> VisibleChildren(QWidget* parent) {
  std::vector<QWidget*> out;
  for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!c->isWindow() && c->isVisible()) out.push_back(c);
  return out;
}

// The toolkit's own parts of a container (a tab widget's stack and bar) are laid out by it.
inline bool ToolkitPart(const QWidget* w) { return w->objectName().startsWith(QLatin1String("qt_")); }

inline void CollectFitFaults(QWidget* parent, const std::string& where, std::vector<std::string>& faults) {
  if (IsCompound(parent)) {
    if (auto* tabs = qobject_cast<QTabBar*>(parent)) {
      const QFontMetrics fm(tabs->font());
      const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
      for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i)) continue;
        const int need = fm.horizontalAdvance(ShownCaption(tabs->tabText(i))) + space;
        if (tabs->tabRect(i).width() < need)
          faults.push_back(where + " tab \"" + tabs->tabText(i).toStdString() + "\" needs " + std::to_string(need) +
                           " px, has " + std::to_string(tabs->tabRect(i).width()));
      }
    }
    return;
  }
  const std::vector<QWidget*> children = VisibleChildren(parent);
  for (size_t i = 0; i < children.size(); ++i) {
    if (ToolkitPart(children[i])) continue;
    for (size_t j = i + 1; j < children.size(); ++j) {
      if (ToolkitPart(children[j])) continue;
      const QRect overlap = children[i]->geometry().intersected(children[j]->geometry());
      if (!overlap.isEmpty())
        faults.push_back(where + " " + WidgetName(children[i]) + " and " + WidgetName(children[j]) + " overlap by " +
                         std::to_string(overlap.width()) + " x " + std::to_string(overlap.height()) + " px");
    }
  }
  for (QWidget* c : children) {
    const std::string fault = CaptionFault(c);
    if (!fault.empty()) faults.push_back(where + " " + WidgetName(c) + ": " + fault);
    CollectFitFaults(c, where, faults);
  }
}

// Every fault of a shown form, each prefixed by `where`.
inline std::vector<std::string> FitFaults(QWidget* form, const std::string& where) {
  std::vector<std::string> faults;
  CollectFitFaults(form, where, faults);
  return faults;
}

// ----- painted frames: texts drawn into a bitmap that is copied onto the window

inline bool Inked(const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFFu) != 0; }

// A frame painted into a black bitmap larger than its own: ink beyond its own size is ink the window
// never shows.
inline std::string InkBeyond(const QImage& drawn, const QSize& own) {
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      if ((x >= own.width() || y >= own.height()) && Inked(drawn, x, y))
        return "ink at (" + std::to_string(x) + ", " + std::to_string(y) + ") beyond its " +
               std::to_string(own.width()) + " x " + std::to_string(own.height()) + " px";
    }
  }
  return {};
}

// The same frame painted with some texts (`all`) and without them (`without`): those texts' ink is where
// the two differ, and each of its pixels needs a clear pixel between it and everything else drawn.
inline std::string InkTouching(const QImage& all, const QImage& without) {
  for (int y = 0; y < all.height(); ++y) {
    for (int x = 0; x < all.width(); ++x) {
      if (all.pixel(x, y) == without.pixel(x, y)) continue;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= all.width() || ny >= all.height()) continue;
          if (Inked(without, nx, ny))
            return "ink at (" + std::to_string(x) + ", " + std::to_string(y) + ") touches other ink at (" +
                   std::to_string(nx) + ", " + std::to_string(ny) + ")";
        }
      }
    }
  }
  return {};
}

}  // namespace zvtest
