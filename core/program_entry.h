#pragma once
#include <cstdint>
#include <string>
#include <vector>

class RegistryStore;

// What the program entry decides before any window exists.
struct StartOptions {
  bool noSplash = false;
  bool startMinimized = false;
  int32_t delayStartSeconds = 0;
};

// The raw command line as the log switch reads it: the program path in double quotes, then the
// arguments separated by blanks (an argument holding a blank, or an empty one, in double quotes).
std::string RebuildCommandLine(const std::vector<std::string>& argv);
// Logging is on when the text after the last double quote, without surrounding blanks, is "-debug".
bool DebugSwitchOn(const std::string& commandLine);
// "-nosplash" counts only as the whole first argument.
bool NoSplashArgument(const std::vector<std::string>& argv);
// "DelayStart" (held to 0..300 s) and "StartMinimized" from the settings key; missing or wrong-typed
// values give 0 / false.
StartOptions ReadStartOptions(const std::vector<std::string>& argv, const RegistryStore& registry);
// The wait before anything is shown, in 64-bit milliseconds so that no setting can overflow it.
uint64_t StartDelayMs(int32_t delayStartSeconds);
