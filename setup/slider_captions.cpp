/*
 * Lays out a QSlider with a row of labels under it, one label per value from the slider's minimum
 * up, each centred under the spot where the handle's middle stands at that value. Insets taken
 * from the first and last caption widths shift the slider right and shorten it, so those two
 * captions are not clipped at the widget's edges. The size hints add these insets and the tallest
 * caption to the slider's own hint. Place runs on every resize: it sets the slider's geometry
 * first and then moves each label using TickX, which asks the slider's style for the handle
 * rectangle.
 */
#include "setup/slider_captions.h"

#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

CaptionedSlider::CaptionedSlider(QSlider* slider, const QStringList& captions, QWidget* parent)
    : QWidget(parent), slider_(slider) {
  // Reparenting makes this widget own the slider, and it puts the slider's geometry in this
  // widget's coordinates, which Place relies on.
  slider_->setParent(this);
  for (const QString& text : captions) {
    auto* caption = new QLabel(text, this);
    caption->setAlignment(Qt::AlignCenter);
    captions_.push_back(caption);
  }
  // The height stays at the size hint, which is the slider plus one row of captions.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int CaptionedSlider::TickX(int value) const {
  // The tick of a value lies under the middle of the handle standing at that value.
  QStyleOptionSlider o;
  o.initFrom(slider_);
  o.orientation = slider_->orientation();
  o.minimum = slider_->minimum();
  o.maximum = slider_->maximum();
  // Both are set to value, so the option describes a slider standing at value whichever field the
  // style reads.
  o.sliderPosition = o.sliderValue = value;
  o.singleStep = slider_->singleStep();
  o.pageStep = slider_->pageStep();
  o.tickPosition = slider_->tickPosition();
  o.tickInterval = slider_->tickInterval();
  // With inverted appearance a value sits at the opposite end, and the tick follows it.
  o.upsideDown = slider_->invertedAppearance();
  o.subControls = QStyle::SC_SliderHandle;
  const QRect handle = slider_->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, slider_);
  // For example, a handle rect with left 40 and width 11 gives 45.
  return handle.left() + handle.width() / 2;
}

int CaptionedSlider::Inset(const QLabel* caption) const {
  const int handle = slider_->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider_);
  // The middle of the handle stands half a handle length in from the slider's end, so a caption
  // overhangs by half its width (rounded up) less that; e.g. caption 60, handle 20 gives 20, while
  // caption 15 gives 8 - 10, clamped to 0.
  return std::max(0, (caption->sizeHint().width() + 1) / 2 - handle / 2);
}

QSize CaptionedSlider::sizeHint() const {
  int captions = 0, height = 0;
  for (const QLabel* c : captions_) {
    captions += c->sizeHint().width();
    height = std::max(height, c->sizeHint().height());
  }
  const QSize slider = slider_->sizeHint();
  const int ends = captions_.empty() ? 0 : Inset(captions_.front()) + Inset(captions_.back());
  // The width is the larger of the slider plus both insets and the captions side by side with 6 px
  // each; e.g. three 40 px captions need 138.
  return {std::max(slider.width() + ends, captions + 6 * static_cast<int>(captions_.size())), slider.height() + height};
}

// Layouts are never allowed to shrink the widget below the full hint, so the end captions are
// never cut.
QSize CaptionedSlider::minimumSizeHint() const { return sizeHint(); }

void CaptionedSlider::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Place();
}

void CaptionedSlider::Place() {
  if (captions_.empty()) {
    slider_->setGeometry(rect());
    return;
  }
  const int left = Inset(captions_.front()), right = Inset(captions_.back());
  const int sliderHeight = slider_->sizeHint().height();
  // Clamped at 0 when the widget is narrower than the two insets together.
  slider_->setGeometry(left, 0, std::max(0, width() - left - right), sliderHeight);
  for (size_t i = 0; i < captions_.size(); ++i) {
    QLabel* caption = captions_[i];
    // Sized before centring, because the move below uses the label's width.
    caption->resize(caption->sizeHint());
    // Caption i names value minimum + i; TickX is in slider coordinates, so the left inset is
    // added.
    const int tick = left + TickX(slider_->minimum() + static_cast<int>(i));
    caption->move(tick - caption->width() / 2, sliderHeight);
  }
}
