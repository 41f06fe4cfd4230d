#include "core/ranging_kernel.h"

#include <cmath>
#include <fstream>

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
  std::ifstream in(file, std::ios::binary);
  if (!in) return KernelFileResult::NotFound;
  RangingKernelFile image{};
  in.read(reinterpret_cast<char*>(&image), sizeof image);
  bool whole = in.gcount() == static_cast<std::streamsize>(sizeof image) &&
               in.peek() == std::char_traits<char>::eof();
  if (in.gcount() >= static_cast<std::streamsize>(sizeof image) && image.KernelStamp != kKernelStamp)
    return KernelFileResult::BadStamp;
  if (!whole) return KernelFileResult::BadSize;
  if (image.KernelStamp != kKernelStamp) return KernelFileResult::BadStamp;
  for (const auto& sector : image.kernel)
    for (double v : sector)
      if (!std::isfinite(v)) return KernelFileResult::BadValue;
  image.KernelComment[sizeof image.KernelComment - 1] = '\0';
  out = image;
  return KernelFileResult::Ok;
}

KernelFileResult WriteKernelFile(const std::filesystem::path& file, RangingKernelFile& image) {
  image.KernelStamp = kKernelStamp;
  return WriteFileAtomically(file, &image, sizeof image) ? KernelFileResult::Ok : KernelFileResult::WriteFailed;
}
