// Layout, rate axis and curve points of the strike-rate graph: the numbers the painter draws.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/rounding.h"
#include "core/zv24_graph.h"
#include "platform/named_mutex.h"

namespace {
constexpr int kPaintLockLayoutMs = 500;
constexpr int kSmoothPasses = 3;

// Maps any index, negative ones included, into 0..n-1, so Wrap(-1, 180) gives 179; n must be
// positive.
int32_t Wrap(int64_t i, int32_t n) {
  int64_t r = i % n;
  return static_cast<int32_t>(r < 0 ? r + n : r);
}

// Clamps a 64-bit sum into the int32 range, so a sum over several channels cannot wrap around.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

// Spans above 7200 s are shown in hours and shorter ones in minutes: 10800 gives "3 hrs" and 3600
// gives "60 min". This is the same 7200 boundary that SetupGraph and ShownWindow use.
std::string ZV24Graph::CaptionFor(double spanSeconds, bool smooth) const {
  const bool hours = spanSeconds > 7200;
  std::string caption = std::to_string(TruncToInt(hours ? spanSeconds / 3600 : spanSeconds / 60));
  caption += hours ? " hrs" : " min";
  if (smooth) caption += " smoothed";
  return caption;
}

// Lays the plot out as fixed fractions of the bitmap while the named lock is held. If the lock is
// not taken, nothing changes, and bSRGAllocated, which PaintGraph needs, stays as it was.
void ZV24Graph::SetupGraph() {
  NamedMutexLock lock(LockName, kPaintLockLayoutMs);
  if (!lock.Locked()) {
    Trace("ZV24Graph::SetupGraph() no paint lock");
    return;
  }
  const double w = GraphWidth.load();
  const double h = GraphHeight.load();
  TitleX = 0.02 * w;
  TitleBase = 0.08 * h;
  PlotLeft = 0.02 * w;
  PlotTop = 0.12 * h;
  PlotRight = 0.88 * w;
  PlotBottom = 0.92 * h;
  // For example, a width of 1000 gives a plot width of 860, and 60 TimeTicks then gives 860 / 6,
  // about 143 px.
  TimeTickPx = (PlotRight.load() - PlotLeft.load()) / (TimeTicks.load() * 0.1);
  const double span = TimeSpan.load();
  SpanValue = span <= 7200 ? span / 60 : span / 3600;
  {
    std::lock_guard<std::mutex> guard(settingsMutex_);
    spanCaption_ = CaptionFor(span, settings_.SRGSmooth);
  }
  bSRGAllocated = true;
}

// Walks back from first towards end, at most count buckets and stopping before end. It takes the
// largest total, and also the largest noise when curves are unstacked and noise is shown. It then
// picks the rate axis from that maximum.
void ZV24Graph::AutoScale(int32_t first, int32_t end, int32_t count, bool is20) {
  if (count <= 0) return;
  const ZV24GraphSettings s = Settings();
  const bool withNoise = !s.SRGStacked && s.SRGShowNoise;
  int64_t m = 0;
  const int32_t stop = Wrap(end, count);
  int32_t i = Wrap(first, count);
  for (int32_t n = 0; n < count && i != stop; ++n, i = Wrap(i - 1, count)) {
    m = std::max<int64_t>(m, is20 ? Value20(kAll, i) : Value120(kAll, i));
    if (withNoise) m = std::max<int64_t>(m, is20 ? Value20(kNoise, i) : Value120(kNoise, i));
  }
  double rateMax = 30, tickStep = 5;
  int32_t labelStep = 10;
  // For example, m = 430 gives an axis to 500 with labels every 50 and ticks every 25, and m =
  // 1234 gives 1300, 200 and 100. A maximum below 30 keeps 30, 10 and 5.
  if (m >= 80) {
    rateMax = std::ceil(static_cast<double>(m) * 0.01) * 100;
    labelStep = m <= 500 ? 50 : m < 1100 ? 100 : 200;
    tickStep = m <= 500 ? 25 : m < 1100 ? 50 : 100;
  } else if (m >= 50) {
    rateMax = 80, labelStep = 20, tickStep = 10;
  } else if (m >= 30) {
    rateMax = 50, labelStep = 10, tickStep = 10;
  }
  RateMax = rateMax;
  RateLabelStep = labelStep;
  RateTickStep = tickStep;
  YScale = (PlotBottom.load() - PlotTop.load()) / rateMax;
  // The layout is redone only when the axis top changes. SetupGraph can still return unchanged if
  // it does not get the lock.
  if (rateMax != LastRateMax.load()) {
    SetupGraph();
    LastRateMax = TruncToInt(rateMax);
  }
}

// In each pass, every inner point moves factor of the way towards the mean of its neighbours from
// the previous pass. With y values 10, 20, 40 and factor 0.5, the middle point becomes 20 + 0.5 *
// (25 - 20) = 22.5 before the integer conversion. End points stay put, and fewer than 3 points are
// left alone.
void ZV24Graph::SmoothPolyline(GraphPoint* p, int32_t n, double factor, int passes) {
  if (!p || n < 3) return;
  std::vector<GraphPoint> s(p, p + n);
  for (int pass = 0; pass < passes; ++pass) {
    std::copy(p, p + n, s.begin());
    for (int32_t i = 1; i < n - 1; ++i) {
      const int64_t sum = static_cast<int64_t>(s[i - 1].y) + s[i + 1].y;
      p[i].y = TruncToInt(s[i].y + factor * (static_cast<double>(sum) * 0.5 - s[i].y));
    }
  }
}

GraphWindow ZV24Graph::ShownWindow() const {
  GraphWindow w;
  const double span = TimeSpan.load();
  w.is20 = span <= 7200;
  w.count = w.is20 ? kBuckets20 : kBuckets120;
  w.bucketSeconds = w.is20 ? 20 : 120;
  const int32_t current = w.is20 ? Bucket20.load() : Bucket120.load();
  // The bucket being filled is not shown.
  w.first = Wrap(static_cast<int64_t>(current) - 1, w.count);
  // For example, a span of 3600 s gives k = 180 buckets of 20 s each, and k is kept below count.
  w.k = std::clamp(TruncToInt(std::floor(span / w.bucketSeconds)), 0, w.count - 1);
  w.end = Wrap(static_cast<int64_t>(w.first) - w.k, w.count);
  // This happens only when k is 0. Without the step, AutoScale's walk would stop before it began.
  if (w.end == w.first) w.end = Wrap(w.end + 1, w.count);
  return w;
}

int32_t ZV24Graph::CurveValue(const GraphWindow& w, int32_t bucket, GraphCurve curve, bool stacked) const {
  auto v = [&](int channel) { return w.is20 ? Value20(channel, bucket) : Value120(channel, bucket); };
  switch (curve) {
    case GraphCurve::Close:
      return v(kClose);
    case GraphCurve::Noise:
      return v(kNoise);
    case GraphCurve::Total:
      return v(kAll);
    default:
      break;
  }
  // Every other curve maps to the channel as far from kCGP as the curve is from GraphCurve::CGP.
  // Stacked, it sums kCGP through that channel; unstacked, it caps that one channel at the total.
  const int last = kCGP + (static_cast<int>(curve) - static_cast<int>(GraphCurve::CGP));
  if (!stacked) return std::min(v(last), v(kAll));
  int64_t sum = 0;
  for (int c = kCGP; c <= last; ++c) sum += v(c);
  return Saturate(sum);
}

void ZV24Graph::CurvePoints(const GraphWindow& w, GraphCurve curve, const ZV24GraphSettings& s,
                            std::vector<GraphPoint>& out) const {
  const double left = PlotLeft.load(), right = PlotRight.load(), bottom = PlotBottom.load();
  const double yScale = YScale.load();
  // Point 0, the newest, sits on the right edge. For example, 3600 s in 20 s buckets gives 177
  // steps, so an 860 px plot has about 4.9 px per step.
  const double dx = (right - left) / ((TimeSpan.load() - 60) / w.bucketSeconds);
  out.resize(static_cast<size_t>(w.k));
  int32_t bucket = w.first;
  for (int32_t j = 0; j < w.k; ++j, bucket = Wrap(bucket - 1, w.count)) {
    double x = right - j * dx;
    // The negated test also pins a NaN x to the left edge.
    if (!(x >= left)) x = left;  // the oldest buckets share the left edge
    const double y = bottom - CurveValue(w, bucket, curve, s.SRGStacked) * yScale;
    out[static_cast<size_t>(j)] = GraphPoint{TruncToInt(x), TruncToInt(y)};
  }
  // The filter leaves the newest point and the last two alone.
  if (s.SRGSmooth) SmoothPolyline(out.data(), w.k - 1, SmoothFactor, kSmoothPasses);
}
