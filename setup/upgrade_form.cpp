/*
 * Builds a fixed-size information dialog: a dark panel on the left, a read-only rich text area,
 * and below them two sentences made of plain captions and links laid end to end. Caption sizes
 * each label to its text, Link wraps the text in an anchor, and After chains the x positions so
 * the pieces of a line touch. A click on any of the three links reaches its Label*Click handler,
 * which opens a page through OpenUrlHook. FormShow rebuilds the text on every show that is not
 * spontaneous: introduction paragraphs, a bulleted feature list and a closing line.
 */
#include "setup/upgrade_form.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTextListFormat>

namespace {

// A caption sized to its text in its own font, placed at x; returns its right edge.
QLabel* Caption(QWidget* parent, const char* name, const QString& text, int x, int y, bool bold = false) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  if (bold) {
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
  }
  label->move(x, y);
  // Sized only after the text and the bold font are set, because After reads this width.
  label->adjustSize();
  return label;
}

QLabel* Link(QWidget* parent, const char* name, const char* text, int x, int y) {
  // The href text itself is not used: the handler connected to each label picks the page.
  return Caption(parent, name, QString("<a href=\"link\">%1</a>").arg(QString::fromLatin1(text)), x, y);
}

// The next caption of a sentence starts after the one before it.
int After(const QLabel* label) { return label->x() + label->width() + 3; }

// Both arrays are walked with range-for, so entries can be added or removed without a count.
const char* const kIntroduction[] = {
    "Zarvane Orrin Edition is the larger edition of this lightning display. It reads the same detectors "
    "and keeps the same archives, and adds the tools a weather service or a storm chaser needs in the "
    "field.",
    "Everything you have set up here carries over: your settings, maps, kernels and archives are read by "
    "the Orrin Edition as they are.",
};

const char* const kFeatures[] = {
    "Several detectors at once, with their strikes merged on one map",
    "Storm-cell tracks with predicted paths and arrival times for places you choose",
    "Alarms by e-mail and to other programs on your network",
    "Map snapshots uploaded to your web site at a set interval",
    "Archive statistics by day, month and season, exported as tables",
    "Priority support, detector calibration and training from our engineers",
};

}  // namespace

// The dialog has no Qt parent; owner_ serves only for centring on show.
TfrmUpgrade::TfrmUpgrade(QWidget* owner) : owner_(owner) {
  setObjectName("frmUpgrade");
  setWindowTitle("Zarvane upgrade information");
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(656, 483);
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(8, 8, 160, 380);
  Image1->setStyleSheet("background-color: rgb(0, 0, 64)");
  pRich = new QTextEdit(this);
  pRich->setObjectName("pRich");
  pRich->setGeometry(176, 8, 472, 380);
  pRich->setReadOnly(true);
  pRich->setFrameShape(QFrame::NoFrame);
  // The text area takes the button colour so it blends into the dialog's face.
  pRich->setStyleSheet("background-color: palette(button)");
  // Each line reads as one sentence, whatever the font's widths.
  QLabel* previous = Caption(this, "Label2", "Click here for full Zarvane specifications: ", 176, 396);
  Label1 = Link(this, "Label1", "Zarvane Product page", After(previous), 396);
  previous = Caption(this, "Label3", "Visit one of our", 176, 416);
  Label4 = Link(this, "Label4", "resellers", After(previous), 416);
  // "or" follows the resellers link on the same line.
  previous = Caption(this, "Label6", "or", After(Label4), 416);
  Label5 = Link(this, "Label5", "contact us ", After(previous), 416);
  Caption(this, "Label7", "to place a direct order.", After(Label5), 416);
  // Bold, on its own line level with the OK button.
  Caption(this, "Label8", "Upgrade now!", 176, 448, true);
  BitBtn1 = new QPushButton("OK", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(573, 448, 75, 25);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(Label1, &QLabel::linkActivated, this, [this] { Label1Click(); });
  connect(Label4, &QLabel::linkActivated, this, [this] { Label4Click(); });
  connect(Label5, &QLabel::linkActivated, this, [this] { Label5Click(); });
}

void TfrmUpgrade::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {  // a restore from minimised reloads nothing and keeps the place
    CentreOnOwner(this, owner_);
    FormShow();
  }
  QDialog::showEvent(event);
}

void TfrmUpgrade::FormShow() {
  // Cleared so repeated shows do not append a second copy.
  pRich->clear();
  QTextCursor cursor(pRich->document());
  QTextBlockFormat plain;
  plain.setAlignment(Qt::AlignLeft);
  cursor.setBlockFormat(plain);
  bool first = true;
  for (const char* paragraph : kIntroduction) {
    // The first paragraph goes into the existing empty block, so the text has no blank opening
    // paragraph.
    if (!first) cursor.insertBlock(plain);
    cursor.insertText(QString::fromLatin1(paragraph));
    first = false;
  }
  // Together with the block made for the first feature, this leaves one empty paragraph between
  // the introduction and the list.
  cursor.insertBlock(plain);
  QTextListFormat bullets;
  bullets.setStyle(QTextListFormat::ListDisc);
  QTextList* list = nullptr;
  for (const char* feature : kFeatures) {
    cursor.insertBlock(plain);
    // The first feature makes the list from its block; each later block joins that list.
    if (!list) list = cursor.createList(bullets);
    else list->add(cursor.block());
    cursor.insertText(QString::fromLatin1(feature));
  }
  cursor.insertBlock(plain);  // back to plain paragraphs
  // Keeps the closing line from being a bullet; list stays null only when kFeatures is empty.
  if (list) list->remove(cursor.block());
  cursor.insertText("Upgrade today and keep everything you have.");
}
