#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace zvtest {

// Points XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR at fresh folders below one
// temporary root, so that no test touches the real home folder. Called once from main().
void SetUpTestEnvironment();

// The temporary root of this test run.
std::filesystem::path TestRoot();

// A fresh empty folder below the test root, unique per call.
std::filesystem::path MakeTempDir(const std::string& stem = "case");

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
// The names of what a folder holds, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

// Makes every write past `bytes` in a file fail with EFBIG for this scope, as a full disk would;
// works for root too, unlike read-only folders.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(unsigned long bytes);
  ~ScopedFileSizeLimit();

 private:
  unsigned long oldSoft_;
  unsigned long oldHard_;
};

}  // namespace zvtest
