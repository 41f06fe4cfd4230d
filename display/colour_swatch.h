#pragma once
#include <QWidget>
#include <cstdint>
#include <functional>

// A colour box: paints a 0x00BBGGRR colour, or a black diagonal hatch on white where a colour does not
// apply, inside a thin grey border, and reports a press of the mouse. Painted by hand: a style sheet
// colour does not show on every button style.
class ColourSwatch : public QWidget {
 public:
  explicit ColourSwatch(QWidget* parent = nullptr);
  void SetColour(uint32_t colour);
  void SetHatched();
  uint32_t Colour() const { return colour_; }
  bool Hatched() const { return hatched_; }
  std::function<void()> onPress;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  uint32_t colour_ = 0;
  bool hatched_ = false;
};
