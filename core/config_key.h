#pragma once
#include <cstdint>
#include <string>

class RegistryStore;

// The program's settings key "\Software\Mirevant\ZarvaneVesk\Config" with the typed access routines:
// text as REG_SZ, integers and colours as REG_DWORD, bools as 0/1, floats as 8-byte REG_BINARY.
// A value of another type or length reads as missing; the save that replaces it keeps a copy first.
class ConfigKey {
 public:
  static constexpr const char* kKeyPath = "\\Software\\Mirevant\\ZarvaneVesk\\Config";
  static constexpr double kMissingFloat = -99999.0;
  static constexpr int32_t kMissingInt = -99999;

  explicit ConfigKey(RegistryStore& store) : store_(store) {}
  RegistryStore& Store() { return store_; }

  void RegReadString(const std::string& name, std::string& out) const;   // missing: empty
  void RegReadFloat(const std::string& name, double& out) const;         // missing: kMissingFloat
  void RegReadInteger(const std::string& name, int32_t& out) const;      // missing: kMissingInt
  void RegReadBool(const std::string& name, bool& out, bool def) const;  // missing: def
  bool RegWriteString(const std::string& name, const std::string& value);
  bool RegWriteFloat(const std::string& name, double value);
  bool RegWriteInteger(const std::string& name, int32_t value);
  bool RegWriteBool(const std::string& name, bool value);

 private:
  RegistryStore& store_;
};
