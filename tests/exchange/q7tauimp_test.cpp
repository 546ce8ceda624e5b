// The infile reader and its line checks: blocks, commands, configuration texts, message lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/import_fixture.h"
#include "platform/dospath.h"
#include "store/qndef.h"

namespace quor {
namespace {

using test::ImportTest;

// Compares the LOG of whole infiles given as raw text, so that line ends, indents and a missing
// end line reach the reader as written.
TEST_F(ImportTest, BlocksAreFoundByTheirLinesAndTheLogFramesThem) {
  struct Case {
    const char* what;
    std::string infile;
    std::string log;
  };
  // The LOG closes with a # line even when the infile has none or is empty. Lines before the first
  // block are skipped with a single complaint, and a byte 1Ah ends the infile, so the second
  // command block in that row leaves no trace.
  const Case cases[] = {
      {"only the end", "#\r\n", "#\r\n"},
      {"nothing at all", "", "#\r\n"},
      {"lines before the first block", "Hallo\r\n  \r\n#CMD\r\n#\r\n",
       "#FileAnfang\r\n?Erste Mitteilung ohne \"#\", wird überlesen\r\n#CMD\r\n#\r\n"_cp},
      {"indented start, blanks around the name", "   #Test\r\n#  Zwei  \r\n#\r\n",
       "#Test\r\n?Nicht erlaubte Kombination von Zeilen:\r\n?, keine \":\"-Zeile(n)\r\n#Zwei\r\n"
       "?Nicht erlaubte Kombination von Zeilen:\r\n?, keine \":\"-Zeile(n)\r\n#\r\n"},
      {"no closing line", "#CMD\r\n:TS", "#CMD\r\n#\r\n"},
      {"lone LF and CR end lines, 1Ah the infile", "#CMD\n:A\r:B\r\n\x1a#CMD\r\n:C\r\n",
       "#CMD\r\n#\r\n"},
      {"the end line stops the import", "#CMD\r\n#\r\n#CMD\r\n:TS\r\n", "#CMD\r\n#\r\n"},
      {"an upload announcement is read to the next block", "#upl\r\n:datei\r\nFx\r\n#CMD\r\n#\r\n",
       "#upl\r\n!\"F\"-Zeile ignoriert\r\n#CMD\r\n#\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Import(c.infile), c.log);
  }
  EXPECT_EQ(cmdBuf, "") << "the command block after the end is not read";
  // Repeated outside the table because the LOG does not show the commands themselves. A ends in a
  // lone LF and B in a lone CR; both arrive with CR LF, and C behind the 1Ah is missing.
  Import("#CMD\n:A\r:B\r\n\x1a#CMD\r\n:C\r\n");
  EXPECT_EQ(cmdBuf, "A\r\nB\r\n");
}

// Wrong lines are dropped one at a time and the rest of the block still counts. Blanks before the
// colon go, those at the end stay, and the tilde in Gr~n is not converted. The complaint about the
// long line quotes its first ten characters.
TEST_F(ImportTest, CommandBlockFillsTheCommandFileAndStaysOk) {
  const std::string lang = ":" + std::string(300, 'x');
  const std::string log = Import({"#cmd", ":TS", "Xfoo", lang, "  :B 1  ", ":Gr~n", "#"});
  EXPECT_EQ(cmdBuf, "TS\r\nB 1  \r\nGr~n\r\n");
  EXPECT_EQ(log, "#cmd\r\n?\"X\"-Zeile ignoriert\r\n?Zeile zu lang: :xxxxxxxxx...\r\n#\r\n");
  // Dropped lines are noted in the LOG only; the partner is not told that the block failed.
  EXPECT_EQ(Sent().find("Fehler"), std::string::npos) << Sent();
}

TEST_F(ImportTest, ConfigurationTextGetsItsPlainNameOnly) {
  namespace fs = std::filesystem;
  const std::string dir = platform::MapPath(BoxConfPath);
  fs::create_directories(dir);
  auto listing = [&] {
    std::string s;
    for (const auto& e : fs::directory_iterator(dir)) s += e.path().filename().string() + " ";
    return s;
  };
  // The caller has to be a box here. The same block from a gateway is handled as a message, as the
  // next test shows.
  Als(-1002);
  struct Case {
    const char* ziel;  // the ":*" line, nullptr for none
    const char* datei; // what is left in the folder
  };
  // The rows build on each other, since the folder is not emptied between them. A name is trimmed
  // and put into capitals, so the second row meets the file of the first. A path, a name of 14
  // characters and a missing name store nothing.
  const Case cases[] = {
      {"NORD", "NORD.CNF "},
      {"nord  ", "NORD.CNF "},  // an existing file is kept, the new text goes
      {"SUED_2", "NORD.CNF SUED_2.CNF "},
      {"..\\NORD", "NORD.CNF SUED_2.CNF "},
      {"ZUVIELEZEICHEN", "NORD.CNF SUED_2.CNF "},
      {nullptr, "NORD.CNF SUED_2.CNF "},
  };
  int nr = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ziel ? c.ziel : "none");
    // The running number makes each text different, so the check after the loop can tell whose
    // text NORD.CNF holds.
    std::vector<std::string> z = {"#CNF", ":Zeile " + std::to_string(++nr), "Xnein"};
    if (c.ziel) z.push_back(std::string(":*") + c.ziel);
    z.push_back("#");
    const std::string log = Import(z);
    // The LOG is the same for all rows, so a rejected name or an existing file is passed over
    // without a complaint there.
    EXPECT_EQ(log, "#CNF\r\n?\"X\"-Zeile ignoriert\r\n#\r\n");
    std::string l = listing();
    // the names come sorted by the folder's order; compare as sets
    for (std::string want : {std::string("NORD.CNF"), std::string("SUED_2.CNF")}) {
      bool soll = std::string(c.datei).find(want) != std::string::npos;
      bool ist = false;
      for (const auto& e : fs::directory_iterator(dir)) ist |= e.path().filename() == want;
      EXPECT_EQ(ist, soll) << want << " in " << l;
    }
    // Also catches files under unexpected names. The expected text for NORD.CNF alone is 9
    // characters long with its blank, so anything longer means two files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              std::string(c.datei).size() > 9 ? 2 : 1) << l;
  }
  std::string erster;
  ASSERT_TRUE(ReadWholeFile(BoxConfPath + "NORD.CNF", erster));
  EXPECT_EQ(erster, "Zeile 1\r\n");
  // The name with the parent folder in it must not have written a file outside the configuration
  // folder either.
  EXPECT_FALSE(fs::exists(dir + "../NORD.CNF"));
}

// From a gateway the block gets the message checks, so it is refused for its missing V and E lines
// and the sender is told.
TEST_F(ImportTest, CnfFromAGatewayIsAMessageBlock) {
  Als(-3);
  const std::string log = Import({"#CNF", ":Zeile", "#"});
  EXPECT_TRUE(Hat(log, "?Muß V- und E-Zeile haben"_cp)) << log;
  EXPECT_NE(Sent().find("#CNF - Fehler"), std::string::npos);
}

TEST_F(ImportTest, TextLinesKeepAtMostTwoEmptyLinesAndNothingAtTheEnds) {
  struct Case {
    const char* what;
    std::vector<std::string> zeilen;  // behind "#1", "AJens Meier", "WBetreff"
    std::string body;
    std::uint8_t satz = 2;
  };
  const std::string sechshundert(600, 'z');
  // Three empty lines between Hallo and the next text shrink to two, which gives three CRs in a
  // row. ESC and 01h become question marks, while TAB, 14h and 15h stay. Behind an M line none of
  // this applies: the tilde, the ESC and the run of three remain, and only the empty line at the
  // end falls away.
  const Case cases[] = {
      {"empty lines", {":", ":", ":", ":Hallo", ":", ":", ":", ":Gruß"_cp, ":", ":"},
       "Hallo\r\r\rGruß\r"_cp},
      {"umlaut set 1, TAB and ESC", {":Stra~e", ":a\tb\x1b" "c\x14\x15"},
       "Straße\ra\tb?c\x14\x15\r"_cp, 1},
      {"umlaut set 4 and control characters in and between runs of plain ones",
       {":Gr\xFC\xDF" "e aus K\xF6ln\x1b und\x01 weiter\tso\x14 fort"},
       "Grüße aus Köln? und? weiter\tso\x14 fort\r"_cp, 4},
      {"a long content line stays whole", {":" + sechshundert, ":x"}, sechshundert + "\rx\r"},
      {"blanks only are text", {":   ", ": b  "}, "   \r b  \r"},
      {"lone line ends", {":a\n:b\r:c"}, "a\rb\rc\r"},
      {"the M line keeps every line as it came", {"Mtext/plain", ":", ":Stra~e\x1b", ":", ":", ":", ":x", ":"},
       "\rStra~e\x1b\r\r\r\rx\r", 1},
      {"lower-case lines are skipped", {"xfrei", ":a", "ynoch"}, "a\r"},
  };
  // Counts over all rows, because the message base is not reset between them. It names the block
  // and its subject and, once raised, is the position of the message just stored.
  std::uint16_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UmlautSatz = c.satz;
    std::vector<std::string> z = {"#" + std::to_string(n + 1), "AJens Meier", "WBetreff " + std::to_string(n)};
    z.insert(z.end(), c.zeilen.begin(), c.zeilen.end());
    z.push_back("#");
    const std::string log = Import(z);
    // Raises n while comparing, so n is both the new total and the index used by Body. A row that
    // stored nothing would shift the index of all later ones, hence the hard stop.
    ASSERT_EQ(Anzahl('P'), ++n) << log;
    EXPECT_EQ(Body('P', n), c.body);
  }
}

TEST_F(ImportTest, LineFaultsRefuseTheBlock) {
  struct Case {
    std::vector<std::string> zeilen;  // behind "#1", "AJens Meier"
    std::string meldung;              // the LOG line; empty: stored
  };
  const std::string k = "KJens Meier";
  // A text line counts with two characters more than its content: 15998 and 2 make the allowed
  // 16000, 15999 is one too many. With two lines it is 8000, 7996 and 4. The eleventh K line
  // breaks the limit of ten, and a comment line is accepted only directly behind its K line.
  const Case cases[] = {
      {{"W" + std::string(300, 'w'), ":t"}, "?Zeile zu lang: Wwwwwwwwww..."},
      {{"WBetreff", "Zfrei", ":t"}, "?\"Z\"-Zeile nicht erlaubt"},
      {{"WBetreff", "\x84nders", ":t"}, "?\"\x84\"-Zeile nicht erlaubt"},
      {{"W   ", ":t"}, "?Leere \"W\"-Zeile"},
      {{"WBetreff", "Wnoch einer", ":t"}, "?Doppelte \"W\"-Zeile"},
      {{"WBetreff", k, k, k, k, k, k, k, k, k, k, k, ":t"}, "?zuviele \"K\"-Zeilen, maximal 10"},
      {{"WBetreff", "K ", ":t"}, "?Leere \"K\"-Zeile"},
      {{"WBetreff", ">Kommentar", ":t"}, "?\">\"-Zeile nur nach \"K\"-Zeile"},
      {{"WBetreff", k, ">eins", ">zwei", ":t"}, "?\">\"-Zeile nur nach \"K\"-Zeile"},
      {{"WBetreff", k, ">  ", ":t"}, "?Leere \">\"-Zeile"},
      {{"WBetreff", "Egestern", ":t"}, "?Unverständliche \"E\"-Zeile \"gestern\""_cp},
      {{"WBetreff", "E192612231000", "E192612231000", ":t"}, "?Doppelte \"E\"-Zeile"},
      {{"WBetreff", ":" + std::string(15998, 't')}, ""},
      {{"WBetreff", ":" + std::string(15999, 't')}, "?Text zu lang, maximal 16000 Zeichen!"},
      {{"WBetreff", ":" + std::string(8000, 't'), ":" + std::string(7996, 't')}, ""},
      {{"WBetreff", ":" + std::string(8000, 't'), ":" + std::string(7997, 't'), ":noch"},
       "?Text zu lang, maximal 16000 Zeichen!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meldung);
    CloseMsgBase();
    std::vector<std::string> z = {"#1", "AJens Meier"};
    z.insert(z.end(), c.zeilen.begin(), c.zeilen.end());
    z.push_back("#");
    const std::uint16_t vorher = Anzahl('P');
    // All rows use the block name 1, so an error answer left from an earlier row would satisfy the
    // check at the end of the loop.
    port->ClearSent();
    const std::string log = Import(z);
    if (c.meldung.empty()) {
      EXPECT_EQ(Anzahl('P'), vorher + 1) << log;
      continue;
    }
    EXPECT_TRUE(Hat(log, c.meldung)) << log;
    // First and last position agree only if the complaint stands in the LOG once. Absent text
    // would pass here as well, which is why the line above looks for it first.
    EXPECT_EQ(log.find(c.meldung), log.rfind(c.meldung)) << "once: " << log;
    EXPECT_EQ(Anzahl('P'), vorher) << log;
    EXPECT_NE(Sent().find("#1 - Fehler"), std::string::npos);
  }
}

TEST_F(ImportTest, DateLimitsFollowThePartnerKind) {
  struct Case {
    std::int16_t wer;
    int tage;     // back
    int minuten;  // ahead
    const char* meldung;
  };
  // The rows stand on both sides of each limit. Caller 4 may be 14 days back and 300 minutes
  // ahead; a box gets 30 days and 1440 minutes, and the gateway fails at 1441.
  const Case cases[] = {
      {4, 14, 0, nullptr},
      {4, 15, 0, "?Die Mitteilung ist so alt, die riecht schon!"},
      {4, 0, 300, nullptr},
      {4, 0, 301, "?Haben Sie eine Zeitmaschine? (Datum/Uhrzeit zu weit in der Zukunft)"},
      {-1002, 30, 0, nullptr},
      {-1002, 31, 0, "?Die Mitteilung ist so alt, die riecht schon!"},
      {-1002, 0, 1440, nullptr},
      {-3, 0, 1441, "?Haben Sie eine Zeitmaschine? (Datum/Uhrzeit zu weit in der Zukunft)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wer) + " " + std::to_string(c.tage) + " " + std::to_string(c.minuten));
    Als(c.wer);
    // Works in minutes from day 0 and splits the sum into day and minute afterwards, so an offset
    // may cross midnight. At minute 1400 of the day, 300 minutes ahead give 1700, which is minute
    // 260 of the next day.
    const std::int32_t ab = (Today() - c.tage) * 1440 + MinutesNow() + c.minuten;
    const Text e = "E" + TauschZeitText(static_cast<std::uint16_t>(ab / 1440), static_cast<std::uint16_t>(ab % 1440));
    std::vector<std::string> z = {"#b" + std::to_string(++n), "AJens Meier", "WDatum " + std::to_string(n), e, ":t", "#"};
    // Messages from a box or gateway must carry a V line; without it the block would fail for that
    // and not for its date. It goes directly behind the block line.
    if (c.wer != 4) z.insert(z.begin() + 1, "VOtto @ NORD");
    const std::string log = Import(z);
    if (c.meldung) {
      EXPECT_TRUE(Hat(log, c.meldung)) << log;
    } else {
      EXPECT_NE(log.find("\r\n=P"), std::string::npos) << log;
    }
  }
}

// The message block is refused with one line and its A, W and text lines raise no further
// complaints. The command block behind it is still carried out.
TEST_F(ImportTest, GuestsSendNoMessagesButCommands) {
  ImportHooks.gastTausch = [] { return true; };
  const std::string log = Import({"#1", "AJens Meier", "WB", ":t", "#CMD", ":TS", "#"});
  EXPECT_EQ(log, "#1\r\n?Gäste können keine Mitteilungen senden.\r\n#CMD\r\n#\r\n"_cp);
  EXPECT_EQ(cmdBuf, "TS\r\n");
  EXPECT_EQ(Anzahl('P'), 0);
}

}  // namespace
}  // namespace quor
