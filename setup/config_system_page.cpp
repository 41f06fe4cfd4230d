// "System": the strike buffer, memory and disk gauges, the memory share and the archive's maintenance.
// Also the hidden "Density plot" page, which only the close reads.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "core/config_record.h"
#include "core/rounding.h"
#include "core/zarvane_state.h"
#include "display/locale_time.h"
#include "setup/config_form.h"
#include "setup/config_rules.h"
#include "setup/config_widgets.h"

namespace {

// Builds a 14 px bar with its percentage text hidden; the range, position and colour are set later
// by ShowGauge each time a value is shown.
QProgressBar* MakeGauge(const char* name, const char* hint) {
  auto* gauge = new QProgressBar;
  gauge->setObjectName(name);
  gauge->setToolTip(hint);
  gauge->setTextVisible(false);
  gauge->setFixedHeight(14);
  return gauge;
}

// The range is set before the value so that the new position is not clamped to the old maximum;
// the style sheet paints the chunk in the gauge's colour on a black trough.
void ShowGauge(QProgressBar* gauge, const GaugeState& g) {
  gauge->setRange(0, g.maximum);
  gauge->setValue(g.position);
  gauge->setStyleSheet("QProgressBar { background: black; } QProgressBar::chunk { background: " +
                       CssColour(g.colour) + "; }");
}

// Clamps a 64-bit megabyte count into the int32 range, so a negative count becomes 0 and
// 3,000,000,000 becomes 2,147,483,647.
int32_t SaturatedMB(int64_t mb) { return static_cast<int32_t>(std::clamp<int64_t>(mb, 0, INT32_MAX)); }

// The caption in lines no wider than `width`, so that a long mount point is shown whole: a line ends
// at a blank (which the line break replaces) or before a '/', and inside a name only when the name
// alone is wider.
QString WrapCaption(const QString& text, const QFontMetrics& fm, int width) {
  // A new piece starts at the first character, at each '/', and after a piece that ends with a
  // blank, so "Disk usage drive /mnt/data" splits into "Disk ", "usage ", "drive ", "/mnt" and
  // "/data".
  QStringList pieces;
  for (const QChar c : text) {
    if (pieces.isEmpty() || c == QLatin1Char('/') || pieces.back().endsWith(QLatin1Char(' '))) pieces.append(QString());
    pieces.back() += c;
  }
  // Starts with one empty line, so lines.back() always exists.
  QStringList lines(QString{});
  for (const QString& piece : pieces) {
    const QString joined = lines.back() + piece;
    // The width is measured on trimmed text, so a trailing blank does not count. A piece always
    // joins an empty line, which is why a single piece can end up wider than the line.
    if (lines.back().isEmpty() || fm.horizontalAdvance(joined.trimmed()) <= width) {
      lines.back() = joined;
    } else {
      // This drops the line's trailing blank, which the line break then replaces.
      lines.back() = lines.back().trimmed();
      lines.append(piece);
    }
    // A name wider than the whole line is cut where the line is full.
    while (lines.back().size() > 1 && fm.horizontalAdvance(lines.back().trimmed()) > width) {
      // Finds the longest prefix that fits, but keeps at least one character. Each pass therefore
      // shortens the line by at least one character, and the loop ends.
      int fits = 1;
      while (fits + 1 < lines.back().size() && fm.horizontalAdvance(lines.back().left(fits + 1)) <= width) ++fits;
      const QString rest = lines.back().mid(fits);
      lines.back().truncate(fits);
      lines.append(rest);
    }
  }
  // Label53 is set to plain text, so the newlines show as line breaks and a mount point is never
  // read as markup.
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

// MakeGroup points g at each new group's grid. Each run of addWidget calls must therefore follow
// its own group's MakeGroup.
QWidget* TfrmConfig::BuildSystemPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  QGridLayout* g = nullptr;

  QGroupBox* status = MakeGroup("System status", g);
  pbIBU = MakeGauge("pbIBU", "Shows utilization of the internal strike data buffer");
  g->addWidget(new QLabel("Zarvane buffer usage"), 0, 0);
  g->addWidget(pbIBU, 0, 1);
  Label53 = MakeLabel("Label53", "Disk usage");
  Label53->setTextFormat(Qt::PlainText);
  pbDSK = MakeGauge("pbDSK", "Shows disk usage");
  g->addWidget(Label53, 1, 0);
  g->addWidget(pbDSK, 1, 1);
  lbPurgedAt = MakeLabel("lbPurgedAt", "");
  lbPurgeRecs = MakeLabel("lbPurgeRecs", "");
  lbPurgeNext = MakeLabel("lbPurgeNext", "");
  g->addWidget(new QLabel("Last buffer purge"), 2, 0);
  g->addWidget(lbPurgedAt, 2, 1);
  g->addWidget(new QLabel("Records purged"), 3, 0);
  g->addWidget(lbPurgeRecs, 3, 1);
  g->addWidget(new QLabel("Next buffer purge"), 4, 0);
  g->addWidget(lbPurgeNext, 4, 1);
  column->addWidget(status);

  QGroupBox* memory = MakeGroup("Memory status", g);
  lbAREC = MakeLabel("lbAREC", "");
  lbAVM = MakeLabel("lbAVM", "");
  lbFVM = MakeLabel("lbFVM", "");
  g->addWidget(new QLabel("Reserved space "), 0, 0);
  g->addWidget(lbAREC, 0, 1);
  g->addWidget(new QLabel("Reserved memory"), 1, 0);
  g->addWidget(lbAVM, 1, 1);
  g->addWidget(new QLabel("Free memory"), 2, 0);
  g->addWidget(lbFVM, 2, 1);
  // Counts in percent, from 5 to 20 in steps of 5. Its handler stores the value as a fraction, so
  // 15 becomes a MemoryShare of 0.15.
  udSMAlloc = MakeUpDown("udSMAlloc", 5, 20, 5);
  g->addWidget(new QLabel("Internal memory buffer"), 3, 0);
  g->addWidget(udSMAlloc, 3, 1);
  Button3 = MakeButton("Button3", "Refresh");
  g->addWidget(Button3, 3, 2);
  column->addWidget(memory);

  QGroupBox* vm = MakeGroup("System virtual memory usage", g);
  pbMEM = MakeGauge("pbMEM", "Shows system virtual memory usage");
  g->addWidget(new QLabel("Zarvane VM usage"), 0, 0);
  g->addWidget(pbMEM, 0, 1);
  g->addWidget(new QLabel("% of virtual memory"), 0, 2);
  column->addWidget(vm);

  QGroupBox* archive = MakeGroup("Archive maintenance", g);
  cbAutoClip = MakeCheck("cbAutoClip", "Autoclip at 4 MB", "Clip archive automatically (4 MB per archive)");
  btClip = MakeButton("btClip", "Clip now", "Clip archive to improve performance");
  cbStore = MakeCheck("cbStore", "Move after completion", "Move archive to specified directory after completion");
  btStoreDir = MakeButton("btStoreDir", "Select folder", "Set post storage directory");
  cbArcNoises = MakeCheck("cbArcNoises", "Do not archive noises ",
                          "Enable this to skip storing noises to the archive file");
  g->addWidget(cbAutoClip, 0, 0);
  g->addWidget(btClip, 0, 1);
  g->addWidget(cbStore, 1, 0);
  g->addWidget(btStoreDir, 1, 1);
  g->addWidget(cbArcNoises, 2, 0);
  column->addWidget(archive);
  column->addStretch(1);

  // Each handler writes into state_ as soon as its control changes.
  connect(udSMAlloc, &QSpinBox::valueChanged, this, [this](int p) { state_.CFG.MemoryShare = p * 0.01; });
  connect(Button3, &QPushButton::clicked, this, [this] { RefreshSystemStatus(); });
  connect(cbAutoClip, &QCheckBox::toggled, this, [this](bool on) { state_.AutoClip = on; });
  connect(btClip, &QPushButton::clicked, this, [this] { state_.BackupArchiveFile(true); });
  // Stored as the character '1' or '0', not as a bool.
  connect(cbStore, &QCheckBox::toggled, this, [this](bool on) { state_.CFG.StoreAfterCompletion() = on ? '1' : '0'; });
  connect(btStoreDir, &QPushButton::clicked, this, [this] { btStoreDirClick(); });
  // Inverted: a checked "Do not archive noises" stores '0'. LoadSystemPage reads the same mapping
  // back.
  connect(cbArcNoises, &QCheckBox::toggled, this, [this](bool on) { state_.CFG.ArchiveNoises() = on ? '0' : '1'; });
  return page;
}

void TfrmConfig::LoadSystemPage() {
  // The toggled handlers that fire here only write back the value that was just read.
  cbArcNoises->setChecked(state_.CFG.ArchiveNoises() == '0');
  {
    // Blocked because the box shows only whole percents from 5 to 20. A share of 0.5 would show as
    // 20, and without the blocker the handler would overwrite the share with 0.20.
    QSignalBlocker quiet(udSMAlloc);
    udSMAlloc->setValue(RoundToInt(state_.CFG.MemoryShare * 100.0));
  }
  cbAutoClip->setChecked(state_.AutoClip);
  cbStore->setChecked(state_.CFG.StoreAfterCompletion() == '1');
}

// Run from the Refresh button. The four displays do not depend on one another.
void TfrmConfig::RefreshSystemStatus() {
  ShowBufferUsage();
  ShowMemoryStatus();
  ShowDiskUsage();
  ShowPurgeInfo();
}

void TfrmConfig::ShowBufferUsage() {
  GaugeState g = GaugeOf(state_.StrikeRingUsed, state_.StrikeRingSlots);
  // CssColour reads the value as 0x00BBGGRR, so 0xFF0000 becomes rgb(0,0,255).
  g.colour = 0xFF0000;  // the buffer gauge stays blue
  ShowGauge(pbIBU, g);
}

void TfrmConfig::ShowMemoryStatus() {
  // Widened to 64 bits before the multiplication, so a large index cannot overflow. For example,
  // 32,768 records × 64 / 1024 gives 2,048 KB.
  const int64_t reservedKB = static_cast<int64_t>(state_.StrikeRingLastIndex) * 64 / 1024;  // 64 bytes a record
  const int64_t freeMB = static_cast<int64_t>(state_.FreeMemoryKB() / 1024);
  lbAREC->setText(QString("%1 recs").arg(state_.StrikeRingLastIndex));
  lbAVM->setText(QString("%1 kb").arg(reservedKB));
  lbFVM->setText(QString("%1 kb").arg(freeMB));
  // Reserved KB against free MB: the quotient is the memory share, which is what the gauge shows.
  ShowGauge(pbMEM, GaugeOf(reservedKB, freeMB));
}

void TfrmConfig::ShowDiskUsage() {
  const std::string folder = state_.HOME_DIR;
  int64_t totalMB = 0, freeMB = 0;
  // If the hook is absent or fails, DiskTotalMB and DiskFreeMB keep their earlier values, and the
  // used figure below is recomputed from those.
  if (diskSpace && diskSpace(folder, totalMB, freeMB)) {
    DiskTotalMB = SaturatedMB(totalMB);
    DiskFreeMB = SaturatedMB(freeMB);
  }
  DiskUsedMB = DiskTotalMB - DiskFreeMB;
  // The drive is the mount point of the file system that holds the home folder.
  const QString drive = QString::fromStdString(mountPoint ? mountPoint(folder) : std::string("/"));
  const QString caption = QStringLiteral("Disk usage drive ") + drive;
  // A long mount point goes on in further lines: the label takes at most a third of its group's width,
  // so the gauges keep their room.
  const QFontMetrics fm = Label53->fontMetrics();
  // For example, a 300 px group gives 100 px. The width of the fixed prefix sets the minimum, so
  // "Disk usage drive" is never broken.
  const int room = std::max(Label53->parentWidget()->width() / 3, fm.horizontalAdvance(QStringLiteral("Disk usage drive ")));
  Label53->setText(WrapCaption(caption, fm, room));
  // Both figures are in tens of MB. For example, 500,000 MB total with 125,000 MB used gives a
  // range of 0–50,000 and a position of 12,500.
  ShowGauge(pbDSK, GaugeOf(DiskUsedMB / 10, DiskTotalMB / 10));
}

void TfrmConfig::ShowPurgeInfo() {
  lbPurgeRecs->setText(QString("%1 recs").arg(state_.PurgeCount));
  lbPurgedAt->setText(LocaleShortTime(state_.LastPurgeTime));
  lbPurgeNext->setText(LocaleShortTime(state_.NextPurgeTime));
}

// A cancelled dialog or a missing hook gives an empty path, which leaves StoreFolder unchanged.
void TfrmConfig::btStoreDirClick() {
  std::string chosen = folderDialog ? folderDialog(state_.StoreFolderPath().string()) : "";
  if (chosen.empty()) return;
  // StoreFolder is a fixed array that keeps one byte for its terminator. A 256-byte field
  // therefore takes at most 255 characters, as the message states.
  if (!FitsField(chosen, sizeof state_.CFG.StoreFolder)) {
    ShowError("Invalid folder: the path is longer than " + std::to_string(sizeof state_.CFG.StoreFolder - 1) +
              " characters");
    return;
  }
  SetFieldText(state_.CFG.StoreFolder, chosen);
}

// Only builds the controls; it connects no handlers. The Restore and Set buttons and the legend
// check box are not kept in members.
QWidget* TfrmConfig::BuildDensityPage() {
  auto* page = new QWidget;
  QGridLayout* g = nullptr;
  auto* column = new QVBoxLayout(page);
  QGroupBox* contours = MakeGroup("Lightning density contours", g);
  const char* levels[4] = {"Level 1 - Light", "Level 2 - Moderate", "Level 3 - Heavy", "Level 4 - Extreme"};
  for (int i = 0; i < 4; ++i) {
    const auto slot = static_cast<size_t>(i);
    // The temporary QByteArray lives until the end of the full expression, so constData() stays
    // valid while setObjectName copies the name.
    g->addWidget(MakeSwatch(QString("sCol%1").arg(i + 1).toLatin1().constData()), i, 0);
    g->addWidget(new QLabel(levels[i]), i, 1);
    udDen[slot] = MakeUpDown(QString("udDen%1").arg(i + 1).toLatin1().constData(), 0, 300, 1);
    g->addWidget(udDen[slot], i, 2);
  }
  udABlend = MakeUpDown("udABlend", 0, 100, 1);
  g->addWidget(new QLabel("Final composite transparency (alpha channel blend) % "), 4, 0, 1, 2);
  g->addWidget(udABlend, 4, 2);
  g->addWidget(MakeButton("btRestore", "Restore"), 5, 0);
  g->addWidget(MakeButton("btSet", "Set"), 5, 1);
  g->addWidget(MakeCheck("cbISOLegend", "On-map legend"), 5, 2);
  column->addWidget(contours);
  column->addStretch(1);
  return page;
}
