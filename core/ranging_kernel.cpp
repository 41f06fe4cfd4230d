#include "core/ranging_kernel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/file_ops.h"
#include "platform/registry_store.h"

int KernelSector(double b) {
  if (!(b > 0.0) || b > 315.0) return 7;
  int s = static_cast<int>(std::ceil(b / 45.0)) - 1;
  return s < 0 ? 0 : (s > 7 ? 7 : s);
}

int KernelBand(double d) {
  static const double kUpper[6] = {0.03, 0.06, 0.09, 0.12, 0.15, 0.18};
  for (int b = 0; b < 6; ++b)
    if (d < kUpper[b]) return b;
  return 6;
}

double KernelCorrectedRange(double range, double kernelValue, double boost, double rangeUnit) {
  double r = range + 2.0 * boost * kernelValue * rangeUnit;
  return r > 0.0 ? r : 0.0;
}

KernelFileResult ReadKernelFile(const std::filesystem::path& file, RangingKernelFile& out) {
  // One byte beyond the record tells a larger file, however large; a FIFO or device is not a kernel.
  std::string bytes;
  if (ReadFileHead(file, bytes, sizeof(RangingKernelFile) + 1) != ReadResult::Ok) return KernelFileResult::NotFound;
  RangingKernelFile image{};
  std::memcpy(&image, bytes.data(), std::min(bytes.size(), sizeof image));
  bool whole = bytes.size() == sizeof image;
  if (bytes.size() >= sizeof image && image.KernelStamp != kKernelStamp) return KernelFileResult::BadStamp;
  if (!whole) return KernelFileResult::BadSize;
  if (image.KernelStamp != kKernelStamp) return KernelFileResult::BadStamp;
  // A value beyond the editor's range (or no number at all) would throw strikes hundreds of km or more.
  for (const auto& sector : image.kernel)
    for (double v : sector)
      if (!(v >= kKernelMin && v <= kKernelMax)) return KernelFileResult::BadValue;
  image.KernelComment[sizeof image.KernelComment - 1] = '\0';
  out = image;
  return KernelFileResult::Ok;
}

KernelFileResult WriteKernelFile(const std::filesystem::path& file, RangingKernelFile& image,
                                 std::string* why) {
  image.KernelStamp = kKernelStamp;
  if (WriteFileAtomically(file, &image, sizeof image)) return KernelFileResult::Ok;
  if (why) *why = std::strerror(errno);
  return KernelFileResult::WriteFailed;
}
