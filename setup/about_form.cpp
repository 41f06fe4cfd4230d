/*
 * Builds a fixed 250 by 154 tool window that shows version texts, with captions on the left and
 * values on the right. The constructor lays out every label with placeholder values and puts two
 * emblem labels at the same spot. Each non-spontaneous show centres the box on its owner, and
 * FormShow then fills the values from the shared ZarvaneState. FormShow removes the second emblem
 * the first time it runs and shows the first, so from then on only the first emblem is seen. The
 * OK button closes the box. The link label starts hidden, and a click on it passes the maker's
 * site to the web-link hook.
 */
#include "setup/about_form.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>

#include "core/zarvane_state.h"
#include "setup/form_helpers.h"

namespace {

// Every caption and value is a one-line label 16 pixels high, placed at fixed coordinates. The
// label is owned by parent, so the return value matters only where the form keeps a pointer to it.
QLabel* Text(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(x, y, w, 16);
  return label;
}

// The program's emblem: a yellow flash on a night sky.
QPixmap Emblem(QColor sky) {
  QPixmap p(48, 48);
  p.fill(sky);
  QPainter painter(&p);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 204, 0));
  const QPoint bolt[] = {{28, 4}, {14, 26}, {23, 26}, {17, 44}, {35, 20}, {25, 20}, {32, 4}};
  painter.drawPolygon(bolt, 7);
  painter.end();
  // The emblem is drawn at 48 pixels and scaled down to the 40-pixel slot with smoothing, which
  // softens the polygon's edges.
  return p.scaled(40, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

TfrmAbout::TfrmAbout(ZarvaneState& state, QWidget* owner) : owner_(owner), state_(state) {
  setObjectName("frmAbout");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowContextHelpButtonHint |
                 Qt::CustomizeWindowHint);
  setFixedSize(250, 154);
  // The emblem, the captions and their values share the 250 pixels: captions from x 50, values from 170.
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(6, 8, 40, 40);
  Image1->setPixmap(Emblem(QColor(0, 0, 64)));
  Image1->hide();
  Image2 = new QLabel(this);
  Image2->setObjectName("Image2");
  Image2->setGeometry(6, 8, 40, 40);
  Image2->setPixmap(Emblem(QColor(64, 0, 0)));
  Text(this, "Label1", "Software version", 50, 10, 118);
  lbSoftRel = Text(this, "lbSoftRel", "0.0", 170, 10, 76);
  Text(this, "Label2", "Processing core", 50, 30, 118);
  lbPCoreRev = Text(this, "lbPCoreRev", "0.0", 170, 30, 76);
  Text(this, "Label3", "Control parameters", 50, 50, 118);
  lbConPrmRev = Text(this, "lbConPrmRev", "0.0", 170, 50, 76);
  Text(this, "Label4", "Release type", 50, 70, 118);
  lbRelType = Text(this, "lbRelType", "Public", 170, 70, 76);
  lbMirevant = Text(this, "lbMirevant", "<a href=\"site\">www.mirevant.com</a>", 50, 90, 120);
  lbMirevant->setCursor(Qt::PointingHandCursor);
  lbMirevant->hide();
  connect(lbMirevant, &QLabel::linkActivated, this, [this] { lbMirevantClick(); });
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::HLine);
  bevel->setGeometry(4, 110, 242, 2);
  BitBtn1 = new QPushButton("OK", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(88, 120, 75, 25);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void TfrmAbout::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {  // a restore from minimised reloads nothing and keeps the place
    CentreOnOwner(this, owner_);
    FormShow();
  }
  QDialog::showEvent(event);
}

void TfrmAbout::FormShow() {
  setWindowTitle(QString::fromLatin1(kMakerName) + " ");
  lbSoftRel->setText(QString::fromStdString(state_.ProgramVersionText));
  lbRelType->setText("Public");
  // Only the first show finds Image2, and nulling the pointer keeps later shows from deleting it
  // again.
  if (Image2) {
    delete Image2;
    Image2 = nullptr;
  }
  Image1->show();
  lbRelType->setText("Vesk Edition");
  lbPCoreRev->setText(QString::fromStdString(state_.ProcessingCoreText));
  lbConPrmRev->setText(QString::fromStdString(state_.ControlParametersText) + "i");
}
