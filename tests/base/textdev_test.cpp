// The local screen without a terminal: what it writes to standard output.
#include "base/textdev.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "support/harness.h"

namespace quor {
namespace {

// Standard output caught in a file of a temporary box while one text goes to the screen device.
std::string ScreenOutput(const Text& text) {
  test::TempBox box;
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  std::FILE* f = std::fopen(box.Path("out").c_str(), "wb");
  dup2(fileno(f), STDOUT_FILENO);
  TextDev screen;
  TxOpenScreen(screen);
  TxWrite(screen, text);
  TxFlush(screen);
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::fclose(f);
  TxAssignClosed(screen);
  return box.Read("out");
}

TEST(ScreenDevice, ControlCodesOfACallerNeverReachTheTerminalRaw) {
  platform::UseFakeConsole();  // headless: the text goes to standard output
  struct Case {
    const char* why;
    Text in;
    std::string out;  // UTF-8
  } cases[] = {
      {"umlauts", "Gr\x81\xE1" "e", "Grüße"},
      {"line ends, backspace, bell and tab", "a\r\nb\bc\a\td", "a\r\nb\bc\a\td"},
      {"clear screen", "\x1b[2J", "←[2J"},
      {"window title", "\x1b]0;boese\x07", "←]0;boese\a"},
      {"a lone CSI and DEL", "x\x9b\x7fy", "x¢⌂y"},
      {"NUL and other codes", Text("\0\x01\x0c\x1a", 4), " ☺♀→"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenOutput(c.in), c.out) << c.why;
  platform::UseRealConsole();
}

}  // namespace
}  // namespace quor
