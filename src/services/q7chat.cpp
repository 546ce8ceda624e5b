/*
 * Lets a caller ring the sysop and talk to him by keyboard, and reads the chat settings.
 * SysopRufen decides whether the call is allowed and hands over to ChatStart, which rings, finds
 * out who answered, runs the built-in or the external chat and may credit the time. In the
 * built-in chat the two sides take turns line by line until one types Ctrl-Z. Settings sit in one
 * state object behind public references. Output to the line drops waiting console keys, so keys
 * are checked or read before writing there.
 */
#include "services/q7chat.h"

#include "base/q7config.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7raw.h"
#include "line/q7text.h"
#include "services/q7info.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

struct ChatState {
  bool UserDarfChatten = false;
  bool LogChat = false;
  bool ChatExtern = false;
  std::uint8_t ChatMenuePunkt = 0;
  bool ChatOhneNachfrage = false;
  Text DefaultSysOpName = "SysOp";
  bool GarKeinChat = false;  // as configured; the line layer's flag takes it at its start
};
ChatState gChat;

TextDev gLog;  // CHAT.LOG while a logged chat runs

}  // namespace

// These references point into gChat, so resetting the object as a whole resets what other modules
// see.
bool& UserDarfChatten = gChat.UserDarfChatten;
bool& LogChat = gChat.LogChat;
bool& ChatExtern = gChat.ChatExtern;
std::uint8_t& ChatMenuePunkt = gChat.ChatMenuePunkt;
bool& ChatOhneNachfrage = gChat.ChatOhneNachfrage;
Text& DefaultSysOpName = gChat.DefaultSysOpName;

namespace {

constexpr unsigned char kCtrlZ = 26, kEsc = 27, kCr = 13;

// An unset hook counts as no, here and in the other uses of InfoHooks.
bool Sysop() { return InfoHooks.istSysop && InfoHooks.istSysop(); }

Text HHMM(std::uint16_t minutes) { return ZeroPad2(minutes / 60) + ":" + ZeroPad2(minutes % 60); }

void DropConsoleKeys() {
  while (ConsoleKeyWaiting()) ConsoleReadKey();
}

// Resets the running mark however the chat ends.
struct ChatLaeuftMarke {
  ChatLaeuftMarke() { ChatLaeuft = 1; }
  ~ChatLaeuftMarke() { ChatLaeuft = 0; }
};

Text ErsterName(const Text& vorname) { return LeftStr(NameCase(vorname), 10); }

// Picks the sysop by the letter: his shown name and the full name for ChatSysopName.
Text WelcherSysop(char letter) {
  // Holds the pointers over further GetUserIdx calls, so the index entries must stay in place
  // while this runs.
  std::vector<const tBenIdx*> passend;
  if (IsLetter(static_cast<unsigned char>(letter)))
    for (std::int32_t n = 1;; ++n) {
      const tBenIdx* b = GetUserIdx(n);
      if (b == nullptr) break;
      Text vor = b->Vorname.str();
      // The letter is compared as it stands and must already be upper case, as SysopMelden
      // delivers it. A blank or a digit skips the search and leads to the default name.
      if (b->Status == 'S' && !vor.empty() &&
          UpCaseChar(static_cast<unsigned char>(vor[0])) == static_cast<unsigned char>(letter))
        passend.push_back(b);
    }
  // A single match is taken without asking. With several, each is offered in turn; N or Esc moves
  // on to the next, and refusing them all gives the default.
  const tBenIdx* genommen = passend.size() == 1 ? passend[0] : nullptr;
  if (passend.size() > 1)
    for (const tBenIdx* b : passend) {
      TxWrite(LocalText, "Bist Du " + ErsterName(b->Vorname.str()) + " (J/N)?");
      unsigned char c = 0;
      do c = UpCaseChar(ConsoleReadKey());
      while (c != 'J' && c != 'N' && c != kEsc);
      TxWriteLn(LocalText);
      if (c == 'J') {
        genommen = b;
        break;
      }
    }
  if (genommen == nullptr) {
    ChatSysopName = DefaultSysOpName;
    return "SYSOP";
  }
  ChatSysopName = NameCase(genommen->Vorname.str()) + " " + NameCase(genommen->Nachname.str());
  return ErsterName(genommen->Vorname.str());
}

Text AnruferName() {
  // Number 0 stands for a guest, who has no name to show.
  std::int16_t nr = InfoHooks.aktUserNr ? InfoHooks.aktUserNr() : 0;
  if (nr == 0 || AktUser == nullptr) return "Gast";
  return ErsterName(AktUser->Vorname.str());
}

void AllenDreien(const Text& s) {
  TxWrite(CallerText, s);
  TxWrite(LocalText, s);
  if (gLog.isOpen) TxWrite(gLog, s);
}

}  // namespace

void ChatEinstellungenLesen() {
  // Puts the defaults back first, so nothing survives from an earlier configuration.
  gChat = ChatState{};
  if (gLog.isOpen) TxClose(gLog);  // a chat that a restart cut short
  ConfigLabel("Chat");
  gChat.GarKeinChat = ConfigBoolean("GarKeinChat", false);
  // The line layer's flag is separate from the configured value, which stays readable through
  // GarKeinChatEingestellt.
  GarKeinChat = gChat.GarKeinChat;
  UserDarfChatten = ConfigBoolean("UserDarfChatten", false);
  LogChat = ConfigBoolean("LogChat", false);
  ChatZeitAnrechnen = ConfigBoolean("ChatZeitAnrechnen", false);
  ChatExtern = ConfigBoolean("ChatExtern", false);
  std::uint16_t punkt = ConfigWord("ChatMenuePunkt", 0);
  ChatOhneNachfrage = ConfigBoolean("ChatOhneNachfrage", false);
  ConfigString(DefaultSysOpName, 255, "DefaultSysOpName", "SysOp");
  // Checked while still 16 bits wide, before the cast below could cut a large number down to a
  // valid one. ExternAnzahl must be set by then.
  if (ChatExtern && (punkt == 0 || punkt > ExternAnzahl)) {
    ConfigMessage("Undefinierter ChatMenuePunkt! Ext. Chatter wird deaktiviert.");
    ChatExtern = false;
    punkt = 0;
  }
  ChatMenuePunkt = static_cast<std::uint8_t>(punkt);
}

bool GarKeinChatEingestellt() { return gChat.GarKeinChat; }

void SysopRufen() {
  TxWriteLn(CallerText);
  // A call from the sysop opens the chat outright; otherwise the consultation hours decide, if
  // users may chat at all. A refusal is noted in the call log before sysops and entitled users get
  // a second chance.
  bool allowed = SysopRief != 0;
  if (!allowed) {
    if (UserDarfChatten) {
      allowed = InfoHooks.inSprechstunde && InfoHooks.inSprechstunde();
      if (!allowed) {
        std::uint16_t von = InfoHooks.sprechStart ? InfoHooks.sprechStart() : 0;
        std::uint16_t bis = InfoHooks.sprechEnde ? InfoHooks.sprechEnde() : 0;
        TxWriteLn(CallerText, "SysOp-Sprechstunde ist von " + HHMM(von) + " bis " + HHMM(bis) + ".");
        TxWrite(CallLogText, " !Chat ");
      }
    } else {
      TxWriteLn(CallerText, "Diese Funktion tut's nur, wenn Sie vom SysOp zum Chat gerufen werden.");
      TxWrite(CallLogText, " !Chat ");
    }
  }
  const bool promi = AktUser != nullptr && AktUser->Promi != 0 && InfoHooks.promiDarfChatten &&
                     InfoHooks.promiDarfChatten();
  if (!allowed && (Sysop() || promi))
    allowed = FrageJN("Eigentlich ist Chatten z.Zt. nicht erlaubt, trotzdem versuchen");
  if (allowed) {
    if (!OnLine) {
      TxWriteLn(CallerText, "Wie denn? Ohne Modem?");
      return;
    }
    // Without a call from the sysop the caller must confirm. Declining sets allowed to false,
    // which leads to the hint about writing a message.
    allowed = SysopRief != 0 || FrageJN("Wollen Sie den SysOp rufen");
    if (allowed) {
      // Lives to the end of this block, so the running mark is cleared after the local echo has
      // been resumed.
      ChatLaeuftMarke marke;
      LocalEchoPause();
      ChatStart();
      LocalEchoResume();
    }
  }
  if (!allowed) TxWriteLn(CallerText, "Schreiben Sie doch dem SysOp per (E)ingeben (S)ysOp eine Mitteilung!");
}

// Rings up to ten times, with ten rising tones and then twenty short waits each. It returns at the
// first key and leaves that key unread for SysopMelden.
void SysopPiepen() {
  for (int pass = 0; pass < 10; ++pass) {
    for (int hz = 1000; hz <= 5500; hz += 500) LocalBeep(hz, 100);
    // Output to the line drops the console's keys: one pressed during the tones must count.
    if (ConsoleKeyWaiting()) return;
    TxWrite(CallerText, ".");
    TxFlush(CallerText);
    for (int step = 0; step < 20; ++step) {
      if (ConsoleKeyWaiting()) return;
      TickDelay(100);
    }
    if (ConsoleKeyWaiting()) return;
  }
}

bool SysopMelden(char& letter) {
  letter = ' ';
  // The external chat may start unasked; the letter stays blank, so WelcherSysop falls back to the
  // default name.
  if (ChatExtern && ChatOhneNachfrage) return true;
  TxWriteLn(LocalText);
  TxWrite(LocalText, "SysOp! Bitte mit Anfangsbuchstabe Vorname melden oder <esc> für keine Zeit: "_cp);
  TxWrite(CallerText, "Moment ");
  TxFlush(CallerText);
  // Older keystrokes must not count as an answer to the ringing.
  DropConsoleKeys();
  SysopPiepen();
  if (ConsoleKeyWaiting()) {
    // Read before the line end goes to the caller, since that output would drop the key. Any key
    // but Esc counts as an answer.
    unsigned char c = UpCaseChar(ConsoleReadKey());
    TxWriteLn(CallerText);
    if (c == kEsc) {
      TxWriteLn(CallerText, "Der SysOp hat leider keine Zeit.");
      return false;
    }
    letter = static_cast<char>(c);
    return true;
  }
  TxWriteLn(CallerText);
  TxWriteLn(CallerText, "Es ist mal wieder keiner da!");
  return false;
}

std::int32_t ChatDauer(std::uint16_t startMin, std::uint16_t startTag, std::uint16_t nowMin,
                       std::uint16_t nowTag) {
  // Times are minutes of the day, so a change of day adds 1440: from 1430 to 20 is 30 minutes.
  // This holds for chats shorter than a day.
  return nowMin - startMin + (nowTag != startTag ? 1440 : 0);
}

// Gives d chat minutes back, with t minutes left until the event. The credit is cut to t -
// maxExceed and is never negative. With d = 30, t = 25, maxExceed = 10, ZeitLimit = 60 and 50
// minutes used, 15 are credited and ZeitLimit becomes 75. The event falls at 75 and the normal end
// at 85, so HartesLimit is 75.
void ChatZeitGutschrift(std::int32_t d, std::int32_t t) {
  const std::int32_t maxExceed = InfoHooks.maxExceed ? InfoHooks.maxExceed() : 0;
  if (d > t - maxExceed) d = t - maxExceed;
  if (d < 0) d = 0;
  ZeitLimit = static_cast<std::int16_t>(ZeitLimit + d);
  // Both limits count from the start of the call's interval, the event's minutes from now.
  const std::int32_t event = AnrufMinuten() + t, normal = ZeitLimit + maxExceed;
  HartesLimit = static_cast<std::int16_t>(event < normal ? event : normal);
}

void ChatStart() {
  TxWrite(CallLogText, " Chat");
  ChatSysopName = DefaultSysOpName;
  // Paired with RestoreScreen at the end, which also runs when nobody answered.
  SaveScreen();
  char letter = ' ';
  const bool answered = SysopMelden(letter);
  if (answered) {
    const Text sysop = WelcherSysop(letter);
    const Text anrufer = AnruferName();
    if (!ChatExtern) {
      const Text da = "SysOp " + sysop + " ist da! Kommunikation beenden mit Ctrl-Z.";
      TxWriteLn(LocalText);
      TxWriteLn(LocalText, da);
      TxWriteLn(CallerText, da);
      TxWriteLn(CallerText);
    }
    // Taken after the sysop has answered, so the ringing is not credited.
    const std::uint16_t startMin = MinutesNow(), startTag = Today();
    if (ChatExtern) {
      // The external program runs with the local echo on; it is paused again because SysopRufen
      // resumes it afterwards.
      LocalEchoResume();
      ExternStarten(ChatMenuePunkt);
      LocalEchoPause();
    } else {
      ChatSitzung(anrufer, sysop);
    }
    if (ChatZeitAnrechnen) {
      std::int32_t d = ChatDauer(startMin, startTag, MinutesNow(), Today());
      // Without the hook the next event is taken to be two days away.
      std::int32_t t = InfoHooks.minutenBisEvent ? InfoHooks.minutenBisEvent(EventText) : 2880;
      ChatZeitGutschrift(d, t);
    }
    TxWriteLn(LocalText, "- Kommunikation beendet -");
    TxWriteLn(CallerText);
    TxWriteLn(CallerText, "- Kommunikation beendet -");
    TxFlush(CallerText);
    TickDelay(1000);
  }
  RestoreScreen();
  TxWrite(CallLogText, answered ? "+ " : "- ");
}

void ChatSitzung(const Text& anrufer, const Text& sysop) {
  if (LogChat && !TxOpenRewrite(gLog, QuorPath + "CHAT.LOG")) {
    TxWriteLn(CallerText, "Kann " + QuorPath + "CHAT.LOG nicht anlegen. Chat-Log ausgeschaltet.");
    // Stays off for later chats too, until the settings are read again.
    LogChat = false;
  }
  bool first = true;
  for (;;) {
    // The caller types first, unless the sysop called him: then the first round skips the caller's
    // turn. A false from either side ends the chat.
    if (!(first && SysopRief) && !ChatRichtung(anrufer, true)) break;
    first = false;
    if (!ChatRichtung(sysop, false)) break;
  }
  if (gLog.isOpen) TxClose(gLog);
}

bool ChatRichtung(const Text& name, bool vomAnrufer) {
  AllenDreien(name + ": ");
  TxFlush(CallerText);
  // Clears what the listening side typed meanwhile, so it does not turn up in that side's next
  // turn.
  if (vomAnrufer)
    DropConsoleKeys();
  else
    InputPurge();
  // Output to the line drops the console's waiting keys: the sysop's typing is taken in first.
  std::string vorrat;
  auto naechste = [&]() -> unsigned char {
    if (vomAnrufer) return CallerReadKey();
    // Waits for a key when the store is empty, then takes in the rest. Keys typed beyond the CR
    // are lost with the store when the turn ends.
    if (vorrat.empty()) vorrat += static_cast<char>(ConsoleReadKey());
    while (ConsoleKeyWaiting()) vorrat += static_cast<char>(ConsoleReadKey());
    auto c = static_cast<unsigned char>(vorrat.front());
    vorrat.erase(0, 1);
    return c;
  };
  bool weiter = true;
  for (;;) {
    unsigned char c = naechste();
    // Tested before the echo, so the end mark appears neither on the screens nor in the log.
    if (c == kCtrlZ) {
      weiter = false;
      break;
    }
    AllenDreien(Text(1, static_cast<char>(c)));
    TxFlush(CallerText);
    if (c == kCr) break;
  }
  TxWriteLn(CallerText);
  TxWriteLn(LocalText);
  if (gLog.isOpen) TxWriteLn(gLog);
  TxFlush(CallerText);
  return weiter;
}

}  // namespace quor
