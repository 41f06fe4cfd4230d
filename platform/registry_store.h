#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// The program's settings key, kept in one text file in the registry-export format:
//   [HKEY_LOCAL_MACHINE\Software\Mirevant\ZarvaneVesk\Config]
//   "Name"="text"   "Name"=dword:0000000a   "Name"=hex:00,01,...
// Reading never creates the file. A save merges, as a live registry would: it reads the file again,
// applies only the writes and removals made since the last save, and rewrites it atomically, so every
// other value (edited by hand meanwhile, or of other programs) keeps what the file holds.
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
  // A value of another type reads as missing, and is marked unusable (below).
  bool ReadString(const std::string& hive, const std::string& key, const std::string& name,
                  std::string& out) const;
  bool ReadDword(const std::string& hive, const std::string& key, const std::string& name,
                 uint32_t& out) const;
  bool ReadBinary(const std::string& hive, const std::string& key, const std::string& name,
                  std::vector<uint8_t>& out) const;

  // The value stands in the file but its reader cannot use it (another type, a float of another
  // length): the reader takes its default, and a save that replaces the line keeps the file as a
  // numbered copy first and says so, as for a line that cannot be read at all.
  void MarkUnusable(const std::string& hive, const std::string& key, const std::string& name) const;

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

  // Problems met with the file since the last call (moved aside, unreadable, save skipped), each once,
  // for the log and the user.
  std::vector<std::string> TakeNotices();
  // The file existed at start but could not be read: no save may replace what it holds.
  bool LoadFailed() const { return loadFailed_; }

  // The file as lines. Every line the reader does not understand (comments, blank lines, a "[" without
  // its "]", garbage) is kept verbatim in its place, as are unchanged value lines.
  struct Line {
    std::string name;      // value name ("@" for the default value); empty for a line kept verbatim
    std::string raw;       // the value text after "=", continuation lines joined
    std::string verbatim;  // the line(s) exactly as read, without the final "\n"; empty once changed
  };
  // The last line of each value name in a section, names compared without case, so that a read or a
  // write costs the same in a file of a million values as in one of ten. One table of (hash, line)
  // pairs with open addressing: a million names are one allocation, not a million.
  class NameIndex {
   public:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t Find(const std::vector<Line>& lines, std::string_view name) const;
    // lines[at] becomes the last line of its name.
    void Set(const std::vector<Line>& lines, size_t at);
    void Rebuild(const std::vector<Line>& lines);
    void Reserve(size_t names);

   private:
    void Grow(size_t size);
    std::vector<std::pair<uint32_t, uint32_t>> slots_;  // (hash, line + 1); 0 marks a free slot
    size_t used_ = 0;
  };
  struct Section {
    std::string header;      // text between the brackets
    std::string headerLine;  // the header line as read; empty for a new section
    std::vector<Line> lines;
    NameIndex index;  // kept by Parse and by the store's writes
  };
  struct Document {
    std::vector<Line> preamble;  // the version line and anything before the first section
    std::vector<Section> sections;
    // Lower-case header -> indices of its sections in file order (a key may stand more than once).
    std::unordered_map<std::string, std::vector<size_t>> sectionsOf;
    // The file's first line ends in CR LF (a file written on Windows): lines written anew end so too.
    bool crlf = false;
  };
  enum class ParseResult { Ok, Undecodable, Unparsable };
  // Decodes UTF-8 (with or without a byte-order mark) or UTF-16 with a byte-order mark, then parses.
  static ParseResult Parse(const std::string& bytes, Document& doc);
  static std::string Format(const Document& doc);
  static std::optional<Value> DecodeValue(const std::string& raw);
  static std::string EncodeValue(const Value& v);

 private:
  struct PendingWrite {
    std::string header;
    std::string name;
    std::optional<std::string> raw;  // none: remove the value
  };
  // Lines marked unusable: (lower-case key header, lower-case value name, the line's value text). The
  // text is part of the mark, so a line the user has mended by hand since the reading is not one.
  using UnusableLines = std::set<std::tuple<std::string, std::string, std::string>>;
  // Returns the names of value lines that could not be read (or were marked unusable) and that this
  // write replaced or removed.
  static std::vector<std::string> Apply(Document& doc, const PendingWrite& w, const UnusableLines& unusable);
  // The line a read of the name finds, or none.
  const Line* FindLine(const std::string& hive, const std::string& key, const std::string& name) const;
  bool SaveLocked();
  void Notice(std::string text);
  // Reads and parses the file; a file that cannot be decoded or parsed is moved aside first.
  // Unchanged: the file holds the very bytes doc_ was read from (only when sameAsLoaded), and doc is
  // left empty: doc_ with this run's writes on top is then the merge, without reading it all again.
  enum class LoadResult { Ok, Unreadable, NotMovedAside, Unchanged };
  LoadResult LoadFile(Document& doc, bool sameAsLoaded = false);
  Section* FindSection(const std::string& header);
  const Section* FindSection(const std::string& header) const;

  std::filesystem::path file_;
  mutable std::recursive_mutex mutex_;
  Document doc_;
  std::vector<PendingWrite> pending_;
  std::string loadedBytes_;  // what doc_ was read from, until the first save
  std::vector<std::string> damagedInDoc_;  // unreadable lines the writes since the last save replaced in doc_
  mutable UnusableLines unusable_;
  std::vector<std::string> notices_;
  int batchDepth_ = 0;
  bool lastSaveOk_ = true;
  bool loadFailed_ = false;
};

#include "platform/file_ops.h"  // WriteFileAtomically, which every rewrite of a settings file uses
