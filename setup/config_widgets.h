#pragma once
#include <QString>
#include <cstdint>
#include <initializer_list>

class ColourSwatch;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QWidget;

// Small builders for the configuration dialog's pages: each control gets the object name the program
// knows it by, and its hint.
QCheckBox* MakeCheck(const char* name, const char* caption, const char* hint = "");
QScrollBar* MakeScroll(const char* name, int min, int max, int largeStep, const char* hint = "");
QSpinBox* MakeUpDown(const char* name, int min, int max, int step, const char* hint = "");
QComboBox* MakeCombo(const char* name, std::initializer_list<const char*> items, const char* hint = "");
QLabel* MakeLabel(const char* name, const QString& text);
// Never the dialog's default button: Return in an edit must not press it.
QPushButton* MakeButton(const char* name, const char* caption, const char* hint = "");
QLineEdit* MakeEdit(const char* name, bool readOnly, const char* hint = "");
// An edit that takes digits only.
QLineEdit* MakeDigitEdit(const char* name, const char* hint = "");
ColourSwatch* MakeSwatch(const char* name, const char* hint = "");
// A titled group with a grid inside.
QGroupBox* MakeGroup(const char* title, QGridLayout*& grid);

// 0x00BBGGRR as a style sheet colour.
QString CssColour(uint32_t colour);
