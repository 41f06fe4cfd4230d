#pragma once
// The started main window with every other form, made as the program entry makes them.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/config_key.h"
#include "display/form_set.h"
#include "display/main_form.h"
#include "display/other_forms.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "replay/replay_form.h"
#include "tests/support/test_env.h"
#include "tests/support/vector_map_bytes.h"

namespace zvtest {

// The real main window. Only the start-up's boxes are answered unseen, and the map loading's file
// dialog names the test's file.
class ProgramForm : public TForm1 {
 public:
  using TForm1::TForm1;
  bool quiet = false;
  std::vector<std::string> quietBoxes;  // the texts of the boxes answered unseen
  std::string file;
  int MessageBoxHook(const std::string& text, const std::string& caption, int flags) override {
    if (!quiet) return TForm1::MessageBoxHook(text, caption, flags);
    quietBoxes.push_back(text);
    return kIdOk;
  }
  std::string OpenFileDialogHook(const std::string&, const std::string&, const std::string&,
                                 const std::string&) override {
    return file;
  }
};

struct ProgramWindows {
  std::filesystem::path home = zvtest::MakeTempDir("owners");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  std::unique_ptr<ProgramForm> form;
  FormSet forms;
  OtherForms others;  // goes before the main window

  ProgramWindows() {
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
    form = std::make_unique<ProgramForm>(clock, registry);
    forms.Form1 = form.get();
    form->Forms = &forms;
    form->quiet = true;
    form->StartUp();
    form->getScreenRes(ScreenInfo{1280, 1024, 1280, 984, 60, 0});
    form->LayoutMainWindow(false, false);
    form->quiet = false;
    others.Create(forms, *form);
    form->show();
  }
  ~ProgramWindows() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != form.get()) w->hide();
    others.rpl.reset();
    form->FormDestroy();
    form->Forms = nullptr;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    zvtest::WriteFileBytes(home / name, bytes);
    return (home / name).string();
  }
  void LoadVectorMap() {
    form->file = Write("area.cvm", zvtest::GoodCvm());
    form->SelectMap(-2);
    ASSERT_TRUE(form->VectorMapLoaded);
  }
};

}  // namespace zvtest
