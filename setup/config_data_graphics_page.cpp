// "Data graphics": the strike-rate graph's colours and options, the lamps' lit-up time, the clock colour
// and the last-strike indicator's colours.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/zarvane_state.h"
#include "setup/config_form.h"
#include "setup/config_widgets.h"
#include "setup/form_helpers.h"

namespace {

// One row of the graph colour table: the gCode slot the swatch goes into, its object name, the
// caption beside it, and the RegistrySettings member that holds its colour.
struct GraphSwatch {
  int number;
  const char* name;
  const char* caption;
  int32_t RegistrySettings::*setting;
};

// The twelve entries are laid out in two columns of six. Slots 8 and 9 are not in the table; slot
// 8 is filled by the clock swatch below.
const GraphSwatch kGraphSwatches[] = {
    {1, "gCode1", "Graph baselines", &RegistrySettings::SRG2BaseLineCol},
    {2, "gCode2", "Total graph", &RegistrySettings::SRG2ALineCol},
    {3, "gCode3", "Close graph", &RegistrySettings::SRG2CLineCol},
    {4, "gCode4", "Rate scale digits", &RegistrySettings::SRG2VCol},
    {5, "gCode5", "Time scale digits", &RegistrySettings::SRG2TCol},
    {6, "gCode6", "Severe alarm marker", &RegistrySettings::SRG2ACol},
    {7, "gCode7", "Alarm trigger value", &RegistrySettings::SRG2ALblCol},
    {10, "gCode10", "Noise graph", &RegistrySettings::SRG2Noise},
    {11, "gCode11", "+CG graph", &RegistrySettings::SRG2CGP},
    {12, "gCode12", "-CG graph", &RegistrySettings::SRG2CGN},
    {13, "gCode13", "+IC graph", &RegistrySettings::SRG2ICP},
    {14, "gCode14", "-IC graph", &RegistrySettings::SRG2ICN},
};

}  // namespace

QWidget* TfrmConfig::BuildDataGraphicsPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  QGridLayout* g = nullptr;

  QGroupBox* lamps = MakeGroup("Strike/Noise alert indicator settings", g);
  // The range is 40..500 ms in steps of 10. LoadDataGraphicsPage overwrites the start value 50
  // with the stored lit time.
  scPoll = MakeScroll("scPoll", 40, 500, 10, "Number of milliseconds for the alert indicators to light up");
  scPoll->setValue(50);
  lbSeq = MakeLabel("lbSeq", "");
  g->addWidget(lbSeq, 0, 0);
  g->addWidget(scPoll, 1, 0);
  column->addWidget(lamps);

  QGroupBox* graph = MakeGroup("Strike rate trend graph configuration and colors", g);
  int row = 0;
  for (const GraphSwatch& s : kGraphSwatches) {
    ColourSwatch* swatch = MakeSwatch(s.name);
    gCode[static_cast<size_t>(s.number)] = swatch;
    // row % 6 picks the grid row and row / 6 picks the column pair: the seventh entry (row 6)
    // lands in row 0, columns 2 and 3, which leaves column 4 for the option boxes.
    g->addWidget(swatch, row % 6, (row / 6) * 2);
    g->addWidget(new QLabel(s.caption), row % 6, (row / 6) * 2 + 1);
    // The member pointer is bound now and applied to state_ only when the swatch is pressed, so
    // each swatch edits its own setting.
    swatch->onPress = [this, swatch, setting = s.setting] { GraphColourPick(swatch, state_.*setting); };
    ++row;
  }
  cbAlmLabel = MakeCheck("cbAlmLabel", "Show alarm trigger value",
                         "Display the Severe Storm Alarm trigger value in graph");
  cbGraphmode = MakeCheck("cbGraphmode", "Stacked graph", "Use stacked graph mode instead of regular");
  cbSmooth = MakeCheck("cbSmooth", "Laplace smooth", "Visually smooths the graph, removing small spikes");
  cbUseDiff = MakeCheck("cbUseDiff", "Differentiate always", "Check to show strike type graphs in regular graph mode");
  cbShowNoise = MakeCheck("cbShowNoise", "Show noise graph", "Check to draw the noises per minute graph");
  int optionRow = 0;
  for (QCheckBox* box : {cbAlmLabel, cbGraphmode, cbSmooth, cbUseDiff, cbShowNoise}) g->addWidget(box, optionRow++, 4);
  column->addWidget(graph);

  auto* lower = new QHBoxLayout;
  QGroupBox* clock = MakeGroup("System clock", g);
  gCode[8] = MakeSwatch("gCode8");
  g->addWidget(gCode[8], 0, 0);
  g->addWidget(new QLabel("System clock color"), 0, 1);
  lower->addWidget(clock);
  QGroupBox* indicator = MakeGroup("Last strike indicator colors", g);
  gLSIBgnd = MakeSwatch("gLSIBgnd");
  gLSIBngCol = MakeSwatch("gLSIBngCol");
  gLSIDistCol = MakeSwatch("gLSIDistCol");
  g->addWidget(gLSIBgnd, 0, 0);
  g->addWidget(new QLabel("Background color"), 0, 1);
  g->addWidget(gLSIBngCol, 1, 0);
  g->addWidget(new QLabel("Bearing font color"), 1, 1);
  g->addWidget(gLSIDistCol, 2, 0);
  g->addWidget(new QLabel("Distance font color"), 2, 1);
  lower->addWidget(indicator);
  column->addLayout(lower);
  column->addStretch(1);

  connect(scPoll, &QScrollBar::valueChanged, this, [this](int n) {
    // Both entries of IndicatorLitTime take the same value, so this one scroll bar sets them
    // together.
    state_.CFG.IndicatorLitTime[0] = state_.CFG.IndicatorLitTime[1] = static_cast<uint32_t>(n);
    lbSeq->setText(QString("Alert indicators lit-up duration [%1] ms").arg(n));
  });
  gCode[8]->onPress = [this] {
    // PickColor returns the swatch's own colour when the dialog is cancelled, so only a pick of
    // black (0) is ignored. The clock label is restyled either way.
    uint32_t c = PickColor(gCode[8]->Colour());
    if (c != 0) {
      gCode[8]->SetColour(c);
      state_.SYSClk = static_cast<int32_t>(c);
    }
    state_.DoWindowStep(ZarvaneState::WindowStep::ClockLabelColour);
  };
  const struct {
    ColourSwatch* swatch;
    int32_t RegistrySettings::*setting;
  } indicatorSwatches[] = {{gLSIBgnd, &RegistrySettings::LSIBGND},
                           {gLSIBngCol, &RegistrySettings::LSIBNGCOL},
                           {gLSIDistCol, &RegistrySettings::LSIDISTCOL}};
  for (const auto& s : indicatorSwatches) {
    // Each indicator swatch stores its colour into its own member and redraws the indicators with
    // their current texts and lamp states.
    s.swatch->onPress = [this, swatch = s.swatch, setting = s.setting] {
      uint32_t c = PickColor(swatch->Colour());
      if (c == 0) return;  // black is the cancel answer of the colour pick
      swatch->SetColour(c);
      state_.*setting = static_cast<int32_t>(c);
      RedrawIndicators();
    };
  }
  const struct {
    QCheckBox* box;
    bool RegistrySettings::*setting;
  } graphOptions[] = {{cbAlmLabel, &RegistrySettings::SRGTrigLabel},
                      {cbUseDiff, &RegistrySettings::SRGNormDiff},
                      {cbShowNoise, &RegistrySettings::SRGShowNoise}};
  for (const auto& o : graphOptions) {
    // These three options only store the value and hand all graph settings over again. Smoothing
    // and stacking also tick their main-menu items.
    connect(o.box, &QCheckBox::toggled, this, [this, setting = o.setting](bool on) {
      state_.*setting = on;
      state_.SRGTransferAllSettings();
    });
  }
  connect(cbSmooth, &QCheckBox::toggled, this, [this](bool on) {
    state_.SRGSmooth = on;
    state_.SRGTransferAllSettings();
    SetMainMenuItem("Smoothing1", -1, -1, state_.SRGSmooth);
  });
  connect(cbGraphmode, &QCheckBox::toggled, this, [this](bool on) { cbGraphmodeClick(on); });
  return page;
}

void TfrmConfig::LoadDataGraphicsPage() {
  const RegistrySettings& r = state_;
  // Clamped to the scroll bar's maximum of 500 so that the stored value fits the bar.
  scPoll->setValue(static_cast<int>(state_.CFG.IndicatorLitTime[0] > 500 ? 500 : state_.CFG.IndicatorLitTime[0]));
  // The label is set here as well, because setValue emits nothing when the value is unchanged, and
  // the label would then keep stale text.
  lbSeq->setText(QString("Alert indicators lit-up duration [%1] ms").arg(scPoll->value()));
  // The table drives loading too, so a new graph colour needs only a new entry in kGraphSwatches.
  for (const GraphSwatch& s : kGraphSwatches) gCode[static_cast<size_t>(s.number)]->SetColour(static_cast<uint32_t>(r.*s.setting));
  gCode[8]->SetColour(static_cast<uint32_t>(r.SYSClk));
  cbAlmLabel->setChecked(r.SRGTrigLabel);
  cbGraphmode->setChecked(r.SRGStacked);
  cbSmooth->setChecked(r.SRGSmooth);
  cbUseDiff->setChecked(r.SRGNormDiff);
  cbShowNoise->setChecked(r.SRGShowNoise);
  gLSIBgnd->SetColour(static_cast<uint32_t>(r.LSIBGND));
  gLSIBngCol->SetColour(static_cast<uint32_t>(r.LSIBNGCOL));
  gLSIDistCol->SetColour(static_cast<uint32_t>(r.LSIDISTCOL));
}

// setting is a member of state_ chosen by the caller. The graph gets all its settings again even
// after a cancel or a black pick.
void TfrmConfig::GraphColourPick(ColourSwatch* swatch, int32_t& setting) {
  uint32_t c = PickColor(swatch->Colour());
  if (c != 0) {
    swatch->SetColour(c);
    setting = static_cast<int32_t>(c);
  }
  state_.SRGTransferAllSettings();
}

void TfrmConfig::RedrawIndicators() {
  // Renders with the indicators' present texts and lamp states, so a colour change shows at once
  // without waiting for new strike data.
  state_.IndicatorsRender(state_.IndicatorBearingText, state_.IndicatorDistanceText, state_.StrikeLampOn,
                          state_.NoiseLampOn, true);
}

void TfrmConfig::cbGraphmodeClick(bool checked) {
  // The toggle is refused only while the dialog is visible, detector type 2 is set and stacked
  // mode is already on. In that case a message appears and the box is reset to the stored mode.
  if (isVisible() && state_.CFG.DetectorType == 2 && state_.SRGStacked) {
    DialogOwnerScope own(state_, this);
    state_.MessageBoxHook("Stacked graph mode not available with KX-40 data", "Information",
                          ZarvaneState::kMbOk | ZarvaneState::kMbIconInformation);
    // Blocked so that resetting the box does not run this handler again.
    QSignalBlocker quiet(cbGraphmode);
    cbGraphmode->setChecked(state_.SRGStacked);  // the box keeps showing the mode in force
    return;
  }
  state_.SRGStacked = checked;
  state_.SRGTransferAllSettings();
  SetMainMenuItem("Stack1", -1, -1, state_.SRGStacked);
}

// setChecked emits toggled only when a box's state differs, and then the handlers above store the
// value and redraw the graph. For stacking, the check in cbGraphmodeClick can refuse the change.
void TfrmConfig::SyncGraphOptions() {
  cbSmooth->setChecked(state_.SRGSmooth);
  cbGraphmode->setChecked(state_.SRGStacked);
}
