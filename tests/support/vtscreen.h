// What a caller's terminal shows for the box's byte stream: libvterm for the ANSI and VT100
// emulations, and a small decoder for VT52 and Basis 108 that turns their sequences into the
// ANSI equivalents before libvterm sees them. Rows and columns count from 1.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace quor::test {

enum class VtKind { Ansi, Vt52, Basis108 };

struct VtCell {
  std::string ch;  // UTF-8, "" for an empty cell
  bool bold = false;
  bool reverse = false;
  int fg = -1;  // palette index 0..15, -1 = the terminal's default
  int bg = -1;
};

class VtScreen {
 public:
  explicit VtScreen(VtKind kind = VtKind::Ansi, int rows = 25, int cols = 80);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  // The bytes as the box sent them, code page 437 for the printable ones.
  void Feed(std::string_view cp437);
  // A row's text in UTF-8, trailing blanks dropped.
  std::string Row(int row) const;
  VtCell Cell(int row, int col) const;
  int CursorRow() const;
  int CursorCol() const;
  int Bells() const { return bells_; }

 private:
  void Decode(unsigned char c, std::string& ansi);
  VtKind kind_;
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
  int bells_ = 0;
  // Decoder state for VT52 and Basis 108.
  int escState_ = 0;  // 0 none, 1 after ESC, 2 want row, 3 want column
  int escRow_ = 0;
};

}  // namespace quor::test
