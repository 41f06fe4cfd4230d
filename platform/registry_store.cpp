/*
 * Keeps settings in a registry-export text file of a version line, bracketed key headers and
 * "name"=value lines, and edits it so that each line it does not change stays byte for byte. Parse
 * splits the decoded text into a preamble and sections, each with a case-insensitive hash index
 * from value name to line. Read, Write and Remove take the recursive mutex and work on doc_. Each
 * write is applied to doc_ at once and queued in pending_. SaveLocked rereads the file, replays
 * the queue on top unless the bytes are the ones last loaded, writes the text and drops the queue,
 * while Batch defers saving to its end.
 */
#include "platform/registry_store.h"

#include "platform/home_dir.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

// Casts to unsigned char first, since tolower on a negative char from a high byte is undefined;
// headers and names are compared through this.
std::string Lower(std::string_view in) {
  std::string s(in);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Adds a backslash only when the key lacks one: hive "HKCU" with key "Software\A" gives
// "HKCU\Software\A"; an empty key leaves the hive alone.
std::string SectionHeader(const std::string& hive, const std::string& key) {
  std::string k = key;
  if (!k.empty() && k.front() != '\\') k.insert(k.begin(), '\\');
  return hive + k;
}

// Reads a quoted registry string starting at s[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(std::string_view s, size_t& pos, std::string& out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  ++pos;
  out.clear();
  while (pos < s.size()) {
    char c = s[pos++];
    if (c == '\\' && pos < s.size()) {
      out.push_back(s[pos++]);
    } else if (c == '"') {
      return true;
    } else {
      out.push_back(c);
    }
  }
  // The text ran out before a closing quote, so this is not a quoted string.
  return false;
}

// Inverse of ReadQuoted: only quotes and backslashes are escaped, so the name a"b is written
// "a\"b" and reads back unchanged.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

constexpr const char* kVersionLine = "Windows Registry Editor Version 5.00";

std::string_view StripCr(std::string_view s) { return !s.empty() && s.back() == '\r' ? s.substr(0, s.size() - 1) : s; }

// All-blank input gives an empty view; otherwise b >= a and the length is at least 1.
std::string_view Trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Text is kept as bytes; in UTF-16 a byte that is not part of valid UTF-8 travels as a lone low
// surrogate U+DC80..U+DCFF, so that any byte string survives the trip exactly.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp >= 0xDC80 && cp <= 0xDCFF) {
    // An escaped byte: U+DCE9 turns back into the single byte 0xE9.
    out.push_back(static_cast<char>(cp - 0xDC00));
  } else if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // Two bytes for U+0080..U+07FF: U+00E9 gives 0xC3 0xA9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // Four bytes for code points above U+FFFF, which only come from a surrogate pair.
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// UTF-16 code units to bytes; false on a lone surrogate other than an escaped byte.
bool Utf16ToBytes(const std::vector<uint16_t>& units, std::string& out) {
  out.clear();
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t u = units[i];
    // A high surrogate needs a low one after it; D83D DE00 combines as 0x10000 + 0x3D*1024 + 0x200
    // = U+1F600.
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
      u = 0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00u);
    } else if (u >= 0xDC00 && u <= 0xDFFF && !(u >= 0xDC80 && u <= 0xDCFF)) {
      return false;
    }
    AppendUtf8(out, u);
  }
  return true;
}

// Length of the valid UTF-8 sequence at s[i], 0 when the byte does not start one.
size_t Utf8SequenceAt(const std::string& s, size_t i, uint32_t& cp) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  // The lead byte sets the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a continuation
  // byte or 0xF8 and up starts nothing.
  size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  // A sequence cut short by the end of the string counts as invalid.
  if (n == 0 || i + n > s.size()) return 0;
  cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3Fu);
  }
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms (C0 80 is below the two-byte minimum 0x80), values past U+10FFFF and encoded
  // surrogates are refused. Refusing ED B2 80 (U+DC80) matters: accepted, it would come back as
  // the single byte 0x80, whereas escaped byte by byte it round-trips exactly.
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

std::vector<uint16_t> BytesToUtf16(const std::string& s) {
  std::vector<uint16_t> units;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    size_t n = Utf8SequenceAt(s, i, cp);
    // Only bytes 0x80..0xFF can land here, since every byte below 0x80 is a valid sequence; a lone
    // 0xE9 becomes the unit DCE9.
    if (n == 0) {
      units.push_back(static_cast<uint16_t>(0xDC00 + static_cast<unsigned char>(s[i])));
      ++i;
      continue;
    }
    // Code points above U+FFFF split into a pair: U+1F600 gives D83D DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(cp));
    }
    i += n;
  }
  return units;
}

// Every mark at the start, not just the first: the writer puts none, so a second one kept as text would
// read back as a mark and change the file on the next save.
void StripByteOrderMarks(std::string& text) {
  size_t skip = 0;
  while (text.compare(skip, 3, "\xEF\xBB\xBF") == 0) skip += 3;
  text.erase(0, skip);
}

// The file's bytes as UTF-8 text; false when they cannot be decoded.
bool DecodeFileText(const std::string& bytes, std::string& text) {
  auto unit = [&](size_t i, bool le) {
    uint8_t a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    return static_cast<uint16_t>(le ? a | b << 8 : b | a << 8);
  };
  // Only bytes that start with FF FE (little-endian) or FE FF (big-endian) are read as UTF-16; the
  // mark itself becomes no unit.
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    bool le = bytes[0] == '\xFF';
    // An odd byte count cannot be whole UTF-16 units.
    if (bytes.size() % 2 != 0) return false;
    std::vector<uint16_t> units;
    for (size_t i = 2; i < bytes.size(); i += 2) units.push_back(unit(i, le));
    if (!Utf16ToBytes(units, text)) return false;
    // A U+FEFF right after the UTF-16 mark decodes to EF BB BF and is stripped here as well.
    StripByteOrderMarks(text);
    return text.find('\0') == std::string::npos;
  }
  // Anything else is taken as bytes as they stand; invalid UTF-8 is not refused here.
  text = bytes;
  StripByteOrderMarks(text);
  // A text file holds no NUL: this is UTF-16 without its mark, or not text at all.
  return text.find('\0') == std::string::npos;
}

// Two lowercase digits per byte, comma-separated after the prefix: {0x01, 0xAB} with "hex:" gives
// "hex:01,ab", and no bytes give the prefix alone; buf holds two digits and the terminator.
std::string Hex(const std::vector<uint8_t>& bytes, const char* prefix) {
  std::string out = prefix;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    if (i) out += ",";
    out += buf;
  }
  return out;
}

// FNV-1a over lowercased bytes, so names differing only in case hash alike, as SameName and the
// index require.
uint32_t NameHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ static_cast<unsigned char>(std::tolower(c))) * 16777619u;
  return h;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Compares every field whatever the type; an empty optional never matches.
bool SameValue(const RegistryStore::Value& a, const std::optional<RegistryStore::Value>& b) {
  return b && a.type == b->type && a.text == b->text && a.dword == b->dword && a.bytes == b->bytes;
}

}  // namespace

size_t RegistryStore::NameIndex::Find(const std::vector<Line>& lines, std::string_view name) const {
  if (slots_.empty()) return kNone;
  const uint32_t h = NameHash(name);
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask; slots_[i].second != 0; i = (i + 1) & mask)
    if (slots_[i].first == h && SameName(lines[slots_[i].second - 1].name, name)) return slots_[i].second - 1;
  return kNone;
}

// The smallest power of two from 16 that is at least twice the names, e.g. 100 names give 256; the
// table only grows here.
void RegistryStore::NameIndex::Reserve(size_t names) {
  if (names == 0) return;
  size_t size = 16;
  while (size < names * 2) size *= 2;
  if (size > slots_.size()) Grow(size);
}

// Reinserts each used slot by its stored hash, so no name is hashed again; size must be a power of
// two for the mask.
void RegistryStore::NameIndex::Grow(size_t size) {
  std::vector<std::pair<uint32_t, uint32_t>> old = std::move(slots_);
  slots_.assign(size, {0, 0});
  const size_t mask = slots_.size() - 1;
  for (const auto& slot : old) {
    if (slot.second == 0) continue;
    size_t i = slot.first & mask;
    while (slots_[i].second != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

// Grows before inserting: an empty table gets 16 slots, and with 16 slots the ninth name doubles
// it to 32. A name already present, in any case, is pointed at the new line, so the later of two
// lines with one name wins.
void RegistryStore::NameIndex::Set(const std::vector<Line>& lines, size_t at) {
  if ((used_ + 1) * 2 > slots_.size()) Grow(std::max<size_t>(16, slots_.size() * 2));
  const std::string& name = lines[at].name;
  const uint32_t h = NameHash(name);
  const size_t mask = slots_.size() - 1;
  size_t i = h & mask;
  for (; slots_[i].second != 0; i = (i + 1) & mask) {
    if (slots_[i].first == h && SameName(lines[slots_[i].second - 1].name, name)) {
      slots_[i].second = static_cast<uint32_t>(at + 1);
      return;
    }
  }
  slots_[i] = {h, static_cast<uint32_t>(at + 1)};
  ++used_;
}

// Needed after lines are erased, since stored positions after an erased line would be off.
void RegistryStore::NameIndex::Rebuild(const std::vector<Line>& lines) {
  slots_.clear();
  used_ = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].name.empty()) Set(lines, i);
}

// Loads at once; a failed load is recorded in loadFailed_, not thrown.
RegistryStore::RegistryStore(std::filesystem::path file) : file_(std::move(file)) { Reload(); }

std::filesystem::path RegistryStore::DefaultPath() {
  return XdgBaseDir("XDG_CONFIG_HOME", ".config") / "Mirevant" / "ZarvaneVesk.reg";
}

// Takes no lock: each caller already holds mutex_.
void RegistryStore::Notice(std::string text) { notices_.push_back(std::move(text)); }

// Hands over the messages gathered so far and empties the list, so each is reported once.
std::vector<std::string> RegistryStore::TakeNotices() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return std::exchange(notices_, {});
}

RegistryStore::LoadResult RegistryStore::LoadFile(Document& doc, bool sameAsLoaded) {
  doc = Document{};
  std::string bytes;
  switch (ReadWholeFile(file_, bytes, kDefaultReadCapBytes)) {
    case ReadResult::Missing:
      // No file yet: an empty document, and the first save creates the file.
      return LoadResult::Ok;
    case ReadResult::Failed:
      return LoadResult::Unreadable;
    case ReadResult::Ok:
      break;
  }
  // Bytes equal to those doc_ was read from mean the file is untouched, so doc_ with its edits can
  // be written as it is; an empty file never qualifies.
  if (sameAsLoaded && !loadedBytes_.empty() && bytes == loadedBytes_) return LoadResult::Unchanged;
  ParseResult parsed = Parse(bytes, doc);
  if (parsed == ParseResult::Ok) {
    // Only a load into doc_ records its bytes, so a merge load in SaveLocked leaves loadedBytes_
    // alone.
    if (&doc == &doc_) loadedBytes_ = std::move(bytes);
    return LoadResult::Ok;
  }
  // Drops whatever Parse left in doc, so settings start from their defaults.
  doc = Document{};
  const char* why = parsed == ParseResult::Undecodable ? "could not be decoded" : "could not be parsed";
  std::filesystem::path aside = MoveAsideAsBad(file_);
  // NotMovedAside makes Reload set loadFailed_, which blocks all saves, so the bad file is never
  // overwritten.
  if (aside.empty()) {
    Notice("The settings file " + file_.string() + " " + why + " and could not be moved aside; settings are not saved");
    return LoadResult::NotMovedAside;
  }
  Notice("The settings file " + file_.string() + " " + why + "; it was kept as " + aside.string() +
         " and the settings start from their defaults");
  // The bad file no longer stands at file_, so an empty document is a true reading of it.
  return LoadResult::Ok;
}

// Discards unsaved edits and unusable marks, then reads the file again; any result but Ok sets
// loadFailed_, and SaveLocked refuses to write until a later Reload succeeds.
bool RegistryStore::Reload() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  pending_.clear();
  damagedInDoc_.clear();
  unusable_.clear();
  loadedBytes_.clear();
  LoadResult r = LoadFile(doc_);
  loadFailed_ = r != LoadResult::Ok;
  if (r == LoadResult::Unreadable) {
    Notice("The settings file " + file_.string() + " cannot be read; it is left as it is and settings are not saved");
  }
  return !loadFailed_;
}

RegistryStore::ParseResult RegistryStore::Parse(const std::string& bytes, Document& doc) {
  doc = Document{};
  std::string text;
  if (!DecodeFileText(bytes, text)) return ParseResult::Undecodable;
  std::vector<std::string_view> rawLines;
  const std::string_view all = text;
  const size_t firstEnd = all.find('\n');
  // The line end is taken from the first line only: "a\r\nb\n" counts as CRLF, and lines written
  // anew get \r\n.
  doc.crlf = firstEnd != std::string_view::npos && firstEnd > 0 && all[firstEnd - 1] == '\r';
  // Splits on \n alone, so each piece keeps its \r; text ending in \n gives no empty last piece,
  // and Format's newline after each kept line restores the text.
  for (size_t at = 0; at < all.size();) {
    size_t nl = all.find('\n', at);
    if (nl == std::string_view::npos) nl = all.size();
    rawLines.push_back(all.substr(at, nl - at));
    at = nl + 1;
  }
  // Set by any line that is not blank, a comment, a version line or a key header.
  bool meaningful = false;
  // Lines before the first header go to the preamble, later ones to the last section.
  auto target = [&]() -> std::vector<Line>& { return doc.sections.empty() ? doc.preamble : doc.sections.back().lines; };
  auto keep = [&](std::string verbatim) { target().push_back(Line{{}, {}, std::move(verbatim)}); };
  std::string joined;
  for (size_t i = 0; i < rawLines.size(); ++i) {
    std::string verbatim(rawLines[i]);
    std::string_view line = StripCr(rawLines[i]);
    // Long hex values continue on the next line after a trailing backslash.
    // A key line never continues: its "]" ends it whatever follows.
    if (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string_view::npos && Trim(line).front() != '[') {
      joined.assign(line.substr(0, line.size() - 1));
      while (i + 1 < rawLines.size()) {
        std::string_view next = StripCr(rawLines[++i]);
        verbatim += '\n';
        verbatim += rawLines[i];
        size_t first = next.find_first_not_of(" \t");
        std::string_view rest = first == std::string_view::npos ? std::string_view() : next.substr(first);
        bool more = !rest.empty() && rest.back() == '\\';
        joined += more ? rest.substr(0, rest.size() - 1) : rest;
        if (!more) break;
      }
      line = joined;
    }
    std::string_view t = Trim(line);
    // Such lines are kept as they stand and do not make the text meaningful.
    if (t.empty() || t.front() == ';' || t == kVersionLine || t == "REGEDIT4") {
      keep(std::move(verbatim));
      continue;
    }
    if (t.front() == '[') {
      // The last bracket closes the header, so [a]b] is the key a]b.
      size_t end = t.rfind(']');
      if (end != std::string_view::npos && end > 0) {
        std::string header(t.substr(1, end - 1));
        // Each lowercased header lists all its sections in file order, so a key repeated in the
        // file keeps every copy.
        doc.sectionsOf[Lower(header)].push_back(doc.sections.size());
        doc.sections.push_back(Section{std::move(header), std::move(verbatim), {}, {}});
        // Room for the lines up to the next key at once: a million values are not moved again and again.
        size_t next = i + 1;
        while (next < rawLines.size() && !Trim(rawLines[next]).starts_with('[')) ++next;
        doc.sections.back().lines.reserve(next - i - 1);
        doc.sections.back().index.Reserve(next - i - 1);
        continue;
      }
      meaningful = true;
      keep(std::move(verbatim));  // no closing bracket: not a key, kept as it stands
      continue;
    }
    meaningful = true;
    std::string name;
    size_t pos = 0;
    // @ is the default value and takes no quotes; any other name must be quoted and non-empty, or
    // the line is kept as text.
    if (t.front() == '@') {
      name = "@";
      pos = 1;
    } else if (!ReadQuoted(t, pos, name) || name.empty()) {
      keep(std::move(verbatim));
      continue;
    }
    // Without = after the name, or before any key header, the line is no value and is kept as
    // text.
    if (pos >= t.size() || t[pos] != '=' || doc.sections.empty()) {
      keep(std::move(verbatim));
      continue;
    }
    Section& section = doc.sections.back();
    // raw is the undecoded text after =; DecodeValue reads it on demand, so an unreadable value
    // still survives a save.
    section.lines.push_back(Line{std::move(name), std::string(t.substr(pos + 1)), std::move(verbatim)});
    // A later line of the same name replaces the earlier one in the index, as the last one wins on
    // import.
    section.index.Set(section.lines, section.lines.size() - 1);
  }
  // Text with content but not one key in it is not a settings file.
  if (meaningful && doc.sections.empty()) return ParseResult::Unparsable;
  return ParseResult::Ok;
}

std::string RegistryStore::Format(const Document& doc) {
  std::string out;
  // A kept line carries its own carriage return; a line written anew takes the file's line end.
  const std::string_view newEnd = doc.crlf ? "\r\n" : "\n";
  auto keep = [&out](std::string_view verbatim) { out.append(verbatim).push_back('\n'); };
  auto append = [&out, newEnd](std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    out.append(a).append(b).append(c).append(newEnd);
  };
  auto endsInBlankLine = [&out] {
    return (out.size() >= 2 && out.compare(out.size() - 2, 2, "\n\n") == 0) ||
           (out.size() >= 3 && out.compare(out.size() - 3, 3, "\n\r\n") == 0);
  };
  // A document with no preamble, a new one included, begins with the version line.
  if (doc.preamble.empty()) append(kVersionLine);
  for (const Line& l : doc.preamble) keep(l.verbatim);
  for (const Section& s : doc.sections) {
    // A section created by Apply has no header line; it is written anew after a blank line unless
    // the output already ends in one.
    if (s.headerLine.empty()) {
      if (!endsInBlankLine()) out.append(newEnd);
      append("[", s.header, "]");
    } else {
      keep(s.headerLine);
    }
    for (const Line& l : s.lines) {
      // A named line whose verbatim Apply cleared is rebuilt from name and raw; every other line
      // is written as read.
      if (!l.verbatim.empty() || l.name.empty()) {
        keep(l.verbatim);
      } else {
        append(l.name == "@" ? std::string("@") : Quote(l.name), "=", l.raw);
      }
    }
  }
  // A kept line that starts like a UTF-16 mark would make the reader take the whole file for UTF-16:
  // a UTF-8 mark in front keeps it UTF-8.
  if (out.rfind("\xFE\xFF", 0) == 0 || out.rfind("\xFF\xFE", 0) == 0) out.insert(0, "\xEF\xBB\xBF");
  return out;
}

// Returns nullopt for any text it cannot read as one of the three types.
std::optional<RegistryStore::Value> RegistryStore::DecodeValue(const std::string& raw) {
  Value v;
  // A quoted string; anything after its closing quote is ignored.
  if (!raw.empty() && raw.front() == '"') {
    size_t pos = 0;
    if (!ReadQuoted(raw, pos, v.text)) return std::nullopt;
    v.type = Type::String;
    return v;
  }
  std::string lower = Lower(raw);
  // The prefix in any case, then one to eight hex digits: "dword:0000002a" gives 42; an empty
  // body, a ninth digit, a sign or a space fails, so the value fits in 32 bits.
  if (lower.rfind("dword:", 0) == 0) {
    std::string digits = raw.substr(6);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    for (char c : digits)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    v.type = Type::Dword;
    v.dword = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
    return v;
  }
  if (lower.rfind("hex", 0) == 0) {
    // Only the kinds hex and hex(2) are understood; any other text before the colon gives nullopt.
    size_t colon = raw.find(':');
    if (colon == std::string::npos) return std::nullopt;
    // hex: is REG_BINARY; hex(2): is an expandable string, read as text like the system does.
    std::string kind = lower.substr(0, colon);
    std::vector<uint8_t> bytes;
    std::string body = raw.substr(colon + 1);
    size_t i = 0;
    while (i < body.size()) {
      while (i < body.size() && (body[i] == ',' || body[i] == ' ' || body[i] == '\t')) ++i;
      if (i >= body.size()) break;
      if (i + 1 >= body.size() || !std::isxdigit(static_cast<unsigned char>(body[i])) ||
          !std::isxdigit(static_cast<unsigned char>(body[i + 1])))
        return std::nullopt;
      bytes.push_back(static_cast<uint8_t>(std::strtoul(body.substr(i, 2).c_str(), nullptr, 16)));
      i += 2;
    }
    if (kind == "hex") {
      v.type = Type::Binary;
      v.bytes = std::move(bytes);
      return v;
    }
    if (kind == "hex(2)") {
      // UTF-16LE text up to its terminator, decoded whole (the writer's form for text with line breaks).
      std::vector<uint16_t> units;
      // Little-endian units up to the first 0000; an odd last byte is ignored.
      for (size_t k = 0; k + 1 < bytes.size(); k += 2) {
        uint16_t u = static_cast<uint16_t>(bytes[k] | bytes[k + 1] << 8);
        if (u == 0) break;
        units.push_back(u);
      }
      // Units that are not valid UTF-16, byte escapes aside, make the value unreadable.
      if (!Utf16ToBytes(units, v.text)) return std::nullopt;
      v.type = Type::String;
      return v;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::string RegistryStore::EncodeValue(const Value& v) {
  switch (v.type) {
    case Type::String: {
      // A line break cannot stand in a quoted value: such text goes as UTF-16LE in the hex(2) form.
      if (v.text.find_first_of("\r\n") == std::string::npos) return Quote(v.text);
      std::vector<uint8_t> bytes;
      // Low byte first, then a 0000 terminator: "a\nb" gives hex(2):61,00,0a,00,62,00,00,00; bytes
      // that are not UTF-8 travel as DCxx units and DecodeValue restores them.
      for (uint16_t u : BytesToUtf16(v.text)) {
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
      }
      bytes.push_back(0);
      bytes.push_back(0);
      return Hex(bytes, "hex(2):");
    }
    case Type::Dword: {
      char buf[16];
      // Always eight lowercase digits: 42 gives dword:0000002a, 15 characters with the terminator.
      std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
      return buf;
    }
    case Type::Binary:
      return Hex(v.bytes, "hex:");
  }
  return {};
}

RegistryStore::Section* RegistryStore::FindSection(const std::string& header) {
  auto it = doc_.sectionsOf.find(Lower(header));
  // The first section of a repeated key is enough, since callers ask only whether the key exists.
  return it == doc_.sectionsOf.end() ? nullptr : &doc_.sections[it->second.front()];
}

const RegistryStore::Section* RegistryStore::FindSection(const std::string& header) const {
  // The non-const overload only looks up, so the const one reuses it.
  return const_cast<RegistryStore*>(this)->FindSection(header);
}

bool RegistryStore::KeyExists(const std::string& hive, const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return FindSection(SectionHeader(hive, key)) != nullptr;
}

const RegistryStore::Line* RegistryStore::FindLine(const std::string& hive, const std::string& key,
                                                  const std::string& name) const {
  // Caller holds mutex_; the pointer is into doc_ and holds only while doc_ is unchanged.
  auto sections = doc_.sectionsOf.find(Lower(SectionHeader(hive, key)));
  if (sections == doc_.sectionsOf.end()) return nullptr;
  // The last line of a name counts, as when the file is imported: a key that stands twice in the file
  // is one key, and its later section wins. Saves write into that same line or section.
  for (auto index = sections->second.rbegin(); index != sections->second.rend(); ++index) {
    const Section& sec = doc_.sections[*index];
    if (size_t line = sec.index.Find(sec.lines, name); line != NameIndex::kNone) return &sec.lines[line];
  }
  return nullptr;
}

std::optional<RegistryStore::Value> RegistryStore::Read(const std::string& hive, const std::string& key,
                                                        const std::string& name) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const Line* line = FindLine(hive, key, name);
  // A line that is present but cannot be decoded reads as absent.
  return line ? DecodeValue(line->raw) : std::nullopt;
}

void RegistryStore::MarkUnusable(const std::string& hive, const std::string& key, const std::string& name) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The mark is the lowercased key and name with the exact raw text, so it stops matching once
  // that text changes in the file.
  if (const Line* line = FindLine(hive, key, name))
    unusable_.emplace(Lower(SectionHeader(hive, key)), Lower(line->name), line->raw);
}

namespace {
// A value of the type wanted, or none; one of another type is marked unusable.
std::optional<RegistryStore::Value> ReadTyped(const RegistryStore& store, const std::string& hive,
                                              const std::string& key, const std::string& name,
                                              RegistryStore::Type type) {
  std::optional<RegistryStore::Value> v = store.Read(hive, key, name);
  if (!v || v->type == type) return v;
  // Wrong type: marked, so that a later write over it copies the file aside first.
  store.MarkUnusable(hive, key, name);
  return std::nullopt;
}
}  // namespace

bool RegistryStore::ReadString(const std::string& hive, const std::string& key, const std::string& name,
                               std::string& out) const {
  auto v = ReadTyped(*this, hive, key, name, Type::String);
  if (!v) return false;
  out = v->text;
  return true;
}

bool RegistryStore::ReadDword(const std::string& hive, const std::string& key, const std::string& name,
                              uint32_t& out) const {
  auto v = ReadTyped(*this, hive, key, name, Type::Dword);
  if (!v) return false;
  out = v->dword;
  return true;
}

bool RegistryStore::ReadBinary(const std::string& hive, const std::string& key, const std::string& name,
                               std::vector<uint8_t>& out) const {
  auto v = ReadTyped(*this, hive, key, name, Type::Binary);
  if (!v) return false;
  out = v->bytes;
  return true;
}

// Applies one write, or a removal when raw is empty, and returns the names of replaced or removed
// lines that could not be decoded or were marked unusable.
std::vector<std::string> RegistryStore::Apply(Document& doc, const PendingWrite& w, const UnusableLines& unusable) {
  std::vector<std::string> damaged;
  std::string want = Lower(w.header);
  auto lost = [&](const Line& l) { return !DecodeValue(l.raw) || unusable.count({want, Lower(l.name), l.raw}) > 0; };
  auto sections = doc.sectionsOf.find(want);
  if (sections == doc.sectionsOf.end()) {
    // Removing from a key that is not there changes nothing.
    if (!w.raw) return damaged;
    doc.sectionsOf[want].push_back(doc.sections.size());
    doc.sections.push_back(Section{w.header, {}, {}, {}});
    sections = doc.sectionsOf.find(want);
  }
  // Writes go to the key's last section, the one FindLine searches first.
  Section* s = &doc.sections[sections->second.back()];
  std::string name = Lower(w.name);
  if (!w.raw) {
    // From every section of the key, or an earlier copy would read again.
    for (size_t index : sections->second) {
      Section& sec = doc.sections[index];
      if (sec.index.Find(sec.lines, name) == NameIndex::kNone) continue;
      // Removes every line of the name in this section, not only the indexed one, so duplicates go
      // too.
      std::erase_if(sec.lines, [&](const Line& l) {
        if (l.name.empty() || Lower(l.name) != name) return false;
        if (lost(l)) damaged.push_back(l.name);
        return true;
      });
      // Erasing shifts later lines, so their indexed positions are rebuilt.
      sec.index.Rebuild(sec.lines);
    }
    return damaged;
  }
  if (size_t at = s->index.Find(s->lines, name); at != NameIndex::kNone) {
    Line& found = s->lines[at];
    std::optional<Value> old = DecodeValue(found.raw);
    if (old && SameValue(*old, DecodeValue(*w.raw))) return damaged;  // the same value: the line stays byte for byte
    if (lost(found)) damaged.push_back(found.name);
    // A line read with \r is rebuilt at once with its \r; otherwise verbatim is cleared and Format
    // writes the line with the file's line end.
    bool crlf = !found.verbatim.empty() && found.verbatim.back() == '\r';
    found.raw = *w.raw;
    found.verbatim = crlf ? (found.name == "@" ? std::string("@") : Quote(found.name)) + "=" + found.raw + "\r" : "";
    return damaged;
  }
  // A new value goes behind the last value of its key, before trailing blank lines. Only blank lines
  // move, so the index of every named line stays as it is.
  size_t at = s->lines.size();
  while (at > 0 && s->lines[at - 1].name.empty() && Trim(s->lines[at - 1].verbatim).empty()) --at;
  // A kept line that ends in an open continuation would swallow the new line: an empty line closes it.
  const std::string* before = at > 0 ? &s->lines[at - 1].verbatim : s->headerLine.empty() ? nullptr : &s->headerLine;
  if (before && !StripCr(*before).empty() && StripCr(*before).back() == '\\') {
    // The empty line takes \r in a CRLF file so it ends like its neighbours.
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), Line{{}, {}, doc.crlf ? "\r" : ""});
    ++at;
  }
  // An empty verbatim makes Format build the line from name and raw.
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), Line{w.name, *w.raw, {}});
  s->index.Set(s->lines, at);
  return damaged;
}

// Edits doc_ at once so reads see the value, and queues the write for SaveLocked's merge; inside a
// Batch it returns true without saving.
bool RegistryStore::Write(const std::string& hive, const std::string& key, const std::string& name,
                          const Value& v) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  PendingWrite w{SectionHeader(hive, key), name, EncodeValue(v)};
  // Kept for a save where the file is untouched and doc_ is written as it is.
  for (std::string& name : Apply(doc_, w, unusable_)) damagedInDoc_.push_back(std::move(name));
  pending_.push_back(std::move(w));
  if (batchDepth_ > 0) return true;
  return SaveLocked();
}

bool RegistryStore::WriteString(const std::string& hive, const std::string& key, const std::string& name,
                                const std::string& text) {
  Value v;
  v.type = Type::String;
  v.text = text;
  return Write(hive, key, name, v);
}

bool RegistryStore::WriteDword(const std::string& hive, const std::string& key, const std::string& name,
                               uint32_t value) {
  Value v;
  v.type = Type::Dword;
  v.dword = value;
  return Write(hive, key, name, v);
}

bool RegistryStore::WriteBinary(const std::string& hive, const std::string& key, const std::string& name,
                                const std::vector<uint8_t>& bytes) {
  Value v;
  v.type = Type::Binary;
  v.bytes = bytes;
  return Write(hive, key, name, v);
}

// Same path as Write with no raw value, which Apply takes as removal from every section of the
// key.
bool RegistryStore::Remove(const std::string& hive, const std::string& key, const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  PendingWrite w{SectionHeader(hive, key), name, std::nullopt};
  for (std::string& name : Apply(doc_, w, unusable_)) damagedInDoc_.push_back(std::move(name));
  pending_.push_back(std::move(w));
  if (batchDepth_ > 0) return true;
  return SaveLocked();
}

// Caller holds mutex_. On any failure lastSaveOk_ stays false and pending_ stays queued for the
// next save.
bool RegistryStore::SaveLocked() {
  if (pending_.empty()) return lastSaveOk_ = true;
  lastSaveOk_ = false;
  if (loadFailed_) {
    Notice("Settings not saved: " + file_.string() + " could not be read at start and is left as it is");
    return false;
  }
  // Merge: what the file holds now, with this save's writes and removals on top.
  Document merged;
  // The file is read again: if its bytes are those doc_ came from, doc_ already holds everything;
  // otherwise the queue is replayed onto the new reading, so other changes made to the file
  // meanwhile are kept.
  LoadResult r = LoadFile(merged, true);
  if (r != LoadResult::Ok && r != LoadResult::Unchanged) {
    if (r == LoadResult::Unreadable) Notice("Settings not saved: " + file_.string() + " cannot be read");
    return false;
  }
  const bool unchanged = r == LoadResult::Unchanged;
  // Unchanged: the damage found when doc_ was edited applies; otherwise it is found anew against
  // the merged document.
  std::vector<std::string> damaged = unchanged ? damagedInDoc_ : std::vector<std::string>{};
  for (size_t i = 0; !unchanged && i < pending_.size(); ++i) {
    std::vector<std::string> names = Apply(merged, pending_[i], unusable_);
    damaged.insert(damaged.end(), names.begin(), names.end());
  }
  // A line that could not be read is the user's own text (a typo, a few flipped bytes): the file as it
  // is stays as a numbered copy before this save replaces or removes such a line.
  if (!damaged.empty()) {
    std::string names;
    // Damaged a and b give the list "a", "b".
    for (const std::string& n : damaged) names += (names.empty() ? "\"" : ", \"") + n + "\"";
    std::filesystem::path copy = CopyAsideAsBad(file_);
    if (copy.empty()) {
      Notice("The settings file " + file_.string() + " has values that could not be read or used (" + names +
             ") and could not be copied aside; settings are not saved");
      return false;
    }
    Notice("The settings file " + file_.string() + " had values that could not be read or used (" + names +
           "); they are replaced by the settings in use, and the file as it was is kept as " + copy.string());
  }
  std::error_code ec;
  // A failure to create the directory shows up as the write failing.
  std::filesystem::create_directories(file_.parent_path(), ec);
  std::string text = Format(unchanged ? doc_ : merged);
  if (!WriteFileAtomically(file_, text.data(), text.size())) {
    Notice("Settings not saved: " + file_.string() + " could not be written");
    return false;
  }
  // The merged reading becomes doc_, so reads match what was written.
  if (!unchanged) doc_ = std::move(merged);
  // From here doc_ is no longer a reading of the file's bytes, only equal to it in what it means.
  loadedBytes_.clear();
  damagedInDoc_.clear();
  pending_.clear();
  lastSaveOk_ = true;
  return true;
}

// Holds mutex_ for the whole batch, so writes in it only queue and other threads wait; batches
// nest through batchDepth_.
RegistryStore::Batch::Batch(RegistryStore& store) : store_(store) {
  store_.mutex_.lock();
  ++store_.batchDepth_;
}

RegistryStore::Batch::~Batch() {
  // The outermost batch saves once for everything queued; its result goes only to lastSaveOk_,
  // since a destructor returns nothing.
  if (--store_.batchDepth_ == 0 && !store_.pending_.empty()) store_.SaveLocked();
  store_.mutex_.unlock();
}
