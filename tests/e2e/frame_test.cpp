// The real program on a temporary box at the local console: start-up, the call loop, the ends.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "base/cp437.h"
#include "support/harness.h"

namespace quor {
namespace {

int Count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

// Runs quor in the box with the keys on its standard input; the exit code, the output in out.
int RunWithKeys(const test::TempBox& box, const std::string& keys, std::string& out,
                const std::string& args = "") {
  box.Write("keys.txt", keys);
  std::string cmd = "cd '" + box.dir + "' && QUOR_FAKE_TIME='2026-03-02 10:00:00' timeout 30 '" +
                    test::BuiltProgram("quor") + "' " + args + " < keys.txt > out.txt 2>&1";
  int st = std::system(cmd.c_str());
  out = box.Read("out.txt");
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
}

class FrameE2e : public ::testing::Test {
 protected:
  test::TempBox box;
  void SetUp() override {
    box.Write("quor.cfg", "QuorPath := '\\'\r\nQuorHeader := 'Testbox'\r\n");
    box.Write("QTITEL.DAT", Utf8ToCp437("Willkommen in der Box!\r\n"));
    ASSERT_TRUE(box.WriteBasics());
  }
};

TEST_F(FrameE2e, BannerMenuSchlussAndTheNextCall) {
  std::string out;
  EXPECT_EQ(RunWithKeys(box, "s\nj\ns\nn\n", out), 0) << out;
  EXPECT_EQ(Count(out, "QUOR TEST - Version 7.96/dpmi/xv, "), 2) << out;
  EXPECT_NE(out.find("Testbox"), std::string::npos);
  EXPECT_NE(out.find("Heute ist Montag, der 02.03.26, es ist 10:00:00 Uhr."), std::string::npos);
  EXPECT_EQ(Count(out, "Willkommen in der Box!"), 2);
  EXPECT_EQ(Count(out, "Hauptmenue"), 3);  // umlaut set 0 until the caller chooses one  // the second call stayed and saw the menu again
  EXPECT_EQ(Count(out, "(S)chluss"), 3);
  EXPECT_EQ(Count(out, "Wollen Sie wirklich aufhoeren? (J/N) "), 2);
  EXPECT_EQ(Count(out, "Bis bald."), 1);
  std::string log = box.Read("QCall.Log");
  EXPECT_EQ(Count(log, " - Start 02.03.26 10:00:00"), 1) << log;
  EXPECT_EQ(Count(log, " le "), 1) << log;
  EXPECT_EQ(box.Read("QUORVAR.DAT").size(), 100u);
  EXPECT_TRUE(box.Exists("QANRUFER.DAT"));
  EXPECT_TRUE(box.Exists("NET"));
}

TEST_F(FrameE2e, EndOfInputEndsInOrder) {
  test::QuorProcess p;
  ASSERT_TRUE(p.Start(box.dir));  // standard input is /dev/null
  int code = -1;
  ASSERT_TRUE(p.WaitExit(code, 30));
  p.DrainOutput();
  EXPECT_EQ(code, 0) << p.output;
  EXPECT_NE(p.output.find("Hauptmenue"), std::string::npos) << p.output;
  EXPECT_NE(p.output.find("QUORVAR.DAT nicht da oder kaputt!"), std::string::npos);
}

TEST_F(FrameE2e, WrongConfigurationStopsWithCode99) {
  box.Write("quor.cfg", "QuorPath := '\\'\r\nMenueTrenner := vielleicht\r\n");
  std::string out;
  EXPECT_EQ(RunWithKeys(box, "", out), 99) << out;
  EXPECT_NE(out.find(">>> q7Config: <MenueTrenner>: Typ BOOLEAN angefordert."), std::string::npos) << out;
  EXPECT_NE(out.find("Fataler Fehler im .CFG-File aufgetreten. Programm bricht ab."), std::string::npos);
  EXPECT_EQ(out.find("Hauptmenü"), std::string::npos);
}

TEST_F(FrameE2e, CommandLineExchangeEndsWithoutACall) {
  std::string out;
  EXPECT_EQ(RunWithKeys(box, "", out, "/t Hans Meier in.txt out.txt"), 0) << out;
  EXPECT_EQ(out.find("Hauptmenü"), std::string::npos) << out;
  EXPECT_EQ(box.Read("QCall.Log").find(" - Start "), std::string::npos);
}

}  // namespace
}  // namespace quor
