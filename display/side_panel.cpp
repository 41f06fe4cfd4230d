// The side column next to the map: its labels, their places, the frame outlines and the legend bitmap.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <algorithm>

#include "display/canvas.h"
#include "display/form_canvas.h"
#include "display/main_form.h"

namespace {

struct SideLabelDef {
  const char* name;
  const char* caption;
  uint32_t colour;
};

// Tags in silver, values in white; the values get their texts from the status panel.
constexpr SideLabelDef kLabels[] = {
    {"lbPersistenceTag", "Persistence", kFrameSilver}, {"lbPersistence", "", kFrameWhite},
    {"lbSquelchTag", "Squelch", kFrameSilver},         {"lbSquelch", "", kFrameWhite},
    {"lbMapScaleTag", "Range", kFrameSilver},          {"lbMapScale", "", kFrameWhite},
    {"lbReceiverTag", "Receiver", kFrameSilver},       {"lbReceiver", "Disabled", kFrameSilver},
    {"lbFTPTag", "Upload", kFrameSilver},              {"lbFTP", "", kFrameSilver},
    {"lbCAPTag", "Capture", kFrameSilver},             {"lbCAP", "", kFrameSilver},
    {"lbAntennaTag", "Alignment", kFrameSilver},       {"lbAntenna", "", kFrameWhite},
    {"lbUptimeTag", "Uptime", kFrameSilver},           {"lbUptime", "", kFrameWhite},
    {"lbSPMPeakTag", "Peak rate", kFrameSilver},       {"lbSPMPeak", "", kFrameWhite},
    {"lbTrendTag", "Trend graph", kFrameSilver},       {"lbDistrib", "Lightning type distribution", kFrameSilver},
    {"lbSystime", "0000-00-00 00:00:00", 0x00FF00},    {"lbSPMSub", "Strikes/min", kFrameWhite},
    {"lbCPMSub", "Close/min", kFrameWhite},            {"lbNPMSub", "Noise/min", kFrameWhite},
    {"lbStrikeTitle", "Strikes", kFrameSilver},        {"lbCloseTitle", "Close", kFrameSilver},
    {"lbNoiseTitle", "Noise", kFrameSilver},
};

constexpr const char* kHiddenLabels[] = {"lbFTPTag", "lbFTP", "lbCAPTag", "lbCAP", "lbAntennaTag", "lbAntenna",
                                         "lbUptime", "lbSPMPeak", "lbTrendTag"};
constexpr const char* kRateSubLabels[] = {"lbSPMSub", "lbCPMSub", "lbNPMSub"};
constexpr const char* kTotalsTitles[] = {"lbStrikeTitle", "lbCloseTitle", "lbNoiseTitle"};

QColor ColourOf(uint32_t colour) { return QColor(RgbOf(colour)); }

void SetLabelColour(QLabel* label, uint32_t colour) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, ColourOf(colour));
  label->setPalette(p);
}

// Points at 96 pixels per inch, as the canvas counts them.
void SetLabelFont(QLabel* label, const QString& face, int32_t points, bool bold = false) {
  QFont f(face);
  f.setPixelSize(std::max(1, (points * 96 + 36) / 72));
  f.setBold(bold);
  label->setFont(f);
  label->adjustSize();
}

// Where the substitute for the layout's font runs wider than the room the layout gives, the font steps
// down a pixel at a time until the caption fits.
void ShrinkFontToFit(QLabel* label, int32_t width) {
  QFont f = label->font();
  while (f.pixelSize() > 6 && QFontMetrics(f).horizontalAdvance(label->text()) > width) f.setPixelSize(f.pixelSize() - 1);
  label->setFont(f);
}

}  // namespace

QLabel* TForm1::SideLabel(const char* name) const {
  // Asked for by name several times on every pass: each label is looked up once.
  QPointer<QLabel>& label = sideLabels_[name];
  if (label.isNull()) label = findChild<QLabel*>(QString::fromLatin1(name));
  return label;
}

void TForm1::CreateSidePanel() {
  if (FormImage == nullptr || SideLabel("lbSystime") != nullptr) return;
  for (const SideLabelDef& def : kLabels) {
    auto* label = new QLabel(QString::fromUtf8(def.caption), FormImage);
    label->setObjectName(QString::fromLatin1(def.name));
    SetLabelColour(label, def.colour);
  }
  SideLabel("lbReceiverTag")->setToolTip("Connect/disconnect receiver");
  for (const char* name : kRateSubLabels) {
    QLabel* label = SideLabel(name);
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, ColourOf(0x606060));
    label->setPalette(p);
  }
  for (const char* name : kTotalsTitles) SideLabel(name)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (const char* name : kHiddenLabels) SideLabel(name)->hide();
}

void TForm1::SetStatusLabel(const char* name, const std::string& text, uint32_t colour) {
  QLabel* label = SideLabel(name);
  if (label == nullptr) return;
  // The status pass sets the labels only when what they are made from changed; a label that already
  // shows the text in the colour is left alone all the same.
  const QString wanted = QString::fromStdString(text);
  if (label->text() != wanted || label->palette().color(QPalette::WindowText) != ColourOf(colour)) {
    label->setText(wanted);
    SetLabelColour(label, colour);
    label->adjustSize();
  }
}

void TForm1::SetReceiverLabel(uint32_t colour, const std::string& caption) {
  SetStatusLabel("lbReceiver", caption, colour);
  ForgetStatusPanel();
}

void TForm1::FormPaint() {
  if (FormImage == nullptr) return;
  Canvas c(FormImage->picture);
  c.pen = CanvasPen{kFrameSilver, 1};
  c.brush = CanvasBrush{kFrameBlack, BrushStyle::Solid};
  for (const FrameRect& r : {SystemFrameRect, StatsFrameRect}) {
    c.RoundRect(r.left, r.top, r.left + r.width, r.top + r.height, 10, 10);
  }
  FormImage->update();
}

void TForm1::LayoutSidePanel() {
  const MainLayout& l = WindowLayout;
  if (FormImage == nullptr || !l.valid) return;
  CreateSidePanel();
  const QScreen* screen = QGuiApplication::primaryScreen();
  Frames.highDpi = screen != nullptr && screen->logicalDotsPerInchY() > 96.0;
  const int32_t delta = LabelFontSize - 8;  // the screen's size class, as the font sizes took it
  Frames.distribFontSize = 8 + delta;
  Frames.systimeFontSize = 10 + delta - (delta < 0 ? 1 : 0);

  const int32_t X = l.labelColumnX;
  const int32_t W = l.frameWidth;
  const FrameRect& act = l.ActivityFrameRect;
  const FrameRect& sys = l.SystemFrameRect;
  const FrameRect& st = l.StatsFrameRect;
  FormImage->EnsureSize(st.left + st.width + 12, std::max(st.top + st.height, l.mapTop + l.mapSide) + 12);
  {
    // A new layout starts the client area afresh: a column laid out for another window size may lie
    // anywhere beside the map.
    Canvas c(FormImage->picture);
    c.brush = CanvasBrush{kFrameBlack, BrushStyle::Solid};
    c.FillRect(0, 0, FormImage->picture.width(), FormImage->picture.height());
  }
  copiedGraph_ = GraphCopyKey{};
  frameMemos_.Forget();  // the frames' areas were cleared or moved: copy them afresh
  FormPaint();

  for (const SideLabelDef& def : kLabels) SetLabelFont(SideLabel(def.name), "Tahoma", LabelFontSize);
  for (const char* name : kRateSubLabels) SetLabelFont(SideLabel(name), Frames.highDpi ? "Arial" : "Tahoma", LabelFontSize);
  for (const char* name : kTotalsTitles) SetLabelFont(SideLabel(name), Frames.highDpi ? "Arial" : "Tahoma", Frames.distribFontSize);
  SetLabelFont(SideLabel("lbDistrib"), "Tahoma", Frames.distribFontSize);
  SetLabelFont(SideLabel("lbSystime"), "Verdana", Frames.systimeFontSize, true);
  const int32_t labelHeight = SideLabel("lbSquelchTag")->height();

  // The clock with its divider on top of the system frame, then two rows of four labels.
  QLabel* clockLabel = SideLabel("lbSystime");
  clockLabel->setGeometry(X, sys.top + 5, W - 18, fontMetrics().height() + 6);
  const int32_t c1 = l.columns[0] + 8;
  const int32_t c2 = l.columns[1];
  const int32_t c3 = l.columns[2];
  const int32_t row1 = l.firstRowTop;
  const int32_t row2 = row1 + l.rowStep;
  SideLabel("lbPersistenceTag")->move(X, row1);
  SideLabel("lbPersistence")->move(c1, row1);
  SideLabel("lbSquelchTag")->move(c2, row1);
  SideLabel("lbSquelch")->move(c3, row1);
  SideLabel("lbMapScaleTag")->move(X, row2);
  SideLabel("lbMapScale")->move(c1, row2);
  SideLabel("lbReceiverTag")->move(c2, row2);
  SideLabel("lbReceiver")->move(c3, row2);

  // The statistics frame: uptime and peak tags, the system-data frame beside them.
  SideLabel("lbUptimeTag")->move(X, l.uptimeRowTop);
  SideLabel("lbSPMPeakTag")->move(X, l.peakRowTop);

  // The rate sub-panels, the current rates under them, the totals titles and the totals.
  const int32_t p = l.subPanelWidth;
  const int32_t G = l.subPanelGap;
  for (int i = 0; i < 3; ++i) {
    QLabel* panel = SideLabel(kRateSubLabels[i]);
    panel->setGeometry(X + i * (p + G), l.subPanelTop, p, labelHeight + 2);
    ShrinkFontToFit(panel, p - 2 * panel->frameWidth());
  }
  const int32_t panelBottom = l.subPanelTop + labelHeight + 2;
  InitCountersFrame(X, panelBottom + 4, 3 * p + 2 * G, G);
  const int32_t titleTop = Frames.counters.y + Frames.counters.h;
  int32_t titleBottom = titleTop;
  for (int i = 0; i < 3; ++i) {
    QLabel* title = SideLabel(kTotalsTitles[i]);
    const int32_t right = X + i * (p + G) + p;
    title->move(right - title->width(), titleTop);
    titleBottom = std::max(titleBottom, titleTop + title->height());
  }
  // The totals line up under their titles and may use their whole column, as the rates above them do:
  // a busy day's six figures are wider than "Strikes".
  const QLabel* lastTitle = SideLabel("lbNoiseTitle");
  InitTotalsFrame(X, titleBottom + 4, lastTitle->x() + lastTitle->width() - X, G);
  // A new strip starts dark; the last strike it showed comes back at once. A strip that replaces one of
  // an earlier layout shows its lamps as they stood: each is painted only when its state changes.
  const std::string bearing = IndicatorBearingText;
  const std::string distance = IndicatorDistanceText;
  const bool hadStrip = !Frames.indicators.bitmap.isNull();
  const bool strikeLamp = StrikeLampOn;
  const bool noiseLamp = NoiseLampOn;
  InitIndicatorsFrame(X, act.top + 4, false, 2 * IndicatorsFontSize, 3 * p + 2 * G);
  if (hadStrip) {
    StrikeLampOn = !strikeLamp;
    NoiseLampOn = !noiseLamp;
    IndicatorsRender(bearing, distance, strikeLamp, noiseLamp, true);
  } else if (!bearing.empty()) {
    IndicatorsRender(bearing, distance, false, false, true);
  }

  // The distribution block at the foot of the activity frame, its title on the divider above it.
  const FrameRect& d = l.distributionBlock;
  UpdateStatFrameTitle();
  InitDistributionFrame(d.left, d.top, d.width, d.height);
  if (CFG.DetectorType == 2) {
    GpsFrameRender();
  } else {
    StatFrameRender();
  }
  {
    Canvas c(FormImage->picture);
    c.pen = CanvasPen{kFrameGrey, 1};
    c.Line(X, d.top - 5, X + Frames.distribution.bitmap.width(), d.top - 5);
    const int32_t clockBottom = clockLabel->y() + clockLabel->height();
    c.Line(X, clockBottom + 2, X + W - 18, clockBottom + 2);
  }
  QLabel* title = SideLabel("lbDistrib");
  title->move(X, d.top - 5 - title->height());

  InitSysdataFrame(c1, l.uptimeRowTop, c2, c3, st.left + st.width - c1 - 10,
                   l.peakRowTop + 2 * LabelFontSize - l.uptimeRowTop, l.rowStep + 3);
  CountersRender();
  TotalsRender();
  FormImage->update();
}

void TForm1::UpdateStatFrameTitle() {
  QLabel* label = SideLabel("lbDistrib");
  if (label == nullptr) return;
  const QString wanted = CFG.DetectorType == 2 ? QStringLiteral("KX-40 GPS data") : QStringLiteral("Lightning type distribution");
  if (label->text() == wanted) return;
  if (FormImage != nullptr) {
    Canvas c(FormImage->picture);
    c.brush = CanvasBrush{kFrameBlack, BrushStyle::Solid};
    const QRect r = label->geometry();
    c.FillRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    FormImage->update(r);
  }
  SetLabelColour(label, kFrameSilver);
  label->setText(wanted);
  label->adjustSize();
}

bool TForm1::LegendBitmapsExist() const { return !StrikeLegendBitmap.isNull(); }

void TForm1::CreateLegendBitmaps() {
  StrikeLegendBitmap = QImage(145, 46, QImage::Format_RGB32);
  StrikeLegendBitmap.fill(Qt::black);
}

void TForm1::CopyToWindow(const QImage& bitmap, int32_t x, int32_t y) {
  if (FormImage == nullptr || bitmap.isNull()) return;
  const int64_t before = FormImage->picture.cacheKey();
  const QRect area(x, y, bitmap.width(), bitmap.height());
  {
    Canvas c(FormImage->picture);
    // Frames are rendered on every pass whether or not anything in them changed; an unchanged copy
    // needs no repaint of the window.
    if (c.Draw(x, y, bitmap)) FormImage->ShowArea(area);
  }
  KeepOutlineAcross(before, area);
}
