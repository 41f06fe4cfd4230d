#pragma once
#include <QStringList>
#include <QWidget>
#include <vector>

class QLabel;
class QSlider;

// A horizontal slider with one caption centred under each of its ticks. The slider is inset just enough
// for the captions of its two ends to stand whole under their ticks.
class CaptionedSlider : public QWidget {
 public:
  // The captions name the values from the slider's minimum up, one each.
  CaptionedSlider(QSlider* slider, const QStringList& captions, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Where the style puts the tick of a value, in the slider's own coordinates.
  int TickX(int value) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int Inset(const QLabel* caption) const;
  void Place();

  QSlider* slider_;
  std::vector<QLabel*> captions_;
};
