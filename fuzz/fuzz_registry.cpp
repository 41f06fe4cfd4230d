// The settings file in the registry-export format: whatever is parsed formats back to text that parses
// to the same sections, and every value that decodes encodes back to the same value.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/registry_store.h"

namespace {

bool SameValue(const RegistryStore::Value& a, const RegistryStore::Value& b) {
  return a.type == b.type && a.text == b.text && a.dword == b.dword && a.bytes == b.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto sections = RegistryStore::Parse(text);
  std::string once = RegistryStore::Format(sections);
  std::string twice = RegistryStore::Format(RegistryStore::Parse(once));
  if (once != twice) zvfuzz::Fail("format/parse round trip is not stable");
  for (const auto& section : sections) {
    for (const auto& [name, raw] : section.lines) {
      auto value = RegistryStore::DecodeValue(raw);
      if (!value) continue;
      auto back = RegistryStore::DecodeValue(RegistryStore::EncodeValue(*value));
      if (!back || !SameValue(*value, *back)) zvfuzz::Fail("value round trip");
    }
  }
  // The store itself reads the file the same way at start-up.
  RegistryStore store(zvfuzz::WriteInput(data, size, "fuzz.reg"));
  store.Reload();
  return 0;
}
