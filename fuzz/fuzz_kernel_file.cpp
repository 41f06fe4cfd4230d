// A ranging-kernel file: only an exact record with the right stamp and finite values loads, and a
// loaded kernel saves and loads back the same.
#include <cstring>

#include "core/ranging_kernel.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::path path = zvfuzz::WriteInput(data, size, "fuzz.krn");
  RangingKernelFile kernel{};
  RangingKernelFile untouched{};
  if (ReadKernelFile(path, kernel) != KernelFileResult::Ok) {
    if (std::memcmp(&kernel, &untouched, sizeof kernel) != 0) zvfuzz::Fail("refused file changed the kernel");
    return 0;
  }
  std::filesystem::path again = zvfuzz::WorkDir() / "again.krn";
  RangingKernelFile image = kernel;
  if (WriteKernelFile(again, image) != KernelFileResult::Ok) zvfuzz::Fail("save failed");
  RangingKernelFile back{};
  if (ReadKernelFile(again, back) != KernelFileResult::Ok) zvfuzz::Fail("saved kernel refused");
  if (std::memcmp(&back, &kernel, sizeof back) != 0) zvfuzz::Fail("round trip changed the kernel");
  return 0;
}
