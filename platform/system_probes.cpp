#include "platform/system_probes.h"

#include <cfenv>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/sysinfo.h>
#include <unistd.h>

uint64_t AvailableMemoryKB() {
  if (FILE* f = std::fopen("/proc/meminfo", "re")) {
    char line[256];
    unsigned long long kb = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, f)) {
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
  unsigned __int128 bytes = (static_cast<unsigned __int128>(si.freeram) + si.bufferram) * si.mem_unit;
  bytes >>= 10;
  return bytes > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

bool PinProcessToFirstCpu() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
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
