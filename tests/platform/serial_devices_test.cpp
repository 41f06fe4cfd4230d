/*
 * Checks how the serial-port lister picks and orders entries from a folder of empty files that
 * stands in for a device folder. The test's callback decides which ttyS* ports answer, so the
 * result does not depend on real hardware. The first test also records each path the callback is
 * asked about.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/serial_devices.h"
#include "tests/support/test_env.h"

namespace {

// A device folder of plain files: which ttyS* answer is the test's to say.
TEST(SerialDevices, ListsAnsweringPortsAdaptersAndStableNamesInOrder) {
  const auto dev = zvtest::MakeTempDir("dev");
  for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty0", "ttyprintk",
                           "console", "ttyUSB10"})
    zvtest::WriteFileBytes(dev / name, "");
  std::filesystem::create_directories(dev / "serial" / "by-id");
  zvtest::WriteFileBytes(dev / "serial" / "by-id" / "usb-Maker_Adapter_A1-if00-port0", "");
  std::vector<std::string> asked;
  const auto list = ListSerialDevices(dev, [&](const std::string& path) {
    asked.push_back(path);
    // Only ttyS1, ttyS2 and ttyS10 answer, so ttyS0 is asked but left out.
    return path.ends_with("ttyS1") || path.ends_with("ttyS10") || path.ends_with("ttyS2");
  });
  const std::string d = dev.string();
  // The ttyS ports come in number order (1, 2, 10, not the text order 1, 10, 2), then ttyACM, then
  // ttyUSB in number order, then the by-id names. tty0, ttyprintk and console never appear.
  EXPECT_EQ(list, (std::vector<std::string>{d + "/ttyS1", d + "/ttyS2", d + "/ttyS10", d + "/ttyACM0",
                                            d + "/ttyUSB0", d + "/ttyUSB1", d + "/ttyUSB10",
                                            d + "/serial/by-id/usb-Maker_Adapter_A1-if00-port0"}));
  // The four asked paths are the ttyS* files; adapters and by-id names are listed without asking.
  EXPECT_EQ(asked.size(), 4u) << "only the on-board ports are asked";
}

TEST(SerialDevices, MissingFolderListsNothingAndAFileIsNoPort) {
  EXPECT_TRUE(ListSerialDevices(zvtest::MakeTempDir("dev") / "missing").empty());
  const auto dir = zvtest::MakeTempDir("dev");
  zvtest::WriteFileBytes(dir / "ttyS0", "");
  // With no callback given, the lone plain ttyS0 file does not answer and so is not listed.
  EXPECT_FALSE(SerialPortAnswers((dir / "ttyS0").string()));
  EXPECT_TRUE(ListSerialDevices(dir).empty());
}

}  // namespace
