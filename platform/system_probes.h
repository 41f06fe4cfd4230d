#pragma once
#include <cstdint>
#include <string>

// Small questions the start-up asks the system.

// Memory the system can still hand out, in KiB: MemAvailable from /proc/meminfo, or free plus buffer
// memory from sysinfo when that line is missing. 64-bit: never wraps. 0 when neither can be read.
uint64_t AvailableMemoryKB();
// Pins the process to the first processor it may run on. false when the call fails.
bool PinProcessToFirstCpu();
// Float faults yield infinities and NaN instead of traps (the default; enforced in case a library
// changed it).
void MaskFloatTraps();

// The mount point of the file system that holds a folder: the longest mount point in the process's
// mount table that is the folder or one of the folders above it (symbolic links resolved first).
// "/" when the table cannot be read.
std::string MountPointOf(const std::string& folder);
// The same over the text of a mount table in the /proc/<pid>/mountinfo format.
std::string MountPointIn(const std::string& mountinfo, const std::string& folder);
