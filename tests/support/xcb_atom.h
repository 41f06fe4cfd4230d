#pragma once
// An atom by its name, for a test's own connection to the X server.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zvtest {

// The atom of the name, made if no client has made it yet; none when the server does not answer.
inline xcb_atom_t InternedAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = XCB_ATOM_NONE;
  if (reply != nullptr) atom = reply->atom;
  free(reply);
  return atom;
}

}  // namespace zvtest
