/*
 * Drives the configuration reader on real files in a temporary box: a test writes a configuration,
 * opens it, requests values and closes it, then looks at the results, the screen text and the
 * request file. The reader keeps its state in globals, so requests belong between OpenConfig and
 * CloseConfig, and the fixture sets up and resets what the tests share. Errors in the form of a
 * line are reported while the run goes on; a wrong value is remembered and ends the program at the
 * close, seen here as exit code 99.
 */
#include "base/q7config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "base/q7fatal.h"
#include "base/q7glob.h"
#include "platform/clock.h"
#include "platform/dospath.h"
#include "support/configbox.h"
#include "support/harness.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// A box folder with the program file in prog/ (so the request file is prog/quor.Req), the reports
// of the reader in memory.
class ConfigTest : public ::testing::Test {
 protected:
  test::TempBox box;
  std::string screen;

  void SetUp() override {
    test::ConfigInBox(box, screen);
    platform::SetFakeClock(2026, 3, 2, 10, 0, 0);  // CloseConfig's verbose pause
  }
  // ConfigScreen, the paths and the clock are global and outlive the fixture; the screen must be
  // detached before the string it writes into is destroyed.
  void TearDown() override {
    TxAssignClosed(ConfigScreen);
    platform::ResetPaths();
    platform::UseRealClock();
  }

  void Config(const std::string& cp437) { box.Write("quor.cfg", cp437); }
  // The file has to be on disk before OpenConfig looks for it. A test may call this again after
  // CloseCode to start over with new contents.
  void Open(const std::string& cfg) {
    Config(cfg);
    OpenConfig();
  }
  // The request file's lines, without their line ends.
  std::vector<std::string> ReqLines() {
    std::vector<std::string> out;
    std::istringstream s(box.Read("prog/quor.Req"));
    std::string l;
    while (std::getline(s, l)) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      out.push_back(l);
    }
    return out;
  }
  bool ReqHas(const std::string& line) {
    for (auto& l : ReqLines())
      if (l == line) return true;
    return false;
  }
  // CloseConfig's exit code: -1 when the program goes on.
  int CloseCode() {
    // The end of the program arrives as an exception, so a test can check its code and go on.
    try {
      CloseConfig();
    } catch (const ProgramEnd& e) {
      return e.code;
    }
    return -1;
  }
};

std::string S(const char* key) {
  Text v;
  ConfigString(v, 160, key, "<default>");
  return v;
}

TEST_F(ConfigTest, LineFormsDefineTheSameValueOrReportTheirError) {
  struct Case {
    const char* line;
    const char* value;  // nullptr: nothing defined
    const char* report;
  };
  const Case cases[] = {
      {"Name := 42", "42", ""},
      {"Name:=42", "42", ""},
      {"   Name   :=   42   ; Kommentar", "42", ""},
      {"\tnAmE := 42;", "42", ""},
      {"Name := 'a;b' ; Kommentar", "'a;b'", ""},
      {":= 42", nullptr, "Kein Label deklariert."},
      {"Name 42", nullptr, "Kein Label deklariert."},
      {"Name :=", nullptr, "NAME: Undefinierte Zuweisung."},
      {"Name := ; nur Kommentar", nullptr, "NAME: Undefinierte Zuweisung."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    screen.clear();
    Open(std::string("; Kopf\r\n\r\n") + c.line + "\r\n");
    std::string got;
    // A quoted value is requested as a string and gets its quotes back for the comparison; the
    // rest is requested as a number, with -1 standing for "nothing defined". The case 'a;b' shows
    // that a semicolon inside quotes starts no comment.
    if (c.value && c.value[0] == '\'') {
      got = "'" + S("name") + "'";
    } else {
      std::int16_t n = ConfigInteger("name", -1);
      got = n == -1 ? "<default>" : std::to_string(n);
    }
    EXPECT_EQ(got, c.value ? c.value : "<default>");
    EXPECT_EQ(ConfigFound, c.value != nullptr);
    if (*c.report) {
      EXPECT_NE(screen.find("\aFehler beim Lesen des Config-Files <"), std::string::npos) << screen;
      EXPECT_NE(screen.find("Zeile Nr. 3 - " + std::string(c.report)), std::string::npos) << screen;
      EXPECT_NE(screen.find(std::string("Zeile: <") + c.line + ">"), std::string::npos) << screen;
    } else {
      EXPECT_EQ(screen, "");
    }
    EXPECT_EQ(CloseCode(), -1);  // line errors are not fatal
  }
}

TEST_F(ConfigTest, LaterDefinitionWinsAcrossCaseAndFiles) {
  box.Write("more.cfg", "farbe := 'zwei'\r\nNur := 'hier'\r\n");
  box.Write("inc.cfg", "FARBE := 'drei'\r\n");
  // Farbe passes through four values: 'eins' and 'eins b' from the main file, 'zwei' from more.cfg
  // and 'drei' from inc.cfg. The two missing files are noted in the request file but do not stop
  // the program.
  Open("Farbe := 'eins'\r\nFARBE := 'eins b'\r\nConfigFile := 'more.cfg,fehlt.cfg'\r\n"
       "ConfigInclude := 'inc.cfg'\r\nConfigInclude := 'nix.cfg'\r\n");
  EXPECT_EQ(S("Farbe"), "drei");
  EXPECT_EQ(S("nur"), "hier");
  EXPECT_EQ(CloseCode(), -1);
  auto has = [&](const std::string& part) {
    for (auto& l : ReqLines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has(";*** File C:\\"));
  EXPECT_TRUE(has(";*** File fehlt.cfg nicht gefunden"));
  EXPECT_TRUE(has(";*** Include nix.cfg nicht gefunden"));
  EXPECT_TRUE(has("ConfigFile := 'more.cfg,fehlt.cfg'; ['']"));
}

TEST_F(ConfigTest, IncludesMayIncludeButNotWithoutEnd) {
  box.Write("a.cfg", "A := 1\r\nConfigInclude := 'b.cfg'\r\n");
  box.Write("b.cfg", "B := 2\r\nA := 3\r\n");
  box.Write("self.cfg", "N := 5\r\nConfigInclude := 'self.cfg'\r\n");
  Open("ConfigInclude := 'a.cfg'\r\n");
  EXPECT_EQ(ConfigInteger("A", 0), 3);  // the nested file is read after the one naming it
  EXPECT_EQ(ConfigInteger("B", 0), 2);
  EXPECT_EQ(screen, "");
  EXPECT_EQ(CloseCode(), -1);

  Open("ConfigInclude := 'self.cfg'\r\n");  // includes itself: the count stops it
  EXPECT_EQ(ConfigInteger("N", 0), 5);
  // Hitting the limit is reported but not fatal, and the value read up to then stays.
  EXPECT_NE(screen.find("Zuviele Config-Files."), std::string::npos) << screen;
  EXPECT_EQ(CloseCode(), -1);
}

TEST_F(ConfigTest, MainFileSearchOrder) {
  // The program's folder when the current folder has none.
  box.Write("prog/quor.cfg", "Wo := 'programm'\r\n");
  OpenConfig();
  EXPECT_EQ(S("Wo"), "programm");
  EXPECT_TRUE(ReqHas(";*** File " + box.dir + "prog/quor.cfg"));
  EXPECT_EQ(CloseCode(), -1);
  // The current folder first.
  Open("Wo := 'aktuell'\r\n");
  EXPECT_EQ(S("Wo"), "aktuell");
  EXPECT_EQ(CloseCode(), -1);
  // The name written into the program takes part only when it ends in ".CFG": as it stands, then
  // behind QUORPATH, then behind QUORCONFIG.
  fs::remove(box.dir + "quor.cfg");
  fs::remove(box.dir + "prog/quor.cfg");
  box.Write("sub/BOX.CFG", "Wo := 'quorpath'\r\n");
  box.Write("conf/BOX.CFG", "Wo := 'quorconfig'\r\n");
  const PStr<26> shipped = ConfigName;
  ConfigName = "BOX.CFG";
  setenv("QUORPATH", "\\SUB\\", 1);
  setenv("QUORCONFIG", "\\CONF\\", 1);
  OpenConfig();
  EXPECT_EQ(S("Wo"), "quorpath");
  EXPECT_EQ(CloseCode(), -1);
  // With both variables set, QUORPATH won; once it is gone, QUORCONFIG gets its turn.
  unsetenv("QUORPATH");
  OpenConfig();
  EXPECT_EQ(S("Wo"), "quorconfig");
  EXPECT_EQ(CloseCode(), -1);
  // The restored name does not end in ".CFG", so it is not tried, and no file is left to find
  // although QUORCONFIG is still set.
  ConfigName = shipped;
  OpenConfig();
  EXPECT_EQ(S("Wo"), "<default>");
  EXPECT_TRUE(ReqHas(";*** File " + box.dir + "prog/quor.cfg nicht gefunden"));
  unsetenv("QUORCONFIG");
  EXPECT_EQ(CloseCode(), -1);
  EXPECT_EQ(ConfigName.str(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST_F(ConfigTest, RequestFileGoesToTheBoxWhenTheProgramFolderIsNotWritable) {
  std::string prog = box.dir + "fehlt/quor";  // a folder that cannot take the file
  const char* argv[] = {prog.c_str()};
  // The folder of the request file follows from the program path, so this must come before Open.
  SetCommandLine(1, argv);
  Open("Zahl := 1\r\n");
  ConfigInteger("Zahl", 0);
  EXPECT_EQ(CloseCode(), -1);
  EXPECT_NE(box.Read("quor.Req").find("Zahl := 1; [0]"), std::string::npos);
  EXPECT_FALSE(box.Exists("prog/quor.Req"));
  EXPECT_EQ(screen, "");  // the missing folder is no error
}

TEST_F(ConfigTest, PercentNameIsReplacedOnlyWhenSet) {
  setenv("Q7CFG_TEST_VAR", "C:\\TMP", 1);
  unsetenv("Q7CFG_TEST_NONE");
  // A set name is replaced, an unset one stays with its percent signs, and a single % or two in a
  // row are plain text.
  Open("A := '%Q7CFG_TEST_VAR%\\x'\r\nB := '%Q7CFG_TEST_NONE%\\x'\r\nC := '50%'\r\n"
       "D := '%%x'\r\n");
  EXPECT_EQ(S("A"), "C:\\TMP\\x");
  EXPECT_EQ(S("B"), "%Q7CFG_TEST_NONE%\\x");
  EXPECT_EQ(S("C"), "50%");
  EXPECT_EQ(S("D"), "%%x");
  unsetenv("Q7CFG_TEST_VAR");
}

TEST_F(ConfigTest, TypedRequestsAcceptTheirRangeAndRefuseTheRest) {
  enum Type { Bool, Int, Word, Long, Real, Char };
  struct Case {
    Type type;
    const char* raw;
    double value;  // expected result (the default 7 / false / '?' when refused)
    const char* error;  // the report, "" when valid
  };
  // The rows sit around the limits. INTEGER takes -32767 to 32767 and refuses -32768; WORD ends at
  // 65535, also written $FFFF; a hex LONGINT is read as a bit pattern, so $FFFFFFFF gives -1. The
  // error texts are pinned as they stand, with LONGINT reporting type WORD.
  const Case cases[] = {
      {Bool, "true", 1, ""},
      {Bool, "False", 0, ""},
      {Bool, "TrUe", 1, ""},
      {Bool, "ja", 0, "<K>: Typ BOOLEAN angefordert."},
      {Int, "-32767", -32767, ""},
      {Int, "  +12", 12, ""},
      {Int, "$7fff", 32767, ""},
      {Int, "-32768", 7, "<K>: Typ INTEGER angefordert."},
      {Int, "32768", 7, "<K>: Typ INTEGER angefordert."},
      {Int, "12 3", 7, "<K>: Typ INTEGER angefordert."},
      {Int, "1x", 7, "<K>: Typ INTEGER angefordert."},
      {Word, "$FFFF", 65535, ""},
      {Word, "65535", 65535, ""},
      {Word, "-1", 7, "<K>: Typ WORD angefordert."},
      {Word, "65536", 7, "<K>: Typ WORD angefordert."},
      {Long, "-2147483648", -2147483648.0, ""},
      {Long, "$FFFFFFFF", -1, ""},
      {Long, "2147483648", 7, "<K>: Typ WORD angefordert."},
      {Real, "1.5e3", 1500, ""},
      {Real, "-0.25", -0.25, ""},
      {Real, "1,5", 7, "<K>: Typ REAL angefordert."},
      {Char, "'x'", 'x', ""},
      {Char, "#27", 27, ""},
      {Char, "''''", '\'', ""},
      {Char, "'ab'", '?', "<K>: Typ CHAR angefordert."},
      {Char, "''", '?', "<K>: Typ CHAR angefordert."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    screen.clear();
    Open(std::string("K := ") + c.raw + "\r\n");
    // A double holds each 32-bit integer exactly, so one variable can take the results of all six
    // types for the comparison.
    double got = 0;
    switch (c.type) {
      case Bool: got = ConfigBoolean("K", false); break;
      case Int: got = ConfigInteger("K", 7); break;
      case Word: got = ConfigWord("K", 7); break;
      case Long: got = ConfigLongint("K", 7); break;
      case Real: got = ConfigReal("K", 7); break;
      case Char: got = static_cast<unsigned char>(ConfigChar("K", '?')); break;
    }
    EXPECT_EQ(got, c.value);
    bool valid = *c.error == 0;
    EXPECT_EQ(ConfigFound, valid);
    if (!valid) {
      EXPECT_NE(screen.find(std::string(">>> q7Config: ") + c.error), std::string::npos) << screen;
    }
    // A wrong value is fatal: the program stops when the configuration is closed.
    EXPECT_EQ(CloseCode(), valid ? -1 : 99);
  }
}

TEST_F(ConfigTest, StringFormat) {
  struct Case {
    const char* raw;
    const char* value;  // nullptr: invalid
  };
  // Quoted parts and # codes are joined, with blanks allowed between them, and the closing quote
  // may be missing. A semicolon outside quotes ends the value: #65;'B' gives A alone. #256 fails
  // because it does not fit a byte.
  const Case cases[] = {
      {"'Box''s'", "Box's"},
      {"'A'#13#10'B'", "A\r\nB"},
      {"#65#66", "AB"},
      {"# 65 #66", "AB"},
      {"'x' ; Notiz", "x"},
      {"#65;'B'", "A"},
      {"'offen", "offen"},
      {"'a' 'b'", "ab"},
      {"abc", nullptr},
      {"#256", nullptr},
      {"#", nullptr},
      {"#x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    screen.clear();
    Open(std::string("K := ") + c.raw + "\r\n");
    // Filled beforehand, and requested with a default, so the empty result of an invalid value can
    // come from neither.
    Text v = "vorher";
    ConfigString(v, 160, "K", "def");
    if (c.value) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(CloseCode(), -1);
    } else {
      EXPECT_EQ(v, "");  // an invalid value yields an empty text
      EXPECT_NE(screen.find("<K>: Falsches String-Format."), std::string::npos) << screen;
      EXPECT_EQ(CloseCode(), 99);
    }
  }
}

TEST_F(ConfigTest, RequestFileListsEveryRequestWithValueAndDefault) {
  // \x81 and \xe1 are ü and ß in code page 437; the request file must return the same bytes.
  Open("QuorHeader := 'Hallo '#7'Welt'\r\nZahl := 42\r\nFlag := TRUE\r\nLang := '0123456789'\r\n"
       "Quote := 'Box''s'\r\nUml := 'Tsch" "\x81" "\xe1'\r\nR := 2.5\r\n");
  ConfigModul = "q7test";
  ConfigLabel("QUOR-Pfade");
  Text s;
  ConfigString(s, 80, "QuorHeader", "");
  ConfigInteger("Zahl", 1);
  ConfigBoolean("Flag", false);
  ConfigBoolean("Fehlt", false);
  // The limit of 8 cuts 0123456789 to 01234567. Below, a limit of 3 cuts the default as well, and
  // the request file notes both cuts.
  ConfigString(s, 8, "Lang", "kurz");
  EXPECT_EQ(s, "01234567");
  ConfigString(s, 3, "Nix", "langer Default");
  EXPECT_EQ(s, "lan");
  ConfigString(s, 20, "Quote", "");
  ConfigString(s, 20, "Uml", "");
  ConfigReal("R", 100);
  ConfigChar("Esc", 27);
  ConfigModul = "q7other";
  ConfigWord("W", 5);
  EXPECT_EQ(CloseCode(), -1);

  auto lines = ReqLines();
  // Keeps the fixed indexes and the + 4 below inside the list.
  ASSERT_GE(lines.size(), 5u);
  // The reader's own requests come first, without a separator: the module did not change.
  EXPECT_EQ(lines[0], "; ConfigFile := ; ['']");
  EXPECT_EQ(lines[1].rfind(";*** File C:\\", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "; ConfigRequestFile := ; [TRUE]");
  EXPECT_EQ(lines[3], "; ConfigVerbose := ; [FALSE]");
  std::vector<std::string> tail(lines.begin() + 4, lines.end());
  // A line for a key that the file does not define starts with "; ", the other requests are
  // written as assignments. The brackets hold the default.
  std::vector<std::string> golden = {
      "; -------------------------------------",
      ";",
      ";---------------------------QUOR-Pfade-",
      "QuorHeader := 'Hallo '#7'Welt'; ['']",
      "Zahl := 42; [1]",
      "Flag := TRUE; [FALSE]",
      "; Fehlt := ; [FALSE]",
      "Lang := '01234567'; ['kurz'] (auf 8 Stellen gek\x81rzt)",
      "; Nix := ; ['lan'] (auf 3 Stellen gek\x81rzt)",
      "Quote := 'Box''s'; ['']",
      "Uml := 'Tsch\x81\xe1'; ['']",
      "R :=  2.5000000000E+00; [ 1.0000000000E+02]",
      "; Esc := ; [#27]",
      "; -------------------------------------",
      "; W := ; [5]",
  };
  EXPECT_EQ(tail, golden);
}

TEST_F(ConfigTest, WithoutAnyFileEveryRequestIsItsDefault) {
  OpenConfig();  // no quor.cfg anywhere
  EXPECT_EQ(ConfigInteger("Zahl", 3), 3);
  EXPECT_FALSE(ConfigFound);
  Text s;
  ConfigString(s, 10, "Text", "abc");
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(CloseCode(), -1);
  // Without this flag the loop would pass even if no file line had been written.
  bool fileLine = false;
  for (auto& l : ReqLines()) {
    if (l.rfind(";*** File ", 0) == 0) {
      fileLine = true;
      EXPECT_NE(l.find(" nicht gefunden"), std::string::npos) << l;
    } else if (l.find(" := ") != std::string::npos) {
      EXPECT_EQ(l.rfind("; ", 0), 0u) << l;
      EXPECT_NE(l.find(" := ; ["), std::string::npos) << l;
    }
  }
  EXPECT_TRUE(fileLine);
}

TEST_F(ConfigTest, UnrequestedKeysAreReportedWhenVerboseAndFatalWhenStrict) {
  Open("ConfigVerbose := TRUE\r\nUnbekannt := 1\r\nBekannt := 2\r\n");
  ConfigInteger("Bekannt", 0);
  EXPECT_EQ(CloseCode(), -1);
  EXPECT_NE(screen.find(">>> q7Config: Variable UNBEKANNT nicht angefordert."), std::string::npos);
  // "BEKANNT nicht" is also found inside "UNBEKANNT nicht", two characters on. With the first
  // match lying there, no report about BEKANNT, which was requested, comes before it.
  EXPECT_EQ(screen.find("BEKANNT nicht"), screen.find("UNBEKANNT nicht") + 2);
  EXPECT_NE(screen.find(">>> q7Config: Close OK."), std::string::npos);

  // The first half has left the same UNBEKANNT message on the screen, which would satisfy the
  // check below.
  screen.clear();
  Open("Unbekannt := 1\r\n");
  // From here a missing key is reported at once, and the close names the unrequested key and ends
  // with 99 although ConfigVerbose is not set.
  ConfigStrict(false);
  ConfigInteger("Port1", 0);  // missing in strict mode
  EXPECT_NE(screen.find("<PORT1> wurde angefordert, aber nicht gefunden."), std::string::npos);
  EXPECT_EQ(CloseCode(), 99);
  EXPECT_NE(screen.find("Variable UNBEKANNT nicht angefordert."), std::string::npos);
  EXPECT_NE(screen.find("Fataler Fehler im .CFG-File aufgetreten. Programm bricht ab."),
            std::string::npos);
  EXPECT_TRUE(ReqHas(";***>>> q7Config: Fataler Fehler im .CFG-File aufgetreten. Programm bricht ab."));
}

TEST_F(ConfigTest, RequestsAfterCloseGetTheirDefault) {
  Open("Zahl := 5\r\n");
  EXPECT_EQ(CloseCode(), -1);
  // The file says 5, but after the close the default 9 comes back, together with a report.
  EXPECT_EQ(ConfigInteger("Zahl", 9), 9);
  EXPECT_NE(screen.find("<ZAHL> angefordert - Zugriff nach CloseConfig nicht zul\x84ssig."),
            std::string::npos)
      << screen;
}

TEST_F(ConfigTest, PathsAreExpandedCheckedAndCreated) {
  box.Write("eine.datei", "x");
  Open("Tief := '\\a\\b\\c'\r\nRel := 'daten'\r\nDatei := '\\eine.datei\\'\r\n");
  Text p;
  // The result has the drive in front and a backslash at the end, and the three missing levels are
  // created.
  EXPECT_TRUE(ConfigPathEx(p, 67, "Tief", "", PathMustExist));
  EXPECT_EQ(p, "C:\\a\\b\\c\\");
  EXPECT_TRUE(fs::is_directory(box.dir + "a/b/c"));
  ConfigPath(p, 67, "Rel", "", false);
  EXPECT_EQ(p, "C:\\daten\\");
  EXPECT_FALSE(fs::exists(box.dir + "daten"));  // no check
  ConfigPath(p, 67, "Fehlt", "\\QUOR", true);  // the default is checked the same way
  EXPECT_EQ(p, "C:\\QUOR\\");
  EXPECT_TRUE(fs::is_directory(box.dir + "QUOR"));
  // A file in the way: check 2 only reports it.
  EXPECT_FALSE(ConfigPathEx(p, 67, "Datei", "", PathCreateReport));
  EXPECT_NE(screen.find("<Datei>: Illegaler Pfad."), std::string::npos);
  EXPECT_EQ(CloseCode(), -1);

  Open("Datei := '\\eine.datei\\unter'\r\n");
  // With the check set to true, the same kind of obstacle is fatal at the close: eine.datei is a
  // file, so unter cannot be made below it.
  ConfigPath(p, 67, "Datei", "", true);
  EXPECT_EQ(CloseCode(), 99);
}

TEST_F(ConfigTest, CheckMakeDirMakesMissingParents) {
  OpenConfig();
  EXPECT_TRUE(CheckMakeDir("C:\\"));
  EXPECT_TRUE(CheckMakeDir("C:\\x\\y\\z\\"));
  EXPECT_TRUE(fs::is_directory(box.dir + "x/y/z"));
  EXPECT_TRUE(CheckMakeDir("C:\\X\\Y\\"));  // found case-insensitively
  box.Write("f", "x");
  EXPECT_FALSE(CheckMakeDir("C:\\f\\g\\"));
}

TEST_F(ConfigTest, ConfigFatalAndMessage) {
  Open("");
  ConfigMessage("Hinweis");
  EXPECT_NE(screen.find(">>> q7Config: Hinweis\r\n"), std::string::npos);
  // Read before the close: the message is already in the file at this point.
  EXPECT_TRUE(ReqHas(";***>>> q7Config: Hinweis"));
  EXPECT_EQ(CloseCode(), -1);
  Open("");
  // Does not end the program by itself; the call marks the run as failed, and CloseConfig ends it.
  ConfigFatal("Port fehlt");
  EXPECT_EQ(CloseCode(), 99);
}

}  // namespace
}  // namespace quor
