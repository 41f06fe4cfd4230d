#pragma once
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

class Clock;

// The one log sink: "[MM/DD/YY HH:MM:SS] -MAIN text" lines appended to error.log while logging is on.
// Several threads log, so each line is formatted whole and written with one call under a lock.
class LogSink {
 public:
  explicit LogSink(const Clock& clock) : clock_(clock) {}
  void SetFile(const std::filesystem::path& file);
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }
  void Write(std::string_view text);
  static std::string FormatLine(const Clock& clock, std::string_view text);

 private:
  const Clock& clock_;
  std::mutex mutex_;
  std::filesystem::path file_;
  std::atomic<bool> enabled_{false};  // switched while other threads log
};
