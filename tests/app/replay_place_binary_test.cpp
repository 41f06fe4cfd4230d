// The replay window and its set-up dialog on a desktop whose window manager frames windows, as it does,
// only after they are shown: the program started as a user starts it, its windows read from the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>

#include "tests/app/program_runner.h"
#include "tests/support/x_session.h"

namespace {

using namespace zvtest::program;
using zvtest::XSession;

// A window's frame on the screen: its client area and what the window manager adds around it.
struct Frame {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Frame& f) {
  return out << f.width << "x" << f.height << "+" << f.x << "+" << f.y;
}

// The shown top-level window whose title starts with `title`, 0 while there is none.
unsigned long ShownWindow(const XSession& x, const std::string& title) {
  std::istringstream ids(x.Command("xdotool search --onlyvisible --name '^" + title + "'"));
  unsigned long id = 0;
  ids >> id;
  return id;
}

// The window's frame once the window manager has framed it and it has kept still for a second (a
// window manager redraws a frame it has just built, and the program may place a window again for it);
// an empty frame when that does not happen in time.
Frame SettledFrame(const XSession& x, const std::string& title) {
  Frame last;
  auto stillSince = std::chrono::steady_clock::now();
  const bool settled = WaitUntil([&] {
    const unsigned long id = ShownWindow(x, title);
    const zvtest::XWindowGeometry g = id ? x.Geometry(id) : zvtest::XWindowGeometry{};
    const std::vector<int> e = id ? x.FrameExtents(id) : std::vector<int>{};  // left, right, top, bottom
    const auto now = std::chrono::steady_clock::now();
    if (!g.valid || e.size() != 4) {
      last = Frame{};
      stillSince = now;
      return false;
    }
    const Frame frame{g.x - e[0], g.y - e[2], g.width + e[0] + e[1], g.height + e[2] + e[3]};
    if (frame != last) stillSince = now;
    last = frame;
    return now - stillSince >= std::chrono::seconds(1);
  }, 30000, 50);
  return settled ? last : Frame{};
}

// The window's frame as the screen has it now.
Frame FrameNow(const XSession& x, const std::string& title) {
  const unsigned long id = ShownWindow(x, title);
  const zvtest::XWindowGeometry g = id ? x.Geometry(id) : zvtest::XWindowGeometry{};
  const std::vector<int> e = id ? x.FrameExtents(id) : std::vector<int>{};
  if (!g.valid || e.size() != 4) return {};
  return Frame{g.x - e[0], g.y - e[2], g.width + e[0] + e[1], g.height + e[2] + e[3]};
}

// How many shown top-level windows have a title that starts with `title`.
int Count(const XSession& x, const std::string& title) {
  std::istringstream ids(x.Command("xdotool search --onlyvisible --name '^" + title + "'"));
  int n = 0;
  for (unsigned long id = 0; ids >> id;) ++n;
  return n;
}

bool WaitHidden(const XSession& x, const std::string& title, int boundMs = 20000) {
  return WaitUntil([&] { return ShownWindow(x, title) == 0; }, boundMs, 50);
}

// Gives the titled window the keyboard focus and sends it keys, or clicks at a point of it.
void Keys(const XSession& x, const std::string& title, const std::string& keys) {
  x.Command("timeout 30 xdotool search --sync --onlyvisible --name '^" + title + "' windowfocus --sync");
  x.TypeKeys(keys);
}
void Click(const XSession& x, const std::string& title, int cx, int cy) {
  // From elsewhere, so that the window sees the pointer come in.
  x.Command("xdotool mousemove 0 0");
  x.Command("timeout 30 xdotool search --sync --onlyvisible --name '^" + title + "' windowfocus --sync");
  x.ClickAt(ShownWindow(x, title), cx, cy);
}

// The window the window manager has given the keyboard to.
unsigned long ActiveWindow(const XSession& x) {
  const std::string out = x.Command("xprop -root _NET_ACTIVE_WINDOW");
  const size_t at = out.find('#');
  return at == std::string::npos ? 0 : std::stoul(out.substr(at + 1), nullptr, 16);
}

TEST(ReplayWindowOnADesktop, FirstAndLaterShowsPutTheWindowAndItsSetupDialogAtTheSamePlaces) {
  XSession x(1280, 1024, true);
  if (!x.Ok()) GTEST_SKIP() << "no X screen with a window manager here";
  UserDirs dirs;
  std::map<std::string, std::string> env = x.Environment();
  env.insert({{"XDG_CONFIG_HOME", dirs.config.string()},
              {"XDG_DATA_HOME", dirs.data.string()},
              {"XDG_RUNTIME_DIR", dirs.runtime.string()},
              {"HOME", dirs.root.string()}});
  const pid_t pid = Spawn(env, {"-debug"});
  ASSERT_GT(pid, 0);
  WaitUntilItCatchesSignals(pid);
  ASSERT_TRUE(WaitForLogLine(dirs, "All subsystems ready to go", kStartBoundMs)) << dirs.Log();
  // The splash closes itself from the running loop: gone, the loop has run what the start-up left to it
  // (the main window placed again for the frame the window manager redrew).
  ASSERT_TRUE(WaitUntil([&] { return Count(x, "Zarvane Vesk$") == 1; }, kStartBoundMs, 50)) << "the splash stays";
  // Each show's places, measured from the main window's frame (which the user may have moved), which
  // stays where it is while the replay window is open.
  Frame replay[2], setup[2];
  for (int show = 0; show < 2; ++show) {
    SCOPED_TRACE(show == 0 ? "first show" : "later show");
    const Frame main = SettledFrame(x, "Zarvane Vesk$");
    ASSERT_NE(main, Frame{});
    Keys(x, "Zarvane Vesk$", "ctrl+r");
    replay[show] = SettledFrame(x, "Archive replay");
    ASSERT_NE(replay[show], Frame{});
    // The set-up button at the first row's right end.
    Click(x, "Archive replay", 178 + 8, 1 + 8);
    setup[show] = SettledFrame(x, "Replay setup$");
    ASSERT_NE(setup[show], Frame{});
    EXPECT_EQ(setup[show].x, replay[show].x);
    EXPECT_EQ(setup[show].y, replay[show].y + replay[show].height + 5);
    EXPECT_EQ(FrameNow(x, "Zarvane Vesk$"), main) << "the main window moved while the replay window opened";
    // Escape closes the replay window and its dialog, and the keyboard goes back to the main window,
    // whose keys (Ctrl+R again) work at once.
    Keys(x, "Archive replay", "Escape");
    ASSERT_TRUE(WaitHidden(x, "Archive replay"));
    ASSERT_TRUE(WaitHidden(x, "Replay setup$"));
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow(x) == ShownWindow(x, "Zarvane Vesk$"); }, 20000, 50))
        << "the keyboard is not the main window's";
    for (Frame* f : {&replay[show], &setup[show]}) {
      f->x -= main.x;
      f->y -= main.y;
    }
  }
  EXPECT_EQ(replay[1], replay[0]);
  EXPECT_EQ(setup[1], setup[0]);

  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid, kStartBoundMs), 0);
}

}  // namespace
