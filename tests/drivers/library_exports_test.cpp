// The driver libraries as files: what they export, and what an unload does to an open detector.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "tests/support/test_env.h"
#include "tests/support/thread_wait.h"

namespace {

// The names a shared object defines in its dynamic symbol table (functions and data, any binding
// but local), read from the ELF file itself.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  std::string bytes = zvtest::ReadFileBytes(path);
  std::set<std::string> names;
  if (bytes.size() < sizeof(Elf64_Ehdr)) return names;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    const Elf64_Shdr& strings = sections[sections[i].sh_link];
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
    size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
    for (size_t k = 1; k < count; ++k) {
      if (symbols[k].st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbols[k].st_info) == STB_LOCAL) continue;
      int type = ELF64_ST_TYPE(symbols[k].st_info);
      if (type != STT_FUNC && type != STT_OBJECT && type != STT_GNU_IFUNC) continue;
      names.insert(bytes.data() + strings.sh_offset + symbols[k].st_name);
    }
  }
  return names;
}

TEST(DriverLibraries, ExportTheirEntriesAndNothingElse) {
  struct Case {
    const char* file;
    const char* prefix;
    size_t entries;
  } cases[] = {{"Brivex_DLL.so", "Brivex_", 14}, {"KX60_DLL.so", "KX60_", 13}, {"libftd2xx.so", "FT_", 0}};
  for (const Case& c : cases) {
    std::string path = std::string(ZV_TEST_BIN_DIR) + "/" + c.file;
    if (std::string(c.prefix) == "FT_" && !std::filesystem::exists(path)) continue;  // built only with libftdi1
    std::set<std::string> names = DefinedDynamicSymbols(path);
    ASSERT_FALSE(names.empty()) << path;
    for (const std::string& name : names) EXPECT_EQ(name.rfind(c.prefix, 0), 0u) << c.file << " exports " << name;
    if (c.entries > 0) {
      EXPECT_EQ(names.size(), c.entries) << c.file;
    }
  }
}

TEST(DriverLibraries, UnloadingKx60WhileTheDetectorIsOpenKeepsItLoaded) {
  setenv("ZV_FTD2XX_PATH", ZV_FAKE_FTD2XX_DIR, 1);
  std::string path = std::string(ZV_TEST_BIN_DIR) + "/KX60_DLL.so";
  void* dll = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(dll, nullptr) << dlerror();
  auto open = reinterpret_cast<int (*)()>(dlsym(dll, "KX60_Open"));
  ASSERT_NE(open, nullptr);
  ASSERT_EQ(open(), 1);  // the reader thread runs inside the library now
  EXPECT_EQ(dlclose(dll), 0);
  // Still mapped: the reader goes on running its code, and the program can open it again.
  void* again = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  ASSERT_NE(again, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the reader polls meanwhile
  auto close = reinterpret_cast<int (*)()>(dlsym(again, "KX60_Close"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close(), 1);
  dlclose(again);
}

}  // namespace
