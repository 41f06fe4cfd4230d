/*
 * Keeps seven rate channels in two ring series indexed by time of day, 4320 buckets of 20 s and
 * 720 of 120 s. SetChannelValue writes into the current buckets, which MoveBuckets derives from a
 * time of day. SaveData writes the 20-second series to a text file, newest first, each line
 * stamped with a calendar time. LoadData maps those stamps back to buckets relative to today's
 * midnight and drops anything 24 hours old or older. A reading that stops at a bad line makes the
 * next save copy the old file aside first. Span changes run under the named paint lock and cycle
 * through a four-entry table.
 */
#include "core/zv24_graph.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

#include "core/time_helpers.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/home_dir.h"
#include "platform/named_mutex.h"
#include "platform/registry_store.h"

namespace {
// The full lock name is this prefix plus CallerID, so each caller gets its own paint lock.
constexpr const char* kLockPrefix = "zarvane.zv24graph.paintlock.";
// Lock waits in milliseconds: short for a save, longer for layout and span changes.
constexpr int kPaintLockSaveMs = 100;
constexpr int kPaintLockLayoutMs = 500;
// The data file is about 170 kB; anything far beyond that is not ours.
constexpr uint64_t kMaxDataFileBytes = 4 << 20;

// Division rounding towards minus infinity. For example, -1 / 20 gives q = 0 with remainder -1,
// and the signs differ, so the result is -1.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// One integer of a data line; false unless digits were found and the value fits.
bool ParseNumber(const char*& p, const char* end, int64_t lo, int64_t hi, int64_t& out) {
  // The copy ends at the line's end, so strtoll cannot run on into the next line. Note that
  // strtoll also skips leading whitespace.
  std::string text(p, end);
  const char* s = text.c_str();
  char* stop = nullptr;
  errno = 0;
  long long v = std::strtoll(s, &stop, 10);
  // stop == s means no digits were found. ERANGE and the lo..hi bounds reject values that do not
  // fit the target.
  if (stop == s || errno == ERANGE || v < lo || v > hi) return false;
  p += stop - s;
  out = v;
  return true;
}

// "time,all,close,noise,+cg,-cg,+ic,-ic": each value after exactly one separator of any kind.
bool ParseDataLine(const char* p, const char* end, int64_t& time, int32_t values[7]) {
  int64_t v = 0;
  if (!ParseNumber(p, end, INT64_MIN, INT64_MAX, time)) return false;
  for (int i = 0; i < 7; ++i) {
    if (p >= end) return false;
    // Any single character is accepted here, so "1;2 3" splits as well as "1,2,3".
    ++p;  // the separator
    if (!ParseNumber(p, end, INT32_MIN, INT32_MAX, v)) return false;
    values[i] = static_cast<int32_t>(v);
  }
  while (p < end && (*p == '\r' || *p == ' ' || *p == '\t')) ++p;
  // Only trailing CR, spaces or tabs may follow the eighth number. Any other text fails the line.
  return p == end;
}
}  // namespace

ZV24Graph::ZV24Graph(const Clock& clock, const char* callerId, const char* homeDir, int timeSpan, bool replay,
                     std::unique_ptr<ZV24GraphBitmap> bitmap)
    : CallerID(callerId ? callerId : ""),
      LockName(kLockPrefix + CallerID),
      HomeDir(homeDir ? homeDir : ""),
      IsReplay(replay ? 1 : 0),
      clock_(clock),
      bitmap_(std::move(bitmap)),
      buckets20_(new std::atomic<int32_t>[kChannels * kBuckets20]),
      buckets120_(new std::atomic<int32_t>[kChannels * kBuckets120]) {
  // The live instance starts at the local clock's buckets. A replay instance stays at bucket 0
  // until SetClock moves it.
  if (!replay) MoveBuckets(LocalSecondsOfDay());
  Reset();
  Trace("ZV24Graph::Memory allocated, data reset");
  SetTimeRange(timeSpan);
}

std::atomic<int32_t>& ZV24Graph::Slot20(int channel, int bucket) const {
  return buckets20_[static_cast<size_t>(channel) * kBuckets20 + static_cast<size_t>(bucket)];
}

std::atomic<int32_t>& ZV24Graph::Slot120(int channel, int bucket) const {
  return buckets120_[static_cast<size_t>(channel) * kBuckets120 + static_cast<size_t>(bucket)];
}

void ZV24Graph::Reset() {
  for (int i = 0; i < kChannels * kBuckets20; ++i) buckets20_[i].store(0, std::memory_order_relaxed);
  for (int i = 0; i < kChannels * kBuckets120; ++i) buckets120_[i].store(0, std::memory_order_relaxed);
}

int ZV24Graph::BucketIndex(int64_t secondsOfDay, int bucketSeconds, int buckets) {
  // Example: 3725 s gives bucket 186 of the 20 s series and 31 of the 120 s series. -20 s gives
  // FloorDiv -1, then % 4320 gives -1, which wraps to 4319.
  int64_t i = FloorDiv(secondsOfDay, bucketSeconds) % buckets;
  return static_cast<int>(i < 0 ? i + buckets : i);
}

int ZV24Graph::ChannelOfCode(int code) {
  switch (code) {
    case kCodeAll:
      return kAll;
    case 0:
      return kCGP;
    case 1:
      return kCGN;
    case 2:
      return kICP;
    case 3:
      return kICN;
    case kCodeClose:
      return kClose;
    case kCodeNoise:
      return kNoise;
    default:
      return -1;
  }
}

void ZV24Graph::SetChannelValue(int code, int32_t value, int32_t time) {
  // Only -1 has a meaning: other times leave the current buckets where they are and are otherwise
  // unused.
  if (time == -1) MoveBuckets(LocalSecondsOfDay());
  int channel = ChannelOfCode(code);
  if (channel < 0) return;
  // Both series take the same value, replacing whatever the bucket held from a day earlier.
  Slot20(channel, Bucket20.load()).store(value, std::memory_order_relaxed);
  Slot120(channel, Bucket120.load()).store(value, std::memory_order_relaxed);
}

void ZV24Graph::MoveBuckets(int64_t secondsOfDay) {
  Bucket20.store(BucketIndex(secondsOfDay, 20, kBuckets20));
  Bucket120.store(BucketIndex(secondsOfDay, 120, kBuckets120));
}

void ZV24Graph::SetClock(int32_t secondsOfDay) {
  MoveBuckets(secondsOfDay);
  if (Initialised) Repaint();
}

int32_t ZV24Graph::Value20(int channel, int bucket) const {
  if (channel < 0 || channel >= kChannels || bucket < 0 || bucket >= kBuckets20) return 0;
  return Slot20(channel, bucket).load(std::memory_order_relaxed);
}

int32_t ZV24Graph::Value120(int channel, int bucket) const {
  if (channel < 0 || channel >= kChannels || bucket < 0 || bucket >= kBuckets120) return 0;
  return Slot120(channel, bucket).load(std::memory_order_relaxed);
}

int32_t ZV24Graph::LocalSecondsOfDay() const {
  LocalTime t = clock_.Now();
  return t.hour * 3600 + t.minute * 60 + t.second;
}

int64_t ZV24Graph::MidnightTime(bool midnight) const {
  LocalTime t = clock_.Now();
  std::tm tm = TmOf(t);
  int64_t now = static_cast<int64_t>(std::mktime(&tm));
  return midnight ? now - (t.hour * 3600 + t.minute * 60 + t.second) : now;
}

std::filesystem::path ZV24Graph::DataFilePath() const {
  char name[32];
  // Gives the file name "gdata.gr20".
  std::snprintf(name, sizeof name, "gdata.gr%02d", 20);
  return std::filesystem::path(HomeDir) / "graph" / name;
}

bool ZV24Graph::Save() {
  NamedMutexLock lock(LockName, kPaintLockSaveMs);
  if (!lock.Locked()) return false;
  return SaveData();
}

bool ZV24Graph::SaveData() {
  if (IsReplay) return true;
  std::lock_guard<std::mutex> writer(saveMutex_);
  if (HomeDir.empty() || EnsureSubFolder(HomeDir, "graph").empty()) return false;
  if (!KeepDataFileAside()) return false;
  std::string text;
  text.reserve(kBuckets20 * 40);
  // With a bucket length of 1, BucketIndex only wraps the current index into 0..4319.
  int i = BucketIndex(Bucket20.load(), 1, kBuckets20);
  // Line time is base + i * 20. When i wraps below 0, base moves back a day, so older buckets
  // carry yesterday's times. Example at 00:00:40 (i = 2): base+40, base+20, base, then i = 4319
  // gives base - 86400 + 86380 = base - 20.
  int64_t base = MidnightTime(true);
  char line[160];
  // Newest first: the bucket being filled, then back through yesterday to the one after it.
  for (int n = 0; n < kBuckets20; ++n) {
    int len = std::snprintf(line, sizeof line, "%lld,%d,%d,%d,%d,%d,%d,%d\n",
                            static_cast<long long>(base + i * 20), Value20(kAll, i), Value20(kClose, i),
                            Value20(kNoise, i), Value20(kCGP, i), Value20(kCGN, i), Value20(kICP, i),
                            Value20(kICN, i));
    text.append(line, static_cast<size_t>(len));
    if (--i < 0) {
      i += kBuckets20;
      base -= 86400;
    }
  }
  return WriteFileAtomically(DataFilePath(), text.data(), text.size());
}

bool ZV24Graph::LoadData() {
  if (IsReplay) return true;
  loadTried_ = true;
  std::string text;
  int64_t size = 0;
  std::string why;
  // Asking for one byte beyond the cap lets an oversized file show itself by its length.
  switch (ReadFileHead(DataFilePath(), text, kMaxDataFileBytes + 1, &size, &why)) {
    case ReadResult::Missing:
      return false;
    case ReadResult::Failed:
      Log("SRG data file not read: " + DataFilePath().string() + ": " + why);
      return false;
    case ReadResult::Ok:
      break;
  }
  // Anything far beyond our size is read as far as the cap and kept like a file with a bad line.
  bool complete = text.size() <= kMaxDataFileBytes;
  if (!complete) {
    Log("SRG data file larger than " + std::to_string(kMaxDataFileBytes) + " bytes (" + std::to_string(size) +
        " bytes); only its start is read");
    text.resize(kMaxDataFileBytes);
  }

  const int64_t midnight = MidnightTime(true);
  // Exactly 24 hours before now. A line at or before this time would land in a bucket the current
  // day already owns.
  const int64_t cutoff = midnight + LocalSecondsOfDay() - 86400;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* eol = p;
    while (eol < end && *eol != '\n') ++eol;
    int64_t time = 0;
    int32_t v[7];
    // A line that does not convert whole ends the reading; what came before stays loaded.
    if (!ParseDataLine(p, eol, time, v)) {
      complete = false;
      break;
    }
    // The read position moves on before the cutoff check, so skipped lines still advance the
    // reading.
    p = eol < end ? eol + 1 : end;
    if (time <= cutoff) continue;
    // Yesterday's times give -4320..-1 here. Adding 4320 maps each to the bucket for the same time
    // of day; for example, midnight - 20 gives -1, then 4319. Times further away fail the range
    // check and are skipped.
    int64_t index = FloorDiv(time - midnight, 20);
    if (index < 0) index += kBuckets20;
    if (index < 0 || index >= kBuckets20) continue;
    int b = static_cast<int>(index);
    Slot20(kAll, b).store(v[0]);
    Slot20(kClose, b).store(v[1]);
    Slot20(kNoise, b).store(v[2]);
    Slot20(kCGP, b).store(v[3]);
    Slot20(kCGN, b).store(v[4]);
    Slot20(kICP, b).store(v[5]);
    Slot20(kICN, b).store(v[6]);
  }
  // The next save writes back only what was read: the file is kept first.
  if (!complete) keepAsidePending_ = true;
  return true;
}

bool ZV24Graph::KeepDataFileAside() {
  if (!keepAsidePending_) return true;
  // An empty path means the copy could not be made.
  const std::filesystem::path kept = CopyAsideAsBad(DataFilePath());
  if (kept.empty()) {
    Log("SRG data file stopped at a bad line and cannot be kept aside; it is not overwritten: " +
        DataFilePath().string());
    return false;
  }
  // The flag clears only after a successful copy. Until then every save returns false and the file
  // stays as it is.
  keepAsidePending_ = false;
  Log("SRG data file stopped at a bad line; the old file is kept as " + kept.string());
  return true;
}

void ZV24Graph::Log(const std::string& text) const {
  if (log_) log_(text);
}

void ZV24Graph::ApplySpan(int span) {
  // span in seconds, ten times the time-axis intervals, minutes between labels; 3600 for anything else
  double ticks = 60, step = 10;
  switch (span) {
    case 900:
      ticks = 30, step = 5;
      break;
    case 1800:
      ticks = 30;
      break;
    case 7200:
      ticks = 120;
      break;
    default:
      span = 3600;
      break;
  }
  TimeSpan.store(span);
  TimeTicks.store(ticks);
  TimeLabelStep.store(step);
}

void ZV24Graph::SetTimeRange(int span) {
  NamedMutexLock lock(LockName, kPaintLockLayoutMs);
  // On a lock time-out the span, ticks and label step keep their old values.
  if (lock.Locked()) ApplySpan(span);
}

int ZV24Graph::StepSpan(bool longer) {
  NamedMutexLock lock(LockName, kPaintLockLayoutMs);
  // The span is read before the lock check, so a timed-out step still reports the span in force.
  const int span = static_cast<int>(TimeSpan.load());
  if (!lock.Locked()) return span;
  // 900 -> 1800 -> 3600 -> 7200 -> 900; a span outside the table stays
  static constexpr int kSpans[] = {900, 1800, 3600, 7200};
  for (int i = 0; i < 4; ++i) {
    if (kSpans[i] == span) {
      // Adding 3 mod 4 steps back one place: shorter from 900 gives 7200.
      ApplySpan(kSpans[(i + (longer ? 1 : 3)) % 4]);
      break;
    }
  }
  return static_cast<int>(TimeSpan.load());
}

int ZV24Graph::IncTimeSpan() {
  const int span = StepSpan(true);
  // The layout and caption are redone after the step so they match the new span before the
  // repaint.
  SetupGraph();
  Repaint();
  return span;
}

int ZV24Graph::DecTimeSpan() {
  const int span = StepSpan(false);
  SetupGraph();
  Repaint();
  return span;
}
