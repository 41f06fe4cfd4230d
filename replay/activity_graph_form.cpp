/*
 * A fixed-size frameless tool dialog holding a 250 x 92 picture and four rows of labels. Each show
 * not sent by the window system places it near the main form and resets the labels.
 * BuildArchiveGraph reads an archive file and bins it with BinArchiveActivity. It clears the
 * picture to grey, draws axes and the curve onto it, fills in the event times and counters, and
 * copies the picture into imgLF. A failed read is logged, raises the replay engine's error flag
 * where the replay form exists, and leaves a grey picture. The counters stay in counters_ between
 * calls, so the "0" axes-only case shows the last archive's totals.
 */
#include "replay/activity_graph_form.h"

#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QShowEvent>

#include "display/canvas.h"
#include "display/form_set.h"
#include "display/locale_time.h"
#include "display/main_form.h"
#include "replay/archive_activity.h"
#include "replay/replay_engine.h"
#include "replay/replay_form.h"

namespace {

constexpr int kWidth = 250;
constexpr int kHeight = 162;
// The title above, four rows of figures below.
constexpr int kPictureTop = 13;
// 13 + 92 + 1 + 4 x 14 = 162, the dialog's height.
constexpr int kPictureHeight = 92;
constexpr int kRowHeight = 14;
constexpr int kFontPixels = 10;

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int x, int row, int w) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  // Rows start just below the picture: row 0 at y 106, row 3 at y 148.
  label->setGeometry(x, kPictureTop + kPictureHeight + 1 + row * kRowHeight, w, kRowHeight);
  return label;
}

QString Count(uint32_t n) { return QString::number(n); }

}  // namespace

TfrmGraph::TfrmGraph(TForm1& form1, QWidget* parent) : QDialog(parent), form1_(form1) {
  setObjectName("frmGraph");
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(kWidth, kHeight);
  setStyleSheet("background-color: #808080; color: white;");
  QFont small = font();
  small.setPixelSize(kFontPixels);
  setFont(small);
  // As wide as the dialog, so the picture spans it.
  picture = QImage(kWidth, kPictureHeight, QImage::Format_RGB32);
  picture.fill(QColor(0x80, 0x80, 0x80));
  imgLF = new QLabel(this);
  imgLF->setObjectName("imgLF");
  imgLF->setGeometry(0, kPictureTop, kWidth, kPictureHeight);
  auto* title = new QLabel("Lightning activity graph", this);
  title->setObjectName("Label1");
  title->setGeometry(5, 0, 200, kPictureTop);
  // Left: the event times and the day's totals; right: the four classes.
  MakeLabel(this, "lb1", "First event", 3, 0, 64);
  MakeLabel(this, "lb2", "Last event", 3, 1, 64);
  MakeLabel(this, "Label2", "Strikes", 3, 2, 64);
  MakeLabel(this, "Label3", "Noises", 3, 3, 64);
  lbEvent1 = MakeLabel(this, "lbEvent1", "- - -", 68, 0, 80);
  lbEventN = MakeLabel(this, "lbEventN", "- - -", 68, 1, 80);
  lbCumStrikes = MakeLabel(this, "lbCumStrikes", "- - -", 68, 2, 80);
  lbCumNoises = MakeLabel(this, "lbCumNoises", "- - -", 68, 3, 80);
  MakeLabel(this, "Label4", "+CG", 150, 0, 30);
  MakeLabel(this, "Label5", "-CG", 150, 1, 30);
  MakeLabel(this, "Label6", "+IC", 150, 2, 30);
  MakeLabel(this, "Label7", "-IC", 150, 3, 30);
  lbCGP = MakeLabel(this, "lbCGP", "-", 182, 0, 66);
  lbCGN = MakeLabel(this, "lbCGN", "-", 182, 1, 66);
  lbICP = MakeLabel(this, "lbICP", "-", 182, 2, 66);
  lbICN = MakeLabel(this, "lbICN", "-", 182, 3, 66);
  imgLF->setPixmap(QPixmap::fromImage(picture));
}

ReplayEngine* TfrmGraph::Engine() const {
  // Null until the form set and its replay form exist; every caller checks.
  if (form1_.Forms == nullptr || form1_.Forms->frmRPL == nullptr) return nullptr;
  return &form1_.Forms->frmRPL->Engine();
}

void TfrmGraph::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // a restore from minimised reloads nothing
  FormShow();
}

void TfrmGraph::FormShow() {
  move(form1_.x() + 10, form1_.y() + 50);
  // With "" this only resets the labels and leaves the picture as it is.
  BuildArchiveGraph("", true);
}

void TfrmGraph::DrawAxes() {
  Canvas c(picture);
  // The x axis lies at H - 10 (82), from x 245 back to 5, and the y axis runs up x 5 to the top.
  const int W = picture.width(), H = picture.height();
  c.pen = CanvasPen{0xC0C0C0};
  c.MoveTo(W - 5, H - 10);
  c.LineTo(5, H - 10);
  c.LineTo(5, 0);
  c.font = CanvasFont{QStringLiteral("Verdana"), 6, 0xFFFFFF, true};
  c.brush.style = BrushStyle::Clear;
  // Every third hour, on the curve's own scale.
  for (int h = 3; h <= 24; h += 3) {
    // 36 bins of 100 s make an hour, so hour h is bin 36h; hour 3 is bin 108, 6 + 109 x 226 / 866
    // = 34.
    const int x = ActivityBinX(36 * h, W);
    // Shifting one-digit labels by 2 and two-digit labels by 4 centres them on their line.
    c.TextOut(h <= 9 ? x - 2 : x - 4, H - 9, QString::number(h));
    // The gridline pen for this line only; the axis pen is put back for the next label.
    c.pen = CanvasPen{0x0000FF, 1, PenStyle::Dot};
    c.Line(x, 5, x, H - 10);
    c.pen = CanvasPen{0xC0C0C0};
  }
}

void TfrmGraph::DrawCurve(const ArchiveActivity& a) {
  Canvas c(picture);
  const int W = picture.width(), H = picture.height();
  // The busiest bin reaches H - 15 (77 pixels); maximum 154 gives scale 0.5, so a bin of 100 lands
  // at 92 - 11 - 50 = 31. With no strikes the scale is 0 and the curve lies flat.
  const double scale = a.maximum > 0 ? (H - 15) / static_cast<double>(a.maximum) : 0.0;
  c.pen = CanvasPen{0x00FF00};
  c.MoveTo(5, static_cast<int>(H - 10 - a.bins[0] * scale));
  // The whole day, its last bin included.
  for (size_t i = 0; i < a.bins.size(); ++i) {
    c.LineTo(ActivityBinX(static_cast<int>(i), W), static_cast<int>(H - 11 - a.bins[i] * scale));
  }
}

void TfrmGraph::BuildArchiveGraph(const std::string& path, bool axesOnly) {
  ReplayEngine* engine = Engine();
  // Cleared before each attempt, so the flag reflects only this file.
  if (engine) engine->ReplayArchiveError = false;
  FirstEventTime = LastEventTime = 0;
  lbEvent1->clear();
  lbEventN->clear();
  for (QLabel* l : {lbCumStrikes, lbCumNoises, lbCGP, lbCGN, lbICP, lbICN}) l->setText("- - -");
  // The dialog's own pattern ("*.zrv") and nothing chosen leave the picture as it is.
  if (path.empty() || (path.size() >= 5 && path[path.size() - 5] == '*')) return;

  ArchiveActivity activity;
  bool readError = false;
  // "0" draws the axes without reading any file.
  const bool readFile = path != "0";
  std::vector<uint8_t> bytes;
  // Binning runs only on bytes actually read; a file shorter than the record area fails it.
  if (readFile && (!ReadArchiveBytes(path, bytes) || !BinArchiveActivity(bytes.data(), bytes.size(), activity))) {
    readError = true;
  }
  // Every build starts from a clean grey picture, the failed one included.
  picture.fill(QColor(0x80, 0x80, 0x80));
  if (readError) {
    form1_.WriteLog("RPLOpenDlg/Archive error");
    if (engine) engine->ReplayArchiveError = true;
    imgLF->setPixmap(QPixmap::fromImage(picture));
    return;
  }
  if (readFile) {
    counters_ = activity.counters;
    form1_.WriteLog("Passed header read...");
    // The day is still drawn: its axes and a flat curve.
    if (activity.records == 0) {
      // A header with no whole record after it: an empty day, drawn as such.
      form1_.WriteLog("record is null...");
      form1_.WriteLog("exit due to eof ...");
    }
    form1_.WriteLog("Passed " + std::to_string(activity.records) + " records ...");
    FirstEventTime = activity.firstEvent;
    LastEventTime = activity.lastEvent;
  }
  DrawAxes();
  // Axes only for "0" or when axesOnly is set.
  if (readFile && !axesOnly) DrawCurve(activity);
  // An event time of 0 leaves its label cleared.
  if (FirstEventTime != 0) lbEvent1->setText(LocaleTimeText(FirstEventTime));
  form1_.WriteLog("Passed event1 ...");
  if (LastEventTime != 0) lbEventN->setText(LocaleTimeText(LastEventTime));
  form1_.WriteLog("Passed eventN ...");
  lbCumStrikes->setText(Count(counters_.CumStrikes));
  lbCumNoises->setText(Count(counters_.CumNoises));
  lbCGP->setText(Count(counters_.CumCGP));
  lbCGN->setText(Count(counters_.CumCGN));
  lbICP->setText(Count(counters_.CumICP));
  lbICN->setText(Count(counters_.CumICN));
  form1_.WriteLog("Passed finfo ...");
  // The label shows a copy of the picture, so it is set again after every drawing.
  imgLF->setPixmap(QPixmap::fromImage(picture));
  update();
}
