#pragma once

// Where a control goes when the dialog's client area is larger than
// designed: the extra room goes to the report. Platform-free, in pixels.

// A control's rectangle in the client area: left and top inclusive, right
// and bottom exclusive.
struct ControlBox {
    int left;
    int top;
    int right;
    int bottom;
};

// How a control follows the client area's right and bottom edges.
enum class Anchor {
    Widens,        // the fields and the Type list: the right edge follows
    FollowsRight,  // the buttons: the whole control moves with the right edge
    Fills,         // the log pane: the right and bottom edges follow
};

struct ClientSize {
    int width;
    int height;
};

// `designed` is the control's place in a client area of size `designedSize`;
// the result is its place in one of size `size`. A client area smaller than
// designed (the window minimised) gives the designed place.
ControlBox FitControl(ControlBox designed, Anchor anchor, ClientSize designedSize, ClientSize size);
