#pragma once
#include <filesystem>
#include <string>

// Start at login through the desktop's autostart folder: one Desktop Entry file that starts the program.

// $XDG_CONFIG_HOME/autostart/zarvanevesk.desktop (~/.config/... when unset).
std::filesystem::path DefaultAutostartEntryPath();

// The running program's own executable; empty when it cannot be found.
std::string RunningExecutablePath();

// One argument of an Exec= line, quoted and escaped as the Desktop Entry format requires: inside double
// quotes '"', '`', '$' and '\' take a backslash, '%' is doubled, and the whole value then gets the
// string escapes of the format (a backslash doubled, control characters as \n \t \r).
std::string DesktopExecArgument(const std::string& argument);

// The entry's text for an executable and its arguments.
std::string AutostartEntryText(const std::string& executable, const std::string& arguments);

// Writes the entry (creating the folder), through a temporary file; false on any failure.
bool WriteAutostartEntry(const std::filesystem::path& entry, const std::string& executable,
                         const std::string& arguments);
// Removes the entry; an entry that is not there counts as removed.
bool RemoveAutostartEntry(const std::filesystem::path& entry);
