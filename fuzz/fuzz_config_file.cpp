// The configuration record file: only a whole record with the right stamp is taken over, and what is
// taken over saves and loads back byte for byte.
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
  std::filesystem::path again = zvfuzz::WorkDir() / "confdatavk.again";
  if (!SaveConfigFile(cfg, again)) zvfuzz::Fail("save failed");
  if (zvfuzz::ReadAll(again) != std::string(reinterpret_cast<const char*>(data), size))
    zvfuzz::Fail("saved record differs from the loaded file");
  ConfigRecord back{};
  if (!LoadConfigFile(back, again, [](const std::string&) {})) zvfuzz::Fail("saved record refused");
  if (std::memcmp(&back, &cfg, sizeof cfg) != 0) zvfuzz::Fail("round trip changed the record");
  return 0;
}
