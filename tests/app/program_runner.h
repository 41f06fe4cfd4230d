#pragma once
// Starting the real program as a user does: its own XDG folders, a fork with the environment built
// before it, waiting for its log lines and its end.
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/config_file.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_bound.h"

namespace zvtest::program {

using zvtest::kStartBoundMs;
using zvtest::WaitUntil;

inline const char* const kBinary = ZV_TEST_BIN_DIR "/ZarvaneVesk";

// The configuration of a serial detector on COM1 that connects at start (a pseudo-terminal stands for it,
// so no start-up box), the other settings at their defaults.
inline ConfigRecord SerialDetectorConfig(const std::filesystem::path& home) {
  ConfigRecord cfg{};
  SetConfigDefaults(cfg, home.string());
  cfg.DetectorType = 2;
  cfg.ComPort = 1;
  cfg.AutoConnect = 1;
  return cfg;
}

// One user's folders for a started program.
struct UserDirs {
  std::filesystem::path root = zvtest::MakeTempDir("user");
  std::filesystem::path config = root / "config";
  std::filesystem::path data = root / "data";
  std::filesystem::path runtime = root / "runtime";
  UserDirs() {
    for (const auto& d : {config, data, runtime}) std::filesystem::create_directories(d);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  }
  std::filesystem::path Home() const { return data / "zarvanevesk"; }
  std::string Log() const { return zvtest::ReadFileBytes(Home() / "error.log"); }
};

// Where the program's standard error goes, and how it finds the hang-up signal at start.
struct SpawnOptions {
  std::string stderrFile;  // receives the program's standard error when given
  int stderrFd = -1;       // or this descriptor (a pipe, say), when given
  bool hangUpIgnored = false;  // started as under nohup
};

// Forks and runs the program with the given environment changes. Everything the child needs is built
// before the fork: only async-signal-safe calls may follow it in a threaded process. The child starts
// with SIGPIPE and SIGHUP as a login session gives them, whatever this process does with them.
inline pid_t Spawn(const std::map<std::string, std::string>& env, const std::vector<std::string>& args,
                   const SpawnOptions& options) {
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
  }
  for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
  // A test run by hand, outside ctest, gives the program the same leak suppressions as ctest does.
  if (!env.count("LSAN_OPTIONS") && getenv("LSAN_OPTIONS") == nullptr)
    envText.push_back("LSAN_OPTIONS=suppressions=" ZV_TEST_DATA_DIR "/../support/lsan.supp:print_suppressions=0");
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText{kBinary};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (!options.stderrFile.empty()) {
      int fd = open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd >= 0) dup2(fd, 2);
    } else if (options.stderrFd >= 0) {
      dup2(options.stderrFd, 2);
    }
    signal(SIGPIPE, SIG_DFL);
    signal(SIGHUP, options.hangUpIgnored ? SIG_IGN : SIG_DFL);
    execve(kBinary, argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

inline pid_t Spawn(const std::map<std::string, std::string>& env, const std::vector<std::string>& args,
                   const std::string& stderrFile = {}) {
  return Spawn(env, args, SpawnOptions{stderrFile});
}

// Waits until the child catches SIGTERM, SIGINT and SIGHUP (unless it ignores the hang-up), or has
// ended. Its first step installs the handler, but a sanitizer build under load can take longer than any
// fixed wait to get there, and a signal that comes earlier kills it before it runs a line of its own.
inline void WaitUntilItCatchesSignals(pid_t pid, bool hangUpIgnored = false) {
  const uint64_t wanted = (uint64_t{1} << (SIGTERM - 1)) | (uint64_t{1} << (SIGINT - 1)) |
                          (hangUpIgnored ? 0 : uint64_t{1} << (SIGHUP - 1));
  WaitUntil([&] {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool gone = !status;
    while (std::getline(status, line)) {
      if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) gone = true;
      if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) & wanted) == wanted) return true;
    }
    return gone;
  }, kStartBoundMs, 2);
}

// The folders of dirs as a started program finds them in its environment, its home among them.
inline std::map<std::string, std::string> FolderEnvironment(const UserDirs& dirs) {
  return {{"XDG_CONFIG_HOME", dirs.config.string()},
          {"XDG_DATA_HOME", dirs.data.string()},
          {"XDG_RUNTIME_DIR", dirs.runtime.string()},
          {"HOME", dirs.root.string()}};
}

// The environment of a program that draws off any screen, in the folders of dirs.
inline std::map<std::string, std::string> OffscreenEnvironment(const UserDirs& dirs) {
  std::map<std::string, std::string> env = FolderEnvironment(dirs);
  env["QT_QPA_PLATFORM"] = "offscreen";
  return env;
}

inline pid_t Start(const UserDirs& dirs, const std::vector<std::string>& args, const SpawnOptions& options) {
  pid_t pid = Spawn(OffscreenEnvironment(dirs), args, options);
  if (pid > 0) WaitUntilItCatchesSignals(pid, options.hangUpIgnored);
  return pid;
}

inline pid_t Start(const UserDirs& dirs, const std::vector<std::string>& args, const std::string& stderrFile = {}) {
  return Start(dirs, args, SpawnOptions{stderrFile});
}

// Polls for the child's end; -1 when it still runs after boundMs.
inline int WaitExit(pid_t pid, int boundMs, bool serveEvents = false) {
  int result = -1;
  WaitUntil([&] {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return true;
    }
    if (serveEvents) QCoreApplication::processEvents();
    return false;
  }, boundMs, 10);
  return result;
}

// Waits until the program's main thread is blocked in one of these system calls, or the program has
// ended; false when neither came within the bound.
inline bool WaitUntilMainThreadBlocksIn(pid_t pid, const std::vector<long>& calls) {
  const std::string proc = "/proc/" + std::to_string(pid);
  return WaitUntil([&] {
    std::string stat = zvtest::ReadFileBytes(proc + "/stat");
    const size_t state = stat.rfind(')');
    if (state == std::string::npos || stat.compare(state, 3, ") Z") == 0) return true;  // ended
    std::ifstream in(proc + "/syscall");
    std::string call;  // the number of the call it is blocked in, or "running"
    in >> call;
    for (long c : calls)
      if (call == std::to_string(c)) return true;
    return false;
  }, kStartBoundMs, 2);
}

// Waits until the program waits in its event loop for the next event. Once a box's text is out, that is
// the box waiting for the user: nothing between the text and the box waits for events.
inline bool WaitUntilItWaitsForEvents(pid_t pid) {
  return WaitUntilMainThreadBlocksIn(pid, {
#ifdef SYS_poll
                                              SYS_poll,
#endif
                                              SYS_ppoll});
}

inline bool WaitForLogLine(const UserDirs& dirs, const std::string& text, int boundMs) {
  return WaitUntil([&] { return dirs.Log().find(text) != std::string::npos; }, boundMs);
}

}  // namespace zvtest::program
