#include "display/other_forms.h"

#include <cstdint>

#include "display/main_form.h"
#include "display/maps_form.h"
#include "display/trac_report_form.h"
#include "display/vector_config_form.h"
#include "replay/activity_graph_form.h"
#include "replay/replay_form.h"
#include "replay/replay_setup_form.h"
#include "setup/about_form.h"
#include "setup/config_form.h"
#include "setup/kernel_editor_form.h"
#include "setup/start_delay_form.h"
#include "setup/upgrade_form.h"

namespace {
template <class Form, class... Args>
void Make(std::unique_ptr<Form>& owner, Form*& global, Args&... args) {
  owner = std::make_unique<Form>(args...);
  global = owner.get();
}
}  // namespace

OtherForms::OtherForms() = default;
OtherForms::~OtherForms() {
  // The replay, as it ends, closes the forms it reaches through the form set: it ends while they are
  // there, as at the program's normal end (an exception's way out frees the forms here).
  if (rpl) rpl->FormDestroy();
}
OtherForms::OtherForms(OtherForms&&) noexcept = default;
OtherForms& OtherForms::operator=(OtherForms&&) noexcept = default;

void OtherForms::Create(FormSet& set, TForm1& form1) {
  // The small dialogs centre on the main window.
  QWidget* mainWindow = &form1;
  Make(trac, set.frmTRACRep, form1, mainWindow);
  Make(rcm, set.frmRCM, form1);
  Make(kernelInfo, set.frmKernelInfo, *rcm, form1);
  Make(rpl, set.frmRPL, form1);
  Make(replaySetup, set.frmReplaySetup, form1);
  Make(graph, set.frmGraph, form1);
  Make(about, set.frmAbout, form1, mainWindow);
  Make(maps, set.frmMaps, form1, mainWindow);
  Make(vconfig, set.frmVConfig, form1, mainWindow);
  Make(startDelay, set.frmStartDelay, form1, mainWindow);
  Make(upgrade, set.frmUpgrade, mainWindow);
  Make(config, set.frmConfig, form1, mainWindow);
  // The dialog's colour swatches share the main window's colour dialog, which opens over this dialog.
  config->colourDialog = [&form1, cfg = config.get()](uint32_t& c) {
    DialogOwnerScope own(form1, cfg);
    return form1.ExecuteColourDialog(c);
  };
}
