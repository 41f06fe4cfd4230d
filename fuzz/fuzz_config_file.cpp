// The configuration record file: only a whole record with the right stamp is taken over, with its numbers
// held to their ranges and nothing else changed; what is taken over saves and loads back byte for byte.
#include <cstring>
#include <string>

#include "core/config_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::path path = zvfuzz::WriteInput(data, size, "confdatavk.bin");
  ConfigRecord cfg{};
  SetConfigDefaults(cfg, zvfuzz::WorkDir().string());
  ConfigRecord before = cfg;
  bool loaded = LoadConfigFile(cfg, path, [](const std::string&) {});
  zvfuzz::RemoveSetAsideFiles();
  if (!loaded) {
    if (std::memcmp(&before, &cfg, sizeof cfg) != 0) zvfuzz::Fail("refused file changed the record");
    return 0;
  }
  if (size != sizeof cfg) zvfuzz::Fail("a file of another size was taken over");
  ConfigRecord held{};
  std::memcpy(&held, data, sizeof held);
  KeepConfigInRange(held);
  if (std::memcmp(&held, &cfg, sizeof cfg) != 0) zvfuzz::Fail("loading changed more than the ranged numbers");
  if (cfg.SymbolShape[0] < 1 || cfg.SymbolShape[0] > 27 ||
      !(cfg.MemoryShare >= 0.05 && cfg.MemoryShare <= 0.2))
    zvfuzz::Fail("a ranged number outside its range");
  std::filesystem::path again = zvfuzz::WorkDir() / "confdatavk.again";
  if (!SaveConfigFile(cfg, again)) zvfuzz::Fail("save failed");
  if (zvfuzz::ReadAll(again) != std::string(reinterpret_cast<const char*>(&cfg), sizeof cfg))
    zvfuzz::Fail("saved record differs from the loaded record");
  ConfigRecord back{};
  if (!LoadConfigFile(back, again, [](const std::string&) {})) zvfuzz::Fail("saved record refused");
  if (std::memcmp(&back, &cfg, sizeof cfg) != 0) zvfuzz::Fail("round trip changed the record");
  return 0;
}
