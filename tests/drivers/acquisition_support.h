#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "tests/support/recording_state.h"

namespace acqtest {

using zvtest::RecordingState;
using zvtest::StateHarness;

// The control exports of a fixture driver library, reached through the same loaded instance the
// program binds (a second load of one file shares its handle).
struct FixtureControl {
  FixtureControl(const std::string& folder, const std::string& windowsName) {
    EXPECT_TRUE(library.LoadLibrary(Folder(folder), windowsName)) << library.LastError();
    Reset = reinterpret_cast<void (*)()>(library.GetProcAddress("Fixture_Reset"));
    SetOpenResult = reinterpret_cast<void (*)(int)>(library.GetProcAddress("Fixture_SetOpenResult"));
    SetAnswerAfter = reinterpret_cast<void (*)(int)>(library.GetProcAddress("Fixture_SetAnswerAfter"));
    IsOpen = reinterpret_cast<int (*)()>(library.GetProcAddress("Fixture_IsOpen"));
    QueueCapture = reinterpret_cast<void (*)(const void*, int)>(library.GetProcAddress("Fixture_QueueCapture"));
    LogFn = reinterpret_cast<int (*)(char*, int)>(library.GetProcAddress("Fixture_Log"));
    if (Reset) Reset();
  }
  static std::filesystem::path Folder(const std::string& name) {
    return std::filesystem::path(ZV_ACQ_FIXTURE_DIR) / name;
  }
  // The calls since the last look, "Open;Close;..."; the log starts afresh.
  std::string Calls() {
    std::string text(static_cast<size_t>(LogFn(nullptr, 0)) + 1, '\0');
    LogFn(text.data(), static_cast<int>(text.size()));
    text.pop_back();
    std::string fresh = text.substr(seen_);
    seen_ = text.size();
    return fresh;
  }

  DynamicLibrary library;
  void (*Reset)() = nullptr;
  void (*SetOpenResult)(int) = nullptr;
  void (*SetAnswerAfter)(int) = nullptr;
  int (*IsOpen)() = nullptr;
  void (*QueueCapture)(const void*, int) = nullptr;
  int (*LogFn)(char*, int) = nullptr;

 private:
  size_t seen_ = 0;
};

}  // namespace acqtest
