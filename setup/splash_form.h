#pragma once
#include <QDialog>
#include <QImage>
#include <QString>
#include <cstdint>
#include <filesystem>

class QTimer;

// The splash shown while the program starts: a progress bar that grows for ten ticks and the version
// texts, then it closes and frees itself on its 27th tick. Everything runs on timers, so the event loop
// (and with it the main tick) keeps running while it animates.
class TfrmSplash : public QDialog {
  Q_OBJECT

 public:
  // The picture "zvvesksplash.bmp" is looked for in pictureFolder (the program's folder).
  explicit TfrmSplash(QWidget* parent = nullptr);
  TfrmSplash(const std::filesystem::path& pictureFolder, QWidget* parent);

  static constexpr int kTickMs = 250;
  static constexpr int kTextDelayMs = 150;  // the texts of a tick come this long after its bar
  static constexpr int kLastTick = 26;

  QString SplashVersionText;
  int32_t SplashTicks = 0;
  int32_t SplashLine = 0;
  int32_t SplashStep = 1;
  int32_t SplashBarLength = 0;
  QTimer* Timer1 = nullptr;

  const QImage& Picture() const { return imgSplash_; }
  // Tests run the animation fast.
  void SetStepTimes(int tickMs, int textDelayMs);

  void FormShow();
  void Timer1Timer();
  void FormClose();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawTexts();

  QImage imgSplash_;
  QTimer* textTimer_ = nullptr;
  int textDelayMs_ = kTextDelayMs;
  QString coreText_ = "4.6";
  QString paramText_ = "3.5i";
};
