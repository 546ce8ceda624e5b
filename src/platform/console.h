// The local console, in place of text video memory, the BIOS keyboard and the speaker: an 80x25
// cell buffer (character byte and attribute byte per cell, 4000 bytes in the layout of video
// memory and of the screen save) that the status line and the local screen write into, rendered
// to the terminal the program runs in (alternate screen, only changed cells, UTF-8 from the one
// CP437 table, the 16 colours of the attribute); raw non-blocking keys decoded into DOS keys
// (a character, or 0 followed by the scan code of an extended key). Without a terminal (tests,
// a service) nothing is drawn and the buffer is still kept. Rows 1..25 and columns 1..80.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace quor::platform {

inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;
inline constexpr std::size_t kScreenBytes = kScreenCols * kScreenRows * 2;  // 4000

// Scan codes of the extended keys (delivered as 0, then the code).
namespace scan {
inline constexpr std::uint8_t ShiftTab = 0x0F, AltQ = 0x10, AltW = 0x11, AltE = 0x12, AltR = 0x13,
    AltT = 0x14, AltY = 0x15, AltU = 0x16, AltI = 0x17, AltO = 0x18, AltP = 0x19, AltA = 0x1E,
    AltS = 0x1F, AltD = 0x20, AltF = 0x21, AltG = 0x22, AltH = 0x23, AltJ = 0x24, AltK = 0x25,
    AltL = 0x26, AltZ = 0x2C, AltX = 0x2D, AltC = 0x2E, AltV = 0x2F, AltB = 0x30, AltN = 0x31,
    AltM = 0x32, F1 = 0x3B, F10 = 0x44, Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B,
    Right = 0x4D, End = 0x4F, Down = 0x50, PgDn = 0x51, Ins = 0x52, Del = 0x53, ShiftF1 = 0x54,
    CtrlF1 = 0x5E, AltF1 = 0x68, AltF10 = 0x71, CtrlLeft = 0x73, CtrlRight = 0x74, CtrlEnd = 0x75,
    CtrlPgDn = 0x76, CtrlHome = 0x77, Alt1 = 0x78, Alt0 = 0x81, CtrlPgUp = 0x84, F11 = 0x85,
    F12 = 0x86;
}

// The cell buffer: cell (row, col) at offset ((row-1)*80 + col-1)*2, character then attribute.
std::uint8_t* ScreenMemory();
void PutCell(int row, int col, std::uint8_t ch, std::uint8_t attr);
void PutChar(int row, int col, std::uint8_t ch);  // keeps the cell's attribute
// Writes the characters from (row, col) on, cut at the end of the row; attr < 0 keeps attributes.
void PutString(int row, int col, const Text& s, int attr = -1);
std::uint8_t CharAt(int row, int col);
std::uint8_t AttrAt(int row, int col);
// The characters of one row (80 bytes).
Text RowText(int row);

// Teletype output as the console output of DOS: a window of rows, a cursor, a text attribute;
// CR, LF, BS and BEL act, the window scrolls up at its bottom.
void SetWindow(int top, int bottom);
int WindowTopRow();
int WindowBottomRow();
void GotoXY(int col, int row);  // absolute row and column
int WhereX();
int WhereY();
void SetTextAttr(std::uint8_t attr);
std::uint8_t TextAttr();
void ConsoleWrite(std::string_view s);
void ClrScr();  // clears the window, cursor to its top left
void ClrEol();
void Beep();

// Whole-screen copies (4000 bytes), and the cursor.
void SaveScreenImage(std::uint8_t* out);
void RestoreScreenImage(const std::uint8_t* in);

// Draws the changed cells and the cursor on the terminal (nothing when headless).
void ConsoleFlush();
// Draws everything again at the next flush (after a child program wrote on the terminal).
void ConsoleInvalidate();

// Keys. ReadKey gives the next byte of the key queue or -1; an extended key is 0, then its code.
bool KeyPressed();
int ReadKey();
// Puts terminal bytes through the decoder into the key queue (the control channel, tests).
void FeedConsoleInput(std::string_view bytes);
// Puts one DOS key byte into the queue as it stands.
void PushKey(std::uint8_t key);
void ClearKeys();
// The descriptor the keys come from (for the one wait of the program), -1 when there is none.
int ConsoleKeyFd();

// The terminal: Start enters raw mode and the alternate screen when stdin and stdout are a
// terminal, otherwise the console runs headless. Stop leaves them. Suspend and Resume do the same
// around a DOS shell or a child program that uses the terminal itself.
void ConsoleStart();
// With showLastScreen the window's text is printed on the normal screen after leaving the
// alternate one (so that a fatal end's last lines stay readable).
void ConsoleStop(bool showLastScreen = false);
void ConsoleSuspend();
void ConsoleResume();
bool ConsoleHeadless();
// A real console without a terminal (a service): there is no speaker to sound.
bool ConsoleWithoutSpeaker();

// The fake console for tests: headless, the buffer and the keys as in real use, and whatever a
// flush would draw collected instead of written (TakeConsoleOutput). Also resets the buffer.
void UseFakeConsole(bool collectOutput = true);
std::string TakeConsoleOutput();
// Back from the fake console to the terminal (before ConsoleStart).
void UseRealConsole();

// Everything a flush draws for the difference between what was drawn and the buffer; for the
// fake console and the tests of the renderer.
std::string RenderChanges();

}  // namespace quor::platform
