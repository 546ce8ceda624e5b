// A caller in a box with a small public base: a thread of one message with two comments, a
// deleted message, an anonymous and a paid-only group, a group outside the caller's reader set,
// a comment in a group he may not read and one whose parent is not here.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "base/q7time.h"
#include "calls/q7main.h"
#include "line/q7devio.h"
#include "messages/dialog_fixture.h"
#include "support/msgbox.h"

namespace quor::test {

class AbrufTest : public DialogTest {
 protected:
  std::int16_t technik = 1, intern = 4, anonym = 0, bezahlt = 0, fremd = 0;
  std::uint16_t heute = 0;

  void SetUp() override {
    DialogTest::SetUp();
    UserPageLength = 0;
    PageLength = 0;
    anonym = MsgBox::Group("ANONYM", {gfOefftl, gfAnon});
    bezahlt = MsgBox::Group("BEZAHLT", {gfOefftl, gfPaidOnly});
    fremd = MsgBox::Group("FREMD", {gfOefftl});
    heute = Today();
    const std::uint16_t gestern = heute - 1;
    MsgBox::Public(technik, "Alt", "alter Text\r", 1, heute - 3, 600);             // 1
    MsgBox::Public(technik, "Frage", "Was tun mit OEL?\r", 1, gestern, 600);       // 2
    MsgBox::Public(technik, "Antwort eins", "Erste\r", 2, gestern, 660, 2);        // 3
    MsgBox::Public(fremd, "Fremd", "anderswo\r", 2, gestern, 720);                 // 4
    MsgBox::Public(technik, Utf8ToCp437("Zweite zum Öl"), "Zweite\r", 4, heute, 480, 2);     // 5
    MsgBox::Public(technik, "Weg", "geloescht\r", 1, heute, 490);                  // 6
    MsgBox::Delete(6);
    MsgBox::Public(anonym, "Anonym", "niemand\r", 1, heute, 540);                  // 7
    MsgBox::Public(bezahlt, "Bezahlt", "teuer\r", 1, heute, 570);                  // 8
    MsgBox::Public(intern, "Intern", "geheim\r", 1, heute, 580, 2);                // 9
    MsgBox::PublicRef(technik, "Verwaist", "ohne Frage\r", 1, heute, 590, tMsgId{999, 2});  // 10
    AktUserNr = 4;
    AktUser->Nummer = 4;
    MsgBox::Reads(*AktUser, {technik, anonym, bezahlt});
    NeuSeitTag = static_cast<std::int16_t>(gestern);
    NeuSeitZeit = 630;
  }

  // The numbers of the messages whose header the caller saw, in order (a paid-only message shows
  // its header with the refusal).
  static std::vector<int> Gezeigt(const std::string& out) {
    std::vector<int> r;
    static const std::regex kZeile("\r\n#([0-9]+) \\(");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), kZeile); it != std::sregex_iterator(); ++it)
      r.push_back(std::stoi((*it)[1]));
    return r;
  }
};

}  // namespace quor::test
