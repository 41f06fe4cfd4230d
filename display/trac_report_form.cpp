#include "display/trac_report_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>

#include "core/rounding.h"
#include "core/trac_report.h"
#include "display/canvas.h"
#include "display/main_form.h"

namespace {

constexpr uint32_t kPanelGrey = 0x404040;
constexpr int kGridColumns = 8;
constexpr int kRowHeight = 18;

// The grid's row r is the table's row r - 1: the table draws the header row itself.
int TableRow(int32_t gridRow) { return static_cast<int>(gridRow) - 1; }

// Every row keeps its intensity colours, and every cell is drawn alike: its text in the grid's font at
// (cell left + 1, cell top + 3), never shortened, so that the column widths hold every text. The focused
// row shows a white frame instead of the toolkit's selection colour or a bolder font: either would hide
// the intensity or cut the times and the bearing.
class ReportRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QVariant background = index.data(Qt::BackgroundRole);
    if (!background.canConvert<QBrush>()) {
      // The empty row of a report without cells: drawn by the grid itself, without a selection colour.
      QStyleOptionViewItem o(option);
      o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
      QStyledItemDelegate::paint(painter, o, index);
      return;
    }
    const QRect cell = option.rect;
    const QColor text = index.data(Qt::ForegroundRole).value<QBrush>().color();
    painter->save();
    painter->fillRect(cell, background.value<QBrush>());
    painter->setClipRect(cell);
    painter->setFont(option.font);
    painter->setPen(text);
    painter->drawText(cell.left() + 1, cell.top() + 3 + QFontMetrics(option.font).ascent(),
                      index.data(Qt::DisplayRole).toString());
    if (option.state & QStyle::State_Selected) {
      // On the cell's outermost pixels, clear of the text; white stands out against the black grid lines
      // beside it on every intensity colour, where the black text colour of two of them would not.
      painter->setPen(Qt::white);
      painter->drawLine(cell.topLeft(), cell.topRight());
      painter->drawLine(cell.bottomLeft(), cell.bottomRight());
      if (index.column() == 0) painter->drawLine(cell.topLeft(), cell.bottomLeft());
      if (index.column() == index.model()->columnCount() - 1) painter->drawLine(cell.topRight(), cell.bottomRight());
    }
    painter->restore();
  }
};

struct RowColours {
  uint32_t background, text, panel;
};

RowColours ColoursOf(int32_t intensity) {
  switch (intensity) {
    case 1: return {0x008000, 0xFFFFFF, 0x00FF00};
    case 2: return {0x00FFFF, 0x000000, 0x00FFFF};
    case 3: return {0x31A4FF, 0x000000, 0x31A4FF};
    case 4: return {0x1111FF, 0x00FFFF, 0x1111FF};
    default: return {0xFF0000, 0xFFFFFF, 0xFFFFFF};
  }
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setGeometry(x, y, w, h);
  return b;
}

}  // namespace

TfrmTRACRep::TfrmTRACRep(TForm1& form, QWidget* parent) : QDialog(parent), form_(form) {
  form_.WriteLog("TRAC/Constructor");
  setObjectName("frmTRACRep");
  setWindowTitle("Zarvane TRAC report");
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(518, 303);
  setFont(QFont("Verdana", 8));

  Label1 = new QLabel("Thunderstorm Range Acquisition report", this);
  Label1->setObjectName("Label1");
  Label1->move(8, 8);
  QFont bold("Verdana", 8);
  bold.setBold(true);
  Label1->setFont(bold);
  Label1->setStyleSheet("color: grey");
  btFlipTag = Button(this, "btFlipTag", "Flip tag", 434, 8, 75, 20);

  sgReport = new QTableWidget(1, kGridColumns, this);
  sgReport->setObjectName("sgReport");
  sgReport->setGeometry(8, 32, 505, 145);
  sgReport->setFont(QFont("Lucida Console", 8));
  sgReport->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgReport->setSelectionMode(QAbstractItemView::SingleSelection);
  sgReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgReport->setItemDelegate(new ReportRowDelegate(sgReport));
  // The header and seven data rows of 18 pixels fill the 145 pixels; the columns fit beside the
  // vertical scroll bar, so no horizontal one is ever needed.
  sgReport->setFrameShape(QFrame::NoFrame);
  sgReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgReport->verticalHeader()->hide();
  sgReport->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  sgReport->verticalHeader()->setMinimumSectionSize(kRowHeight);
  sgReport->verticalHeader()->setDefaultSectionSize(kRowHeight);
  sgReport->horizontalHeader()->setFixedHeight(kRowHeight);
  sgReport->horizontalHeader()->setMinimumSectionSize(20);
  sgReport->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // A selected row would make every header caption bold, too wide for the 40- and 60-pixel columns.
  sgReport->horizontalHeader()->setHighlightSections(false);
  sgReport->setStyleSheet("QTableWidget { background: black; }");

  Xdata = new QLabel(this);
  Xdata->setObjectName("Xdata");
  Xdata->setGeometry(8, 184, 505, 65);
  XdataImage = QImage(505, 65, QImage::Format_RGB32);
  XdataImage.fill(Qt::gray);
  Xdata->setPixmap(QPixmap::fromImage(XdataImage));

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setGeometry(8, 256, 505, 41);
  cbAutoSave = new QCheckBox("Autosave report every", panel);
  cbAutoSave->setObjectName("cbAutoSave");
  cbAutoSave->move(4, 10);
  sbAutoInterval = new QComboBox(panel);
  sbAutoInterval->setObjectName("sbAutoInterval");
  for (int m = 5; m <= 60; m += 5) sbAutoInterval->addItem(QString::number(m));
  sbAutoInterval->setCurrentIndex(5);
  sbAutoInterval->move(150, 8);
  Label2 = new QLabel("min", panel);
  Label2->move(210, 12);
  Bevel1 = new QFrame(panel);
  Bevel1->setFrameShape(QFrame::VLine);
  BitBtn3 = Button(panel, "BitBtn3", "Save", 250, 8, 75, 25);
  BitBtn2 = Button(panel, "BitBtn2", "Refresh", 336, 8, 75, 25);
  BitBtn2->setDefault(true);
  BitBtn1 = Button(panel, "BitBtn1", "Close", 422, 8, 75, 25);
  // Reports are not saved: the autosave controls stay hidden.
  for (QWidget* w : std::initializer_list<QWidget*>{BitBtn3, cbAutoSave, sbAutoInterval, Label2, Bevel1}) w->hide();

  GridText.assign(2, {});
  RowIntensity.assign(2, 0);
  ReportCount = 0;

  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { form_.WriteLog("TRAC/Btn3Click"); });
  connect(btFlipTag, &QPushButton::clicked, this, [this] { btFlipTagClick(); });
  connect(sbAutoInterval, &QComboBox::currentIndexChanged, this, [this] { sbAutoIntervalChange(); });
  connect(sgReport, &QTableWidget::currentCellChanged, this, [this] { FocusedRowChanged(); });
}

TfrmTRACRep::~TfrmTRACRep() {
  // After the main window's shutdown its log is complete; the form goes quietly then.
  const bool log = !form_.FormDestroyed();
  if (log) form_.WriteLog("TRAC/Destruction...");
  form_.ReportFormDestroyed = true;
  RowIntensity.clear();
  if (log) form_.WriteLog("TRAC/state index deleted");
  GridText.clear();
}

void TfrmTRACRep::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // a restore from minimised reloads nothing
  FormShow();
}

void TfrmTRACRep::FormShow() {
  const uint32_t interval = form_.CFG.TRACAutoSaveInterval;
  const QSignalBlocker quiet(sbAutoInterval);
  if (interval != 0) {
    // A stored interval outside the list's 5..60 minutes selects the nearest entry.
    const int64_t entry = std::clamp<int64_t>(int64_t{interval} / 300 - 1, 0, sbAutoInterval->count() - 1);
    sbAutoInterval->setCurrentIndex(static_cast<int>(entry));
    cbAutoSave->setChecked(true);
  } else {
    cbAutoSave->setChecked(false);
    sbAutoInterval->setCurrentIndex(5);
  }
  ConfReportTable();
  PaintPanelGrey();
  sgReport->setFocus();  // the arrow keys move through the cells at once
}

void TfrmTRACRep::sbAutoIntervalChange() {
  form_.CFG.TRACAutoSaveInterval = static_cast<uint32_t>(sbAutoInterval->currentIndex() + 1) * 300;
}

void TfrmTRACRep::ConfReportTable() {
  form_.WriteLog("TRAC/ConfReportTable");
  sgReport->setHorizontalHeaderLabels({"Ident", "Detected", "Bng", "Dist", "Active", "Intensity", "Trend", "Rate/m"});
  sgReport->horizontalHeader()->setStyleSheet("QHeaderView::section { background: silver; }");
  // The header row is a row of the grid, in the grid's font: its style sheet would leave it the
  // application's larger one, too wide for the 40-pixel columns.
  for (int c = 0; c < kGridColumns; ++c) sgReport->horizontalHeaderItem(c)->setFont(sgReport->font());
  int used = 0;
  for (int c = 0; c < kGridColumns - 1; ++c) {
    const int w = c == 2 || c == 3 ? 40 : c == 5 ? 70 : c == 6 ? 90 : 60;
    sgReport->setColumnWidth(c, w);
    used += w;
  }
  // The last column takes what is left, less the vertical scroll bar's room.
  const int scrollBar = sgReport->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sgReport->verticalScrollBar());
  const int rest = sgReport->width() - 2 * sgReport->frameWidth() - used - std::max(11, scrollBar);
  sgReport->setColumnWidth(kGridColumns - 1, std::max(20, rest));
  for (int c = 0; c < kGridColumns; ++c) sgReport->setItem(TableRow(1), c, new QTableWidgetItem());
}

void TfrmTRACRep::PaintPanelGrey() {
  Canvas c(XdataImage);
  c.brush = CanvasBrush{kPanelGrey, BrushStyle::Solid};
  c.FillRect(1, 1, XdataImage.width() - 1, XdataImage.height() - 1);
  Xdata->setPixmap(QPixmap::fromImage(XdataImage));
}

void TfrmTRACRep::UpdateReport(int32_t n, bool noGrid) {
  if (form_.TRACReports.empty() || form_.ReportFormDestroyed) return;
  if (n <= 0) {
    // The header and one empty data row.
    sgReport->setRowCount(1);
    GridText.assign(2, {});
    RowIntensity.assign(2, 0);
    for (int c = 0; c < kGridColumns; ++c) sgReport->setItem(TableRow(1), c, new QTableWidgetItem());
    PaintPanelGrey();
    ReportCount = 0;
    sgReport->viewport()->update();
    return;
  }
  const size_t rows = std::min<size_t>(static_cast<size_t>(n), form_.TRACReports.size());
  ReportCount = static_cast<int32_t>(rows);
  GridRow = 1;
  // The grid row of every cell exists, however many cells there are.
  GridText.resize(rows + 1);
  RowIntensity.resize(rows + 1, 0);
  {
    const QSignalBlocker quiet(sgReport);
    sgReport->setRowCount(static_cast<int>(rows));
  }
  // The map's tags ask for the rows only; the grid's texts are made when the grid is filled.
  if (noGrid) return;
  for (size_t i = 0; i < rows; ++i) {
    const TRACReport& r = form_.TRACReports[i];
    form_.CellRateThresholds(r.CellDistance);
    const TracGridRow g = MakeTracGridRow(
        r, form_.CellRateLimits, ReportDistance(r.CellDistance, form_.CellDistanceOffset, form_.PlotScale,
                                                form_.CFG.DistanceUnits));
    if (!FillStateIndex(g)) form_.WriteLog("TRACREP/Grid exception");
  }
  // The first data row has the focus when no other row has it, so the panel and the map's tag show
  // a cell at once.
  if (sgReport->currentRow() < 0 && sgReport->rowCount() > 0) {
    sgReport->setCurrentCell(0, 0);
  } else {
    FocusedRowChanged();
  }
}

bool TfrmTRACRep::FillStateIndex(const TracGridRow& g) {
  if (GridRow < 0 || static_cast<size_t>(GridRow) >= GridText.size()) return false;
  RowIntensity[static_cast<size_t>(GridRow)] = g.intensity;
  if (g.intensity == 0) return true;
  GridText[static_cast<size_t>(GridRow)] = g.text;
  ShowGridRow(GridRow);
  ++GridRow;
  return true;
}

void TfrmTRACRep::ShowGridRow(int32_t row) {
  const int32_t intensity = RowIntensity[static_cast<size_t>(row)];
  RowColours colours = ColoursOf(intensity);
  if (ReportCount == 0) colours.background = colours.text = 0;
  for (int c = 0; c < kGridColumns; ++c) {
    auto* item = new QTableWidgetItem(ReportCount == 0 ? QString() : QString::fromStdString(GridText[static_cast<size_t>(row)][static_cast<size_t>(c)]));
    item->setBackground(QColor::fromRgb(RgbOf(colours.background)));
    item->setForeground(QColor::fromRgb(RgbOf(colours.text)));
    sgReport->setItem(TableRow(row), c, item);
  }
}

void TfrmTRACRep::FocusedRowChanged() {
  const int row = sgReport->currentRow() + 1;
  if (ReportCount <= 0 || row < 1 || static_cast<size_t>(row) >= RowIntensity.size()) return;
  const int32_t intensity = RowIntensity[static_cast<size_t>(row)];
  if (intensity == 0) return;
  DrawCellGraph(row, ColoursOf(intensity).panel);
  form_.SelectedIdent = GridText[static_cast<size_t>(row)][0];
}

void TfrmTRACRep::DrawCellGraph(int32_t row, uint32_t colour) {
  if (row < 0 || static_cast<size_t>(row) >= GridText.size()) return;
  const auto& t = GridText[static_cast<size_t>(row)];
  Canvas c(XdataImage);
  c.brush = CanvasBrush{kPanelGrey, BrushStyle::Solid};
  c.FillRect(1, 1, XdataImage.width() - 1, XdataImage.height() - 1);
  c.brush.style = BrushStyle::Clear;
  const int32_t x0 = 3, y0 = 0;
  auto text = [&](int32_t x, int32_t y, const std::string& s, uint32_t colour, bool bold = false) {
    c.font = CanvasFont{QStringLiteral("Lucida Console"), 8, colour, bold};
    const QString q = QString::fromStdString(s);
    c.TextOut(x, y, q);
    return x + c.TextExtent(q).width();
  };
  int32_t x = text(x0, y0 + 3, t[0], colour, true);
  x = text(x + 20, y0 + 3, "Accumulated strikes", 0xC0C0C0);
  x = text(x + 6, y0 + 3, t[9], 0xFFFFFF);
  x = text(std::max(x + 20, x0 + 300), y0 + 3, "Peak strikerate", 0xC0C0C0);
  text(x, y0 + 3, " " + t[8] + "/min", 0xFFFFFF);
  const char* positive[3] = {"+CG", "+IC", "POS"};
  const char* negative[3] = {"-CG", "-IC", "NEG"};
  for (int k = 0; k < 3; ++k) {
    const int32_t gx = x0 + 200 * k, valueX = gx + (k == 2 ? 32 : 30);
    text(gx, y0 + 19, positive[k], 0x1111FF);
    text(valueX, y0 + 19, t[static_cast<size_t>(12 + 2 * k)] + (k == 2 ? "%" : ""), 0xFFFFFF);
    text(gx, y0 + 31, negative[k], 0xFFFF00);
    text(valueX, y0 + 31, t[static_cast<size_t>(13 + 2 * k)] + (k == 2 ? "%" : ""), 0xFFFFFF);
  }
  text(x0, y0 + 43, " CG", 0xFFFFFF);
  text(x0 + 30, y0 + 43, t[10], 0xFFFFFF);
  text(x0 + 200, y0 + 43, " IC", 0xFFFFFF);
  text(x0 + 230, y0 + 43, t[11], 0xFFFFFF);
  Xdata->setPixmap(QPixmap::fromImage(XdataImage));
}

void TfrmTRACRep::BitBtn2Click() {
  form_.WriteLog("TRAC/Btn2Click");
  form_.BuildTRACReport(form_.ActiveTracker(), false);
}

void TfrmTRACRep::btFlipTagClick() {
  form_.IdentTagOffset = form_.IdentTagOffset != 100 ? 100 : TruncToInt(form_.MapWidth - 100.0);
}

void TfrmTRACRep::closeEvent(QCloseEvent* event) {
  form_.WriteLog("TRAC/Close...");
  event->accept();
}
