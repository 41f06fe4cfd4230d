/*
 * Gives each test a ZarvaneState on its own temporary home folder. The registry's InstDir is
 * pointed at that folder before the state is built; the state then sets its home folder and turns
 * logging on. LogLines reads that folder's error.log back as lines, with each line's prefix up to
 * "-MAIN " removed.
 */
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/test_env.h"

namespace zvtest {

// A ZarvaneState with a fake clock, a registry store and a home folder of its own, logging on.
struct StateFixture {
  // Member order matters: registry needs home, and state is built on clock and registry.
  std::filesystem::path home = MakeTempDir("home");
  FakeClock clock{LocalTime{2026, 7, 4, 12, 0, 0, 0}};
  RegistryStore registry{home / "settings.reg"};
  std::unique_ptr<ZarvaneState> state;

  StateFixture() {
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
    state = std::make_unique<ZarvaneState>(clock, registry);
    state->InitHomeDir();
    state->SetLoggingEnabled(true);
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::string text = ReadFileBytes(home / "error.log");
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      std::string line = text.substr(pos, end - pos);
      size_t tag = line.find("-MAIN ");
      // Lines without the tag are kept whole; 6 is the tag's length, so only the text after it
      // remains.
      lines.push_back(tag == std::string::npos ? line : line.substr(tag + 6));
      // A last line with no newline is still taken, and a trailing newline adds no empty line.
      if (end == std::string::npos) break;
      pos = end + 1;
    }
    return lines;
  }
};

}  // namespace zvtest
