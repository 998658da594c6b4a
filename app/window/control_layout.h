#pragma once

#include <cstddef>

// Where a control goes when the dialog's client area is larger than
// designed: the extra room goes to the report. And the designed places
// themselves, from the dialog template's dialog units, at whatever DPI the
// window is shown. Platform-free, in pixels unless said otherwise.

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

// The dialog font's average character width and height in pixels, which
// the dialog manager maps dialog units with: across in quarters of the
// width, down in eighths of the height.
struct DialogBaseUnits {
    int width;
    int height;
};

// A rectangle in dialog units in pixels, as the dialog manager places a
// template's control: its position and its size each rounded to the nearest
// pixel, halves up, so that its far edges may round otherwise than they
// would alone.
ControlBox FromDialogUnits(ControlBox units, DialogBaseUnits base);

// What an extended dialog template (DLGTEMPLATEEX, as the resource compiler
// writes DIALOGEX) says of its font. Its name, zero-terminated UTF-16, stands
// in the template `faceAt` bytes from its start.
struct TemplateFont {
    int pointSize;
    int weight;
    bool italic;
    int charset;
    std::size_t faceAt;
};

// The dialog's client area in dialog units, and its font (none without
// DS_SETFONT: pointSize 0). False if the bytes are no extended template or
// one cut short.
bool ReadTemplateDialog(const unsigned char* bytes, std::size_t size, ClientSize& units,
                        TemplateFont& font);

// The rectangle of the control `id` in dialog units. False if the template
// has no such control, or the bytes are no extended template or one cut
// short.
bool ReadTemplateControl(const unsigned char* bytes, std::size_t size, int id, ControlBox& units);
