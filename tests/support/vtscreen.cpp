/*
 * Turns the box's bytes into UTF-8 with ANSI sequences, feeds them to libvterm and reads the
 * resulting screen back cell by cell. ANSI input is only converted from code page 437, while the
 * other two kinds go byte by byte through Decode. Decode keeps its state in the object, so a
 * sequence may be split between two calls of Feed.
 */
#include "support/vtscreen.h"

#include <vterm.h>

#include "platform/cp437.h"

namespace quor::test {

namespace {

// user is the address of bells_, given to libvterm in the constructor; it stays valid because a
// VtScreen can't be copied.
int BellCallback(void* user) {
  ++*static_cast<int*>(user);
  return 1;
}

const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, nullptr, BellCallback, nullptr, nullptr, nullptr,
};

std::string Csi(const std::string& s) { return "\x1b[" + s; }

// Gives -1 for the terminal's default. libvterm flags a default on top of an ordinary colour
// value, so this test has to come before the one for an index.
int ColourIndex(const VTermColor& c, bool fg) {
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;  // RGB: never sent by the box
}

}  // namespace

VtScreen::VtScreen(VtKind kind, int rows, int cols)
    : kind_(kind), vt_(vterm_new(rows, cols)), rows_(rows), cols_(cols) {
  // Feed writes UTF-8, so libvterm must be told before the first byte; the screen must be reset
  // once before it is used.
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, &bells_);
  vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() { vterm_free(vt_); }

// VT52 and Basis 108 sequences become their ANSI forms; everything else passes through.
void VtScreen::Decode(unsigned char c, std::string& ansi) {
  const bool vt52 = kind_ == VtKind::Vt52;
  switch (escState_) {
    case 1:
      escState_ = 0;
      if (vt52) {
        switch (c) {
          case 'A': ansi += Csi("A"); return;
          case 'B': ansi += Csi("B"); return;
          case 'C': ansi += Csi("C"); return;
          case 'D': ansi += Csi("D"); return;
          case 'H': ansi += Csi("H"); return;
          case 'J': ansi += Csi("J"); return;
          case 'K': ansi += Csi("K"); return;
          case 'L': ansi += Csi("L"); return;
          case 'l': ansi += Csi("M"); return;
          case 'p': ansi += Csi("7m"); return;
          case 'q': ansi += Csi("27m"); return;
          case 'Y': escState_ = 2; return;
          default: break;
        }
      } else {
        switch (c) {
          case 'Y': ansi += Csi("J"); return;
          case 'T': ansi += Csi("K"); return;
          case '*': ansi += Csi("H") + Csi("2J"); return;
          case '(': ansi += Csi("1m"); return;
          case ')': ansi += Csi("22m"); return;
          case 'L': ansi += Csi("L"); return;
          case 'M': ansi += Csi("M"); return;
          case '=': escState_ = 2; return;
          default: break;
        }
      }
      ansi += "?";  // an unknown sequence shows up on the screen
      return;
    case 2:
      // Row and column each arrive as one byte, 32 above the number: after the lead-in, bytes 37
      // and 42 give row 5 and column 10, sent on as ESC [5;10H once the second is here.
      escRow_ = c - 32;
      escState_ = 3;
      return;
    case 3:
      escState_ = 0;
      ansi += Csi(std::to_string(escRow_) + ";" + std::to_string(c - 32) + "H");
      return;
    default:
      break;
  }
  if (c == 0x1B) {
    escState_ = 1;
    return;
  }
  // For Basis 108 these control bytes are plain cursor moves. As ANSI moves they stop at the
  // screen's edge, so 0x0A on the last row does not scroll.
  if (!vt52) {
    switch (c) {
      case 0x0B: ansi += Csi("A"); return;
      case 0x0A: ansi += Csi("B"); return;
      case 0x08: ansi += Csi("D"); return;
      case 0x0C: ansi += Csi("C"); return;
      default: break;
    }
  }
  ansi += Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&c), 1));
}

void VtScreen::Feed(std::string_view cp437) {
  std::string out;
  if (kind_ == VtKind::Ansi) {
    out = Cp437ToUtf8(cp437);
  } else {
    for (char ch : cp437) Decode(static_cast<unsigned char>(ch), out);
  }
  vterm_input_write(vt_, out.data(), out.size());
  vterm_screen_flush_damage(screen_);
}

VtCell VtScreen::Cell(int row, int col) const {
  VtCell r;
  VTermScreenCell cell{};
  // libvterm counts from 0. A position off the screen returns the empty cell with default colours.
  VTermPos pos{row - 1, col - 1};
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return r;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
    char32_t u = cell.chars[i];
    if (u < 0x80) {
      r.ch += static_cast<char>(u);
    } else if (u < 0x800) {
      r.ch += static_cast<char>(0xC0 | (u >> 6));
      r.ch += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      // Three bytes are enough for code page 437, whose characters all lie below U+10000: the full
      // block U+2588 becomes E2 96 88.
      r.ch += static_cast<char>(0xE0 | (u >> 12));
      r.ch += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      r.ch += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  r.bold = cell.attrs.bold;
  r.reverse = cell.attrs.reverse;
  r.fg = ColourIndex(cell.fg, true);
  r.bg = ColourIndex(cell.bg, false);
  return r;
}

std::string VtScreen::Row(int row) const {
  std::string s;
  for (int c = 1; c <= cols_; ++c) {
    std::string ch = Cell(row, c).ch;
    // An empty cell counts as a blank, which keeps later text in its column. Beyond ASCII a
    // character takes several bytes, so a byte offset in the result is not a column.
    s += ch.empty() ? " " : ch;
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int VtScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtScreen::CursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace quor::test
