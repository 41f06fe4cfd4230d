#include "replay/activity_graph_form.h"

#include <QLabel>
#include <QPixmap>
#include <cstdio>

#include "display/canvas.h"
#include "display/form_set.h"
#include "display/main_form.h"
#include "replay/archive_activity.h"
#include "replay/replay_engine.h"
#include "replay/replay_form.h"

namespace {

constexpr uint32_t kGray = 0x808080;
constexpr int kWidth = 250;
constexpr int kPictureHeight = 112;

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w = 60) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(x, y, w, 12);
  return label;
}

QString TimeText(uint32_t seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600 % 24, seconds % 3600 / 60, seconds % 60);
  return QString::fromLatin1(text);
}

QString Count(uint32_t n) { return QString::number(n); }

}  // namespace

TfrmGraph::TfrmGraph(TForm1& form1, QWidget* parent) : QDialog(parent), form1_(form1) {
  setObjectName("frmGraph");
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(kWidth, 162);
  setStyleSheet("background-color: #808080; color: white;");
  picture = QImage(kWidth, kPictureHeight, QImage::Format_RGB32);
  picture.fill(QColor(0x80, 0x80, 0x80));
  imgLF = new QLabel(this);
  imgLF->setObjectName("imgLF");
  imgLF->setGeometry(0, 14, kWidth, kPictureHeight);
  MakeLabel(this, "Label1", "Lightning activity graph", 5, 1, 200);
  MakeLabel(this, "lb1", "First event", 5, 128);
  MakeLabel(this, "lb2", "Last event", 5, 142);
  lbEvent1 = MakeLabel(this, "lbEvent1", "- - -", 65, 128);
  lbEventN = MakeLabel(this, "lbEventN", "- - -", 65, 142);
  MakeLabel(this, "Label2", "Strikes", 125, 128, 40);
  MakeLabel(this, "Label3", "Noises", 125, 142, 40);
  lbCumStrikes = MakeLabel(this, "lbCumStrikes", "- - -", 165, 128, 40);
  lbCumNoises = MakeLabel(this, "lbCumNoises", "- - -", 165, 142, 40);
  MakeLabel(this, "Label4", "+CG", 205, 118, 20);
  MakeLabel(this, "Label5", "-CG", 205, 129, 20);
  MakeLabel(this, "Label6", "+IC", 205, 140, 20);
  MakeLabel(this, "Label7", "-IC", 205, 151, 20);
  lbCGP = MakeLabel(this, "lbCGP", "-", 225, 118, 25);
  lbCGN = MakeLabel(this, "lbCGN", "-", 225, 129, 25);
  lbICP = MakeLabel(this, "lbICP", "-", 225, 140, 25);
  lbICN = MakeLabel(this, "lbICN", "-", 225, 151, 25);
  imgLF->setPixmap(QPixmap::fromImage(picture));
}

ReplayEngine* TfrmGraph::Engine() const {
  if (form1_.Forms == nullptr || form1_.Forms->frmRPL == nullptr) return nullptr;
  return &form1_.Forms->frmRPL->Engine();
}

void TfrmGraph::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfrmGraph::FormShow() {
  move(form1_.x() + 10, form1_.y() + 50);
  BuildArchiveGraph("", true);
}

void TfrmGraph::DrawAxes() {
  Canvas c(picture);
  const int W = picture.width(), H = picture.height();
  c.pen = CanvasPen{0xC0C0C0};
  c.MoveTo(W - 5, H - 10);
  c.LineTo(5, H - 10);
  c.LineTo(5, 0);
  c.font = CanvasFont{QStringLiteral("Verdana"), 6, 0xFFFFFF, true};
  c.brush.style = BrushStyle::Clear;
  const double hourWidth = (W - 10) * 0.04;
  int h = 0;
  for (double x = 5; x <= hourWidth * 24; x += static_cast<int>(hourWidth), ++h) {
    if (h == 0 || h % 3 != 0) continue;
    const int ix = static_cast<int>(x);
    c.TextOut(h <= 9 ? ix - 2 : ix - 4, H - 9, QString::number(h));
    c.pen = CanvasPen{0x0000FF, 1, PenStyle::Dot};
    c.Line(ix, 5, ix, H - 10);
    c.pen = CanvasPen{0xC0C0C0};
  }
}

void TfrmGraph::DrawCurve(const ArchiveActivity& a) {
  Canvas c(picture);
  const int W = picture.width(), H = picture.height();
  const double binWidth = (W - 24) / 866.0;
  const double scale = a.maximum > 0 ? (H - 15) / static_cast<double>(a.maximum) : 0.0;
  c.pen = CanvasPen{0x00FF00};
  c.MoveTo(5, static_cast<int>(H - 10 - a.bins[0] * scale));
  int i = 0;
  for (double x = 6 + binWidth; x < W - 20; x += binWidth) {
    c.LineTo(static_cast<int>(x), static_cast<int>(H - 11 - a.bins[static_cast<size_t>(i)] * scale));
    if (i < ArchiveActivity::kBins - 1) ++i;
  }
}

void TfrmGraph::BuildArchiveGraph(const std::string& path, bool axesOnly) {
  ReplayEngine* engine = Engine();
  if (engine) engine->ReplayArchiveError = false;
  FirstEventTime = LastEventTime = 0;
  lbEvent1->clear();
  lbEventN->clear();
  for (QLabel* l : {lbCumStrikes, lbCumNoises, lbCGP, lbCGN, lbICP, lbICN}) l->setText("- - -");
  // The dialog's own pattern ("*.zrv") and nothing chosen leave the picture as it is.
  if (path.empty() || (path.size() >= 5 && path[path.size() - 5] == '*')) return;

  ArchiveActivity activity;
  bool readError = false;
  const bool readFile = path != "0";
  std::vector<uint8_t> bytes;
  if (readFile && (!ReadArchiveBytes(path, bytes) || !BinArchiveActivity(bytes.data(), bytes.size(), activity))) {
    readError = true;
  }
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
    form1_.WriteLog("Passed " + std::to_string(activity.records) + " records ...");
    FirstEventTime = activity.firstEvent;
    LastEventTime = activity.lastEvent;
  }
  DrawAxes();
  if (readFile && !axesOnly) DrawCurve(activity);
  if (FirstEventTime != 0) lbEvent1->setText(TimeText(FirstEventTime));
  form1_.WriteLog("Passed event1 ...");
  if (LastEventTime != 0) lbEventN->setText(TimeText(LastEventTime));
  form1_.WriteLog("Passed eventN ...");
  lbCumStrikes->setText(Count(counters_.CumStrikes));
  lbCumNoises->setText(Count(counters_.CumNoises));
  lbCGP->setText(Count(counters_.CumCGP));
  lbCGN->setText(Count(counters_.CumCGN));
  lbICP->setText(Count(counters_.CumICP));
  lbICN->setText(Count(counters_.CumICN));
  form1_.WriteLog("Passed finfo ...");
  imgLF->setPixmap(QPixmap::fromImage(picture));
  update();
}
