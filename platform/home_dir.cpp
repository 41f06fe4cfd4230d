/*
 * Finds the program's home folder, from the registry's install value or else an XDG data folder,
 * and checks that files can really be written there. XdgBaseDir supplies the fallback base,
 * EnsureSubFolder makes folders below the home, and HomeDirUsable proves a folder by writing and
 * syncing one byte in a probe file.
 */
#include "platform/home_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/file_ops.h"

#include "platform/registry_store.h"

namespace {
constexpr const char* kConfigKey = "\\Software\\Mirevant\\ZarvaneVesk\\Config";
}

std::filesystem::path XdgBaseDir(const char* variable, const char* homeRelative) {
  // An empty variable counts as unset, so XDG_DATA_HOME="" falls through to $HOME.
  if (const char* xdg = std::getenv(variable); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / homeRelative;
  return "/tmp";
}

std::filesystem::path ResolveHomeDir(const RegistryStore& registry) {
  std::string inst;
  // The machine value wins over the user value; an empty value from either counts as unset and
  // falls back to the XDG folder.
  if ((registry.ReadString(RegistryStore::kMachine, kConfigKey, "InstDir", inst) ||
       registry.ReadString(RegistryStore::kUser, kConfigKey, "InstDir", inst)) &&
      !inst.empty()) {
    while (inst.size() > 1 && (inst.back() == '/' || inst.back() == '\\')) inst.pop_back();
    return inst;
  }
  std::filesystem::path dir = XdgBaseDir("XDG_DATA_HOME", ".local/share") / "zarvanevesk";
  std::error_code ec;
  // Creation errors are ignored here; HomeDirUsable is what reports a folder that cannot be made.
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::filesystem::path EnsureSubFolder(const std::filesystem::path& home, const std::string& name) {
  std::filesystem::path dir = home / name;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A creation error is forgiven when the folder exists anyway.
  if (ec && !std::filesystem::is_directory(dir, ec)) return {};
  return dir;
}

bool HomeDirUsable(const std::filesystem::path& dir, std::string& why) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Kept apart because is_directory overwrites ec, and the creation's error is the one worth
  // reporting.
  const std::error_code created = ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    why = "the folder does not exist and cannot be created";
    if (created) why += ": " + created.message();
    return false;
  }
  // A probe under our temporary prefix: one left by a crash is removed at the next start.
  std::filesystem::path probe = dir / (std::string(kOwnTempPrefix) + "probe");
  FileHandle file;
  // The reason is the call that really failed: the creation, or the opening of a probe left behind.
  switch (file.CreateExclusive(probe)) {
    case FileHandle::Create::Created:
      break;
    case FileHandle::Create::Failed:
      why = std::strerror(errno);
      return false;
    case FileHandle::Create::Exists:
      if (!file.OpenReadWrite(probe)) {
        why = std::strerror(errno);
        return false;
      }
      break;
  }
  const char byte = 'z';
  bool ok = file.WriteAt(0, &byte, 1) && file.Sync();
  // errno is taken before Close, which could change it, so why names the write or sync that
  // failed.
  int err = errno;
  // Close runs even when writing failed, and the probe is removed in every case past this point.
  ok = file.Close() && ok;
  RemoveFile(probe);
  if (!ok) why = std::strerror(err);
  return ok;
}
