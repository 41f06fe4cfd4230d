/*
 * Creates and removes the login autostart Desktop Entry for the program. DefaultAutostartEntryPath
 * puts it under the XDG config folder, and RunningExecutablePath reads the program's path from
 * /proc/self/exe. AutostartEntryText builds the file with a quoted Exec line, and
 * WriteAutostartEntry creates the folder and writes it through WriteFileAtomically.
 */
#include "platform/autostart.h"

#include <system_error>

#include "platform/home_dir.h"
#include "platform/registry_store.h"

std::filesystem::path DefaultAutostartEntryPath() {
  return XdgBaseDir("XDG_CONFIG_HOME", ".config") / "autostart" / "zarvanevesk.desktop";
}

std::string RunningExecutablePath() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When /proc/self/exe cannot be read, the result is empty, and WriteAutostartEntry refuses an
  // empty executable.
  return ec ? std::string() : p.string();
}

std::string DesktopExecArgument(const std::string& argument) {
  // First the Exec quoting rules, then the general string escapes of every value.
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    // A percent sign is doubled so it is not taken as a field code; for example, a$b%c first
    // becomes "a\$b%%c", and the second pass doubles the backslash.
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  for (char c : quoted) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string AutostartEntryText(const std::string& executable, const std::string& arguments) {
  std::string exec = DesktopExecArgument(executable);
  // The arguments are appended as given, unquoted, so the caller must pass them already in Exec
  // form.
  if (!arguments.empty()) exec += " " + arguments;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Zarvane\n"
         "Comment=Lightning display\n"
         "Exec=" + exec + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool WriteAutostartEntry(const std::filesystem::path& entry, const std::string& executable,
                         const std::string& arguments) {
  if (entry.empty() || executable.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(entry.parent_path(), ec);
  if (ec) return false;
  const std::string text = AutostartEntryText(executable, arguments);
  return WriteFileAtomically(entry, text.data(), text.size());
}

bool RemoveAutostartEntry(const std::filesystem::path& entry) {
  if (entry.empty()) return true;
  std::error_code ec;
  // A missing file makes remove return false without setting ec, so a missing entry still counts
  // as removed.
  std::filesystem::remove(entry, ec);
  return !ec;
}
