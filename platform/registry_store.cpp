#include "platform/registry_store.h"

#include "platform/home_dir.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string SectionHeader(const std::string& hive, const std::string& key) {
  std::string k = key;
  if (!k.empty() && k.front() != '\\') k.insert(k.begin(), '\\');
  return hive + k;
}

// Reads a quoted registry string starting at s[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(const std::string& s, size_t& pos, std::string& out) {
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
  return false;
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size) {
  std::string tmpl = (path.parent_path() / (path.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok) {
    fchmodat(AT_FDCWD, tmpl.c_str(), 0644, 0);
    ok = ::rename(tmpl.c_str(), path.c_str()) == 0;
  }
  if (!ok) ::unlink(tmpl.c_str());
  return ok;
}

RegistryStore::RegistryStore(std::filesystem::path file) : file_(std::move(file)) { Reload(); }

std::filesystem::path RegistryStore::DefaultPath() {
  return XdgBaseDir("XDG_CONFIG_HOME", ".config") / "Mirevant" / "ZarvaneVesk.reg";
}

bool RegistryStore::Reload() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  sections_.clear();
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return true;
  std::ifstream in(file_, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), {});
  sections_ = Parse(text);
  return true;
}

std::vector<RegistryStore::Section> RegistryStore::Parse(const std::string& text) {
  std::vector<Section> sections;
  std::istringstream in(text);
  std::string line;
  std::string pending;
  auto flush = [&](const std::string& full) {
    if (full.empty()) return;
    if (full.front() == '[') {
      size_t end = full.find(']');
      sections.push_back(Section{full.substr(1, end == std::string::npos ? std::string::npos : end - 1), {}});
      return;
    }
    if (sections.empty()) return;  // the version line and anything before the first section
    std::string name;
    size_t pos = 0;
    if (full.front() == '@') {
      name = "@";
      pos = 1;
    } else if (!ReadQuoted(full, pos, name)) {
      return;
    }
    if (pos >= full.size() || full[pos] != '=') return;
    sections.back().lines.emplace_back(name, full.substr(pos + 1));
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Long hex values continue on the next line after a trailing backslash.
    if (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos) {
      pending += line.substr(0, line.size() - 1);
      continue;
    }
    if (!pending.empty()) {
      size_t first = line.find_first_not_of(" \t");
      std::string rest = first == std::string::npos ? std::string() : line.substr(first);
      if (!rest.empty() && rest.back() == '\\') {
        pending += rest.substr(0, rest.size() - 1);
        continue;
      }
      line = pending + rest;
      pending.clear();
    }
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';') continue;
    flush(line.substr(first));
  }
  if (!pending.empty()) flush(pending);
  return sections;
}

std::string RegistryStore::Format(const std::vector<Section>& sections) {
  std::string out = "Windows Registry Editor Version 5.00\n";
  for (const Section& s : sections) {
    out += "\n[" + s.header + "]\n";
    for (const auto& [name, raw] : s.lines) {
      out += (name == "@" ? std::string("@") : Quote(name)) + "=" + raw + "\n";
    }
  }
  return out;
}

std::optional<RegistryStore::Value> RegistryStore::DecodeValue(const std::string& raw) {
  Value v;
  if (!raw.empty() && raw.front() == '"') {
    size_t pos = 0;
    if (!ReadQuoted(raw, pos, v.text)) return std::nullopt;
    v.type = Type::String;
    return v;
  }
  std::string lower = Lower(raw);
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
      // UTF-16LE text with its terminator; only the low bytes of ASCII survive, as ANSI reads would.
      v.type = Type::String;
      for (size_t k = 0; k + 1 < bytes.size(); k += 2) {
        if (bytes[k] == 0 && bytes[k + 1] == 0) break;
        v.text.push_back(static_cast<char>(bytes[k]));
      }
      return v;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::string RegistryStore::EncodeValue(const Value& v) {
  switch (v.type) {
    case Type::String:
      return Quote(v.text);
    case Type::Dword: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
      return buf;
    }
    case Type::Binary: {
      std::string out = "hex:";
      char buf[4];
      for (size_t i = 0; i < v.bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", v.bytes[i]);
        if (i) out += ",";
        out += buf;
      }
      return out;
    }
  }
  return {};
}

RegistryStore::Section* RegistryStore::FindSection(const std::string& header) {
  std::string want = Lower(header);
  for (Section& s : sections_)
    if (Lower(s.header) == want) return &s;
  return nullptr;
}

const RegistryStore::Section* RegistryStore::FindSection(const std::string& header) const {
  return const_cast<RegistryStore*>(this)->FindSection(header);
}

bool RegistryStore::KeyExists(const std::string& hive, const std::string& key) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return FindSection(SectionHeader(hive, key)) != nullptr;
}

std::optional<RegistryStore::Value> RegistryStore::Read(const std::string& hive, const std::string& key,
                                                        const std::string& name) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const Section* s = FindSection(SectionHeader(hive, key));
  if (!s) return std::nullopt;
  std::string want = Lower(name);
  for (const auto& [n, raw] : s->lines)
    if (Lower(n) == want) return DecodeValue(raw);
  return std::nullopt;
}

bool RegistryStore::ReadString(const std::string& hive, const std::string& key, const std::string& name,
                               std::string& out) const {
  auto v = Read(hive, key, name);
  if (!v || v->type != Type::String) return false;
  out = v->text;
  return true;
}

bool RegistryStore::ReadDword(const std::string& hive, const std::string& key, const std::string& name,
                              uint32_t& out) const {
  auto v = Read(hive, key, name);
  if (!v || v->type != Type::Dword) return false;
  out = v->dword;
  return true;
}

bool RegistryStore::ReadBinary(const std::string& hive, const std::string& key, const std::string& name,
                               std::vector<uint8_t>& out) const {
  auto v = Read(hive, key, name);
  if (!v || v->type != Type::Binary) return false;
  out = v->bytes;
  return true;
}

bool RegistryStore::Write(const std::string& hive, const std::string& key, const std::string& name,
                          const Value& v) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::string header = SectionHeader(hive, key);
  Section* s = FindSection(header);
  if (!s) {
    sections_.push_back(Section{header, {}});
    s = &sections_.back();
  }
  std::string raw = EncodeValue(v);
  std::string want = Lower(name);
  bool found = false;
  for (auto& [n, r] : s->lines) {
    if (Lower(n) == want) {
      r = raw;
      found = true;
      break;
    }
  }
  if (!found) s->lines.emplace_back(name, raw);
  dirty_ = true;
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

bool RegistryStore::Remove(const std::string& hive, const std::string& key, const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Section* s = FindSection(SectionHeader(hive, key));
  if (!s) return true;
  std::string want = Lower(name);
  std::erase_if(s->lines, [&](const auto& line) { return Lower(line.first) == want; });
  dirty_ = true;
  if (batchDepth_ > 0) return true;
  return SaveLocked();
}

bool RegistryStore::SaveLocked() {
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  std::string text = Format(sections_);
  lastSaveOk_ = WriteFileAtomically(file_, text.data(), text.size());
  if (lastSaveOk_) dirty_ = false;
  return lastSaveOk_;
}

RegistryStore::Batch::Batch(RegistryStore& store) : store_(store) {
  store_.mutex_.lock();
  ++store_.batchDepth_;
}

RegistryStore::Batch::~Batch() {
  if (--store_.batchDepth_ == 0 && store_.dirty_) store_.SaveLocked();
  store_.mutex_.unlock();
}
