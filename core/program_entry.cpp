/*
 * Settles what the start needs before any window exists. The command line is rebuilt from argv so
 * the debug switch can be read from it. The splash and minimized flags and the start delay come
 * from argv and from the settings key under kMachine. The delay is then turned into milliseconds.
 */
#include "core/program_entry.h"

#include "core/config_key.h"
#include "core/registry_settings.h"
#include "platform/registry_store.h"

std::string RebuildCommandLine(const std::vector<std::string>& argv) {
  // An empty argv still gives a pair of quotes.
  std::string line = "\"" + (argv.empty() ? std::string() : argv[0]) + "\"";
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    line.push_back(' ');
    if (a.empty() || a.find_first_of(" \t") != std::string::npos)
      line += "\"" + a + "\"";
    else
      line += a;
  }
  return line;
}

bool DebugSwitchOn(const std::string& commandLine) {
  size_t quote = commandLine.rfind('"');
  // For example, "prog" "a b" -debug leaves " -debug" after the last quote, so the switch is on.
  // "prog" -debug -x leaves " -debug -x", so it is off.
  std::string tail = quote == std::string::npos ? commandLine : commandLine.substr(quote + 1);
  const char* blanks = " \t\r\n";
  size_t first = tail.find_first_not_of(blanks);
  if (first == std::string::npos) return false;
  size_t last = tail.find_last_not_of(blanks);
  return tail.compare(first, last - first + 1, "-debug") == 0;
}

bool NoSplashArgument(const std::vector<std::string>& argv) { return argv.size() > 1 && argv[1] == "-nosplash"; }

StartOptions ReadStartOptions(const std::vector<std::string>& argv, const RegistryStore& registry) {
  StartOptions o;
  o.noSplash = NoSplashArgument(argv);
  uint32_t v = 0;
  if (registry.ReadDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "DelayStart", v)) {
    o.delayStartSeconds = static_cast<int32_t>(v);
    // A damaged value must not hold the start back for hours; a negative one still means no wait.
    KeepFieldInRange(o.delayStartSeconds, RegistrySettings::kDelayStartRange, 0);
  }
  if (registry.ReadDword(RegistryStore::kMachine, ConfigKey::kKeyPath, "StartMinimized", v)) o.startMinimized = v != 0;
  // Starting minimized also suppresses the splash.
  if (o.startMinimized) o.noSplash = true;
  return o;
}

uint64_t StartDelayMs(int32_t delayStartSeconds) {
  // 30 s gives 30000 ms; zero or a negative delay means no wait.
  return delayStartSeconds > 0 ? static_cast<uint64_t>(delayStartSeconds) * 1000u : 0u;
}
