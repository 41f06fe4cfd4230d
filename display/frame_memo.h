#pragma once
#include <QImage>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

// What a painted frame last drew, part by part, and its bitmap as it stood after that draw. The frames
// are rendered on every pass; a part whose inputs are the same on a bitmap nobody drew on since needs
// neither a redraw nor a copy to the window. Anything else drawn on the bitmap, or a new bitmap, makes
// every part draw again (QImage's cache key changes with each write access).
template <size_t Parts = 1>
class FrameMemo {
 public:
  // Before drawing a part: true when it can be left as it stands.
  bool Unchanged(size_t part, const std::string& inputs, const QImage& bitmap) {
    if (bitmap.cacheKey() != bitmapKey_) Forget();
    return drawn_[part] && inputs_[part] == inputs;
  }
  // After drawing it; the other parts were not touched and stay valid.
  void Keep(size_t part, std::string inputs, const QImage& bitmap) {
    inputs_[part] = std::move(inputs);
    drawn_[part] = true;
    bitmapKey_ = bitmap.cacheKey();
  }
  // The window under the frame was cleared or moved: copy afresh.
  void Forget() { drawn_.fill(false); }

 private:
  std::array<std::string, Parts> inputs_{};
  std::array<bool, Parts> drawn_{};
  int64_t bitmapKey_ = 0;
};

// The inputs of a draw as one byte string: the numbers as they are in memory, then each text after its
// length, so that no two different sets of inputs come out the same.
inline std::string FrameInputs(std::initializer_list<int64_t> numbers, std::initializer_list<std::string> texts = {}) {
  std::string out;
  out.reserve(numbers.size() * sizeof(int64_t) + 32);
  for (int64_t n : numbers) out.append(reinterpret_cast<const char*>(&n), sizeof n);
  for (const std::string& t : texts) {
    const uint64_t length = t.size();
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out += t;
  }
  return out;
}
