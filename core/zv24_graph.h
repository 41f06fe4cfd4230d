#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class Clock;

// The 24-hour strike-rate graph: seven rate channels kept in 4320 buckets of 20 s and 720 of 120 s,
// indexed by time of day (a bucket is overwritten when the clock comes round to it again). The
// 20-second series survives a restart in the text file graph/gdata.gr20 under the home folder.
//
// The GUI thread stores rates while the graph thread paints: buckets, bucket indices and flags are
// atomics; the span and the layout are changed only under the paint lock
// "zarvane.zv24graph.paintlock." + CallerID.
class ZV24Graph {
 public:
  static constexpr int kChannels = 7;
  static constexpr int kBuckets20 = 4320;
  static constexpr int kBuckets120 = 720;
  // Channel order of the series: All, +CG, -CG, +IC, -IC, Close, Noise.
  enum Channel { kAll = 0, kCGP = 1, kCGN = 2, kICP = 3, kICN = 4, kClose = 5, kNoise = 6 };
  // The codes SetChannelValue takes; any other code stores nothing.
  static constexpr int kCodeAll = 50;
  static constexpr int kCodeClose = 60;
  static constexpr int kCodeNoise = 90;

  // homeDir may be null (the replay instance); a replay instance never touches the data file.
  ZV24Graph(const Clock& clock, const char* callerId, const char* homeDir, int timeSpan, bool replay);
  ZV24Graph(const ZV24Graph&) = delete;
  ZV24Graph& operator=(const ZV24Graph&) = delete;

  void Reset();
  // Time -1 first moves the current buckets to the local clock; any other time keeps them.
  void SetChannelValue(int code, int32_t value, int32_t time);
  // Moves the current buckets to a time of day in seconds.
  void SetClock(int32_t secondsOfDay);

  bool Save();      // SaveData under the paint lock (100 ms); false on time-out
  bool SaveData();  // writes the data file through a temporary file; the replay instance writes nothing
  bool LoadData();  // restores the last 24 hours from the data file; false when it cannot be opened

  void SetTimeRange(int span);
  int IncTimeSpan();
  int DecTimeSpan();

  int32_t LocalSecondsOfDay() const;
  // Calendar time now (seconds since 1970 UTC), or of today's local midnight when midnight is true.
  int64_t MidnightTime(bool midnight) const;
  std::filesystem::path DataFilePath() const;

  // Bucket readers for the painter and tests; channel is a Channel, out-of-range gives 0.
  int32_t Value20(int channel, int bucket) const;
  int32_t Value120(int channel, int bucket) const;

  // Index of a time of day in a series of n buckets of the given length, wrapped into 0..n-1.
  static int BucketIndex(int64_t secondsOfDay, int bucketSeconds, int buckets);
  // Series slot of a channel code, -1 for a code that stores nothing.
  static int ChannelOfCode(int code);
  // Trace texts of the object are kept out of the program log.
  static void Trace(const char*) {}

  const std::string CallerID;
  const std::string LockName;
  const std::string HomeDir;
  const int32_t IsReplay;

  std::atomic<int32_t> Bucket20{0};
  std::atomic<int32_t> Bucket120{0};
  std::atomic<int32_t> LastRateMax{0};
  std::atomic<int32_t> GraphFontSize{8};
  double SmoothFactor = 0.3141;
  std::atomic<bool> bSRGAllocated{false};
  std::atomic<bool> Initialised{false};
  std::atomic<bool> LoopRunning{false};
  std::atomic<bool> LoopStopped{true};
  const std::string GraphTitle = "Trend graph";

  // Span values: changed under the paint lock only; atomic so that a skipped change can still report them.
  std::atomic<double> TimeSpan{3600};
  std::atomic<double> TimeTicks{60};
  std::atomic<double> TimeLabelStep{10};
  std::string SpanCaption = "60 min";  // under the paint lock

 private:
  std::atomic<int32_t>& Slot20(int channel, int bucket) const;
  std::atomic<int32_t>& Slot120(int channel, int bucket) const;
  void ApplySpan(int span);

  const Clock& clock_;
  std::unique_ptr<std::atomic<int32_t>[]> buckets20_;
  std::unique_ptr<std::atomic<int32_t>[]> buckets120_;
};
