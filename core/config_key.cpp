/*
 * Implements ConfigKey's typed reads and writes against RegistryStore, on the machine hive under
 * kKeyPath. Reads never report failure. Instead they leave a sentinel or the caller's default in
 * out. Writes pass on the store's result.
 */
#include "core/config_key.h"

#include <cstring>
#include <vector>

#include "platform/registry_store.h"

namespace {
constexpr const char* kHive = RegistryStore::kMachine;
}

void ConfigKey::RegReadString(const std::string& name, std::string& out) const {
  if (!store_.ReadString(kHive, kKeyPath, name, out)) out.clear();
}

void ConfigKey::RegReadFloat(const std::string& name, double& out) const {
  std::vector<uint8_t> bytes;
  out = kMissingFloat;
  if (!store_.ReadBinary(kHive, kKeyPath, name, bytes)) return;
  if (bytes.size() != 8) {
    store_.MarkUnusable(kHive, kKeyPath, name);
    return;
  }
  uint64_t bits = 0;
  // Byte i holds bits 8i to 8i+7, so 1.0 (0x3FF0000000000000) is stored as 00 00 00 00 00 00 F0 3F
  // whatever the host's byte order.
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  std::memcpy(&out, &bits, 8);
}

void ConfigKey::RegReadInteger(const std::string& name, int32_t& out) const {
  uint32_t v = 0;
  // A DWORD above INT32_MAX reads as negative, e.g. 0xFFFFFFFF as -1, and a stored -99999 cannot
  // be told apart from a missing value.
  out = store_.ReadDword(kHive, kKeyPath, name, v) ? static_cast<int32_t>(v) : kMissingInt;
}

void ConfigKey::RegReadBool(const std::string& name, bool& out, bool def) const {
  uint32_t v = 0;
  out = store_.ReadDword(kHive, kKeyPath, name, v) ? v != 0 : def;
}

bool ConfigKey::RegWriteString(const std::string& name, const std::string& value) {
  return store_.WriteString(kHive, kKeyPath, name, value);
}

bool ConfigKey::RegWriteFloat(const std::string& name, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, 8);
  std::vector<uint8_t> bytes(8);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  return store_.WriteBinary(kHive, kKeyPath, name, bytes);
}

bool ConfigKey::RegWriteInteger(const std::string& name, int32_t value) {
  return store_.WriteDword(kHive, kKeyPath, name, static_cast<uint32_t>(value));
}

bool ConfigKey::RegWriteBool(const std::string& name, bool value) {
  return store_.WriteDword(kHive, kKeyPath, name, value ? 1u : 0u);
}
