// The replay window and its set-up dialog on a desktop whose window manager frames windows, as it does,
// only after they are shown: the program started as a user starts it, its windows read from the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/program_runner.h"
#include "tests/support/slow_frame_manager.h"
#include "tests/support/x_session.h"

namespace {

using namespace zvtest::program;
using zvtest::ScreenMargins;
using zvtest::XSession;

// A window's frame on the screen: its client area and what the window manager adds around it.
struct Frame {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Frame&) const = default;
  int Bottom() const { return y + height; }  // the first row below it
};

std::ostream& operator<<(std::ostream& out, const Frame& f) {
  return out << f.width << "x" << f.height << "+" << f.x << "+" << f.y;
}

// xdotool gives up on a window that does not come within the suite's bound.
const std::string kSyncTimeout = "timeout " + std::to_string(kStartBoundMs / 1000) + " ";

// The shown top-level window whose title starts with `title`, 0 while there is none.
unsigned long ShownWindow(const XSession& x, const std::string& title) {
  std::istringstream ids(x.Command("xdotool search --onlyvisible --name '^" + title + "'"));
  unsigned long id = 0;
  ids >> id;
  return id;
}

// The window's frame as the screen has it now; empty while it is not shown or not framed yet.
Frame FrameNow(const XSession& x, const std::string& title) {
  const unsigned long id = ShownWindow(x, title);
  const zvtest::XWindowGeometry g = id ? x.FramedGeometry(id) : zvtest::XWindowGeometry{};
  if (!g.valid) return {};
  return Frame{g.x, g.y, g.width, g.height};
}

// The window's frame once the window manager has framed it; empty when that does not happen in time.
Frame FramedFrame(const XSession& x, const std::string& title) {
  Frame f;
  WaitUntil([&] { return (f = FrameNow(x, title)) != Frame{}; }, kStartBoundMs, 50);
  return f;
}

// How many shown top-level windows have a title that starts with `title`.
int Count(const XSession& x, const std::string& title) {
  std::istringstream ids(x.Command("xdotool search --onlyvisible --name '^" + title + "'"));
  int n = 0;
  for (unsigned long id = 0; ids >> id;) ++n;
  return n;
}

bool WaitHidden(const XSession& x, const std::string& title) {
  return WaitUntil([&] { return ShownWindow(x, title) == 0; }, kStartBoundMs, 50);
}

// Gives the titled window the keyboard focus and sends it keys, or clicks at a point of it. The focus is
// the window manager's answer: it has handled what came before, and the program gets the keys after it.
void Keys(const XSession& x, const std::string& title, const std::string& keys) {
  x.Command(kSyncTimeout + "xdotool search --sync --onlyvisible --name '^" + title + "' windowfocus --sync");
  x.TypeKeys(keys);
}
void Click(const XSession& x, const std::string& title, int cx, int cy) {
  // From elsewhere, so that the window sees the pointer come in.
  x.Command("xdotool mousemove 0 0");
  x.Command(kSyncTimeout + "xdotool search --sync --onlyvisible --name '^" + title + "' windowfocus --sync");
  x.ClickAt(ShownWindow(x, title), cx, cy);
}

// The program on an X screen, started as a user starts it; Start returns once its splash has gone: the
// running loop has then run what the start-up left to it. Ended by a signal, as a logout ends it.
class ProgramOnDesktop {
 public:
  // With openbox on the screen, or with no window manager (for the test's own).
  ProgramOnDesktop(int width, int height, ScreenMargins margins = {}, bool openbox = true)
      : x(width, height, openbox, margins) {}
  ~ProgramOnDesktop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    EXPECT_EQ(WaitExit(pid_, kStartBoundMs), 0);
  }
  ProgramOnDesktop(const ProgramOnDesktop&) = delete;
  ProgramOnDesktop& operator=(const ProgramOnDesktop&) = delete;

  bool Start() {
    std::map<std::string, std::string> env = x.Environment();
    env.merge(FolderEnvironment(dirs_));
    pid_ = Spawn(env, {"-debug"});
    if (pid_ <= 0) return false;
    WaitUntilItCatchesSignals(pid_);
    return WaitForLogLine(dirs_, "All subsystems ready to go", kStartBoundMs) &&
           WaitUntil([&] { return Count(x, "Zarvane Vesk$") == 1; }, kStartBoundMs, 50);
  }
  std::string Log() const { return dirs_.Log(); }

  // Opens the replay window with its key and returns its frame once framed.
  Frame OpenReplayWindow() const {
    Keys(x, "Zarvane Vesk$", "ctrl+r");
    return FramedFrame(x, "Archive replay");
  }
  // The set-up button at the replay window's first row's right end.
  void ClickSetupButton() const { Click(x, "Archive replay", 178 + 8, 1 + 8); }

  XSession x;

 private:
  UserDirs dirs_;
  pid_t pid_ = -1;
};

TEST(ReplayWindowOnADesktop, FirstAndLaterShowsPutTheWindowAndItsSetupDialogAtTheSamePlaces) {
  ProgramOnDesktop program(1280, 1024);
  if (!program.x.Ok()) GTEST_SKIP() << "no X screen with a window manager here";
  ASSERT_TRUE(program.Start()) << program.Log();
  const XSession& x = program.x;
  // Each show's places, measured from the main window's frame (which the user may have moved), which
  // stays where it is while the replay window is open.
  Frame replay[2], setup[2];
  for (int show = 0; show < 2; ++show) {
    SCOPED_TRACE(show == 0 ? "first show" : "later show");
    // The key comes to the program after whatever the window manager did to the main window before it
    // gave it the focus: the main window stands where the program put it for that.
    ASSERT_NE(program.OpenReplayWindow(), Frame{});
    const Frame main = FrameNow(x, "Zarvane Vesk$");
    ASSERT_NE(main, Frame{});
    // The click comes to the program after what the window manager did to the replay window; the dialog
    // placed from it stands just below it once the program has placed both.
    program.ClickSetupButton();
    EXPECT_TRUE(WaitUntil([&] {
      replay[show] = FrameNow(x, "Archive replay");
      setup[show] = FrameNow(x, "Replay setup$");
      return replay[show] != Frame{} && setup[show] != Frame{} && setup[show].x == replay[show].x &&
             setup[show].y == replay[show].Bottom() + 5;
    }, kStartBoundMs, 50)) << "the dialog " << setup[show] << " is not just below the replay window " << replay[show];
    EXPECT_EQ(FrameNow(x, "Zarvane Vesk$"), main) << "the main window moved while the replay window opened";
    // Escape closes the replay window and its dialog, and the keyboard goes back to the main window,
    // whose keys (Ctrl+R again) work at once.
    Keys(x, "Archive replay", "Escape");
    ASSERT_TRUE(WaitHidden(x, "Archive replay"));
    ASSERT_TRUE(WaitHidden(x, "Replay setup$"));
    EXPECT_TRUE(WaitUntil([&] { return x.ActiveWindow() == ShownWindow(x, "Zarvane Vesk$"); }, kStartBoundMs, 50))
        << "the keyboard is not the main window's";
    for (Frame* f : {&replay[show], &setup[show]}) {
      f->x -= main.x;
      f->y -= main.y;
    }
  }
  EXPECT_EQ(replay[1], replay[0]);
  EXPECT_EQ(setup[1], setup[0]);
}

// The user has moved the replay window near the screen's bottom right corner, above a panel: the set-up
// dialog, which has no room below it, is moved up until it lies inside the work area, still at the
// window's left.
TEST(ReplayWindowOnADesktop, SetupDialogOfAWindowNearTheBottomRightCornerLiesInsideTheWorkArea) {
  ScreenMargins panel;
  panel.bottom = 30;
  ProgramOnDesktop program(1024, 768, panel);
  if (!program.x.Ok()) GTEST_SKIP() << "no X screen with a window manager here";
  ASSERT_TRUE(program.Start()) << program.Log();
  const XSession& x = program.x;
  const std::vector<int> area = x.WorkArea();
  ASSERT_EQ(area.size(), 4u);
  const Frame work{area[0], area[1], area[2], area[3]};
  const Frame opened = program.OpenReplayWindow();
  ASSERT_NE(opened, Frame{});
  const unsigned long replayWindow = ShownWindow(x, "Archive replay");
  x.Command("xdotool windowmove " + std::to_string(replayWindow) + " 800 700");
  Frame replay;
  ASSERT_TRUE(WaitUntil([&] {
    replay = FrameNow(x, "Archive replay");
    return replay != Frame{} && replay != opened;
  }, kStartBoundMs, 50)) << "the replay window did not move";
  ASSERT_GT(replay.Bottom() + 5 + 160, work.Bottom()) << "the dialog would fit below " << replay;

  program.ClickSetupButton();
  Frame setup;
  EXPECT_TRUE(WaitUntil([&] {
    setup = FrameNow(x, "Replay setup$");
    return setup != Frame{} && setup.x == replay.x && setup.Bottom() == work.Bottom();
  }, kStartBoundMs, 50)) << "the dialog " << setup << " below the replay window " << replay << " in the work area " << work;
  EXPECT_TRUE(setup.x >= work.x && setup.y >= work.y && setup.x + setup.width <= work.x + work.width &&
              setup.Bottom() <= work.Bottom())
      << "the dialog " << setup << " leaves the work area " << work;
}

// Where the replay window's frame stands from the main window's, on a screen whose window manager frames
// it: at once, or (slow) only after it has shown the window at the corner of a frame still being built.
void ReplayPlace(bool slow, Frame& place) {
  ProgramOnDesktop program(1280, 1024, {}, false);
  ASSERT_TRUE(program.x.Ok());
  zvtest::SlowFrameManager manager(program.x.Display(), "Archive replay", slow);
  ASSERT_TRUE(manager.Ok());
  ASSERT_TRUE(program.Start()) << program.Log();
  const XSession& x = program.x;
  Keys(x, "Zarvane Vesk$", "ctrl+r");
  ASSERT_TRUE(WaitUntil([&] { return ShownWindow(x, "Archive replay") != 0; }, kStartBoundMs, 50));
  if (slow) {
    ASSERT_TRUE(manager.Building());
    // The click comes to the program after the window's expose, and the one that closes the dialog again
    // after the finished frame.
    program.ClickSetupButton();
    ASSERT_NE(FramedFrame(x, "Replay setup$"), Frame{});
    manager.FinishFrame();
    ASSERT_TRUE(WaitUntil([&] { return !manager.Building(); }, kStartBoundMs, 50));
    // A click made before the program has placed the window by its finished frame would miss the button.
    ASSERT_TRUE(WaitUntil([&] { return manager.MovedAfterFinish(); }, kStartBoundMs, 50))
        << "the program did not place the window by its finished frame";
    program.ClickSetupButton();
    ASSERT_TRUE(WaitHidden(x, "Replay setup$"));
  }
  // The dialog opened now is placed below the replay window as the program has placed it by then.
  program.ClickSetupButton();
  Frame setup;
  ASSERT_TRUE(WaitUntil([&] {
    place = FrameNow(x, "Archive replay");
    setup = FrameNow(x, "Replay setup$");
    return place != Frame{} && setup != Frame{} && setup.x == place.x && setup.y == place.Bottom() + 5;
  }, kStartBoundMs, 50)) << "the dialog " << setup << " is not just below the replay window " << place;
  const Frame main = FrameNow(x, "Zarvane Vesk$");
  place.x -= main.x;
  place.y -= main.y;
}

// A window manager may show a window before it has finished its frame: it has sized the frame and shown
// the window at its corner, and announces the frame only later. The replay window shown then stands,
// once framed, where it stands when the frame is finished before it shows.
TEST(ReplayWindowOnADesktop, AWindowShownBeforeItsFrameIsFinishedStandsWhereAFramedOneDoes) {
  Frame atOnce, late;
  ASSERT_NO_FATAL_FAILURE(ReplayPlace(false, atOnce));
  ASSERT_NO_FATAL_FAILURE(ReplayPlace(true, late));
  EXPECT_EQ(late, atOnce);
}

}  // namespace
