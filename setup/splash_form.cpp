/*
 * Makes the startup splash: a loaded bitmap, or if that fails a drawn black frame, with a
 * "Loading" caption and a progress box painted into the picture. Two timers then drive the
 * animation. Each tick of Timer1 draws the bar for the current step, then starts the single-shot
 * text timer. The text timer's DrawTexts writes at most one line, advances the shared counters,
 * and closes the dialog once SplashTicks passes kLastTick. showEvent starts Timer1, closeEvent
 * stops both timers, and paintEvent only copies the picture to the screen.
 */
#include "setup/splash_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "display/canvas.h"
#include "platform/dynamic_library.h"

namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 291;
// The progress box.
constexpr int kBoxLeft = 165;
constexpr int kBoxTop = 130;
constexpr int kBoxWidth = 150;
constexpr int kBoxHeight = 9;
constexpr uint32_t kSilver = 0xC0C0C0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBarColour = 0x0200CCFF;

// The ZV_VERSION build macro wins when it is defined and not empty; otherwise the text is "1.0".
QString FileVersionText() {
#ifdef ZV_VERSION
  if (QString v = QStringLiteral(ZV_VERSION); !v.isEmpty()) return v;
#endif
  return QStringLiteral("1.0");
}

}  // namespace

// Looks for the picture in the executable's folder.
TfrmSplash::TfrmSplash(QWidget* parent) : TfrmSplash(DynamicLibrary::ExecutableFolder(), parent) {}

TfrmSplash::TfrmSplash(const std::filesystem::path& pictureFolder, QWidget* parent) : QDialog(parent) {
  setObjectName("frmSplash");
  setWindowTitle("Zarvane Vesk");
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // The splash closes and frees itself; the entry never touches it again.
  setAttribute(Qt::WA_DeleteOnClose);
  SplashVersionText = FileVersionText();

  imgSplash_.load(QString::fromStdString((pictureFolder / "zvvesksplash.bmp").string()));
  // A failed load leaves the image null, so a fallback of kWidth x kHeight is drawn instead.
  if (imgSplash_.isNull()) {
    imgSplash_ = QImage(kWidth, kHeight, QImage::Format_RGB32);
    imgSplash_.fill(Qt::black);
    Canvas c(imgSplash_);
    c.pen = {kSilver};
    c.brush = {0x000000, BrushStyle::Clear};
    c.RoundRect(2, 2, c.Width() - 2, c.Height() - 2, 4, 4);
  }
  {
    Canvas c(imgSplash_);
    c.brush = {0x000000, BrushStyle::Solid};
    c.font = CanvasFont{QStringLiteral("Tahoma"), 8, kWhite, false};
    c.brush.style = BrushStyle::Clear;
    // Placed 50 px left of the box and 3 px above its top, at (115, 127).
    c.TextOut(kBoxLeft - 50, kBoxTop - 3, "Loading");
    c.pen = {kWhite};
    // The box outline runs from (165, 130) to (315, 139).
    c.RoundRect(kBoxLeft, kBoxTop, kBoxLeft + kBoxWidth, kBoxTop + kBoxHeight, 4, 4);
  }
  // The window takes the picture's size, so a loaded bitmap of another size sets the window's
  // size.
  setFixedSize(imgSplash_.size());
  // There is no main window yet: centred on the screen it will open on.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());

  // Both timers are children of the dialog and go with it.
  Timer1 = new QTimer(this);
  Timer1->setInterval(kTickMs);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  textTimer_ = new QTimer(this);
  textTimer_->setSingleShot(true);
  connect(textTimer_, &QTimer::timeout, this, [this] { DrawTexts(); });
}

void TfrmSplash::SetStepTimes(int tickMs, int textDelayMs) {
  Timer1->setInterval(tickMs);
  textDelayMs_ = textDelayMs;
}

void TfrmSplash::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TfrmSplash::FormShow() {
  // Guarded because start() on a running timer restarts its interval.
  if (!Timer1->isActive()) Timer1->start();
}

void TfrmSplash::closeEvent(QCloseEvent* event) {
  FormClose();
  QDialog::closeEvent(event);
}

void TfrmSplash::FormClose() {
  Timer1->stop();
  textTimer_->stop();
}

void TfrmSplash::Timer1Timer() {
  // A late event loop may bring the next tick before the texts of this one: they come first.
  if (textTimer_->isActive()) {
    textTimer_->stop();
    DrawTexts();
    // If those texts closed the splash, nothing more is drawn and no timer restarts.
    if (SplashTicks > kLastTick) return;
  }
  if (SplashTicks <= 9) {
    // Each step adds kBoxWidth / 10 = 15 px, capped at 145: step 1 gives 15 and step 10 gives 145,
    // ending at x 310 inside the box's right edge of 315.
    SplashBarLength = std::min(kBoxWidth / 10 * SplashStep, kBoxWidth - 5);
    Canvas c(imgSplash_);
    // A 5 px pen on y 134 fills the middle of the 9 px box.
    c.pen = {kBarColour, 5};
    c.brush = {kBarColour, BrushStyle::Solid};
    c.Line(kBoxLeft + 4, kBoxTop + 4, kBoxLeft + SplashBarLength, kBoxTop + 4);
    update();
  }
  // The texts follow after a pause, on a timer: the tick returns at once.
  textTimer_->start(textDelayMs_);
}

void TfrmSplash::DrawTexts() {
  {
    Canvas c(imgSplash_);
    c.font = CanvasFont{QStringLiteral("Tahoma"), 8, kWhite, false};
    c.brush.style = BrushStyle::Clear;
    if (SplashLine == 0) {
      c.TextOut(140, 154, "Software version ");
      c.TextOut(260, 154, SplashVersionText);
    } else if (SplashLine == 1) {
      c.TextOut(140, 168, "Processing core ");
      c.TextOut(260, 168, coreText_);
    } else if (SplashLine == 4) {
      c.TextOut(140, 182, "Control parameters ");
      c.TextOut(260, 182, paramText_);
    }
  }
  update();
  ++SplashLine;
  ++SplashTicks;
  // SplashStep stops at 10: tick 9 draws step 10, and the increment after it is skipped.
  if (SplashTicks <= 9) ++SplashStep;
  // The 27th call leaves SplashTicks at 27; close() then frees the dialog through
  // WA_DeleteOnClose.
  if (SplashTicks > kLastTick) close();
}

void TfrmSplash::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, imgSplash_);
}
