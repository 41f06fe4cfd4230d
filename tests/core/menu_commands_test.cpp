#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/zarvane_state.h"
#include "platform/autostart.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/test_env.h"

namespace {

class AutostartState : public ZarvaneState {
 public:
  using ZarvaneState::ZarvaneState;
  std::filesystem::path entry;
  std::string executable = "/opt/zarvane/bin/ZarvaneVesk";
  std::vector<std::string> boxes;
  std::filesystem::path AutostartEntryPath() const override { return entry; }
  std::string OwnExecutablePath() const override { return executable; }
  int MessageBoxHook(const std::string& text, const std::string&, int) override {
    boxes.push_back(text);
    return kIdOk;
  }
};

struct Autostart : testing::Test {
  std::filesystem::path dir = zvtest::MakeTempDir("autostart");
  FakeClock clock{LocalTime{2026, 7, 4, 12, 0, 0, 0}};
  RegistryStore registry{dir / "zv.reg"};
  AutostartState state{clock, registry};
  void SetUp() override { state.entry = dir / "config" / "autostart" / "zarvanevesk.desktop"; }
};

TEST_F(Autostart, EntryStartsOurExecutableAndIsRemovedAgain) {
  ASSERT_TRUE(state.Startonlogin1Click());
  EXPECT_TRUE(state.AutoStart);
  const std::string text = zvtest::ReadFileBytes(state.entry);
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=\"/opt/zarvane/bin/ZarvaneVesk\" -boot\n"), std::string::npos);

  ASSERT_TRUE(state.Startonlogin1Click());
  EXPECT_FALSE(state.AutoStart);
  EXPECT_FALSE(std::filesystem::exists(state.entry));
  // Switching off with no entry there is no failure and changes nothing.
  EXPECT_TRUE(state.SetStartOnLogin(false));
  EXPECT_TRUE(state.boxes.empty());
}

// A change the desktop did not take leaves the option as the desktop has it, and says so: an entry that
// cannot be written, and one that cannot be removed (a folder stands where it is).
TEST_F(Autostart, FailedChangeKeepsTheOptionAndSaysSo) {
  const struct {
    const char* name;
    bool on;
  } cases[] = {{"write", false}, {"removal", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.entry = dir / c.name / "autostart" / "zarvanevesk.desktop";
    if (c.on)
      std::filesystem::create_directories(state.entry / "kept");
    else
      zvtest::WriteFileBytes(dir / c.name, "a file where the folder should be");
    state.AutoStart = c.on;
    state.boxes.clear();
    EXPECT_FALSE(state.Startonlogin1Click());
    EXPECT_EQ(state.AutoStart, c.on);
    EXPECT_EQ(state.boxes, (std::vector<std::string>{"Failed changing the start on login entry"}));
  }
}

TEST(AutostartExec, ArgumentsAreQuotedAndEscaped) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/usr/bin/ZarvaneVesk", R"("/usr/bin/ZarvaneVesk")"},
      {"/home/a b/Zarvane Vesk", R"("/home/a b/Zarvane Vesk")"},
      // Inside quotes '"', '`', '$' and '\' take a backslash; then every backslash is doubled once more.
      {R"(/x/"q"`c`$HOME\z)", R"("/x/\\"q\\"\\`c\\`\\$HOME\\\\z")"},
      {"/x/100%", R"("/x/100%%")"},
      {"/x/a\nb", R"("/x/a\nb")"},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopExecArgument(c.in), c.out) << c.in;
}

}  // namespace
