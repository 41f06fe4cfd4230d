#pragma once
// The real program on a real X screen with a window manager, and what a user does to it there: keys,
// clicks, menus, file dialogs; and what the window manager shows of its windows.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/program_runner.h"
#include "tests/support/x_ping.h"
#include "tests/support/x_session.h"

namespace zvtest::program {

// Until what the program or the X server did shows, at most the suite's bound. Each look runs X tools.
inline bool WaitFor(const std::function<bool()>& done, int boundMs = kStartBoundMs) {
  constexpr int kLookEveryMs = 50;
  return WaitUntil(done, boundMs, kLookEveryMs);
}

// The program's windows by the name the program gives them: those straight on the root (parent 0), or
// anywhere below a window.
inline std::vector<unsigned long> ProgramWindowsIn(const XSession& x, unsigned long parent) {
  const std::string of = parent == 0 ? "-root -children" : "-tree -id " + std::to_string(parent);
  std::istringstream tree(x.Command("xwininfo " + of));
  std::vector<unsigned long> found;
  std::string line;
  while (std::getline(tree, line)) {
    const size_t id = line.find("0x");
    if (id != std::string::npos && line.find("\"ZarvaneVesk\":") != std::string::npos)
      found.push_back(std::stoul(line.substr(id), nullptr, 16));
  }
  return found;
}

// A pop-up menu of the program shows: the program's only window straight on the root is a pop-up menu,
// the window manager frames the others.
inline bool MenuShown(const XSession& x) {
  for (unsigned long w : ProgramWindowsIn(x, 0))
    if (x.Viewable(w)) return true;
  return false;
}

// The program started on the X screen in its own folders, and what a user does to it there.
class ProgramOnScreen {
 public:
  // `extra` adds to the program's environment, or overrides a variable of it.
  ProgramOnScreen(const XSession& x, const UserDirs& dirs, std::map<std::string, std::string> extra = {})
      : x_(x), dirs_(dirs), extra_(std::move(extra)) {}
  ~ProgramOnScreen() {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);  // a test that failed while it was held
    kill(pid_, SIGTERM);  // closes an open box too
    if (WaitExit(pid_, kStartBoundMs) < 0) {
      kill(pid_, SIGKILL);
      WaitExit(pid_, kStartBoundMs);
    }
  }

  std::map<std::string, std::string> Environment() const {
    std::map<std::string, std::string> env = x_.Environment();
    env.merge(FolderEnvironment(dirs_));
    for (const auto& [name, value] : extra_) env[name] = value;
    return env;
  }

  // Started with its log; ready once the splash has closed itself, which only the running loop does.
  // Windows of other programs on the screen (a tray host) are counted in others.
  bool Start(size_t others = 0) {
    pid_ = Spawn(Environment(), {"-debug"}, ErrorsFile().string());
    if (pid_ <= 0) return false;
    WaitUntilItCatchesSignals(pid_);
    if (!WaitForLogLine(dirs_, "All subsystems ready to go", kStartBoundMs)) return false;
    main_ = 0;
    WaitFor([&] {
      main_ = Find("^Zarvane Vesk$");
      return main_ != 0 && Mapped(main_) && x_.StackingOrder().size() == 1 + others;
    }, kStartBoundMs);
    return main_ != 0 && x_.StackingOrder().size() == 1 + others;
  }

  // A second start on the same folders asks this one to show itself and quits.
  int StartSecond() const {
    pid_t second = Spawn(Environment(), {"-nosplash"});
    int rc = WaitExit(second, kStartBoundMs);
    if (rc < 0) kill(second, SIGKILL);
    return rc;
  }

  // Sends the signal and waits for the end: the exit status, or -1 when it still runs after the bound.
  int StopBy(int signal) {
    if (kill(pid_, signal) != 0) return -1;
    return WaitEnd();
  }
  // The program held, as a program busy elsewhere is, and let go: it hears of what happened on the screen
  // meanwhile only afterwards, all at once.
  bool Hold() const { return kill(pid_, SIGSTOP) == 0; }
  bool LetGo() const { return kill(pid_, SIGCONT) == 0; }
  // The exit status once the program has ended, or -1 when it still runs after the bound.
  int WaitEnd() {
    const int rc = WaitExit(pid_, kStartBoundMs);
    if (rc >= 0) pid_ = -1;
    return rc;
  }
  // The program still runs: it has not ended, nor begun to end by its close (the log's first line of an end).
  bool Running() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != 0) {
      pid_ = -1;
      return false;
    }
    return dirs_.Log().find("OnClose event detected") == std::string::npos;
  }
  // Once the program has nothing left to do: what the X server told it so far is handled, and what it asks
  // of the window manager in answer has gone out. On a loaded machine the program may still be bringing a
  // window back when the X server already shows it, and would bring it back again after a minimise made
  // meanwhile; or it may not yet have heard of a minimise the window manager already shows.
  void Settle() const {
    if (pid_ <= 0) return;
    // Its queue first: the program may wait for events while its reader has not yet handed it the last.
    EXPECT_TRUE(PingAnswered(x_.Display(), main_, kStartBoundMs)) << "the program answered no ping";
    WaitUntilItWaitsForEvents(pid_);
  }
  // What the program wrote on its standard error.
  std::string Errors() const { return zvtest::ReadFileBytes(ErrorsFile()); }
  unsigned long Main() const { return main_; }
  // The storm-cell report, by its key.
  // Opened once the window manager has given it the focus: a key sent to the main window before then would
  // go to the report.
  unsigned long OpenReport() const {
    Key(main_, "ctrl+t");
    const unsigned long report = WaitWindow("^Zarvane TRAC report$");
    if (report != 0) {
      EXPECT_TRUE(WaitFor([&] { return Active() == report; })) << "the report took no focus";
    }
    return report;
  }
  const XSession& x() const { return x_; }

  // The newest managed window whose title matches the pattern (an extended regular expression).
  unsigned long Find(const std::string& pattern) const {
    std::istringstream ids(x_.Command("xdotool search --name '" + pattern + "'"));
    unsigned long id = 0, newest = 0;
    const auto stack = x_.StackingOrder();
    while (ids >> id)
      if (std::find(stack.begin(), stack.end(), id) != stack.end()) newest = std::max(newest, id);
    return newest;
  }
  unsigned long WaitWindow(const std::string& pattern, unsigned long other = 0) const {
    unsigned long id = 0;
    WaitFor([&] { return (id = Find(pattern)) != 0 && id != other && Mapped(id); });
    return id;
  }
  // The window the window manager has taken on since the stacking order `before`, once it shows; 0 when none.
  unsigned long WaitNewWindow(const std::vector<unsigned long>& before) const {
    unsigned long id = 0;
    WaitFor([&] {
      for (unsigned long w : x_.StackingOrder())
        if (std::find(before.begin(), before.end(), w) == before.end() && Mapped(w)) id = w;
      return id != 0;
    });
    return id;
  }
  bool Managed(unsigned long w) const {
    const auto stack = x_.StackingOrder();
    return std::find(stack.begin(), stack.end(), w) != stack.end();
  }
  bool Mapped(unsigned long w) const {
    return x_.Viewable(w);
  }
  // The window stands straight on the root window, out of any frame.
  bool OnTheRoot(unsigned long w) const {
    const std::string tree = x_.Command("xwininfo -tree -id " + std::to_string(w));
    const size_t at = tree.find("Parent window id:");
    if (at == std::string::npos) return false;
    const size_t root = tree.find("(the root window)", at);
    return root != std::string::npos && root == tree.find('(', at);
  }
  // The window that has the focus, as the window manager announces it.
  unsigned long Active() const { return x_.ActiveWindow(); }
  // The window manager keeps it above the windows that do not stay on top.
  bool Above(unsigned long w) const {
    return x_.Command("xprop -id " + std::to_string(w) + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE") !=
           std::string::npos;
  }
  bool Minimised(unsigned long w) const {
    return x_.Command("xprop -id " + std::to_string(w) + " _NET_WM_STATE").find("_NET_WM_STATE_HIDDEN") !=
           std::string::npos;
  }

  // The icon the window gives the window manager (_NET_WM_ICON: sizes and pixels), empty when none.
  std::string Icon(unsigned long w) const {
    const std::string out = x_.Command("xprop -id " + std::to_string(w) + " _NET_WM_ICON");
    const size_t at = out.find(" = ");
    return at == std::string::npos ? std::string() : out.substr(at + 3);
  }

  // The frame's minimise button, clicked. A click that comes while a pop-up menu of the program still
  // holds the pointer goes to the menu: it is made again until the window has gone from the screen.
  void MinimiseByFrame(unsigned long w) const {
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts && Mapped(w); ++attempt) {
      if (!ClickFrameButton(w, kMinimiseButton)) return;
      if (WaitFor([&] { return !Mapped(w); }, kStartBoundMs / kAttempts)) return;
    }
  }
  // The frame's close button, clicked once, as a user ends the program by its main window.
  void CloseByFrame(unsigned long w) const { ClickFrameButton(w, kCloseButton); }

  // The window given the focus, as a user's click on it gives it. A form the program has just shown asks
  // for the focus once the program has seen it mapped, which on a loaded machine can come after this
  // request and take the focus back. So the request is made again once the program has nothing left to
  // do: the window manager then meets it after any such ask. False when the window does not keep it.
  bool Activate(unsigned long w) const {
    const std::string activate = "xdotool windowactivate --sync " + std::to_string(w);
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      x_.Command(activate);
      if (pid_ > 0) WaitUntilItWaitsForEvents(pid_);
      x_.Command(activate);
      if (Active() == w) return true;
    }
    return false;
  }
  // Keys to a window, focused first.
  void Key(unsigned long w, const std::string& keys) const {
    EXPECT_TRUE(Activate(w)) << x_.Title(w) << " did not keep the focus; \"" << x_.Title(Active()) << "\" has it";
    x_.TypeKeys(keys);
  }
  // Keys that close the window (a box answered, a form closed): done once the window manager has let it
  // go, and so has given the focus to another window.
  void KeyClosing(unsigned long w, const std::string& keys) const {
    Key(w, keys);
    EXPECT_TRUE(WaitFor([&] { return !Managed(w); })) << x_.Title(w) << " did not close";
  }
  // An item of a window's menu bar: Alt, then the keys that open its menu (the arrows along the bar and
  // Down), then, once the menu shows, the keys that reach the item and choose it. Keys that come before
  // the toolkit has taken the window as active go elsewhere or nowhere: they are sent again until the
  // menu shows.
  bool ChooseFromMenu(unsigned long w, const std::string& menuKeys, const std::string& itemKeys) const {
    constexpr int kAttempts = 4;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      if (!MenuShown(x_)) {
        Key(w, "alt");
        x_.TypeKeys(menuKeys);
      }
      if (WaitFor([&] { return MenuShown(x_); }, kStartBoundMs / kAttempts)) {
        x_.TypeKeys(itemKeys);
        return true;
      }
    }
    return false;
  }
  void Type(unsigned long w, const std::string& text) const {
    EXPECT_TRUE(Activate(w)) << x_.Title(w) << " did not keep the focus";
    x_.TypeText(text);
  }
  void Click(unsigned long w, int x, int y, int button = 1) const {
    EXPECT_TRUE(Activate(w)) << x_.Title(w) << " did not keep the focus";
    x_.ClickAt(w, x, y, button);
  }
  // Types a path into an open file dialog and confirms it. The dialog's completer lists folders while it
  // reads them: a Return that meets its list takes the entry it offers (the file's folder, which the
  // dialog opens) instead of the path. The dialog then stands in the file's folder, and the name is typed
  // once more, as a user would.
  void Choose(const std::string& dialogTitle, const std::string& path) const {
    const unsigned long dialog = WaitWindow("^" + dialogTitle + "$");
    ASSERT_NE(dialog, 0u) << dialogTitle;
    std::string typed = path;
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      Type(dialog, typed);
      Key(dialog, "Return");
      if (WaitFor([&] { return !Mapped(dialog); }, kStartBoundMs / kAttempts) || !Mapped(dialog)) return;
      Key(dialog, "ctrl+a");
      typed = std::filesystem::path(path).filename().string();
    }
    FAIL() << dialogTitle << " did not take " << path;
  }

  // The window is the top of the window manager's stacking order: above every window of the program.
  // Another program's window (a tray host's panel) does not count.
  testing::AssertionResult OnTop(unsigned long w, unsigned long otherProgram = 0) const {
    auto stack = x_.StackingOrder();
    stack.erase(std::remove(stack.begin(), stack.end(), otherProgram), stack.end());
    if (!stack.empty() && stack.back() == w) return testing::AssertionSuccess();
    std::string order;
    for (unsigned long id : stack) order += "\n  \"" + x_.Title(id) + "\"";
    return testing::AssertionFailure() << "\"" << x_.Title(w) << "\" is not on top; bottom to top:" << order;
  }

  // Where the pixel of the colour lies in the window (client coordinates), read from its picture once the
  // program has drawn what it was asked to: a part of the window not yet drawn shows what lies below it (the
  // main window's map, in the vector map's colours).
  bool FindColour(unsigned long w, uint32_t rgb, int& px, int& py) const {
    if (pid_ > 0) WaitUntilItWaitsForEvents(pid_);
    const auto file = dirs_.root / "window.ppm";
    x_.Command("import -window " + std::to_string(w) + " -depth 8 " + file.string());
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    in >> magic >> width >> height >> depth;
    in.get();
    if (magic != "P6" || depth != 255) return false;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
        if ((uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]) == rgb) {
          px = x + 4;  // inside the box, past its frame
          py = y + 4;
          return true;
        }
      }
    return false;
  }

 private:
  // openbox's default theme: the close button rightmost in the title bar, the minimise button third from
  // the right; the buttons 16 px apart, the close button's centre 11 px inside the frame's right edge.
  static constexpr int kCloseButton = 0, kMinimiseButton = 2;
  bool ClickFrameButton(unsigned long w, int fromRight) const {
    const zvtest::XWindowGeometry client = x_.Geometry(w);
    const std::vector<int> frame = x_.FrameExtents(w);  // left, right, top, bottom
    if (!client.valid || frame.size() != 4) return false;
    x_.ClickOnScreen(client.x + client.width + frame[1] - 11 - fromRight * 16, client.y - frame[2] / 2);
    return true;
  }
  std::filesystem::path ErrorsFile() const { return dirs_.root / "program.err"; }

  const XSession& x_;
  const UserDirs& dirs_;
  const std::map<std::string, std::string> extra_;
  pid_t pid_ = -1;
  unsigned long main_ = 0;
};

}  // namespace zvtest::program
