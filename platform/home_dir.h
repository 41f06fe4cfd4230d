#pragma once
#include <filesystem>
#include <string>

class RegistryStore;

// An XDG base folder: the variable's value when set, else $HOME/homeRelative, else /tmp.
std::filesystem::path XdgBaseDir(const char* variable, const char* homeRelative);

// The program's home folder: the registry value "InstDir" when it is set, else
// $XDG_DATA_HOME/zarvanevesk (~/.local/share/zarvanevesk), created on first use.
std::filesystem::path ResolveHomeDir(const RegistryStore& registry);

// HOME_DIR + "/" + name, creating the sub-folder when it is missing. Returns an empty path on failure.
std::filesystem::path EnsureSubFolder(const std::filesystem::path& home, const std::string& name);

// Whether files can be created and written in dir (created when missing); why says what failed.
bool HomeDirUsable(const std::filesystem::path& dir, std::string& why);
