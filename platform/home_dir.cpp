#include "platform/home_dir.h"

#include <cstdlib>

#include "platform/registry_store.h"

namespace {
constexpr const char* kConfigKey = "\\Software\\Mirevant\\ZarvaneVesk\\Config";
}

std::filesystem::path XdgBaseDir(const char* variable, const char* homeRelative) {
  if (const char* xdg = std::getenv(variable); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / homeRelative;
  return "/tmp";
}

std::filesystem::path ResolveHomeDir(const RegistryStore& registry) {
  std::string inst;
  if ((registry.ReadString(RegistryStore::kMachine, kConfigKey, "InstDir", inst) ||
       registry.ReadString(RegistryStore::kUser, kConfigKey, "InstDir", inst)) &&
      !inst.empty()) {
    while (inst.size() > 1 && (inst.back() == '/' || inst.back() == '\\')) inst.pop_back();
    return inst;
  }
  std::filesystem::path dir = XdgBaseDir("XDG_DATA_HOME", ".local/share") / "zarvanevesk";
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
