// The loop around the program, with a stand-in program whose exit codes we choose, and with the
// real program where the reason of a refused start must be found in its files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/calltest.h"
#include "support/harness.h"

namespace quor {
namespace {

const std::string kLoop = std::string(QUOR_SOURCE_DIR) + "/scripts/box";

// Runs the loop to its end; a loop that would go on for ever is ended by timeout (exit 124).
int RunLoop(const std::string& cd, const std::string& args) {
  std::string cmd = "cd '" + cd + "' && QUOR_RESTART_PAUSE=0 timeout 30 bash " + kLoop + " " + args +
                    " </dev/null >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

void WriteProgram(const test::TempBox& box, const std::string& rel, const std::string& script) {
  box.Write(rel, "#!/bin/sh\n" + script);
  chmod(box.Path(rel).c_str(), 0755);
}

// A stand-in whose n-th run (counted in the file runs) does what the case for n says.
void WriteCountingProgram(const test::TempBox& box, const std::string& rel, const std::string& cases) {
  WriteProgram(box, rel,
               "n=$(cat runs 2>/dev/null || echo 0)\nn=$((n+1))\necho $n > runs\n"
               "case $n in " + cases + " esac\n");
}

bool Has(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

TEST(BoxLoop, RunsTheEventProgramAndRestartsUntilTheLegalExit) {
  test::TempBox box;
  WriteCountingProgram(box, "fakequor", "1) exit 55;; 2) exit 201;; *) exit 0;;");
  WriteProgram(box, "events/55", "echo event55 > event.done\n");
  ASSERT_EQ(RunLoop(box.dir, box.dir + " " + box.Path("fakequor")), 0);
  EXPECT_EQ(box.Read("runs"), "3\n");
  EXPECT_EQ(box.Read("event.done"), "event55\n");
  std::string log = box.Read("box.log");
  for (const char* line : {"exit code 55", "running events/55", "events/55 ended with exit code 0",
                           "exit code 201", "exit code 0"})
    EXPECT_TRUE(Has(log, line)) << line << "\n" << log;
}

TEST(BoxLoop, ADeathBySignalIsLoggedByItsNameAndRestarts) {
  test::TempBox box;
  WriteCountingProgram(box, "fakequor", "1) kill -KILL $$;; 2) exit 137;; *) exit 0;;");
  ASSERT_EQ(RunLoop(box.dir, box.dir + " " + box.Path("fakequor")), 0);
  EXPECT_EQ(box.Read("runs"), "3\n");
  std::string log = box.Read("box.log");
  // The first run died by the signal; the second chose the code that bash alone reports alike.
  std::size_t sig = log.find("quor ended by signal SIGKILL");
  std::size_t code = log.find("quor ended with exit code 137");
  ASSERT_NE(sig, std::string::npos) << log;
  ASSERT_NE(code, std::string::npos) << log;
  EXPECT_LT(sig, code) << log;
  EXPECT_EQ(log.find("137", code + 30), std::string::npos) << log;
}

TEST(BoxLoop, RelativePathsMeanWhatTheCallerMeant) {
  test::TempBox box;
  WriteCountingProgram(box, "b/fakequor", "*) pwd > where; exit 0;;");
  ASSERT_EQ(RunLoop(box.dir, "b b/fakequor"), 0);
  EXPECT_EQ(box.Read("b/runs"), "1\n");
  EXPECT_EQ(box.Read("b/where"), box.dir + "b\n");
  EXPECT_TRUE(Has(box.Read("b/box.log"), "quor ended with exit code 0"));
  EXPECT_FALSE(box.Exists("box.log"));
}

TEST(BoxLoop, RefusesAMissingProgramOrBoxFolder) {
  test::TempBox box;
  EXPECT_EQ(RunLoop(box.dir, ". ./nothere"), 127);
  EXPECT_TRUE(Has(box.Read("box.log"), "no program " + box.dir + "nothere")) << box.Read("box.log");
  box.Write("plain", "not a program\n");
  EXPECT_EQ(RunLoop(box.dir, ". plain"), 127);
  EXPECT_EQ(RunLoop(box.dir, ". nodir/quor"), 127);
  EXPECT_NE(RunLoop(box.dir, "nobox ./plain"), 0);
  EXPECT_FALSE(box.Exists("nobox"));
}

// The real program, refusing to start: the loop stops at once with 99 and logs why.
struct Refusal {
  const char* what;
  const char* config;
  bool ownBoxZero;
  const char* reason;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class BoxLoopRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(BoxLoopRefusal, StopsWith99AndLogsTheReason) {
  const Refusal& r = GetParam();
  test::TempBox box;
  ASSERT_TRUE(box.WriteBasics());
  box.Write("quor.cfg", r.config);
  if (r.ownBoxZero) {
    std::string net = box.Read("NET/NET-ALL.DAT");
    ASSERT_GT(net.size(), 1u);
    net[1] = 0;  // the own box number
    box.Write("NET/NET-ALL.DAT", net);
  }
  // A link of its own, so that the request file beside the program is this box's.
  box.Write("prog/.keep", "");
  ASSERT_EQ(symlink(test::BuiltProgram("quor").c_str(), box.Path("prog/quor").c_str()), 0);
  EXPECT_EQ(RunLoop(box.dir, ". prog/quor"), 99);
  std::string log = box.Read("box.log");
  EXPECT_TRUE(Has(log, r.reason)) << log;
  EXPECT_TRUE(Has(log, "stopped"));
  std::size_t first = log.find("exit code 99");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("quor ended", first + 1), std::string::npos) << "started again:\n" << log;
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, BoxLoopRefusal,
    ::testing::Values(Refusal{"WrongValue", "QuorPath := '\\'\r\nModemDa := FALSCH\r\n", false,
                              "<ModemDa>: Typ BOOLEAN angefordert."},
                      Refusal{"NoOwnBox", "QuorPath := '\\'\r\n", true,
                              "Bitte erst ZEZOVIRE ABC /X starten!"}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.what); });

// The loop started in the background with a pipe for its standard input.
struct Loop {
  pid_t pid = -1;
  int in = -1;
  bool Start(const std::string& box, const std::string& prog) {
    int p[2];
    if (pipe(p) != 0) return false;
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      dup2(p[0], 0);
      close(p[0]);
      close(p[1]);
      execl("/bin/bash", "bash", kLoop.c_str(), box.c_str(), prog.c_str(), static_cast<char*>(nullptr));
      _exit(126);
    }
    close(p[0]);
    in = p[1];
    return true;
  }
  // The exit code within the deadline, -1 when it did not end.
  int Wait(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      int st = 0;
      if (waitpid(pid, &st, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  ~Loop() {
    if (in >= 0) close(in);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

bool WaitForFile(const test::TempBox& box, const std::string& rel, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (!box.Read(rel).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(BoxLoop, TheProgramReadsTheLoopsInputAndSigtermReachesIt) {
  test::TempBox box;
  // Reads a line (the console keys), then runs until the legal exit that SIGTERM asks for.
  WriteProgram(box, "fakequor",
               "trap 'echo term > got.term; exit 0' TERM\n"
               "read line; echo \"$line\" > got.keys\n"
               "while :; do sleep 0.05; done\n");
  Loop loop;
  ASSERT_TRUE(loop.Start(box.dir, box.Path("fakequor")));
  ASSERT_EQ(write(loop.in, "alt-x\n", 6), 6);
  ASSERT_TRUE(WaitForFile(box, "got.keys", 20));
  EXPECT_EQ(box.Read("got.keys"), "alt-x\n");
  kill(loop.pid, SIGTERM);
  EXPECT_EQ(loop.Wait(20), 0);
  EXPECT_EQ(box.Read("got.term"), "term\n");
  std::string log = box.Read("box.log");
  EXPECT_TRUE(Has(log, "stopped by signal SIGTERM")) << log;
  EXPECT_TRUE(Has(log, "quor ended with exit code 0")) << log;
}

// The demo box as shipped, on a port of the test's own: callers can neither stop it nor make it
// log missing texts.
class DemoBox : public test::BoxCallTest {
 protected:
  void SetUp() override {
    std::string cp = "cp -R '" + std::string(QUOR_SOURCE_DIR) + "/box/.' '" + box.dir + "'";
    ASSERT_EQ(std::system(cp.c_str()), 0);
    std::string cfg = box.Read("quor.cfg");
    std::size_t at = cfg.find("127.0.0.1:2323");
    ASSERT_NE(at, std::string::npos);
    box.Write("quor.cfg", cfg.replace(at, 14, "127.0.0.1:" + std::to_string(port)));
    ASSERT_TRUE(box.WriteBasics(box.Read("net.txt")));
    ASSERT_TRUE(quor.Start(box.dir, {},
                           {{"QUOR_FAKE_TIME", "2026-03-02 10:00:00"}, {"QUOR_TIME_SPEED", "10"}}));
  }
  bool Sends(const std::string& keys, const std::string& expect) {
    std::size_t from = C().received.size();
    C().Send(keys);
    return C().WaitFor(expect, 20, from);
  }
  // Waits for the main menu's prompt, turning the pages that a guest's page length makes.
  bool MenuPrompt(std::size_t from) {
    for (double end = test::Seconds() + 20; test::Seconds() < end && !C().closed;) {
      C().Pump(0.05);
      if (C().received.find("Eingabe:", from) != std::string::npos) return true;
      std::size_t more = C().received.find("Weiter mit Leertaste", from);
      if (more == std::string::npos) continue;
      from = more + 1;
      C().Send(" ");
    }
    return false;
  }
};

TEST_F(DemoBox, TheTriggerTextDoesNotEndItAndTheLoginsFindTheirTexts) {
  line = test::Ring(port, test::kErsteFrage, 60);
  ASSERT_TRUE(line) << quor.output;
  // The front-end trigger, typed at the first question, then a guest's answer.
  C().Send("p@t.w");
  ASSERT_TRUE(Sends("n", "Willkommen als Gast")) << C().received << quor.output;
  std::size_t from = C().received.size();
  ASSERT_TRUE(Sends("n", "Kurz zur Bedienung")) << C().received;
  ASSERT_TRUE(MenuPrompt(from)) << C().received;
  ASSERT_TRUE(Sends("s", "Wollen Sie wirklich")) << C().received;
  C().Send("j");
  C().Close();

  line = test::Ring(port, test::kErsteFrage, 60);
  ASSERT_TRUE(line) << quor.output;
  ASSERT_TRUE(Sends("j", "Ihr Name"));
  ASSERT_TRUE(Sends("Erika Mustermann\r", "Ihr Password"));
  // The greeting, the quick help and the main menu fill more than one screen.
  ASSERT_TRUE(Sends("DEMO\r", "Weiter mit Leertaste")) << C().received;
  from = C().received.size();
  ASSERT_TRUE(Sends(" ", "Hauptmen")) << C().received;
  ASSERT_TRUE(MenuPrompt(from)) << C().received;
  int code = 0;
  EXPECT_FALSE(quor.WaitExit(code, 0.2)) << code;
  std::string log = Log();
  EXPECT_TRUE(Has(log, "Gast")) << log;
  EXPECT_TRUE(Has(log, "Erika Mustermann")) << log;
  EXPECT_FALSE(Has(log, "fehlt!")) << log;
}

}  // namespace
}  // namespace quor
