/*
 * Edits the loaded vector map's per-layer visibility and line width, its outline, fill and
 * background colours, and the map's offset. Each change is written straight into the main window's
 * state, and the map is then redrawn through SetMapScale(false). Showing the dialog fills the
 * layer list and selects the first entry; cbLayersChange then loads the controls from that layer's
 * first object. filling_ stays set while code fills the controls, so their change handlers do not
 * write anything back. A colour edit marks the colours unsaved, and closing the dialog, Esc
 * included, offers to write them to the map file.
 */
#include "display/vector_config_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <cstdio>

#include "display/colour_swatch.h"
#include "display/main_form.h"
#include "setup/form_helpers.h"

namespace {

// The fixed 40-pixel width is the width the line-width edit is sized against in the constructor.
ColourSwatch* ColourBox(QWidget* parent, const char* name) {
  auto* b = new ColourSwatch(parent);
  b->setObjectName(name);
  b->setFixedSize(40, 20);
  return b;
}

QToolButton* Tool(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  return b;
}

}  // namespace

TfrmVConfig::TfrmVConfig(TForm1& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName("frmVConfig");
  setWindowTitle("Vector map configuration");
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setProperty(TForm1::kFollowsHints, true);
  auto* g = new QGridLayout(this);
  cbLayers = new QComboBox(this);
  cbLayers->setObjectName("cbLayers");
  lbType = new QLabel("Unknown", this);
  lbType->setObjectName("lbType");
  sColLyr1 = ColourBox(this, "sColLyr1");
  sOutLyr1 = ColourBox(this, "sOutLyr1");
  sBack = ColourBox(this, "sBack");
  cbDraw1 = new QCheckBox("Visible", this);
  cbDraw1->setObjectName("cbDraw1");
  edVThickness = new QLineEdit("1", this);
  edVThickness->setObjectName("edVThickness");
  udVThickness = new QSpinBox(this);
  udVThickness->setObjectName("udVThickness");
  // The same 1 to 6 range that edVThicknessChange and VectorLineWidth clamp to.
  udVThickness->setRange(1, 6);
  QWidget* lineWidth = BoxWithArrows(edVThickness, udVThickness);
  lineWidth->setParent(this);
  // Wide enough for the widest of the six widths, as narrow as the swatches beside it.
  edVThickness->setFixedWidth(40 - kArrowsWidth);
  sbUp = Tool(this, "sbUp", "N", "Offset map center to north");
  sbDown = Tool(this, "sbDown", "S", "Offset map center to south");
  sbLeft = Tool(this, "sbLeft", "W", "Offset map center to west");
  sbRight = Tool(this, "sbRight", "E", "Offset map center to east");
  SpeedButton1 = Tool(this, "SpeedButton1", "C", "Reset offsets");
  lbXo = new QLabel("0.00", this);
  lbXo->setObjectName("lbXo");
  lbYo = new QLabel("0.00", this);
  lbYo->setObjectName("lbYo");
  // Room for the widest offset: the buttons stop just past +-95.
  for (QLabel* offset : {lbXo, lbYo}) offset->setMinimumWidth(offset->fontMetrics().horizontalAdvance("-000.00"));
  bSave = new QPushButton("&Save color settings", this);
  bSave->setObjectName("bSave");
  bClose = new QPushButton("&Close", this);
  bClose->setObjectName("bClose");

  g->addWidget(new QLabel("Layer", this), 0, 0);
  g->addWidget(cbLayers, 0, 1, 1, 3);
  g->addWidget(new QLabel("Type", this), 1, 0);
  g->addWidget(lbType, 1, 1);
  g->addWidget(new QLabel("Line width", this), 1, 2);
  g->addWidget(lineWidth, 1, 3);
  g->addWidget(new QLabel("Outline", this), 2, 0);
  g->addWidget(sColLyr1, 2, 1);
  g->addWidget(new QLabel("Fill ", this), 2, 2);
  g->addWidget(sOutLyr1, 2, 3);
  g->addWidget(cbDraw1, 3, 0, 1, 2);
  g->addWidget(new QLabel("Map background", this), 3, 2);
  g->addWidget(sBack, 3, 3);
  g->addWidget(new QLabel("Map alignment", this), 4, 0, 1, 2);
  g->addWidget(sbUp, 5, 1);
  g->addWidget(sbLeft, 6, 0);
  g->addWidget(SpeedButton1, 6, 1);
  g->addWidget(sbRight, 6, 2);
  g->addWidget(sbDown, 7, 1);
  g->addWidget(new QLabel("X offset", this), 5, 3);
  g->addWidget(lbXo, 5, 4);
  g->addWidget(new QLabel("Y offset", this), 6, 3);
  g->addWidget(lbYo, 6, 4);
  g->addWidget(bSave, 8, 0, 1, 3);
  g->addWidget(bClose, 8, 3, 1, 2);

  // Clearing and refilling the list in FormShow fires this signal, so filling_ keeps
  // cbLayersChange from running on a half-filled list.
  connect(cbLayers, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) cbLayersChange();
  });
  connect(cbDraw1, &QCheckBox::clicked, this, [this] { cbDraw1Click(); });
  // The edit always mirrors the spin box. Only a change made by the user is stored for the layer.
  connect(udVThickness, &QSpinBox::valueChanged, this, [this](int v) {
    edVThickness->setText(QString::number(v));
    if (!filling_) edVThicknessChange();
  });
  // The three swatches share one handler, which tells them apart by the pointer it is given.
  for (ColourSwatch* box : {sColLyr1, sOutLyr1, sBack}) box->onPress = [this, box] { sColLyr1MouseDown(box); };
  connect(sbUp, &QToolButton::clicked, this, [this] { sbUpClick(); });
  connect(sbDown, &QToolButton::clicked, this, [this] { sbDownClick(); });
  connect(sbLeft, &QToolButton::clicked, this, [this] { sbLeftClick(); });
  connect(sbRight, &QToolButton::clicked, this, [this] { sbRightClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(bSave, &QPushButton::clicked, this, [this] { bSaveClick(); });
  connect(bClose, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmVConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // a restore from minimised reloads nothing
  FormShow();
}

void TfrmVConfig::FormShow() {
  if (!form_.VectorMapLoaded) {
    // The dialog is closed through the event loop, after the show in progress has finished,
    // instead of from inside it.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    return;
  }
  // With no current object, the colour swatches ignore presses until a layer with objects is
  // selected.
  currentObject_ = -1;
  ShowOffsets();
  filling_ = true;
  cbLayers->clear();
  // layers_ maps each list position to its layer index. For example, {0, 2, 5} makes position 1
  // layer 2.
  layers_ = form_.VecMap.NamedLayers();
  for (int layer : layers_) cbLayers->addItem(QString::fromStdString(form_.VecMap.LayerName(layer)));
  filling_ = false;
  if (!layers_.empty()) {
    // The first addItem already made index 0 current while filling_ was set, so this emits nothing
    // and the layer is loaded by the explicit call below.
    cbLayers->setCurrentIndex(0);
    cbLayersChange();
  }
}

int TfrmVConfig::SelectedLayer() const {
  const int position = cbLayers->currentIndex();
  // The result is -1 both when nothing is selected (index -1) and when the position lies beyond
  // layers_.
  return position >= 0 && static_cast<size_t>(position) < layers_.size() ? layers_[static_cast<size_t>(position)] : -1;
}

bool TfrmVConfig::HasCurrentObject() const {
  return form_.VectorMapLoaded && currentObject_ >= 0 &&
         static_cast<size_t>(currentObject_) < form_.VecMap.Objects.size();
}

void TfrmVConfig::cbLayersChange() {
  const int layer = SelectedLayer();
  if (layer < 0) return;
  // The result is -1 for a layer without objects, which HasCurrentObject then rejects.
  currentObject_ = form_.VecMap.LayerFirstObject(layer);
  filling_ = true;
  cbDraw1->setChecked(form_.CFG.VectorLayerVisible[layer] != 0);
  udVThickness->setValue(form_.VectorLineWidth(layer));
  // Set directly because setValue emits nothing when the width is already the spin box's value.
  edVThickness->setText(QString::number(udVThickness->value()));
  filling_ = false;
  // Entry 3 of the colour table is the background, the same entry RenderVectorMap fills the
  // picture with.
  sBack->SetColour(form_.VecMap.Header.LayerColours[3]);
  if (!HasCurrentObject()) return;  // a layer without objects has nothing to show
  const VectorMapObject& o = form_.VecMap.Objects[static_cast<size_t>(currentObject_)];
  // Only kind 1 counts as a polyline; every other kind is labelled a polygon.
  lbType->setText(o.ObjectKind == 1 ? "Polyline" : "Polygon");
  uint32_t outline = 0, fill = 0;
  form_.GetVectorLayerColours(o.ColourClass, outline, fill);
  sColLyr1->SetColour(outline);
  // A polyline has no fill: its box shows the hatch.
  if (o.ObjectKind == 1) {
    sOutLyr1->SetHatched();
  } else {
    sOutLyr1->SetColour(fill);
  }
}

void TfrmVConfig::cbDraw1Click() {
  const int layer = SelectedLayer();
  if (layer < 0) return;
  form_.CFG.VectorLayerVisible[layer] = cbDraw1->isChecked() ? 1 : 0;
  form_.SetMapScale(false);
}

void TfrmVConfig::edVThicknessChange() {
  const int layer = SelectedLayer();
  if (layer < 0) return;
  // Text that is not a number reads as 0, and the clamp turns it into 1.
  form_.VectorLnThickness[layer] = std::clamp(edVThickness->text().toInt(), 1, 6);
  form_.SetMapScale(false);
}

void TfrmVConfig::sColLyr1MouseDown(ColourSwatch* box) {
  DialogOwnerScope own(form_, this);
  if (box == sBack) {
    // The background is edited as class 1 with the fill side selected, and its starting colour is
    // read from class 1's brush entry.
    editClass_ = 1;
    editOutline_ = false;
  } else {
    if (!HasCurrentObject()) return;
    const VectorMapObject& o = form_.VecMap.Objects[static_cast<size_t>(currentObject_)];
    if (box == sOutLyr1 && o.ObjectKind == 1) return;  // a polyline has no fill
    editClass_ = o.ColourClass;
    editOutline_ = box == sColLyr1;
  }
  // editClass_ and editOutline_ are set before the colour dialog runs because SetVectorLayerColour
  // reads them back through EditClass and EditOutline.
  const VectorClassColours indices = VectorClassIndices(editClass_);
  uint32_t colour = form_.VecMap.Header.LayerColours[editOutline_ ? indices.pen : indices.brush];
  // Cancelling leaves both the colour table and the saved flag untouched.
  if (!form_.ExecuteColourDialog(colour)) return;
  form_.SetVectorLayerColour(colour);
  coloursSaved_ = false;
  sBack->SetColour(form_.VecMap.Header.LayerColours[3]);
  // Running the layer change again reloads the outline and fill swatches from the edited table.
  if (box != sBack) cbLayersChange();
}

void TfrmVConfig::Offset(bool horizontal, int sign) {
  double& offset = horizontal ? form_.CFG.VectorOffsetX : form_.CFG.VectorOffsetY;
  // The limit is tested before the step, so one step may pass it. For example, 94.9 plus a step of
  // 0.3 gives 95.2, after which further steps north are refused.
  const bool allowed = sign > 0 ? offset <= 95 : offset >= -95;
  // The step is a thousandth of the map range. A 300 km range moves the offset by 0.3.
  if (allowed) offset += sign * (form_.MapRangeKm() * 0.001);
  form_.SetMapScale(false);
  ShowOffsets();
}

void TfrmVConfig::SpeedButton1Click() {
  form_.CFG.VectorOffsetX = 0;
  form_.CFG.VectorOffsetY = 0;
  form_.SetMapScale(false);
  ShowOffsets();
}

void TfrmVConfig::ShowOffsets() {
  char x[64], y[64];
  // Two decimals, matching the width reserved for the offset labels.
  std::snprintf(x, sizeof x, "%0.2f", form_.CFG.VectorOffsetX);
  std::snprintf(y, sizeof y, "%0.2f", form_.CFG.VectorOffsetY);
  lbXo->setText(x);
  lbYo->setText(y);
}

void TfrmVConfig::bSaveClick() {
  DialogOwnerScope own(form_, this);
  const std::string path = FieldText(form_.CFG.VectorMapFile);
  if (form_.MessageBoxHook("Save color information to file " + path + "?", "Confirm",
                           ZarvaneState::kMbYesNo | ZarvaneState::kMbIconWarning) != ZarvaneState::kIdYes)
    return;
  // Only a successful write clears the unsaved state, so a failed save asks again when the dialog
  // closes.
  if (form_.WriteVectorMapHeader(path)) {
    coloursSaved_ = true;
  } else {
    form_.MessageBoxHook("The vector map colours could not be saved to " + path + ".", "Error",
                         ZarvaneState::kMbOk | ZarvaneState::kMbIconError);
  }
}

void TfrmVConfig::closeEvent(QCloseEvent* event) {
  // The question, and the save's own question after a Yes, sit over this dialog while it still shows.
  DialogOwnerScope own(form_, this, OwnerAction::Closing);
  // The question appears only after an unsaved colour edit. Either answer, and a failed save,
  // still closes the dialog.
  if (!coloursSaved_ &&
      form_.MessageBoxHook("One or more vector colors have been altered. If you exit Zarvane without saving these "
                           "changes the information will be permanently lost! Save changes now?",
                           "Confirm", ZarvaneState::kMbYesNo | ZarvaneState::kMbIconWarning) == ZarvaneState::kIdYes)
    bSaveClick();
  event->accept();
}

// Esc would otherwise hide the dialog without passing through closeEvent.
void TfrmVConfig::reject() { close(); }
