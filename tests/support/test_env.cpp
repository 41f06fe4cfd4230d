/*
 * Sets up one private temporary root per run, holding per-test folders, with helpers for file
 * bytes and a scoped file-size limit. SetUpTestEnvironment must run first: it creates the root and
 * points HOME and the XDG folders into it, and every helper that builds paths depends on that
 * root.
 */
#include "tests/support/test_env.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace zvtest {
namespace {
std::filesystem::path g_root;
int g_counter = 0;
}  // namespace

void SetUpTestEnvironment() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zvtest-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the created directory's name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  g_root = pattern;
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
    auto dir = g_root / name;
    std::filesystem::create_directories(dir);
    // Access is owner-only, as an XDG runtime directory must be.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    setenv(name, dir.c_str(), 1);
  }
  setenv("HOME", (g_root / "home").c_str(), 1);
  std::filesystem::create_directories(g_root / "home");
}

std::filesystem::path TestRoot() { return g_root; }

std::filesystem::path MakeTempDir(const std::string& stem) {
  // The process id and a running count keep names apart: stem "acq-home" in process 4242 gives
  // acq-home-4242-1, then acq-home-4242-2.
  auto dir = g_root / (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++g_counter));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file yields an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(unsigned long bytes) {
  std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing the test
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  oldSoft_ = old.rlim_cur;
  oldHard_ = old.rlim_max;
  // Only the soft limit changes; the hard limit stays, so the destructor can raise the soft one
  // back.
  rlimit now{bytes, old.rlim_max};
  setrlimit(RLIMIT_FSIZE, &now);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  rlimit old{oldSoft_, oldHard_};
  setrlimit(RLIMIT_FSIZE, &old);
}

}  // namespace zvtest
