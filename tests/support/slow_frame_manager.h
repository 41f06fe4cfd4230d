#pragma once
// A window manager of the test's own on an X screen, for what a real one does too quickly to be caught:
// it announces frame extents (_NET_FRAME_EXTENTS), and frames the chosen windows. With `slow`, it builds
// the first one's frame in two steps, as every reparenting manager does: first the frame, sized, with
// the window mapped at its corner, and only when the test says so the window moved into place and the
// extents announced. Otherwise, and when it is shown again, the frame is finished before the window
// shows. Every other window is shown as it is. Windows keep the place they ask for (static gravity):
// the frame goes around them.
#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/xcb_atom.h"

namespace zvtest {

class SlowFrameManager {
 public:
  // The frame it builds: a border of 1 and a caption of 20 rows.
  static constexpr int kLeft = 1, kRight = 1, kTop = 20, kBottom = 1;

  SlowFrameManager(const std::string& display, const std::string& framedTitle, bool slow)
      : framedTitle_(framedTitle), slowSeen_(!slow) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* e = xcb_request_check(
            c_, xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, &rootEvents))) {
      free(e);
      return;  // another manager runs
    }
    extents_ = Atom("_NET_FRAME_EXTENTS");
    const xcb_atom_t supported = Atom("_NET_SUPPORTED"), check = Atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t checkWindow = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, checkWindow, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    for (xcb_window_t w : {root_, checkWindow})
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, check, XCB_ATOM_WINDOW, 32, 1, &checkWindow);
    const xcb_atom_t announced[] = {supported, check, extents_};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, supported, XCB_ATOM_ATOM, 32, 3, announced);
    xcb_flush(c_);
    running_ = true;
    loop_ = std::thread([this] { Run(); });
  }

  ~SlowFrameManager() {
    running_ = false;
    if (loop_.joinable()) loop_.join();
    if (c_ != nullptr) xcb_disconnect(c_);
  }
  SlowFrameManager(const SlowFrameManager&) = delete;
  SlowFrameManager& operator=(const SlowFrameManager&) = delete;

  bool Ok() const { return running_; }
  // The chosen window stands in a frame still being built.
  bool Building() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return building_ != 0;
  }
  // Ends the frame being built: the window goes into place inside it, where it stands on the screen, and
  // its extents are announced.
  void FinishFrame() {
    std::lock_guard<std::mutex> lock(mutex_);
    finish_ = true;
  }
  // The program has moved the window since its frame was finished, and the move has been made: a window
  // placed by a frame other than the finished one is placed again.
  bool MovedAfterFinish() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return movedAfterFinish_;
  }

 private:
  struct Framed {
    xcb_window_t frame = 0;
    int left = 0, top = 0;  // where the window stands inside its frame
  };

  xcb_atom_t Atom(const char* name) { return InternedAtom(c_, name); }

  std::string Title(xcb_window_t w) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string title = r ? std::string(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r)) : "";
    free(r);
    return title;
  }

  void Announce(xcb_window_t w, int left, int right, int top, int bottom) {
    const uint32_t values[] = {uint32_t(left), uint32_t(right), uint32_t(top), uint32_t(bottom)};
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, extents_, XCB_ATOM_CARDINAL, 32, 4, values);
  }

  // Tells the window where it stands on the screen, as a manager does after moving its frame.
  void TellPlace(xcb_window_t w, int x, int y, int width, int height) {
    xcb_configure_notify_event_t e{};
    e.response_type = XCB_CONFIGURE_NOTIFY;
    e.event = w;
    e.window = w;
    e.x = int16_t(x);
    e.y = int16_t(y);
    e.width = uint16_t(width);
    e.height = uint16_t(height);
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&e));
  }

  // The window in a frame sized for it; at once in place with its extents announced, or (building) at
  // the frame's corner with nothing announced.
  void Frame(xcb_window_t w, bool building) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    if (g == nullptr) return;
    Framed f;
    f.frame = xcb_generate_id(c_);
    f.left = building ? 0 : kLeft;
    f.top = building ? 0 : kTop;
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, f.frame, root_, int16_t(g->x - f.left), int16_t(g->y - f.top),
                      uint16_t(g->width + kLeft + kRight), uint16_t(g->height + kTop + kBottom), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_reparent_window(c_, w, f.frame, int16_t(f.left), int16_t(f.top));
    if (!building) Announce(w, kLeft, kRight, kTop, kBottom);
    xcb_map_window(c_, w);
    xcb_map_window(c_, f.frame);
    frames_[w] = f;
    free(g);
  }

  void Finish(xcb_window_t w) {
    Framed& f = frames_[w];
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, f.frame), nullptr);
    xcb_get_geometry_reply_t* client = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    if (g != nullptr && client != nullptr) {
      const int x = g->x + f.left, y = g->y + f.top;  // the window's place on the screen, which it keeps
      const uint32_t frameAt[] = {uint32_t(x - kLeft), uint32_t(y - kTop)};
      xcb_configure_window(c_, f.frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, frameAt);
      const uint32_t inside[] = {kLeft, kTop};
      xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, inside);
      f.left = kLeft;
      f.top = kTop;
      Announce(w, kLeft, kRight, kTop, kBottom);
      TellPlace(w, x, y, client->width, client->height);
    }
    free(g);
    free(client);
  }

  void Handle(xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
      case XCB_MAP_REQUEST: {
        const xcb_window_t w = reinterpret_cast<xcb_map_request_event_t*>(event)->window;
        if (frames_.count(w) != 0) {
          xcb_map_window(c_, w);
        } else if (Title(w).rfind(framedTitle_, 0) == 0) {
          const bool first = !slowSeen_;
          slowSeen_ = true;
          Frame(w, first);
          std::lock_guard<std::mutex> lock(mutex_);
          if (first) building_ = w;
        } else {
          Announce(w, 0, 0, 0, 0);
          xcb_map_window(c_, w);
        }
        break;
      }
      case XCB_CONFIGURE_REQUEST: {
        const auto* e = reinterpret_cast<xcb_configure_request_event_t*>(event);
        const auto framed = frames_.find(e->window);
        if (framed == frames_.end()) {
          std::vector<uint32_t> values;
          const uint16_t mask = e->value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                                 XCB_CONFIG_WINDOW_HEIGHT);
          if (mask & XCB_CONFIG_WINDOW_X) values.push_back(uint32_t(e->x));
          if (mask & XCB_CONFIG_WINDOW_Y) values.push_back(uint32_t(e->y));
          if (mask & XCB_CONFIG_WINDOW_WIDTH) values.push_back(e->width);
          if (mask & XCB_CONFIG_WINDOW_HEIGHT) values.push_back(e->height);
          xcb_configure_window(c_, e->window, mask, values.data());
          break;
        }
        // The window goes where it asks, its frame around it.
        const Framed& f = framed->second;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, f.frame), nullptr);
        if (g == nullptr) break;
        const int x = (e->value_mask & XCB_CONFIG_WINDOW_X) ? e->x : g->x + f.left;
        const int y = (e->value_mask & XCB_CONFIG_WINDOW_Y) ? e->y : g->y + f.top;
        const int width = (e->value_mask & XCB_CONFIG_WINDOW_WIDTH) ? e->width : g->width - kLeft - kRight;
        const int height = (e->value_mask & XCB_CONFIG_WINDOW_HEIGHT) ? e->height : g->height - kTop - kBottom;
        free(g);
        const uint32_t frameAt[] = {uint32_t(x - f.left), uint32_t(y - f.top), uint32_t(width + kLeft + kRight),
                                    uint32_t(height + kTop + kBottom)};
        xcb_configure_window(c_, f.frame,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             frameAt);
        const uint32_t size[] = {uint32_t(width), uint32_t(height)};
        xcb_configure_window(c_, e->window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        TellPlace(e->window, x, y, width, height);
        if (e->window == finished_ && (e->value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y))) {
          xcb_flush(c_);
          std::lock_guard<std::mutex> lock(mutex_);
          movedAfterFinish_ = true;
        }
        break;
      }
      case XCB_UNMAP_NOTIFY: {
        // A window that hides leaves its frame, where it stood.
        const auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
        const auto framed = frames_.find(e->window);
        if ((event->response_type & 0x80) != 0 || framed == frames_.end() || e->event != framed->second.frame) break;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, framed->second.frame), nullptr);
        if (g != nullptr) {
          xcb_reparent_window(c_, e->window, root_, int16_t(g->x + framed->second.left), int16_t(g->y + framed->second.top));
          free(g);
        }
        xcb_delete_property(c_, e->window, extents_);
        xcb_destroy_window(c_, framed->second.frame);
        frames_.erase(framed);
        std::lock_guard<std::mutex> lock(mutex_);
        if (building_ == e->window) building_ = 0;
        break;
      }
      default:
        break;
    }
  }

  void Run() {
    pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
    while (running_ && !xcb_connection_has_error(c_)) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (finish_ && building_ != 0) {
          const xcb_window_t w = building_;
          building_ = 0;
          finish_ = false;
          lock.unlock();
          Finish(w);
          finished_ = w;
        }
      }
      while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        Handle(event);
        free(event);
      }
      xcb_flush(c_);
      poll(&fd, 1, 20);
    }
  }

  std::string framedTitle_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t extents_ = XCB_ATOM_NONE;
  std::map<xcb_window_t, Framed> frames_;
  bool slowSeen_;
  mutable std::mutex mutex_;
  xcb_window_t building_ = 0;
  bool finish_ = false;
  xcb_window_t finished_ = 0;  // the manager's loop's own
  bool movedAfterFinish_ = false;
  std::atomic<bool> running_{false};
  std::thread loop_;
};

}  // namespace zvtest
