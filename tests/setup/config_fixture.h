#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "setup/config_form.h"
#include "tests/support/test_env.h"

namespace zvtest {

// A state that records every main-window routine the dialog calls, and answers message boxes as told.
class ConfigState : public ZarvaneState {
 public:
  using ZarvaneState::ZarvaneState;

  std::vector<std::string> calls;
  std::vector<std::string> messages;
  int answer = kIdOk;
  uint64_t freeKB = 1024 * 1024;

  void Call(const std::string& what) { calls.push_back(what); }
  bool Called(const std::string& what) const { return std::count(calls.begin(), calls.end(), what) > 0; }

  int MessageBoxHook(const std::string& text, const std::string&, int) override {
    messages.push_back(text);
    return answer;
  }
  void RefreshMap(bool overlay) override { Call(overlay ? "RefreshMap(overlay)" : "RefreshMap"); }
  void UpdatePeakRateText() override { Call("UpdatePeakRateText"); }
  void SRGTransferAllSettings() override { Call("SRGTransferAllSettings"); }
  void UpdateStatFrameTitle() override { Call("UpdateStatFrameTitle"); }
  void DistributionFrameRender() override { Call("DistributionFrameRender"); }
  void GpsFrameRender() override { Call("GpsFrameRender"); }
  void DrawStrikeAgeLegend() override { Call("DrawStrikeAgeLegend"); }
  void IndicatorsRender(const std::string&, const std::string&, bool, bool, bool force) override {
    Call(force ? "IndicatorsRender(force)" : "IndicatorsRender");
  }
  void StartBeep(uint16_t note, bool noise, bool direct) override {
    Call("StartBeep(" + std::to_string(note) + (noise ? ",noise" : ",strike") + (direct ? ",direct)" : ")"));
  }
  bool PlayWavSound(int slot) override {
    Call("PlayWavSound(" + std::to_string(slot) + ")");
    return true;
  }
  void FreeWavSound(int slot) override { Call("FreeWavSound(" + std::to_string(slot) + ")"); }
  void StartAlarmThread(int kind) override { Call("StartAlarmThread(" + std::to_string(kind) + ")"); }
  bool LoadWavToMem(int slot, const std::string& path, uint32_t& lengthMs) override {
    Call("LoadWavToMem(" + std::to_string(slot) + "," + path + ")");
    lengthMs = 0;
    return true;
  }
  void ConnectReceiver() override {
    Call("ConnectReceiver(type " + std::to_string(CFG.DetectorType) + ")");
    ZarvaneState::ConnectReceiver();
  }
  void DoWindowStep(WindowStep step) override {
    if (step == WindowStep::ClockLabelColour) Call("ClockLabelColour");
  }
  void EnableToolkitTimer(bool on, int) override { Call(on ? "TimerOn" : "TimerOff"); }
  uint64_t FreeMemoryKB() const override { return freeKB; }
};

// The main window's menu items the dialog touches, as a bare widget with named actions.
struct MenuWindow {
  QWidget window;
  MenuWindow() {
    for (const char* name : {"Stack1", "Smoothing1", "KX40sets", "Uncorrelated1"}) {
      auto* action = new QAction(name, &window);
      action->setObjectName(name);
      action->setCheckable(true);
    }
  }
  QAction* Item(const char* name) { return window.findChild<QAction*>(name); }
};

// The dialog over a recording state with default settings, shown, with its dialogs answered by the test.
struct ConfigFixture {
  std::filesystem::path home = MakeTempDir("config");
  FakeClock clock{LocalTime{2026, 7, 4, 12, 0, 0, 0}};
  RegistryStore registry{home / "settings.reg"};
  std::unique_ptr<ConfigState> owned = MakeState();
  ConfigState& s = *owned;
  MenuWindow menus;
  std::unique_ptr<TfrmConfig> dialog;
  uint32_t pickedColour = 0x123456;
  bool colourConfirmed = true;
  std::string nextFile;
  std::string nextFolder;
  int64_t diskTotal = 0, diskFree = 0;
  bool diskOk = true;

  ConfigFixture() {
    dialog = std::make_unique<TfrmConfig>(s, &menus.window);
    dialog->colourDialog = [this](uint32_t& c) {
      if (colourConfirmed) c = pickedColour;
      return colourConfirmed;
    };
    dialog->openDialog = [this](const std::string&, const std::string&, const std::string&) { return nextFile; };
    dialog->folderDialog = [this](const std::string&) { return nextFolder; };
    dialog->diskSpace = [this](const std::string&, int64_t& total, int64_t& free) {
      if (diskOk) total = diskTotal, free = diskFree;
      return diskOk;
    };
  }
  ~ConfigFixture() { dialog.reset(); }

  std::unique_ptr<ConfigState> MakeState() {
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
    auto state = std::make_unique<ConfigState>(clock, registry);
    state->InitHomeDir();
    state->SetConfigDefaults();
    state->LoadRegistrySettings();
    state->AllocStrikeBuffer(1000);
    return state;
  }

  // Shows the dialog at a page and forgets what the loading called.
  void Show(int page = TfrmConfig::tsOverlayPage) {
    dialog->ShowPage(page);
    s.calls.clear();
    s.messages.clear();
  }
  void Reshow(int page = TfrmConfig::tsOverlayPage) {
    dialog->hide();
    Show(page);
  }

  // A click where the control takes it: a check box only answers on its box and caption, which sit at
  // its left end however wide the layout made it.
  static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }

  // Types into an edit and leaves it, as a user does.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
};

}  // namespace zvtest
