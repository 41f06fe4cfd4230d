/*
 * Measures loading and saving settings against a .reg text file that holds the program's key plus
 * many extra dword values. LargeSettingsFile writes that file into a fresh temp directory. It then
 * saves default RegistrySettings through a RegistryStore and ConfigKey, so the real settings sit
 * beside the filler. Its destructor deletes the directory. The read benchmark times opening a
 * store and loading every setting; the save benchmark times changing one setting and saving,
 * optionally after the file was changed on disk.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/config_key.h"
#include "core/registry_settings.h"
#include "platform/registry_store.h"

namespace {

// The program's settings key with a million extra values in it (30 MB).
struct LargeSettingsFile {
  // The random suffix keeps concurrent runs apart.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("zv-registry-bench-" + std::to_string(std::random_device{}()));
  std::filesystem::path file = dir / "ZarvaneVesk.reg";

  explicit LargeSettingsFile(int values) {
    std::filesystem::create_directories(dir);
    {
      std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE";
      text += std::string(ConfigKey::kKeyPath) + "]\n";
      char line[64];
      for (int i = 0; i < values; ++i) {
        // For i = 26 the line is "Value0000026"=dword:0000001a, 30 characters, well inside the
        // 64-byte buffer.
        std::snprintf(line, sizeof line, "\"Value%07d\"=dword:%08x\n", i, static_cast<unsigned>(i));
        text += line;
      }
      // The temporary stream closes at the end of this statement, and the scope frees the text
      // before the store reads the file.
      std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    RegistryStore store(file);
    ConfigKey key(store);
    // Saving the defaults puts every real setting into the file, so loads find them among the
    // filler.
    RegistrySettings{}.SaveRegistrySettings(key);
  }
  ~LargeSettingsFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// A start: the file read and every setting loaded from it.
void BM_RegistryReadLargeFile(benchmark::State& state) {
  LargeSettingsFile large(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The store is built inside the loop, so each iteration includes constructing it from the
    // file.
    RegistryStore store(large.file);
    ConfigKey key(store);
    RegistrySettings settings;
    settings.LoadRegistrySettings(key, 0.0);
    benchmark::DoNotOptimize(settings);
  }
  // The byte rate uses the file's size after the run.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(large.file)));
}
BENCHMARK(BM_RegistryReadLargeFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A save as at exit: every setting written, one changed, and the file rewritten; edited meanwhile (the
// second argument 1), it is read again and merged first.
void BM_RegistrySaveLargeFile(benchmark::State& state) {
  LargeSettingsFile large(static_cast<int>(state.range(0)));
  RegistryStore store(large.file);
  ConfigKey key(store);
  RegistrySettings settings;
  for (auto _ : state) {
    state.PauseTiming();
    // Reloading and loading are untimed, so each timed save starts from the file's current
    // contents.
    store.Reload();
    settings.LoadRegistrySettings(key, 0.0);
    // With the second argument nonzero, a line is appended, so the file differs from what the
    // store last read.
    if (state.range(1) != 0) std::ofstream(large.file, std::ios::app) << "; edited\n";
    state.ResumeTiming();
    // Toggling DelayStart between 0 and 1 guarantees that each save changes one value.
    settings.DelayStart = settings.DelayStart == 0 ? 1 : 0;
    if (!settings.SaveRegistrySettings(key)) state.SkipWithError("settings not saved");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(large.file)));
}
// The two argument pairs compare a save of an unchanged file with a save of a file edited on disk.
BENCHMARK(BM_RegistrySaveLargeFile)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
