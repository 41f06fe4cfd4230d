/*
 * Answers start-up questions about free memory, processor affinity, float traps and mount points
 * through /proc files and Linux system calls. The mount lookup is split in two: MountPointOf
 * resolves the folder and reads the process's mount table, and MountPointIn picks the longest
 * matching mount point from any table text.
 */
#include "platform/system_probes.h"

#include <cfenv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sched.h>
#include <sys/sysinfo.h>
#include <unistd.h>

uint64_t AvailableMemoryKB() {
  if (FILE* f = std::fopen("/proc/meminfo", "re")) {
    char line[256];
    unsigned long long kb = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, f)) {
      // The literal prefix in the format makes sscanf convert nothing on every other line, so only
      // the MemAvailable line sets kb.
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
        found = true;
        break;
      }
    }
    std::fclose(f);
    if (found) return kb;
  }
  struct sysinfo si {};
  if (::sysinfo(&si) != 0) return 0;
  // Widened to 128 bits before the multiply by mem_unit, so large page counts cannot wrap; the
  // shift by 10 turns bytes into KiB.
  unsigned __int128 bytes = (static_cast<unsigned __int128>(si.freeram) + si.bufferram) * si.mem_unit;
  bytes >>= 10;
  return bytes > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

bool PinProcessToFirstCpu() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  // Stops at the lowest processor in the allowed set and returns that pin's result at once; an
  // empty set ends in false.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return ::sched_setaffinity(0, sizeof one, &one) == 0;
  }
  return false;
}

void MaskFloatTraps() { fedisableexcept(FE_ALL_EXCEPT); }

namespace {

// Mount points escape blanks, tabs, newlines and backslashes as a backslash and three octal digits.
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Needs three characters after the backslash; a first digit of at most 3 keeps the value
    // within a byte, e.g. "a\040b" gives 0*64+4*8+0 = 32, a blank.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char* d = field.c_str() + i + 1;
      if (d[0] >= '0' && d[0] <= '3' && d[1] >= '0' && d[1] <= '7' && d[2] >= '0' && d[2] <= '7') {
        out += static_cast<char>((d[0] - '0') * 64 + (d[1] - '0') * 8 + (d[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool HoldsFolder(const std::string& mountPoint, const std::string& folder) {
  // A match must end at a folder boundary: /home holds /home and /home/a but not /homework.
  if (mountPoint == "/") return true;
  return folder.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (folder.size() == mountPoint.size() || folder[mountPoint.size()] == '/');
}

}  // namespace

std::string MountPointIn(const std::string& mountinfo, const std::string& folder) {
  std::string best = "/";
  std::istringstream lines(mountinfo);
  std::string line;
  while (std::getline(lines, line)) {
    // Fields: mount id, parent id, major:minor, root, mount point, ...
    std::istringstream fields(line);
    std::string skip, field;
    if (!(fields >> skip >> skip >> skip >> skip >> field)) continue;
    const std::string mountPoint = UnescapeMountField(field);
    // Entries whose mount point is not an absolute path are skipped.
    if (mountPoint.empty() || mountPoint[0] != '/') continue;
    if (HoldsFolder(mountPoint, folder) && mountPoint.size() > best.size()) best = mountPoint;
  }
  return best;
}

std::string MountPointOf(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ec);
  if (ec) real = std::filesystem::absolute(folder.empty() ? "." : folder, ec);
  std::string path = real.lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::ifstream table("/proc/self/mountinfo");
  if (!table) return "/";
  std::ostringstream text;
  text << table.rdbuf();
  return MountPointIn(text.str(), path);
}
