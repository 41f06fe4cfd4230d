#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class ZarvaneState;

namespace zvfuzz {

// A folder of this process's own below the system temporary folder, created on first use. The XDG
// folders point into it, so a target never touches the real home folder or settings.
const std::filesystem::path& WorkDir();

// Writes the input to a file of the given name in WorkDir() and returns its path.
std::filesystem::path WriteInput(const uint8_t* data, size_t size, const std::string& name);

// Removes the ".bad" copies that refused inputs leave beside them, so the folder stays small.
void RemoveSetAsideFiles();

std::string ReadAll(const std::filesystem::path& path);

// A program state on a fixed clock (2026-07-04 12:00) with its home folder in WorkDir(), logging off.
ZarvaneState& State();

// Stops the run with a message: a broken round trip or invariant is a finding like a crash.
[[noreturn]] void Fail(const char* what);

}  // namespace zvfuzz
