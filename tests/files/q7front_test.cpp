// The front-end packages: the list from the configuration, the missing files dropped once, and the
// offer with its hot keys and recommendation.
#include "files/q7front.h"

#include <gtest/gtest.h>

#include "files/proneu_fixture.h"
#include "line/q7devio.h"

namespace quor::test {
namespace {

// Follows the front-end packages from the hot key in a name, through the list read from the
// configuration, to the offer on the caller's line. The package files do not exist until a test
// calls Files. Missing files are looked for once per run, by FrontendPruefen or by the first
// FrontendDownload, so Files has to come before either if the packages are to stay.
TEST(FrontendLetterTest, OneCharacterInTheFirstParentheses) {
  // 0 means no hot key: the first parentheses must enclose exactly one character, which is
  // returned as a capital.
  struct Case {
    const char* name;
    char letter;
  } cases[] = {{"(Q)uick", 'Q'}, {"Bla(x)", 'X'}, {"Ohne", 0},     {"(AB)er", 0},
               {"()", 0},        {")(a)", 0},     {"(a)(b)", 'A'}, {"(a", 0}};
  for (const auto& c : cases) EXPECT_EQ(FrontendLetter(c.name), c.letter) << c.name;
}

class FrontTest : public ProneuTest {
 protected:
  // Number 6 is left out, so reading stops there and package 7 is not listed. Packages 2 and 4
  // share the letter Q, package 1 has no letter, and Files does not write the file of package 5.
  std::string Config() override {
    return "FrontendPath := '\\FRONT\\'\r\n"
           "Frontend.1.Name := 'Ohne Taste'\r\nFrontend.1.File := 'ohne.zip'\r\n"
           "Frontend.2.Name := '(Q)uick'\r\nFrontend.2.File := 'quick.zip'\r\n"
           "Frontend.2.OS := 'Linux'\r\nFrontend.2.Text := 'schnell'\r\nFrontend.2.Empf := 'linux'\r\n"
           "Frontend.3.Name := '(D)oser'\r\nFrontend.3.File := '\\ALT\\doser.zip'\r\n"
           "Frontend.3.OS := 'MS-DOS'\r\nFrontend.3.Empf := 'dos'\r\n"
           "Frontend.4.Name := '(q)uack'\r\nFrontend.4.File := 'quack.zip'\r\nFrontend.4.Empf := 'dos'\r\n"
           "Frontend.5.Name := '(M)issing'\r\nFrontend.5.File := 'weg.zip'\r\n"
           "Frontend.7.Name := '(S)pät'\r\nFrontend.7.File := 'quick.zip'\r\n";
  }
  void Files() {
    for (const char* f : {"FRONT/OHNE.ZIP", "FRONT/QUICK.ZIP", "ALT/DOSER.ZIP", "FRONT/QUACK.ZIP"})
      box.Write(f, "PK");
  }
  std::vector<std::string> Names() {
    std::vector<std::string> v;
    for (const tFrontend* f = FrontendListe.get(); f != nullptr; f = f->Next.get()) v.push_back(f->Name);
    return v;
  }
};

TEST_F(FrontTest, PackagesUpToTheFirstEmptyNameAndMissingFilesDroppedOnce) {
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ohne Taste", "(Q)uick", "(D)oser", "(q)uack", "(M)issing"}));
  EXPECT_EQ(FrontendAnzahl, 5);
  EXPECT_EQ(FrontendProt, 'Z');
  // A bare file name is completed with FrontendPath and the drive; one that brings its own path
  // stays as written.
  EXPECT_EQ(FrontendListe->Next->File, "C:\\FRONT\\quick.zip");
  EXPECT_EQ(FrontendListe->Next->Next->File, "\\ALT\\doser.zip");
  Files();
  FrontendPruefen();
  EXPECT_EQ(FrontendAnzahl, 4);
  EXPECT_NE(log.find("*** Frontend-Paket C:\\FRONT\\weg.zip existiert nicht!"), std::string::npos) << log;
  box.Write("FRONT/WEG.ZIP", "PK");
  FrontendPruefen();  // once per run
  EXPECT_EQ(FrontendAnzahl, 4);
}

TEST_F(FrontTest, TableRecommendationBellAndTheLaterPackageOfALetter) {
  Files();
  // Blanks around the system are dropped, and "dos" is found in it whatever the case. Packages 3
  // and 4 both match; the first is recommended.
  AktUser->Rechner = "  MS-Dos 6 ";
  Keys("x\x01q");
  PageLength = UserPageLength = 0;
  EXPECT_FALSE(FrontendDownload(27));
  std::string s = Sent();
  EXPECT_EQ(s.find("Ohne Taste"), std::string::npos);
  EXPECT_EQ(s.find("issing"), std::string::npos);
  EXPECT_NE(s.find(" (Q)uick          Linux            schnell\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find(" (D)oser          MS-DOS           \r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Sie haben als Betriebssystem 'MS-Dos 6' angegeben.\r\n"
                   "Für dieses System empfehlen wir Ihnen '(D)oser'."_cp),
            std::string::npos) << s;
  // The q is answered with the file of package 4, although the table also shows package 2 under
  // that letter.
  EXPECT_NE(s.find("(<ESC>=Abbruch)? \x07Q\r\nstarte Download von C:\\FRONT\\quack.zip ..."),
            std::string::npos) << s;
}

TEST_F(FrontTest, EscapeEndsTheOfferAndNoMatchNoRecommendation) {
  Files();
  AktUser->Rechner = "Amiga";
  Keys("\x03");
  EXPECT_FALSE(FrontendDownload('Z'));
  std::string s = Sent();
  EXPECT_EQ(s.find("empfehlen"), std::string::npos);
  EXPECT_NE(s.find("(<ESC>=Abbruch)? \r\n"), std::string::npos) << s;
  EXPECT_EQ(s.find("starte"), std::string::npos);
}

TEST_F(FrontTest, AllFilesMissingOffersNothing) {
  // Without Files the check drops all five packages, so not even the table or the question is
  // sent.
  Keys("q");
  EXPECT_FALSE(FrontendDownload('Z'));
  EXPECT_EQ(FrontendAnzahl, 0);
  EXPECT_EQ(Sent(), "");
}

}  // namespace
}  // namespace quor::test
