// The D2XX layer: where the library is looked for, and our libftd2xx.so on libftdi1 as far as it can
// be checked without a device.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/d2xx_library.h"
#include "tests/support/test_env.h"

namespace {

TEST(Kx60D2xx, LooksWhereTheVariablePointsFileOrFolder) {
  auto folder = zvtest::MakeTempDir("d2xx");
  setenv(D2xxLibrary::kPathVariable, folder.c_str(), 1);
  // When the variable names a folder, libftd2xx.so is appended to it. When it names a file, the
  // path is used as given.
  EXPECT_EQ(D2xxLibrary::LibraryPath(), (folder / "libftd2xx.so").string());
  setenv(D2xxLibrary::kPathVariable, "/somewhere/libother.so", 1);
  EXPECT_EQ(D2xxLibrary::LibraryPath(), "/somewhere/libother.so");
  unsetenv(D2xxLibrary::kPathVariable);
  // Nothing beside the test program: the plain name, for the system's search path.
  EXPECT_EQ(D2xxLibrary::LibraryPath(), "libftd2xx.so");
  D2xxLibrary unbound;
  setenv(D2xxLibrary::kPathVariable, folder.c_str(), 1);
  // Binding fails against a folder that has no library, and the unbound object then answers OpenEx
  // with kUnbound without calling anything.
  EXPECT_FALSE(unbound.Bind());
  FT_HANDLE handle = nullptr;
  EXPECT_EQ(unbound.OpenEx("KX-60 Lightning Detector A", FT_OPEN_BY_DESCRIPTION, &handle), D2xxLibrary::kUnbound);
  unsetenv(D2xxLibrary::kPathVariable);
}

TEST(Kx60D2xx, OwnLibraryExportsEveryNameAndRefusesBadCallsWithoutTouchingUsb) {
  std::string path = std::string(ZV_TEST_BIN_DIR) + "/libftd2xx.so";
  // The library exists only when libftdi1 was found at build time, so otherwise the test is
  // skipped rather than failed.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "built without libftdi1";
  setenv(D2xxLibrary::kPathVariable, path.c_str(), 1);
  D2xxLibrary d2xx;
  EXPECT_TRUE(d2xx.Bind()) << "every entry point is there";
  unsetenv(D2xxLibrary::kPathVariable);

  // The entry points are also looked up and called directly, bypassing D2xxLibrary, to check the
  // raw return codes.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto openEx = reinterpret_cast<FtOpenExFn>(dlsym(module, "FT_OpenEx"));
  auto listDevices = reinterpret_cast<FtListDevicesFn>(dlsym(module, "FT_ListDevices"));
  ASSERT_NE(openEx, nullptr);
  ASSERT_NE(listDevices, nullptr);
  FT_HANDLE handle = nullptr;
  char description[] = "KX-60 Lightning Detector A";
  // An unknown open flag, or a null description, is refused with FT_INVALID_PARAMETER, and the
  // handle is left null.
  EXPECT_EQ(openEx(description, 99, &handle), FT_INVALID_PARAMETER);
  EXPECT_EQ(openEx(nullptr, FT_OPEN_BY_DESCRIPTION, &handle), FT_INVALID_PARAMETER);
  EXPECT_EQ(listDevices(nullptr, nullptr, FT_LIST_NUMBER_ONLY), FT_INVALID_PARAMETER);
  EXPECT_EQ(handle, nullptr);

  // n is preset to 7 so the call has a non-zero count to pass. Each null-handle call is answered
  // FT_INVALID_HANDLE before any device access.
  uint32_t n = 7;
  char byte = 0;
  EXPECT_EQ(d2xx.GetQueueStatus(nullptr, &n), FT_INVALID_HANDLE);
  EXPECT_EQ(d2xx.Read(nullptr, &byte, 1, &n), FT_INVALID_HANDLE);
  EXPECT_EQ(d2xx.Write(nullptr, &byte, 1, &n), FT_INVALID_HANDLE);
  EXPECT_EQ(d2xx.Close(nullptr), FT_INVALID_HANDLE);
}

}  // namespace
