#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Canvas;
class Clock;
class ZV24Graph;

// The graph's copies of the registry settings that shape its picture; colours are 0x00BBGGRR.
struct ZV24GraphSettings {
  bool SRGTrigLabel = true;
  bool SRGStacked = false;
  bool SRGSmooth = false;
  bool SRGNormDiff = true;
  bool SRGShowNoise = false;
  bool SevereAlarmVisible = false;
  int32_t SevereAlarmLevel = 0;
  uint32_t SRG2VCol = 0xC0C0C0, SRG2TCol = 0xC0C0C0, SRG2ACol = 0x808080, SRG2ALblCol = 0xC0C0C0,
           SRG2ALineCol = 0xFFFFFF, SRG2CLineCol = 0x00FFFF, SRG2BaseLineCol = 0xC0C0C0, SRG2CGP = 0x0000FF,
           SRG2CGN = 0xFFCF91, SRG2ICP = 0xAA60EE, SRG2ICN = 0x00FF00, SRG2Noise = 0x35577D;
};

// The bitmap the graph paints and hands to the window. The display implements it over an image and owns
// its canvas lock: a paint holds the lock throughout, a copy only tries it.
class ZV24GraphBitmap {
 public:
  virtual ~ZV24GraphBitmap() = default;
  virtual void Allocate(int32_t width, int32_t height) = 0;
  virtual bool Exists() const = 0;
  // Background, texts, curves and axes of the graph, under the canvas lock.
  virtual void Paint(ZV24Graph& graph) = 0;
  // A plain copy with its top-left corner at (x, y); false when the canvas lock was busy. `changed`, when
  // given, tells whether the copy changed any pixel of the destination.
  virtual bool CopyTo(Canvas& destination, int32_t x, int32_t y, bool* changed = nullptr) = 0;
  // Raised by every paint and allocation, so that a copier can tell a picture it already has; 0 when the
  // bitmap does not count (a copier then copies every time).
  virtual uint64_t PaintCount() const { return 0; }
};

// A point of a curve in bitmap pixels.
struct GraphPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// The buckets a paint shows: first, first - 1, ... down to end + 1 (wrapping at count), k of them.
struct GraphWindow {
  bool is20 = true;
  int32_t count = 4320;
  int32_t bucketSeconds = 20;
  int32_t first = 0;
  int32_t end = 0;
  int32_t k = 0;
};

// The curves of the graph, in the order they are drawn when all are shown.
enum class GraphCurve { Close, Noise, CGP, CGN, ICP, ICN, Total };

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

  // homeDir may be null (the replay instance); a replay instance never touches the data file. Without a
  // bitmap the graph keeps its data and layout but paints nothing.
  ZV24Graph(const Clock& clock, const char* callerId, const char* homeDir, int timeSpan, bool replay,
            std::unique_ptr<ZV24GraphBitmap> bitmap = nullptr);
  ~ZV24Graph();
  ZV24Graph(const ZV24Graph&) = delete;
  ZV24Graph& operator=(const ZV24Graph&) = delete;

  void Reset();
  // Time -1 first moves the current buckets to the local clock; any other time keeps them.
  void SetChannelValue(int code, int32_t value, int32_t time);
  // Moves the current buckets to a time of day in seconds, and paints once the graph is initialised.
  void SetClock(int32_t secondsOfDay);

  bool Save();      // SaveData under the paint lock (100 ms); false on time-out
  bool SaveData();  // writes the data file through a temporary file; the replay instance writes nothing
  bool LoadData();  // restores the last 24 hours from the data file; false when it cannot be opened
  bool DataLoadTried() const { return loadTried_.load(); }

  // ----- bitmap, layout and painting
  // Geometry record of the window: elements 0, 1, 4 and 5 are x, y, width and height of the bitmap.
  using Geometry = std::array<int32_t, 10>;
  // The live instance's allocation: places the bitmap at (x - 2, y - 7), writes that into the caller's
  // record, lays the graph out and loads the data file unless it was loaded already.
  static Geometry GeometryAt(int32_t x, int32_t y, int32_t width, int32_t height);
  void Deserialize(int32_t fontSize, int32_t x, int32_t y, int32_t width, int32_t height, Geometry& geometry);
  // The replay instance's allocation: the record as it is, no data file.
  void ResizeBitmap(int32_t fontSize, Geometry geometry);
  // Layout and span caption under the paint lock (500 ms); on a time-out nothing changes.
  void SetupGraph();
  // Rate axis for the largest rate of the window; a new axis maximum lays the graph out again.
  void AutoScale(int32_t first, int32_t end, int32_t count, bool is20);
  // Pulls each inner point of p[0..n-1] towards the mean of its neighbours, passes times.
  static void SmoothPolyline(GraphPoint* p, int32_t n, double factor, int passes);
  void PaintGraph();
  // Copies the painted bitmap onto the destination at (LocX, LocY) when its canvas is free; always true.
  // A destination that starts at (originX, originY) of the window gets it shifted by that much.
  // `changed`, when given, tells whether that changed any pixel of the destination.
  bool CopyTo(Canvas& destination, int32_t originX = 0, int32_t originY = 0, bool* changed = nullptr);
  ZV24GraphBitmap* PaintBitmap() const { return bitmap_.get(); }

  // The shown buckets of the current span, and the points of one curve over them (smoothed when asked).
  GraphWindow ShownWindow() const;
  void CurvePoints(const GraphWindow& w, GraphCurve curve, const ZV24GraphSettings& s,
                   std::vector<GraphPoint>& out) const;
  // The rate of one bucket of the drawn series for a curve: classes limited to the total, or stacked.
  int32_t CurveValue(const GraphWindow& w, int32_t bucket, GraphCurve curve, bool stacked) const;

  // ----- settings and the paint loop
  void SetSettings(const ZV24GraphSettings& s);
  ZV24GraphSettings Settings() const;
  std::string SpanCaption() const;
  void SetStacked(bool on);
  void SetSmoothing(bool on);
  // Paints after the owner copied the settings in.
  void TransferSettings() { Repaint(); }
  // Paints now, or, while the paint loop runs, has the loop paint at once, so the caller never waits.
  void Repaint();
  // Paints every two to three seconds until stopped, then writes the data file. A stop that came before
  // the loop started ends it at once, still with the save.
  void PaintLoop();
  // Ends the paint loop (or keeps it from starting) and wakes it; a paint in progress gives up.
  void StopLoop();
  // A paint checks this in its loops: after a stop nobody waits for the picture.
  bool PaintAbandoned() const { return paintAbandoned_.load(std::memory_order_relaxed); }
  // Waits until the loop has ended, at most boundMs; true when it has.
  bool WaitLoopStopped(int boundMs);
  // The data file has been written since the loop was asked to stop.
  bool FinalSaveDone() const { return finalSaved_.load(); }
  // Where paint errors go: the graph may paint on a thread that must never wait for a user.
  void SetErrorReporter(std::function<void(const std::string&)> report) { reportError_ = std::move(report); }
  // Where the data file's log lines go (a file that could not be read, one kept aside).
  void SetLogger(std::function<void(const std::string&)> log) { log_ = std::move(log); }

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
  const double SmoothFactor = 0.3141;
  std::atomic<bool> bSRGAllocated{false};
  std::atomic<bool> Initialised{false};
  std::atomic<bool> LoopRunning{false};
  std::atomic<bool> LoopStopped{true};
  const std::string GraphTitle = "Trend graph";

  // Span values: changed under the paint lock only; atomic so that a skipped change can still report them.
  std::atomic<double> TimeSpan{3600};
  std::atomic<double> TimeTicks{60};
  std::atomic<double> TimeLabelStep{10};

  // Layout in bitmap pixels and the scales derived from it; written by SetupGraph and AutoScale.
  std::atomic<double> TitleX{0}, TitleBase{0}, PlotLeft{0}, PlotTop{0}, PlotRight{0}, PlotBottom{0};
  std::atomic<double> SpanValue{60}, TimeTickPx{0}, YScale{0}, RateMax{30}, RateTickStep{5};
  std::atomic<int32_t> RateLabelStep{10};
  // Place and size of the bitmap on the window.
  std::atomic<int32_t> LocX{0}, LocY{0}, GraphWidth{0}, GraphHeight{0};

  // A paint error: traced, and handed to the reporter the owner set.
  void ReportError(const std::string& text);

 private:
  void Allocate(int32_t fontSize, const Geometry& geometry);
  std::string CaptionFor(double spanSeconds, bool smooth) const;

  std::atomic<int32_t>& Slot20(int channel, int bucket) const;
  std::atomic<int32_t>& Slot120(int channel, int bucket) const;
  void ApplySpan(int span);
  void MoveBuckets(int64_t secondsOfDay);
  // One step through the span table under the paint lock; the span in force afterwards.
  int StepSpan(bool longer);

  const Clock& clock_;
  const std::unique_ptr<ZV24GraphBitmap> bitmap_;
  std::function<void(const std::string&)> reportError_;
  std::function<void(const std::string&)> log_;
  void Log(const std::string& text) const;
  // A reading that stopped early leaves the file to be kept as "<name>.<n>.bad" before the next save.
  bool KeepDataFileAside();
  std::atomic<bool> keepAsidePending_{false};
  mutable std::mutex settingsMutex_;  // the settings and the span caption
  ZV24GraphSettings settings_;
  std::string spanCaption_ = "60 min";
  std::mutex saveMutex_;  // one writer of the data file at a time
  std::atomic<bool> loadTried_{false};
  std::atomic<bool> finalSaved_{false};
  std::mutex loopMutex_;
  std::condition_variable loopWake_;
  std::atomic<bool> paintAbandoned_{false};
  bool stopRequested_ = false;   // under loopMutex_
  bool paintRequested_ = false;  // under loopMutex_
  bool loopActive_ = false;      // under loopMutex_
  std::unique_ptr<std::atomic<int32_t>[]> buckets20_;
  std::unique_ptr<std::atomic<int32_t>[]> buckets120_;
};

// Owns a graph that another thread reads through the pointer: the pointer is published atomically.
class GraphHandle {
 public:
  ZV24Graph* get() const { return ptr_.load(std::memory_order_acquire); }
  ZV24Graph* operator->() const { return get(); }
  ZV24Graph& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset(std::unique_ptr<ZV24Graph> graph = nullptr) {
    ptr_.store(graph.get(), std::memory_order_release);
    owner_ = std::move(graph);
  }
  // A thread that may still use the graph outlived its bound: the graph is never freed.
  void Abandon() { (void)owner_.release(); }

 private:
  std::unique_ptr<ZV24Graph> owner_;
  std::atomic<ZV24Graph*> ptr_{nullptr};
};
