/*
 * Loads Brivex_DLL.so once per test run with dlopen and binds each export by its plain name into
 * BrivexApi's function pointers. ReportLog is handed to the library as a report callback with
 * itself as context, and stores each caption and text under a mutex. BrivexLibraryTest takes the
 * shared BrivexApi, closes the library and resets its board settings before each test, and
 * detaches the callback after it. Because the library stays loaded between tests, state a test
 * leaves behind carries over unless SetUp clears it.
 */
#pragma once
// Brivex_DLL.so loaded the way the program loads it: dlopen from the binary folder, functions by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/pci/brivex_records.h"
#include "tests/support/thread_wait.h"

namespace brivextest {

struct Report {
  std::string caption;
  std::string text;
};

// Collects the library's reports; the callback runs on the library's threads.
class ReportLog {
 public:
  // context is the ReportLog pointer given to SetReportCallback. Both strings are copied before
  // the callback returns.
  static void Callback(const char* caption, const char* text, void* context) {
    auto* log = static_cast<ReportLog*>(context);
    std::lock_guard lock(log->mutex_);
    log->reports_.push_back({caption, text});
  }
  // Returns a copy under the lock, so a test can poll while library threads keep appending.
  std::vector<Report> Reports() {
    std::lock_guard lock(mutex_);
    return reports_;
  }

 private:
  std::mutex mutex_;
  std::vector<Report> reports_;
};

// Each pointer stays null until Load binds it. A missing export leaves its entry null and fails an
// expectation.
struct BrivexApi {
  void* handle = nullptr;
  int (*Open)() = nullptr;
  void (*Close)() = nullptr;
  bool (*StrikeReady)() = nullptr;
  void (*GetBoardData)(Brivex_BoardData*) = nullptr;
  void (*RestartBoard)() = nullptr;
  void (*SetSquelch)(char) = nullptr;
  void (*ForceTrigger)() = nullptr;
  void (*SetLdnDetectorAddress)(char*, int) = nullptr;
  bool (*SpeakerOpen)() = nullptr;
  void (*SpeakerToneOn)(unsigned long) = nullptr;
  void (*SpeakerToneOff)() = nullptr;
  void (*SetSimulatedBoard)(int) = nullptr;
  void (*SetSysfsRoot)(const char*) = nullptr;
  void (*SetReportCallback)(Brivex_ReportFn, void*) = nullptr;

  // One load for the whole test run, as the program holds the library while a detector is connected.
  static BrivexApi& Get() {
    // A function-local static is initialised once, and nothing here calls dlclose, so every test
    // shares the same loaded library.
    static BrivexApi api = Load();
    return api;
  }

  void SetAddress(const std::string& host, int port) {
    // The export takes a non-const char*, so the host is copied into a writable string first.
    std::string copy = host;
    SetLdnDetectorAddress(copy.data(), port);
  }

 private:
  template <typename Fn>
  static void Bind(void* handle, Fn& fn, const char* name) {
    // A missing symbol is recorded as a failed expectation naming the export, and Load goes on
    // binding the rest.
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    EXPECT_NE(fn, nullptr) << name;
  }
  static BrivexApi Load() {
    BrivexApi api;
    auto path = std::filesystem::path(ZV_TEST_BIN_DIR) / "Brivex_DLL.so";
    // RTLD_NOW resolves every symbol at load time, so an unresolved dependency fails here rather
    // than on a later call.
    api.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(api.handle, nullptr) << dlerror();
    // On a failed load every pointer stays null. Each fixture's SetUp assertion on handle then
    // stops the test before any call.
    if (!api.handle) return api;
    Bind(api.handle, api.Open, "Brivex_OpenPciCard");
    Bind(api.handle, api.Close, "Brivex_ClosePciCard");
    Bind(api.handle, api.StrikeReady, "Brivex_StrikeReady");
    Bind(api.handle, api.GetBoardData, "Brivex_GetBoardData");
    Bind(api.handle, api.RestartBoard, "Brivex_RestartBoard");
    Bind(api.handle, api.SetSquelch, "Brivex_SetSquelch");
    Bind(api.handle, api.ForceTrigger, "Brivex_ForceTrigger");
    Bind(api.handle, api.SetLdnDetectorAddress, "Brivex_SetLdnDetectorAddress");
    Bind(api.handle, api.SpeakerOpen, "Brivex_SpeakerOpen");
    Bind(api.handle, api.SpeakerToneOn, "Brivex_SpeakerToneOn");
    Bind(api.handle, api.SpeakerToneOff, "Brivex_SpeakerToneOff");
    Bind(api.handle, api.SetSimulatedBoard, "Brivex_SetSimulatedBoard");
    Bind(api.handle, api.SetSysfsRoot, "Brivex_SetSysfsRoot");
    Bind(api.handle, api.SetReportCallback, "Brivex_SetReportCallback");
    return api;
  }
};

// Every test starts from a closed library that reports into its own log.
class BrivexLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(api.handle, nullptr);
    // Runs before this test's log is attached, so anything this Close reports does not land in
    // this test's log.
    api.Close();
    api.SetReportCallback(&ReportLog::Callback, &reports);
    api.SetSimulatedBoard(0);
    // Clears the simulated-board and sysfs-root settings a previous test may have left in the
    // shared library.
    api.SetSysfsRoot(nullptr);
  }
  void TearDown() override {
    // A null handle means SetUp's assertion stopped the test, and the pointers must not be called.
    if (!api.handle) return;
    api.Close();
    // reports is destroyed with the fixture, so the callback is detached to keep library threads
    // from writing into it afterwards.
    api.SetReportCallback(nullptr, nullptr);
  }

  BrivexApi& api = BrivexApi::Get();
  ReportLog reports;
};

using zvtest::ThreadCount;
using zvtest::WaitUntil;

}  // namespace brivextest
