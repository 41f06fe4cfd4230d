// The settings file in the registry-export format. Whatever parses formats back to text that parses to
// the same lines; every value that decodes encodes back to the same value; and a save through the
// store keeps every value it did not write, while the value it wrote reads back exactly. The program's
// settings load from it with their numbers inside their ranges, and what they save loads back the same.
#include <cmath>
#include <string>

#include "core/config_key.h"
#include "core/registry_settings.h"
#include "fuzz/fuzz_support.h"
#include "platform/registry_store.h"

namespace {

using Store = RegistryStore;

bool SameValue(const Store::Value& a, const Store::Value& b) {
  return a.type == b.type && a.text == b.text && a.dword == b.dword && a.bytes == b.bytes;
}

bool SameLines(const std::vector<Store::Line>& a, const std::vector<Store::Line>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].raw != b[i].raw) return false;
  return true;
}

// The hive and key of a section header, as the store addresses them.
bool SplitHeader(const std::string& header, std::string& hive, std::string& key) {
  size_t slash = header.find('\\');
  if (slash == std::string::npos) return false;
  hive = header.substr(0, slash);
  key = header.substr(slash);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Store::Document doc;
  if (Store::Parse(bytes, doc) != Store::ParseResult::Ok) return 0;
  std::string once = Store::Format(doc);
  Store::Document again;
  if (Store::Parse(once, again) != Store::ParseResult::Ok) zvfuzz::Fail("formatted text does not parse");
  if (Store::Format(again) != once) zvfuzz::Fail("format/parse round trip is not stable");
  // The writer may put the version line in front of a file that lacked it; the sections stay.
  if (doc.sections.size() != again.sections.size()) zvfuzz::Fail("round trip changed the sections");
  for (size_t s = 0; s < doc.sections.size(); ++s) {
    if (doc.sections[s].header != again.sections[s].header ||
        !SameLines(doc.sections[s].lines, again.sections[s].lines))
      zvfuzz::Fail("round trip changed a section");
    for (const auto& line : doc.sections[s].lines) {
      if (line.name.empty()) continue;
      auto value = Store::DecodeValue(line.raw);
      if (!value) continue;
      auto back = Store::DecodeValue(Store::EncodeValue(*value));
      if (!back || !SameValue(*value, *back)) zvfuzz::Fail("value round trip");
    }
  }

  // A save through the store: one new text value, taken from the input itself, line breaks and all.
  std::filesystem::path file = zvfuzz::WriteInput(data, size, "fuzz.reg");
  Store store(file);
  bool readable = store.Reload() && !store.LoadFailed();
  zvfuzz::RemoveSetAsideFiles();
  if (!readable) return 0;
  // Settings text comes from C strings: anything but a NUL.
  std::string text = bytes.substr(0, 64);
  std::erase(text, '\0');
  if (!store.WriteString(Store::kMachine, "\\Software\\Fuzz", "Written", text)) return 0;
  Store reread(file);
  reread.Reload();
  std::string got;
  if (!reread.ReadString(Store::kMachine, "\\Software\\Fuzz", "Written", got) || got != text)
    zvfuzz::Fail("written text does not read back");
  for (const auto& section : doc.sections) {
    std::string hive, key;
    if (!SplitHeader(section.header, hive, key) || (hive == Store::kMachine && key == "\\Software\\Fuzz")) continue;
    for (const auto& line : section.lines) {
      if (line.name.empty()) continue;
      auto before = store.Read(hive, key, line.name);
      auto after = reread.Read(hive, key, line.name);
      if (before.has_value() != after.has_value() || (before && !SameValue(*before, *after)))
        zvfuzz::Fail("a save changed a value it did not write");
    }
  }

  ConfigKey key(reread);
  RegistrySettings settings;
  settings.LoadRegistrySettings(key, 0.0);
  if (!(settings.PlotScale >= 0.001 && settings.PlotScale <= 1.5) || settings.NumRangeRings < 0 ||
      settings.NumRangeRings > 40 || !(std::fabs(settings.Latitude) <= 90))
    zvfuzz::Fail("a setting outside its range");
  if (!settings.SaveRegistrySettings(key)) return 0;
  const std::string saved = zvfuzz::ReadAll(file);
  Store third(file);
  third.Reload();
  ConfigKey thirdKey(third);
  RegistrySettings back;
  back.LoadRegistrySettings(thirdKey, 0.0);
  if (!back.SaveRegistrySettings(thirdKey)) zvfuzz::Fail("second save of the settings failed");
  if (zvfuzz::ReadAll(file) != saved) zvfuzz::Fail("saved settings load back different");
  return 0;
}
