#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The program's settings key, kept in one text file in the registry-export format:
//   [HKEY_LOCAL_MACHINE\Software\Mirevant\ZarvaneVesk\Config]
//   "Name"="text"   "Name"=dword:0000000a   "Name"=hex:00,01,...
// Reading never creates the file. Every write rewrites it atomically and keeps every value it did not
// change, including sections of other programs.
class RegistryStore {
 public:
  enum class Type { String, Dword, Binary };
  struct Value {
    Type type = Type::String;
    std::string text;
    uint32_t dword = 0;
    std::vector<uint8_t> bytes;
  };

  static constexpr const char* kMachine = "HKEY_LOCAL_MACHINE";
  static constexpr const char* kUser = "HKEY_CURRENT_USER";

  explicit RegistryStore(std::filesystem::path file);
  // $XDG_CONFIG_HOME/Mirevant/ZarvaneVesk.reg (~/.config when unset).
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& Path() const { return file_; }
  // Whether the last rewrite of the file succeeded.
  bool LastSaveOk() const { return lastSaveOk_; }

  // Re-reads the file (a missing file is an empty store). Returns false on an unreadable file.
  bool Reload();

  // key is the path below the hive, for example "\\Software\\Mirevant\\ZarvaneVesk\\Config".
  bool KeyExists(const std::string& hive, const std::string& key) const;
  std::optional<Value> Read(const std::string& hive, const std::string& key, const std::string& name) const;
  // A value of another type reads as missing.
  bool ReadString(const std::string& hive, const std::string& key, const std::string& name,
                  std::string& out) const;
  bool ReadDword(const std::string& hive, const std::string& key, const std::string& name,
                 uint32_t& out) const;
  bool ReadBinary(const std::string& hive, const std::string& key, const std::string& name,
                  std::vector<uint8_t>& out) const;

  bool Write(const std::string& hive, const std::string& key, const std::string& name, const Value& v);
  bool WriteString(const std::string& hive, const std::string& key, const std::string& name,
                   const std::string& text);
  bool WriteDword(const std::string& hive, const std::string& key, const std::string& name, uint32_t v);
  bool WriteBinary(const std::string& hive, const std::string& key, const std::string& name,
                   const std::vector<uint8_t>& bytes);
  bool Remove(const std::string& hive, const std::string& key, const std::string& name);

  // Holds the file writes of many values back to one rewrite when the outermost batch ends.
  class Batch {
   public:
    explicit Batch(RegistryStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    RegistryStore& store_;
  };

  // Parsing and formatting, public for tests and fuzzing.
  struct Section {
    std::string header;  // text between the brackets
    std::vector<std::pair<std::string, std::string>> lines;  // (value name or "", raw text of the value)
  };
  static std::vector<Section> Parse(const std::string& text);
  static std::string Format(const std::vector<Section>& sections);
  static std::optional<Value> DecodeValue(const std::string& raw);
  static std::string EncodeValue(const Value& v);

 private:
  bool SaveLocked();
  Section* FindSection(const std::string& header);
  const Section* FindSection(const std::string& header) const;

  std::filesystem::path file_;
  mutable std::recursive_mutex mutex_;
  std::vector<Section> sections_;
  int batchDepth_ = 0;
  bool dirty_ = false;
  bool lastSaveOk_ = true;
};

// Writes bytes to path through a temporary file in the same folder, checked and renamed over the old one.
bool WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size);
