/*
 * Factory functions for the configuration pages' controls. Each creates an unparented Qt widget,
 * gives it the object name and tooltip passed in, and returns it so the caller can place it in a
 * layout. MakeGroup returns its group and hands the group's grid back through a reference, so the
 * caller fills the grid just made. CssColour converts a packed colour for use in style sheets.
 */
#include "setup/config_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSpinBox>

#include "setup/config_form.h"

QCheckBox* MakeCheck(const char* name, const char* caption, const char* hint) {
  auto* box = new QCheckBox(caption);
  box->setObjectName(name);
  box->setToolTip(hint);
  return box;
}

QScrollBar* MakeScroll(const char* name, int min, int max, int largeStep, const char* hint) {
  auto* bar = new QScrollBar(Qt::Horizontal);
  bar->setObjectName(name);
  bar->setRange(min, max);
  bar->setPageStep(largeStep);
  bar->setToolTip(hint);
  // Gives a horizontal bar at least 160 px of width, so a wide range stays usable.
  bar->setMinimumWidth(160);
  return bar;
}

QSpinBox* MakeUpDown(const char* name, int min, int max, int step, const char* hint) {
  auto* spin = new QSpinBox;
  spin->setObjectName(name);
  spin->setRange(min, max);
  spin->setSingleStep(step);
  spin->setToolTip(hint);
  // With separators off, 1000 shows as "1000", not "1,000".
  spin->setGroupSeparatorShown(false);
  return spin;
}

QComboBox* MakeCombo(const char* name, std::initializer_list<const char*> items, const char* hint) {
  auto* combo = new QComboBox;
  combo->setObjectName(name);
  for (const char* item : items) combo->addItem(item);
  combo->setToolTip(hint);
  return combo;
}

QLabel* MakeLabel(const char* name, const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  return label;
}

QPushButton* MakeButton(const char* name, const char* caption, const char* hint) {
  auto* button = new QPushButton(caption);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QLineEdit* MakeEdit(const char* name, bool readOnly, const char* hint) {
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  edit->setReadOnly(readOnly);
  edit->setToolTip(hint);
  return edit;
}

QLineEdit* MakeDigitEdit(const char* name, const char* hint) {
  QLineEdit* edit = MakeEdit(name, false, hint);
  // The validator is parented to the edit, so it is deleted with it. The pattern also accepts an
  // empty edit.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  edit->setMaximumWidth(70);
  return edit;
}

ColourSwatch* MakeSwatch(const char* name, const char* hint) {
  auto* swatch = new ColourSwatch;
  swatch->setObjectName(name);
  swatch->setToolTip(hint);
  return swatch;
}

QGroupBox* MakeGroup(const char* title, QGridLayout*& grid) {
  auto* group = new QGroupBox(title);
  // Creating the grid with the group as its parent installs it as the group's layout.
  grid = new QGridLayout(group);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(3);
  return group;
}

QString CssColour(uint32_t colour) {
  // Reads red from the low byte. For example, 0x00336699 becomes rgb(153,102,51).
  return QString("rgb(%1,%2,%3)").arg(colour & 0xFF).arg((colour >> 8) & 0xFF).arg((colour >> 16) & 0xFF);
}
