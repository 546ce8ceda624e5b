// The sysop's shell: which interpreter, and the terminal handed to it and taken back.
#include "platform/shell.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "support/harness.h"
#include "support/ptychild.h"

namespace quor::platform {
namespace {

TEST(Shell, InterpreterIsAnAbsoluteShellOrBinSh) {
  const char* old = std::getenv("SHELL");
  std::string saved = old ? old : "";
  const std::pair<const char*, const char*> cases[] = {
      {"/bin/bash", "/bin/bash"}, {"bash", "/bin/sh"}, {"", "/bin/sh"}, {nullptr, "/bin/sh"}};
  for (const auto& [shell, expect] : cases) {
    if (shell)
      setenv("SHELL", shell, 1);
    else
      unsetenv("SHELL");
    EXPECT_EQ(CommandInterpreter(), expect) << (shell ? shell : "(unset)");
  }
  if (old)
    setenv("SHELL", saved.c_str(), 1);
  else
    unsetenv("SHELL");
}

TEST(Shell, WithoutATerminalNoShellRuns) {
  UseFakeConsole();
  std::string error;
  EXPECT_EQ(RunConsoleShell(error), -1);
  EXPECT_EQ(error, "no terminal for a shell");
  UseRealConsole();
}

// On a terminal: the shell gets it in its normal (cooked) mode and the main screen; afterwards the
// console has its raw mode and alternate screen back and draws its cells anew.
TEST(Shell, RunsOnTheTerminalInItsNormalModeAndGivesItBack) {
  test::TempBox box;
  box.Write("sh", "#!/bin/sh\nstty -a | grep -q -- '-icanon' && exit 3\necho ran > " + box.Path("ran") +
                      "\nexit 7\n");
  chmod(box.Path("sh").c_str(), 0755);
  test::PtyChild child([&] {
    setenv("SHELL", box.Path("sh").c_str(), 1);
    UseRealConsole();
    ConsoleStart();
    PutString(3, 1, "vorher", 0x07);
    ConsoleFlush();
    std::string error;
    int rc = RunConsoleShell(error);
    ConsoleFlush();
    termios t{};
    tcgetattr(STDIN_FILENO, &t);
    bool raw = !(t.c_lflag & ICANON);
    ConsoleStop();
    return rc == 7 && raw ? 0 : 1;
  });
  ASSERT_TRUE(child.Started());
  bool inTime = false;
  int status = child.Wait(inTime);
  ASSERT_TRUE(inTime) << "the child did not end in time";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string& seen = child.Seen();
  EXPECT_EQ(box.Read("ran"), "ran\n");
  // Alternate screen: entered, left for the shell, entered again; "vorher" drawn twice.
  auto count = [&](const std::string& part) {
    int n = 0;
    for (auto q = seen.find(part); q != std::string::npos; q = seen.find(part, q + 1)) ++n;
    return n;
  };
  EXPECT_GE(count("\x1b[?1049h"), 2);
  EXPECT_GE(count("vorher"), 2);
}

}  // namespace
}  // namespace quor::platform
