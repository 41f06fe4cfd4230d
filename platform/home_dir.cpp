#include "platform/home_dir.h"

#include <cstdlib>

#include "platform/registry_store.h"

namespace {
constexpr const char* kConfigKey = "\\Software\\Mirevant\\ZarvaneVesk\\Config";
}

std::filesystem::path ResolveHomeDir(const RegistryStore& registry) {
  std::string inst;
  if ((registry.ReadString(RegistryStore::kMachine, kConfigKey, "InstDir", inst) ||
       registry.ReadString(RegistryStore::kUser, kConfigKey, "InstDir", inst)) &&
      !inst.empty()) {
    while (inst.size() > 1 && (inst.back() == '/' || inst.back() == '\\')) inst.pop_back();
    return inst;
  }
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = "/tmp";
  }
  std::filesystem::path dir = base / "zarvanevesk";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::filesystem::path EnsureSubFolder(const std::filesystem::path& home, const std::string& name) {
  std::filesystem::path dir = home / name;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec && !std::filesystem::is_directory(dir, ec)) return {};
  return dir;
}
