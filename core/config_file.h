#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "core/config_record.h"

using LogFunction = std::function<void(const std::string&)>;

// HistoryInterval := minutes, and the age bands follow it: band i ends at (i + 1) x minutes x 60 s.
void SetHistoryBands(ConfigRecord& cfg, uint32_t minutes);

// Every default of the record; RangingKernel and the alignment gaps are left as they are.
void SetConfigDefaults(ConfigRecord& cfg, const std::string& homeDir);

// Holds every number that has a range inside it: a value beyond it takes the nearest bound, NaN the
// default. What the dialog can store never changes. An interval held moves the age bands with it, and
// a band that ends before the one below it is raised to end with it.
void KeepConfigInRange(ConfigRecord& cfg);

// Takes the file over only when it is exactly one record with the right stamp, its numbers held to their
// ranges; otherwise cfg is untouched.
// A wrong stamp writes its three log lines; a refused file is moved aside to "confdatavk.bin.<n>.bad".
bool LoadConfigFile(ConfigRecord& cfg, const std::filesystem::path& file, const LogFunction& log);

// Writes the record through a temporary file renamed over the old one; false on any failure,
// and then the old file is still there. A refused file still in place is moved aside first, and one
// that cannot be read or moved aside is not overwritten.
bool SaveConfigFile(const ConfigRecord& cfg, const std::filesystem::path& file,
                    const LogFunction& log = [](const std::string&) {});
