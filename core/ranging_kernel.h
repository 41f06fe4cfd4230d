#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>

// The ".krn" file: a ranging kernel with its revision and comment. 712 bytes, little-endian.
#pragma pack(push, 1)
struct alignas(8) RangingKernelFile {
  double kernel[8][7];  // sector-major
  int16_t KernelRevMajor;
  int16_t KernelRevMinor;
  char KernelComment[256];
  uint32_t KernelStamp;
};
#pragma pack(pop)
static_assert(sizeof(RangingKernelFile) == 712);
static_assert(std::is_trivially_copyable_v<RangingKernelFile>);
static_assert(offsetof(RangingKernelFile, kernel) == 0);
static_assert(offsetof(RangingKernelFile, KernelRevMajor) == 448);
static_assert(offsetof(RangingKernelFile, KernelRevMinor) == 450);
static_assert(offsetof(RangingKernelFile, KernelComment) == 452);
static_assert(offsetof(RangingKernelFile, KernelStamp) == 708);

constexpr uint32_t kKernelStamp = 390164;
constexpr int kKernelSectors = 8;
constexpr int kKernelBands = 7;
// Every kernel value lies in this range: the editor's up-downs hold it, and a file beyond it is refused.
constexpr int kKernelMin = -100;
constexpr int kKernelMax = 100;

// Sector of a (rotated) bearing: 0 for 0 < b <= 45 ... 7 above 315; a bearing of 0 counts as just
// below 360, so 0 and 360 are both sector 7.
int KernelSector(double bearing);
// Band of a normalised range: 0.03 units (about 122 km) each, band 6 from 0.18 on.
int KernelBand(double range);
// d + 2 x boost x kernel x rangeUnit, held at 0 or more (each kernel unit is 2 km).
double KernelCorrectedRange(double range, double kernelValue, double boost, double rangeUnit);

enum class KernelFileResult { Ok, NotFound, BadStamp, BadSize, BadValue, WriteFailed };

// Reads a kernel file. Ok only for exactly 712 bytes with the right stamp and every value within
// kKernelMin..kKernelMax; otherwise `out` is left untouched. The comment's last byte is forced to NUL.
KernelFileResult ReadKernelFile(const std::filesystem::path& file, RangingKernelFile& out);
// Stamps and writes the record through a temporary file; the old file survives a failed write. why, when
// given, receives the system's reason for a failure.
KernelFileResult WriteKernelFile(const std::filesystem::path& file, RangingKernelFile& image,
                                 std::string* why = nullptr);
