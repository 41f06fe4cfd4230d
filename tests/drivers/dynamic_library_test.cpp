// Driver libraries loaded by their Windows file names and bound by decorated export names, over the
// fixture libraries that each leave out one export.
#include <gtest/gtest.h>

#include <string>

#include "core/detector_drivers.h"
#include "platform/dynamic_library.h"
#include "tests/support/test_env.h"

namespace {

// ZV_ACQ_FIXTURE_DIR holds the fixture libraries, one subfolder per name.
std::filesystem::path Fixtures(const std::string& name) { return std::filesystem::path(ZV_ACQ_FIXTURE_DIR) / name; }

TEST(DynamicLibrary, NamesAndFolder) {
  // Only a .dll ending is replaced by .so, and a name already ending in .so is kept.
  EXPECT_EQ(DynamicLibrary::SystemFileName("KX60_DLL.dll"), "KX60_DLL.so");
  EXPECT_EQ(DynamicLibrary::SystemFileName("Brivex_DLL.dll"), "Brivex_DLL.so");
  EXPECT_EQ(DynamicLibrary::SystemFileName("brivex.dll"), "brivex.so");
  EXPECT_EQ(DynamicLibrary::SystemFileName("libx.so"), "libx.so");
  // The decorated name loses its leading '?' and everything from the first '@' on. A plain name
  // passes through unchanged, as does a '?' name without '@', apart from the '?'.
  EXPECT_EQ(DynamicLibrary::PlainExportName("?KX60_Open@@YAHXZ"), "KX60_Open");
  EXPECT_EQ(DynamicLibrary::PlainExportName("?Brivex_GetBoardData@@YAXPAUBrivex_BoardData@@@Z"), "Brivex_GetBoardData");
  EXPECT_EQ(DynamicLibrary::PlainExportName("Fixture_Reset"), "Fixture_Reset");
  EXPECT_EQ(DynamicLibrary::PlainExportName("?NoAt"), "NoAt");
  EXPECT_EQ(DynamicLibrary::ExecutableFolder(), std::filesystem::path(ZV_TEST_BIN_DIR).parent_path() / "tests");

  DynamicLibrary lib;
  // Loading from a folder without the library fails, records an error text, and leaves
  // GetProcAddress returning null.
  EXPECT_FALSE(lib.LoadLibrary(zvtest::MakeTempDir("empty"), "KX60_DLL.dll"));
  EXPECT_FALSE(lib.LastError().empty());
  EXPECT_EQ(lib.GetProcAddress("?KX60_Open@@YAHXZ"), nullptr);
  ASSERT_TRUE(lib.LoadLibrary(Fixtures("kx60_12"), "KX60_DLL.dll"));
  EXPECT_NE(lib.GetProcAddress("?KX60_Open@@YAHXZ"), nullptr);
  // The kx60_12 fixture has Open but lacks the Close export, so only Close fails to bind.
  EXPECT_EQ(lib.GetProcAddress("?KX60_Close@@YAHXZ"), nullptr);
  lib.FreeLibrary();
  EXPECT_FALSE(lib.Loaded());
}

TEST(DynamicLibrary, BindingReportsTheLowestMissingCode) {
  // Each fixture numbered code lacks the export with that missing-code number, and fixture 0 lacks
  // none. Binding must return exactly that number, for example 5 from kx60_5.
  for (int code = 0; code <= 12; ++code) {
    DynamicLibrary lib;
    ASSERT_TRUE(lib.LoadLibrary(Fixtures("kx60_" + std::to_string(code)), "KX60_DLL.dll"));
    UsbDriverEntryTable usb;
    EXPECT_EQ(BindUsbDriverEntries(lib, usb), code);
  }
  for (int code = 0; code <= 7; ++code) {
    DynamicLibrary lib;
    ASSERT_TRUE(lib.LoadLibrary(Fixtures("brivex_new_" + std::to_string(code)), "Brivex_DLL.dll"));
    PciDriverEntryTable pci;
    // true selects the newer Brivex_DLL entry set, with codes 0 to 7. false below selects the
    // older brivex.dll set, with codes 0 to 6.
    EXPECT_EQ(BindPciDriverEntries(lib, true, pci), code);
  }
  for (int code = 0; code <= 6; ++code) {
    DynamicLibrary lib;
    ASSERT_TRUE(lib.LoadLibrary(Fixtures("brivex_old_" + std::to_string(code)), "brivex.dll"));
    PciDriverEntryTable pci;
    EXPECT_EQ(BindPciDriverEntries(lib, false, pci), code);
    if (code == 0) {
      // With the older library, restart and squelch go through the single RestartWithSquelch
      // entry.
      EXPECT_NE(pci.RestartWithSquelch, nullptr);
      EXPECT_EQ(pci.Restart, nullptr);
      EXPECT_EQ(pci.SetSquelch, nullptr) << "the older library has no squelch entry";
    }
  }
}

}  // namespace
