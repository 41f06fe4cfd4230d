/*
 * Builds the Qt windows: a fixed-size control panel with pan buttons, zoom buttons and an
 * output-size scroll bar; a separate image window that shows the map; and an about box. Every
 * button, menu action and drag calls into the MapModel owned by TfrmMain, then Refresh copies the
 * model's view image into the image window's label. Loading and saving go through the MapDialogs
 * hooks and LoadBitmapFile/SaveBitmapFile, and each failure reaches the user through showError.
 * The save action stays disabled until a map has loaded.
 */
#include "maputil/map_forms.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "maputil/map_file.h"

namespace {

// Shared by the open and save dialogs, so both list only .bmp files.
const char kBitmapFilter[] = "Bitmaps (*.bmp)";

// A flat tool button that shows a raised frame only under the pointer; it is parented to its group
// box, which owns it.
QToolButton* SpeedButton(const QString& text, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

// The dialogs used outside tests; openFile and saveFile return an empty string on cancel, and
// every caller treats an empty name as cancel.
MapDialogs MapDialogs::Standard() {
  MapDialogs d;
  d.openFile = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), kBitmapFilter);
  };
  d.saveFile = [](QWidget* parent) {
    QFileDialog dialog(parent, QString(), QString(), kBitmapFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("bmp");
    // A native dialog asks about the name as typed, and the toolkit adds the suffix only after it returns.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // value(0) gives an empty string when nothing was selected, matching the open dialog's cancel
    // result.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  d.showError = [](QWidget* parent, const QString& text) {
    // Modal: the caller waits here until the message box is dismissed.
    QMessageBox::critical(parent, QStringLiteral("ZrvMap"), text);
  };
  return d;
}

// ----- image window

TImgArea::TImgArea(TfrmMain* owner) : QWidget(nullptr), owner_(owner) {
  // A black, opaque window and scroll-area background, so any space around a label smaller than
  // the window shows black.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
  auto* scroll = new QScrollArea(this);
  scroll->setPalette(pal);
  scroll->setBackgroundRole(QPalette::Window);
  // The label holds the view pixmap; the filter sends its mouse events to this window's handlers.
  // After setWidget, the scroll area owns the label.
  auto* label = new QLabel;
  label->setObjectName("img1");
  label->installEventFilter(this);
  scroll->setWidget(label);
  // Kept as a plain QWidget; Refresh casts it back to QLabel to set the pixmap.
  img1 = label;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
}

// Press, move and release on the label are consumed here and never reach the label itself; all
// other events, and events for other objects, take the default path.
bool TImgArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == img1) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        img1MouseDown(static_cast<QMouseEvent*>(event));
        return true;
      case QEvent::MouseMove:
        img1MouseMove(static_cast<QMouseEvent*>(event));
        return true;
      case QEvent::MouseButtonRelease:
        img1MouseUp(static_cast<QMouseEvent*>(event));
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Left press starts a drag at the pointer's label position and pushes the closed-hand cursor once.
// cursorSaved_ stops a second press from stacking an override that the single restore on release
// could not undo. Right click zooms in, and Shift with a right click zooms out.
void TImgArea::img1MouseDown(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    owner_->model().DragStart(e->position().toPoint());
    if (!cursorSaved_) {
      QApplication::setOverrideCursor(Qt::ClosedHandCursor);
      cursorSaved_ = true;
    }
  } else if (e->button() == Qt::RightButton) {
    if (e->modifiers() & Qt::ShiftModifier)
      owner_->btMinusClick();
    else
      owner_->btPlusClick();
  }
}

// Moves are ignored unless the model reports a drag; each accepted move redraws, so the map
// follows the pointer.
void TImgArea::img1MouseMove(QMouseEvent* e) {
  if (!owner_->model().dragging()) return;
  owner_->model().DragMove(e->position().toPoint());
  owner_->Refresh();
}

// Only a left release ends the drag, so the model commits the offset reached and the cursor pushed
// on press is popped.
void TImgArea::img1MouseUp(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  owner_->model().DragEnd();
  if (cursorSaved_) {
    QApplication::restoreOverrideCursor();
    cursorSaved_ = false;
  }
}

// ----- about box

TfrmAbout2::TfrmAbout2(const QString& version, QWidget* parent) : QDialog(parent) {
  // Like the panel, the about box stays above other windows.
  setWindowTitle(QStringLiteral("Mirevant Systems"));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  // Draws the version text into a fixed white picture. x centres it: with a text 60 pixels wide, x
  // = 158 - 30 = 128. y is 65, and the added ascent makes 65 the top of the text, since drawText
  // takes the baseline.
  QImage picture(316, 110, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    QPainter p(&picture);
    QFont font(QStringLiteral("Verdana"), 7, QFont::Bold);
    p.setFont(font);
    p.setPen(Qt::black);
    const QString text = QStringLiteral("Version ") + version;
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const int x = static_cast<int>(picture.width() / 2 - textWidth / 2.0);
    const int y = picture.height() / 2 + 10;
    p.drawText(x, y + QFontMetrics(font).ascent(), text);
  }
  imgAbout = new QLabel(this);
  imgAbout->setPixmap(QPixmap::fromImage(picture));
  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  // OK only closes the dialog; the panel keeps it and shows it again on the next About.
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(imgAbout);
  layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
}

// ----- control panel

TfrmMain::TfrmMain(MapDialogs dialogs)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      dialogs_(std::move(dialogs)),
      version_(QString::asprintf("%0.2f", 1.1)) {
  // The window flags give an always-on-top panel with only minimize and close. version_ is "1.10",
  // formatted from 1.1 with two decimals.
  setWindowTitle(QStringLiteral("ZrvMap"));
  setFont(QFont(QStringLiteral("Verdana"), 8));

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  layout->addWidget(new QLabel(QStringLiteral("CONTROL PANEL"), central), 0, Qt::AlignHCenter);
  auto* row = new QHBoxLayout;
  layout->addLayout(row);

  auto* xy = new QGroupBox(QStringLiteral("X-Y controls"), central);
  auto* xyGrid = new QGridLayout(xy);
  sbUp = SpeedButton(QStringLiteral("▲"), xy);
  sbDown = SpeedButton(QStringLiteral("▼"), xy);
  sbLeft = SpeedButton(QStringLiteral("◀"), xy);
  sbRight = SpeedButton(QStringLiteral("▶"), xy);
  xyGrid->addWidget(sbUp, 0, 1);
  xyGrid->addWidget(sbLeft, 1, 0);
  xyGrid->addWidget(sbRight, 1, 2);
  xyGrid->addWidget(sbDown, 2, 1);
  row->addWidget(xy);

  auto* zoom = new QGroupBox(QStringLiteral("Zoom"), central);
  auto* zoomBox = new QVBoxLayout(zoom);
  sbZoomIn = SpeedButton(QStringLiteral("+"), zoom);
  sbZoomOut = SpeedButton(QStringLiteral("-"), zoom);
  zoomBox->addWidget(sbZoomIn);
  zoomBox->addWidget(sbZoomOut);
  row->addWidget(zoom);

  auto* size = new QGroupBox(QStringLiteral("Size"), central);
  auto* sizeBox = new QHBoxLayout(size);
  scSize = new QScrollBar(Qt::Vertical, size);
  // The bar picks the side of the saved square; SaveMapTo reads its value when saving, and Crop
  // clamps it again.
  scSize->setRange(zrvmap::kMinOutputSize, zrvmap::kMaxOutputSize);
  scSize->setPageStep(100);
  scSize->setValue(zrvmap::kDefaultOutputSize);
  // Starts in step with the bar; scSizeChange keeps it that way.
  lbSize = new QLabel(QString::number(scSize->value()), size);
  sizeBox->addWidget(scSize);
  sizeBox->addWidget(lbSize);
  row->addWidget(size);

  // Kept off the panel, as the zoom state they report is not shown to the user.
  lbZoomFactor = new QLabel(this);
  lbCenter = new QLabel(this);
  // Hidden, but ResetZoomLabels still writes their texts on start, load and zoom reset.
  lbZoomFactor->hide();
  lbCenter->hide();
  ResetZoomLabels();
  setCentralWidget(central);

  connect(sbUp, &QToolButton::clicked, this, [this] { btUClick(); });
  connect(sbDown, &QToolButton::clicked, this, [this] { btDClick(); });
  connect(sbLeft, &QToolButton::clicked, this, [this] { btLClick(); });
  connect(sbRight, &QToolButton::clicked, this, [this] { btRClick(); });
  connect(sbZoomIn, &QToolButton::clicked, this, [this] { btPlusClick(); });
  connect(sbZoomOut, &QToolButton::clicked, this, [this] { btMinusClick(); });
  // Only updates the number beside the bar; nothing is redrawn until a save.
  connect(scSize, &QScrollBar::valueChanged, this, [this](int v) { scSizeChange(v); });

  BuildMenu();
  // Made without a Qt parent, so it is a separate top-level window; the destructor deletes it. The
  // about box has this panel as parent, so Qt deletes it.
  ImgArea = new TImgArea(this);
  ImgArea->setWindowTitle(QStringLiteral("ZrvMap"));
  frmAbout2 = new TfrmAbout2(version_, this);

  // The panel sizes to its contents, then is fixed at that size so the user cannot resize it.
  adjustSize();
  setFixedSize(sizeHint());
  // Centred on the primary screen when there is one; without a screen it stays where Qt put it.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
}

// ImgArea has no parent to delete it, so the panel deletes it.
TfrmMain::~TfrmMain() { delete ImgArea; }

// Save is kept in saveAction so LoadMap can enable it; it starts disabled, since there is nothing
// to crop yet. About sits on the menu bar itself, not in a menu.
void TfrmMain::BuildMenu() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  QAction* load = file->addAction(QStringLiteral("Load map"), this, [this] { LoadBMPmap1Click(); });
  load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  file->addSeparator();
  saveAction = file->addAction(QStringLiteral("Save map as..."), this, [this] { SaveBMPmap1Click(); });
  saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  saveAction->setEnabled(false);
  file->addSeparator();
  QAction* reset = file->addAction(QStringLiteral("Reset zoom"), this, [this] { UnstretchClick(); });
  reset->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  QAction* recenter = file->addAction(QStringLiteral("Re-center"), this, [this] { RecenterClick(); });
  recenter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  file->addAction(QStringLiteral("Exit"), this, [this] { Exit1Click(); });
  menuBar()->addAction(QStringLiteral("About"), this, [this] { About1Click(); });
}

// Placeholder texts for the hidden labels, written again whenever the zoom resets.
void TfrmMain::ResetZoomLabels() {
  lbZoomFactor->setText(QStringLiteral("Factor: 0%"));
  lbCenter->setText(QStringLiteral("Center(-,-)"));
}

void TfrmMain::changeEvent(QEvent* e) {
  // Runs only when the panel gains activation, not when it loses it; the event still goes on to
  // QMainWindow.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) model_.ClearPanDelta();
  QMainWindow::changeEvent(e);
}

// On failure the model is untouched and the old map stays shown. On success SetMap resets pan,
// zoom and crop, and the image window is sized to the map. With a 2000 x 1500 map on a 1920 x 1080
// screen, both sides exceed half the screen: 1344 + 30 by 756 + 40 gives 1374 x 796. A 800 x 600
// map gives 830 x 796.
bool TfrmMain::LoadMap(const QString& file) {
  QImage image;
  QString error;
  if (!zrvmap::LoadBitmapFile(file, image, error)) {
    dialogs_.showError(this, error);
    return false;
  }
  model_.SetMap(image);
  ResetZoomLabels();
  const int W = model_.W();
  const int H = model_.H();
  // Fallback size when no primary screen exists.
  QSize screen(1280, 1024);
  if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->size();
  const QSize window = zrvmap::ImageWindowSize(W, H, screen);
  ImgArea->setGeometry(10, 10, window.width(), window.height());
  ImgArea->setWindowTitle(QStringLiteral("ZrvMap [%1,%2]").arg(W).arg(H));
  // The pixmap is set before show, so the first paint already has the map.
  Refresh();
  ImgArea->show();
  saveAction->setEnabled(true);
  return true;
}

// Does nothing before a map loads. The view is always W x H, so the label takes that size, and the
// scroll area scrolls when the window is smaller.
void TfrmMain::Refresh() {
  if (!model_.loaded()) return;
  auto* label = static_cast<QLabel*>(ImgArea->img1);
  label->setPixmap(QPixmap::fromImage(model_.view()));
  label->resize(model_.W(), model_.H());
}

void TfrmMain::LoadBMPmap1Click() {
  const QString file = dialogs_.openFile(this);
  // An empty name means the dialog was cancelled.
  if (!file.isEmpty()) LoadMap(file);
}

bool TfrmMain::SaveMapTo(const QString& file) {
  if (!model_.loaded()) return false;
  // Crop renders the view without guide lines, then redraws it with them. Refresh pushes that
  // redrawn view back to the label.
  const QImage crop = model_.Crop(scSize->value());
  Refresh();
  QString error;
  if (!zrvmap::SaveBitmapFile(file, crop, error)) {
    dialogs_.showError(this, error);
    return false;
  }
  return true;
}

void TfrmMain::SaveBMPmap1Click() {
  // Without a map, no save dialog opens.
  if (!model_.loaded()) return;
  const QString file = dialogs_.saveFile(this);
  if (!file.isEmpty()) SaveMapTo(file);
}

void TfrmMain::UnstretchClick() {
  if (!model_.loaded()) return;
  // ResetZoom only clears the zoom values, so the view is redrawn here.
  model_.ResetZoom();
  ResetZoomLabels();
  model_.DrawView(true);
  Refresh();
}

void TfrmMain::RecenterClick() {
  // Moves the map back to no offset; Refresh does nothing when no map is loaded.
  model_.Recenter();
  Refresh();
}

// Modeless; the same dialog is reused each time.
void TfrmMain::About1Click() { frmAbout2->show(); }

void TfrmMain::scSizeChange(int position) { lbSize->setText(QString::number(position)); }
