#pragma once
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <initializer_list>

class QWidget;

// Where a frame's top-left corner goes, given the frame's margins (a window's width with its frame
// depends on them).
using FramePosition = std::function<QPoint(const QMargins& frame)>;

// What the window manager adds around `window`, when it is known: the window has been framed. Null
// before a first show, and where no frame is added at all.
QMargins KnownFrame(const QWidget* window);

// Puts the window's frame, as the window manager draws it around the client, with its top-left corner at
// `topLeft`: the client goes inside it by the frame's margins. (The toolkit's own move reads a frame it
// learns only late, and takes a client already at the place it asks for as not moving.)
// Returns where the client goes (the toolkit tells the window's new place only once the display has it).
QPoint MoveFrameTo(QWidget* window, QPoint topLeft, const QMargins& frame);

// The frame `window` is most likely to get: its own when known, else that of the first of `likeWindows`
// already framed (the same window manager frames the program's windows alike), else none.
QMargins ExpectedFrame(const QWidget* window, std::initializer_list<const QWidget*> likeWindows);

// The top-left corner that keeps a frame of `size` inside `area`: `wanted` where the frame fits there, else
// moved in by as much as it would stick out. A frame larger than the area keeps its top-left corner, with the
// caption, inside. An empty area (no screen) leaves it where it is.
QPoint KeptInside(QPoint wanted, QSize size, const QRect& area);

// Places a top-level window by its frame, which is where the user sees it. Before a first show the window
// has no frame yet: it is placed as if it had `expected`, and, as the window manager frames it only
// after the show and on its own time, placed again once its real frame is known.
void PlaceByFrame(QWidget* window, FramePosition where, QMargins expected);
