/*
 * Builds the list of serial device paths for a port picker from a device folder. On-board ttyS*
 * entries are kept only when a probe says a UART answers, while ttyUSB* and ttyACM* adapters are
 * kept unprobed. Every entry of serial/by-id is added as well. Each group is sorted on its own and
 * the groups are joined in that order.
 */
#include "platform/serial_devices.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// "ttyS2" before "ttyS10": a trailing number compares as a number.
bool NaturalLess(const std::string& a, const std::string& b) {
  // Splits off the trailing run of digits: "ttyS10" gives ("ttyS", "10"), and "ttyUSB" gives
  // ("ttyUSB", "").
  auto split = [](const std::string& s) {
    size_t digits = s.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
    return std::pair<std::string, std::string>(s.substr(0, digits), s.substr(digits));
  };
  auto [ha, na] = split(a);
  auto [hb, nb] = split(b);
  if (ha != hb) return ha < hb;
  // Equal heads compare the digit runs by length first, then by text: "2" is shorter than "10", so
  // ttyS2 sorts before ttyS10.
  if (na.size() != nb.size()) return na.size() < nb.size();
  return na < nb;
}

// The entries of a folder, none when it cannot be read; never throws.
std::vector<std::filesystem::path> Entries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  // Any error in opening or advancing the iterator ends the loop and keeps the entries read so
  // far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path());
  return out;
}

}  // namespace

bool SerialPortAnswers(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  serial_struct info{};
  const bool uart = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
  close(fd);
  return uart;
}

std::vector<std::string> ListSerialDevices(const std::filesystem::path& devRoot,
                                           const std::function<bool(const std::string&)>& answersAsPort) {
  std::vector<std::string> ports, adapters, stable;
  for (const auto& entry : Entries(devRoot)) {
    const std::string name = entry.filename().string();
    const std::string path = entry.string();
    if (StartsWith(name, "ttyUSB") || StartsWith(name, "ttyACM")) {
      adapters.push_back(path);
    } else if (StartsWith(name, "ttyS") && (answersAsPort ? answersAsPort(path) : SerialPortAnswers(path))) {
      ports.push_back(path);
    }
  }
  for (const auto& entry : Entries(devRoot / "serial" / "by-id")) stable.push_back(entry.string());
  std::sort(ports.begin(), ports.end(), NaturalLess);
  std::sort(adapters.begin(), adapters.end(), NaturalLess);
  std::sort(stable.begin(), stable.end());
  ports.insert(ports.end(), adapters.begin(), adapters.end());
  ports.insert(ports.end(), stable.begin(), stable.end());
  return ports;
}
