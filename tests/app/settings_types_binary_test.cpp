// Settings values of the wrong type or length, as a hand-edited settings file holds them: the real
// program runs on their defaults, and the save at its end keeps the file as it was in a numbered copy and
// says so in the log and on standard error before it replaces those lines.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/app/program_runner.h"

namespace {

using namespace zvtest::program;

const char* const kSettingsHeader =
    "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Mirevant\\ZarvaneVesk\\Config]\n";
const char* const kZeroFloat = "hex:00,00,00,00,00,00,00,00";

std::string LineWith(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  if (at == std::string::npos) return {};
  const size_t start = text.rfind('\n', at) + 1;  // npos + 1 is 0
  return text.substr(start, text.find('\n', at) - start);
}

TEST(SettingsTypes, ValuesOfTheWrongTypeOrLengthAreKeptInACopyAndToldBeforeTheSaveReplacesThem) {
  struct Case {
    const char* what;
    std::string lines;
    std::vector<std::string> names;  // the values told
    std::vector<std::string> saved;  // lines the save writes
  } cases[] = {
      {"types",
       "\"Latitude\"=\"55.5\"\n\"Longitude\"=dword:00000037\n\"NumRangeRings\"=hex:05,00,00,00\n",
       {"Latitude", "Longitude", "NumRangeRings"},
       {std::string("\"Latitude\"=") + kZeroFloat, std::string("\"Longitude\"=") + kZeroFloat,
        "\"NumRangeRings\"=dword:0000000f"}},
      // A float of 7 and of 9 bytes; beside them a NaN, of the right type, which is held and not told.
      {"lengths",
       "\"Latitude\"=hex:00,00,00,00,00,c0,4b\n\"Longitude\"=hex:00,00,00,00,00,80,4b,40,00\n"
       "\"NoiseRangingAssist\"=hex:00,00,00,00,00,00,f8,7f\n",
       {"Latitude", "Longitude"},
       {std::string("\"Latitude\"=") + kZeroFloat, std::string("\"Longitude\"=") + kZeroFloat,
        "\"NoiseRangingAssist\"=hex:00,00,00,00,00,00,f0,3f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserDirs dirs;
    const std::filesystem::path settings = dirs.config / "Mirevant" / "ZarvaneVesk.reg";
    std::filesystem::create_directories(settings.parent_path());
    const std::string original = kSettingsHeader + c.lines;
    zvtest::WriteFileBytes(settings, original);

    const std::filesystem::path errors = dirs.root / "stderr.txt";
    pid_t pid = Start(dirs, {"-debug"}, errors.string());
    ASSERT_TRUE(WaitForLogLine(dirs, "All subsystems ready to go", kStartBoundMs));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_EQ(WaitExit(pid, kStartBoundMs), 0);

    const std::filesystem::path copy = settings.string() + ".1.bad";
    EXPECT_EQ(zvtest::ReadFileBytes(copy), original);
    const std::string told = "could not be read or used (";
    const std::string logLine = LineWith(zvtest::ReadFileBytes(dirs.Home() / "error.log"), told);
    const std::string errorLine = LineWith(zvtest::ReadFileBytes(errors), told);
    EXPECT_EQ(zvtest::ReadFileBytes(errors).find("runtime error"), std::string::npos);
    for (const std::string& line : {logLine, errorLine}) {
      EXPECT_NE(line.find(copy.string()), std::string::npos) << line;
      for (const std::string& name : c.names) EXPECT_NE(line.find("\"" + name + "\""), std::string::npos) << line;
      EXPECT_EQ(line.find("NoiseRangingAssist"), std::string::npos) << line;
    }
    const std::string saved = zvtest::ReadFileBytes(settings);
    for (const std::string& line : c.saved) EXPECT_NE(saved.find(line + "\n"), std::string::npos) << line;
  }
}

}  // namespace
