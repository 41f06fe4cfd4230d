#pragma once
// A real X screen for tests that look at what a window manager does with the program's windows:
// Xvfb on a display number it picks itself (the machine is shared), optionally a window manager on it:
// openbox, with margins that stand for a panel taking part of the work area; icewm, which orders and
// refuses some of what openbox does otherwise; xfwm4, which lists no minimise for a form yet minimises one
// when asked; or fluxbox, which forgets while a window is hidden which forms belong to it. The X tools
// (xprop, xwininfo, xdotool) read the screen's state the way a user's desktop would see it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/support/wait_bound.h"

namespace zvtest {

// What a desktop panel takes off each side of the screen.
struct ScreenMargins {
  int top = 0, bottom = 0, left = 0, right = 0;
};

struct XWindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;  // the client area, in root coordinates
  bool valid = false;
};

// The window manager a screen runs.
enum class Manager { None, Openbox, Icewm, Xfwm4, Fluxbox };

class XSession {
 public:
  static constexpr int kManagerEndMs = 2000;

  XSession(int width, int height, bool windowManager, ScreenMargins margins = {})
      : XSession(width, height, windowManager ? Manager::Openbox : Manager::None, margins) {}
  XSession(int width, int height, Manager manager, ScreenMargins margins = {}) {
    dir_ = MakeTempDir("xsession");
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fdText = std::to_string(fds[1]);
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    if (manager == Manager::Openbox) wm_ = StartWindowManager(margins);
    if (manager == Manager::Icewm) wm_ = StartIcewm();
    if (manager == Manager::Xfwm4) wm_ = StartXfwm4();
    if (manager == Manager::Fluxbox) wm_ = StartFluxbox();
    ok_ = manager == Manager::None || wm_ > 0;
  }

  // openbox on this screen with margins that stand for a desktop panel; returns its pid once it has
  // announced its work area (at most the suite's bound), or -1.
  pid_t StartWindowManager(const ScreenMargins& margins) const {
    const auto rc = WriteWindowManagerConfig(margins);
    const pid_t pid = StartOnDisplay({"openbox", "--config-file", rc.string()});
    // The work area comes last of what the window manager announces at its start.
    if (pid > 0) {
      WaitUntil([&] { return WindowManagerAnnounced() && WorkArea().size() == 4; }, kStartBoundMs, 50);
    }
    return pid;
  }
  // icewm on this screen, without its task bar (a tray host of the test's own holds the program's icon);
  // its pid once it has announced itself (at most the suite's bound; without a task bar it announces no
  // work area), or -1.
  pid_t StartIcewm() const {
    const auto prefs = std::filesystem::absolute(dir_ / "icewm-preferences");
    std::ofstream(prefs) << "ShowTaskBar=0\n";
    // Its own settings folder: none of the user's is read.
    const pid_t pid = StartOnDisplay({"env", "ICEWM_PRIVCFG=" + dir_.string(), "icewm", "-c", prefs.string()});
    return OnceAnnounced(pid);
  }
  // xfwm4 on this screen, without its compositor. It keeps its settings in a settings service on a session
  // bus of its own, and in this screen's folder, none of the user's; the bus and its services end with it.
  pid_t StartXfwm4() const {
    const std::string folder = std::filesystem::absolute(dir_).string();
    const pid_t pid = StartOnDisplay({"env", "HOME=" + folder, "XDG_CONFIG_HOME=" + folder + "/config",
                                      "XDG_CACHE_HOME=" + folder + "/cache", "XDG_DATA_HOME=" + folder + "/data",
                                      "NO_AT_BRIDGE=1", "dbus-run-session", "--", "xfwm4", "--compositor=off"});
    return OnceAnnounced(pid);
  }
  // fluxbox on this screen, its settings in this screen's folder, without its toolbar and the tray the
  // toolbar would hold (a tray host of the test's own holds the program's icon).
  pid_t StartFluxbox() const {
    const auto folder = std::filesystem::absolute(dir_);
    std::filesystem::create_directories(folder / ".fluxbox");
    // No background: its style's picture would be set by a helper that opens a box of its own when it fails.
    const auto overlay = folder / ".fluxbox" / "overlay";
    std::ofstream(overlay) << "background: none\n";
    std::ofstream(folder / ".fluxbox" / "init") << "session.screen0.toolbar.visible: false\n"
                                                << "session.screen0.toolbar.tools: clock\n"
                                                << "session.styleOverlay: " << overlay.string() << "\n";
    const pid_t pid = StartOnDisplay({"env", "HOME=" + folder.string(), "fluxbox"});
    return OnceAnnounced(pid);
  }
  // The window manager's pid once it has announced itself (at most the suite's bound); as it is when it did
  // not start.
  pid_t OnceAnnounced(pid_t pid) const {
    if (pid > 0) WaitUntil([&] { return WindowManagerAnnounced(); }, kStartBoundMs, 50);
    return pid;
  }
  // A window manager has announced itself on the root window.
  bool WindowManagerAnnounced() const {
    return Command("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
  }

  // The running window manager takes new margins (a panel that came or went): the work area changes and
  // the frames stay. True once the new work area is announced (at most the suite's bound).
  bool ChangeMargins(const ScreenMargins& margins) const {
    const std::vector<int> before = WorkArea();
    WriteWindowManagerConfig(margins);
    Command("openbox --reconfigure");
    return WaitUntil([&] {
      const std::vector<int> now = WorkArea();
      return now.size() == 4 && now != before;
    }, kStartBoundMs, 50);
  }

  // A program on this screen, its output silenced (a window manager, a tray host); its pid, or -1.
  pid_t StartOnDisplay(const std::vector<std::string>& argv) const {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string display = display_;
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
      }
      setenv("DISPLAY", display.c_str(), 1);
      setpgid(0, 0);  // ended with what it started (a session bus and its services)
      execvp(args[0], args.data());
      _exit(127);
    }
    return pid;
  }

  ~XSession() {
    for (pid_t pid : {wm_, xvfb_}) {
      if (pid <= 0) continue;
      if (pid == wm_) kill(-pid, SIGTERM);
      kill(pid, SIGTERM);
      int status = 0;
      // A window manager told to end has nothing left to save here, and fluxbox now and then hangs in its own
      // handler of the signal: one that has not ended in a moment is killed.
      WaitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, pid == wm_ ? kManagerEndMs : kStartBoundMs, 10);
      if (waitpid(pid, &status, WNOHANG) == 0) {
        if (pid == wm_) kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
    }
  }

  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Display() const { return display_; }

  // The environment a program started on this screen needs, to merge into a spawn's environment.
  std::map<std::string, std::string> Environment() const {
    return {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"}};
  }

  // Runs a shell command on this display and returns what it printed on stdout.
  std::string Command(const std::string& command) const {
    const std::string line = "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(line.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    return out;
  }

  // Keys typed on the keyboard, as a user types them, to the window that has the focus. A command of
  // their own: xdotool sends a key addressed to a window through the test extension only while that window
  // has the focus, and as a synthetic event to it otherwise. A press that opens or closes a window moves
  // the focus, and its release then never reaches the server: the key stays held, repeats into the next
  // window, and its next press is swallowed.
  void TypeKeys(const std::string& keys) const { Command("xdotool key --clearmodifiers " + keys); }
  void TypeText(const std::string& text) const { Command("xdotool type --delay 10 '" + text + "'"); }
  // A click at a point of the window, made the same way: the pointer goes there, then the button.
  void ClickAt(unsigned long window, int x, int y, int button = 1) const {
    Command("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y));
    Command("xdotool click " + std::to_string(button));
  }

  // A double click there, made the same way.
  void DoubleClickAt(unsigned long window, int x, int y) const {
    Command("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y));
    Command("xdotool click --repeat 2 --delay 80 1");
  }
  // A click at a point of the screen (root coordinates), for what lies outside every client: a frame.
  void ClickOnScreen(int x, int y, int button = 1) const {
    Command("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
    Command("xdotool click " + std::to_string(button));
  }

  // The managed windows from bottom to top, as the window manager stacks them.
  // xfwm4 announces the order only from its first restack on; until then the list of its windows, in the
  // order they came, is the order they lie in.
  std::vector<unsigned long> StackingOrder() const {
    const std::string out = Command("xprop -root _NET_CLIENT_LIST_STACKING _NET_CLIENT_LIST");
    const size_t stacking = out.find("_NET_CLIENT_LIST_STACKING(WINDOW)");
    if (stacking != std::string::npos) return WindowList(out.substr(stacking, out.find('\n', stacking) - stacking));
    const size_t list = out.find("_NET_CLIENT_LIST(WINDOW)");
    return list == std::string::npos ? std::vector<unsigned long>() : WindowList(out.substr(list));
  }

  // The managed windows from bottom to top as the X server stacks them, each by the frame that holds it.
  // fluxbox announces its windows in the order it took them on, not in the order they lie.
  std::vector<unsigned long> FrameOrder() const {
    const std::vector<unsigned long> managed = WindowList(Command("xprop -root _NET_CLIENT_LIST"));
    std::istringstream tree(Command("xwininfo -root -tree"));
    std::vector<unsigned long> topFirst;
    std::string line;
    bool inRootsChildren = false;
    while (std::getline(tree, line)) {
      const size_t id = line.find("0x");
      if (id == std::string::npos) {
        inRootsChildren = inRootsChildren || line.find("children") != std::string::npos;
        continue;
      }
      if (!inRootsChildren) continue;
      const unsigned long w = std::stoul(line.substr(id), nullptr, 16);
      // xwininfo lists the root's children top first, each followed by the windows inside it.
      if (std::find(managed.begin(), managed.end(), w) != managed.end()) topFirst.push_back(w);
    }
    return std::vector<unsigned long>(topFirst.rbegin(), topFirst.rend());
  }

  // The window that has the keyboard focus, as the window manager announces it; 0 when none.
  unsigned long ActiveWindow() const {
    const std::string out = Command("xprop -root _NET_ACTIVE_WINDOW");
    const size_t at = out.find("# ");
    return at == std::string::npos ? 0 : std::stoul(out.substr(at + 2), nullptr, 16);
  }
  // The window and every window above it are mapped: it shows on the screen, unless covered.
  bool Viewable(unsigned long window) const {
    return Command("xwininfo -id " + std::to_string(window)).find("IsViewable") != std::string::npos;
  }

  // The first top-level window whose title is exactly `title`, 0 when there is none.
  unsigned long FindWindow(const std::string& title) const {
    std::istringstream ids(Command("xdotool search --name '^" + title + "$'"));
    unsigned long id = 0;
    ids >> id;
    return id;
  }

  // The window's title as the window manager reads it (_NET_WM_NAME, else WM_NAME).
  std::string Title(unsigned long window) const {
    std::string out = Command("xprop -id " + std::to_string(window) + " _NET_WM_NAME WM_NAME");
    for (std::string key : {"_NET_WM_NAME(UTF8_STRING) = \"", "WM_NAME(STRING) = \"", "WM_NAME(UTF8_STRING) = \""}) {
      size_t at = out.find(key);
      if (at == std::string::npos) continue;
      at += key.size();
      return out.substr(at, out.find("\"\n", at) - at);
    }
    return {};
  }

  // The client area in root coordinates, as xwininfo gives it.
  XWindowGeometry Geometry(unsigned long window) const {
    XWindowGeometry g;
    std::istringstream in(Command("xwininfo -id " + std::to_string(window)));
    std::string line;
    int found = 0;
    while (std::getline(in, line)) {
      auto take = [&](const char* key, int& value) {
        size_t at = line.find(key);
        if (at == std::string::npos) return;
        value = std::stoi(line.substr(at + std::string(key).size()));
        ++found;
      };
      take("Absolute upper-left X:", g.x);
      take("Absolute upper-left Y:", g.y);
      take("Width:", g.width);
      take("Height:", g.height);
    }
    g.valid = found == 4;
    return g;
  }

  // The window with its frame, in root coordinates; not valid while the window shows no geometry or the
  // window manager has announced no frame for it.
  XWindowGeometry FramedGeometry(unsigned long window) const {
    const XWindowGeometry g = Geometry(window);
    const std::vector<int> e = FrameExtents(window);  // left, right, top, bottom
    if (!g.valid || e.size() != 4) return {};
    return {g.x - e[0], g.y - e[2], g.width + e[0] + e[1], g.height + e[2] + e[3], true};
  }

  // What the window manager adds around the client: left, right, top, bottom (_NET_FRAME_EXTENTS).
  std::vector<int> FrameExtents(unsigned long window) const {
    std::string out = Command("xprop -id " + std::to_string(window) + " _NET_FRAME_EXTENTS");
    std::vector<int> values;
    size_t at = out.find('=');
    if (at == std::string::npos) return values;
    std::istringstream in(out.substr(at + 1));
    std::string item;
    while (std::getline(in, item, ',')) values.push_back(std::stoi(item));
    return values;
  }

  // The work area the window manager announces (x, y, width, height of the first desktop).
  std::vector<int> WorkArea() const {
    std::string out = Command("xprop -root _NET_WORKAREA");
    std::vector<int> values;
    size_t at = out.find('=');
    if (at == std::string::npos) return values;
    std::istringstream in(out.substr(at + 1));
    std::string item;
    while (values.size() < 4 && std::getline(in, item, ',')) values.push_back(std::stoi(item));
    return values;
  }

 private:
  // openbox reads its configuration from this file at its start and when told to reconfigure.
  std::filesystem::path WriteWindowManagerConfig(const ScreenMargins& margins) const {
    const auto rc = std::filesystem::absolute(dir_ / "openbox.xml");
    std::ofstream(rc) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      << "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                      << "<margins><top>" << margins.top << "</top><bottom>" << margins.bottom
                      << "</bottom><left>" << margins.left << "</left><right>" << margins.right
                      << "</right></margins>\n"
                      << "<focus><focusNew>yes</focusNew></focus>\n"
                      << "</openbox_config>\n";
    return rc;
  }

  static std::vector<unsigned long> WindowList(const std::string& out) {
    std::vector<unsigned long> ids;
    size_t at = out.find('#');
    if (at == std::string::npos) return ids;
    std::istringstream in(out.substr(at + 1));
    std::string item;
    // An empty list leaves a blank after the '#'.
    while (std::getline(in, item, ','))
      if (item.find_first_not_of(" \t\n") != std::string::npos) ids.push_back(std::stoul(item, nullptr, 16));
    return ids;
  }

  std::filesystem::path dir_;
  std::string display_;
  pid_t xvfb_ = -1;
  pid_t wm_ = -1;
  bool ok_ = false;
};

}  // namespace zvtest
