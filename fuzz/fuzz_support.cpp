/*
 * Shared helpers for the fuzz targets. WorkDir lazily creates a private folder under the system
 * temporary folder, points the XDG variables into it and installs file operations that skip disk
 * flushes. WriteInput, RemoveSetAsideFiles and State each go through WorkDir, so whichever of them
 * runs first sets this up. State builds one program state that lives for the whole process, so it
 * carries over from run to run. Fail aborts the process.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/config_key.h"
#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/registry_store.h"

namespace zvfuzz {

namespace {

// The inputs are throwaway files: skipping the flushes to disk keeps a run in memory, everything
// else about the saves stays as it is.
class NoSyncFileOps final : public FileOps {
 public:
  // Reports success without flushing anything; every other file operation comes from FileOps
  // unchanged.
  int Fsync(int) override { return 0; }
};

}  // namespace

const std::filesystem::path& WorkDir() {
  // A function-local static, so the lambda runs once per process; later calls return the same path
  // without touching the environment again.
  static const std::filesystem::path dir = [] {
    std::string templ = (std::filesystem::temp_directory_path() / "zvfuzz.XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, which is why the string's own buffer is passed rather
    // than a copy.
    if (!mkdtemp(templ.data())) Fail("cannot create the work folder");
    std::filesystem::path d(templ);
    for (const char* sub : {"config", "data", "runtime"}) std::filesystem::create_directories(d / sub);
    // The final argument 1 overwrites any value the process inherited.
    setenv("XDG_CONFIG_HOME", (d / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (d / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (d / "runtime").c_str(), 1);
    // The folder goes with the process, also when the fuzzer stops it on a finding.
    static NoSyncFileOps noSync;
    // Both objects are static so they outlive the lambda; a local ScopedFileOps would be destroyed
    // as soon as the lambda returned.
    static ScopedFileOps installed(noSync);
    static const std::string keep = d.string();
    // A capture-less lambda is needed for atexit, so the path is kept in a static string; the
    // error_code overload keeps a failed removal from throwing during exit.
    std::atexit([] { std::error_code ec; std::filesystem::remove_all(keep, ec); });
    return d;
  }();
  return dir;
}

std::filesystem::path WriteInput(const uint8_t* data, size_t size, const std::string& name) {
  std::filesystem::path path = WorkDir() / name;
  // trunc keeps bytes from an earlier, longer input from surviving behind a shorter one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  // Checked after close, so a failure while flushing at close is caught as well as a failed write.
  if (!out) Fail("cannot write the input file");
  return path;
}

void RemoveSetAsideFiles() {
  std::error_code ec;
  // With the error_code overload, a folder that cannot be listed gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(WorkDir(), ec)) {
    if (entry.path().extension() == ".bad") std::filesystem::remove(entry.path(), ec);
  }
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file leaves the stream failed, so the range is empty and the result is an empty
  // string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

ZarvaneState& State() {
  // Clock and store are static, so every run shares them and the state built below.
  static FakeClock clock{LocalTime{2026, 7, 4, 12, 0, 0, 0}};
  static RegistryStore registry{WorkDir() / "settings.reg"};
  static std::unique_ptr<ZarvaneState> state = [] {
    std::filesystem::path home = WorkDir() / "home";
    std::filesystem::create_directories(home);
    // InstDir is in the store before ZarvaneState is constructed with that store.
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
    auto s = std::make_unique<ZarvaneState>(clock, registry);
    s->InitHomeDir();
    s->SetLoggingEnabled(false);
    s->ArchiveName = "20260704.zrv";
    // A small ring, so that a loaded day file wraps it.
    s->StrikeRingLastIndex = 300;
    // The ring is allocated from StrikeRingLastIndex, so the index has to be set first.
    s->AllocStrikeBuffer(s->StrikeRingLastIndex);
    return s;
  }();
  return *state;
}

void Fail(const char* what) {
  std::fprintf(stderr, "zvfuzz: %s\n", what);
  std::abort();
}

}  // namespace zvfuzz
