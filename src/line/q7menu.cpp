/*
 * Runs a menu as a loop of passes: check the line and the time, write the prompt and the list,
 * then read keys until one fits an item. MenueAuswahl stores the current menu in gMenu, from where
 * Item, PromptLine and MenueListe take it, and puts the outer menu back when it leaves. A wrong
 * key or a declined logout starts a new pass with new checks; "?" only redraws. The exported names
 * are references into gMenu, so MenuUnitInit resets them all with one assignment.
 */
#include "line/q7menu.h"

#include <algorithm>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "line/q7devio.h"
#include "line/q7raw.h"
#include "line/q7term.h"
#include "line/q7text.h"

namespace quor {

namespace {

struct MenuState {
  Text AnrufDauer;
  std::uint8_t RestzeitZeigen = 0;
  std::uint8_t MenuTop = 1;
  // An empty function instead of null, so the quick logout can call the hook without a test.
  tAbschiedProc MenuAbschiedHook = [](bool) {};
  // The menu being shown.
  const tMenu* menu = nullptr;
  int menuCount = 0;
};
MenuState gMenu;

}  // namespace

Text& AnrufDauer = gMenu.AnrufDauer;
std::uint8_t& RestzeitZeigen = gMenu.RestzeitZeigen;
std::uint8_t& MenuTop = gMenu.MenuTop;
tAbschiedProc& MenuAbschiedHook = gMenu.MenuAbschiedHook;

namespace {

constexpr std::uint8_t kListCol = 20;
constexpr char kClearScreen = 18, kHiOn = 23, kHiOff = 24, kTitle = 28, kText = 29;

const tMenu*& menu = gMenu.menu;
int& menuCount = gMenu.menuCount;

void Bell() { CallerOutChar(ctl::BEL); }
void LineEnd() { TxWriteLn(CallerText); }
void Write(const Text& s) { TxWrite(CallerText, s); }

// Any index outside the menu gives an empty text; a negative one turns into a huge unsigned value
// and fails the same comparison.
Text Item(int i) {
  const auto k = static_cast<std::size_t>(i);
  return menu != nullptr && k < menu->size() ? (*menu)[k] : Text();
}
bool IsSeparator(const Text& item) { return !item.empty() && item[0] == '-'; }

// At least two digits.
Text Pad2(int n) { return n >= 0 && n < 10 ? "0" + IntToStr(n) : IntToStr(n); }

// "75:08" gives 75 and 8. Without a colon the whole text counts as minutes and the seconds are 0.
void ElapsedNow(int& minutes, int& seconds) {
  const Text t = ElapsedText();
  const auto colon = t.find(':');
  minutes = StrToInt(t.substr(0, colon));
  seconds = colon == Text::npos ? 0 : StrToInt(t.substr(colon + 1));
}

// With a limit of 60 and 10:20 elapsed, r is 49 and rs 40, shown as ">49:40<". At 10:00 rs would
// be 60, so it becomes 0 and r goes up to 50. The elapsed form reads AnrufDauer, which must be
// refreshed beforehand.
Text TimeField(int m, int s) {
  if (!RestzeitZeigen) return "<" + AnrufDauer + ">";
  int r = ZeitLimit - m - 1;
  int rs = 60 - s;
  if (rs == 60) {
    rs = 0;
    ++r;
  }
  return ">" + Pad2(r) + ":" + Pad2(rs) + "<";
}

Text PromptLine(const Text& field, bool colours) {
  const Text title = Item(0);
  if (!colours) return field + " " + title + ": ";
  return field + " " + kTitle + title + kText + ": ";
}

// The checks of a pass that may end the call: break-in, time limit, and the warning before it.
void TimeChecks(int m) {
  if (BreakInRequest) {
    Write("Es tut uns leid, aber wir müssen DRINGEND an den Rechner."_cp);
    LineEnd();
    Write("Tschüß ..."_cp);
    LineEnd();
    BreakInRequest = false;
    AnrufAbbruch("BRK");
  }
  // Drops an interrupt left from earlier output; a BreakFlag still set would make MenueListe stop
  // before its first item.
  AbortFlag = 0;
  BreakFlag = 0;
  if (m >= ZeitLimit) {
    LineEnd();
    Write("Sie benutzen die QUOR schon über "_cp + IntToStr(m) + " Minute" + (m == 1 ? "" : "n") + "!");
    LineEnd();
    Write("Damit ist Ihr Zeitlimit überschritten. Dieser Anruf"_cp);
    LineEnd();
    Write("wird daher jetzt abgebrochen.");
    LineEnd();
    LineEnd();
    AnrufAbbruch("TO");
  }
  // With a limit of 60 this is true from minute 59 on, and minute 60 has already ended the call
  // above. TimeWarned keeps later passes from repeating the warning.
  if (m > ZeitLimit - 2 && !TimeWarned) {
    const int rest = ZeitLimit - m;
    Write("Ihnen steh" + Text(rest == 1 ? "t" : "en") + " noch " + CountText(rest, "Minute", "n") +
          " Onlinezeit zur Verfügung!"_cp);
    Bell();
    LineEnd();
    TimeWarned = 1;
  }
}

void LocalClear() {
  LocalScreenCode(kClearScreen);
  LocalCursorTo(kListCol, MenuTop);
}

}  // namespace

// Slot 0 stays free for the title: the first item added to an empty menu grows it to two slots and
// lands in slot 1. The vector never shrinks here, so count, not the size, tells how many items are
// valid.
void MenuItemAdd(tMenu& items, int& count, const Text& text) {
  ++count;
  if (items.size() < static_cast<std::size_t>(count) + 1) items.resize(static_cast<std::size_t>(count) + 1);
  items[static_cast<std::size_t>(count)] = text.substr(0, kMenuSlotMax);
}

Text MarkKeyOnly(const Text& text) {
  if (!EmulationAktiv) return text;
  Text out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a single character between parentheses matches: "(L)esen" becomes a highlighted L and
    // "esen", while "(ab)" stays as it is.
    if (text[i] == '(' && i + 2 < text.size() && text[i + 2] == ')') {
      out += kHiOn;
      out += text[i + 1];
      out += kHiOff;
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

void MenueListe(int level) {
  if (menu == nullptr) return;
  PushStatus("menlist");
  const int n = menuCount;
  if (level == 1) {
    std::size_t widest = 0;
    for (int i = 1; i <= n; ++i) widest = std::max(widest, Item(i).size());
    // MarkKeyOnly removes two parentheses, so the separators must shrink too: if "(L)esen" is the
    // widest item, they get 5 dashes and not 7.
    if (EmulationAktiv && widest >= 2) widest -= 2;
    if (!EmulationAktiv) {
      LineEnd();
      LineEnd();
    }
    for (int i = 1; i <= n && !BreakFlag; ++i) {
      Text item = Item(i);
      if (IsSeparator(item) && item.size() < widest) item += Text(widest - item.size(), '-');
      WriteUntilKey(CursorPosCode(kListCol, static_cast<std::uint8_t>(MenuTop + i + 1)) + MarkKeyOnly(item));
      if (!EmulationAktiv) LineEnd();
    }
    if (!EmulationAktiv) LineEnd();
    Text tail = CursorPosCode(kListCol, static_cast<std::uint8_t>(MenuTop + n + 3)) + "Eingabe: ";
    if (BangLogout) tail += MarkKeyOnly("(Schnell-Logout mit (!)) ");
    WriteUntilKey(tail);
  } else if (level == 0) {
    Text keys;
    for (int i = 1; i <= n; ++i) {
      const Text item = Item(i);
      if (item.empty()) continue;
      const auto p = item.find('(');
      // Items "(L)esen", "-" and "(S)chreiben" yield "L,S,?". An item without a parenthesis stands
      // for its first character, and separators drop out by their dash.
      const char k = p == Text::npos ? item[0] : p + 1 < item.size() ? item[p + 1] : item[0];
      if (k != '-') keys += Text(1, k) + ",";
    }
    keys += "?";
    if (BangLogout) keys += ",!";
    if (EmulationAktiv) keys = kHiOn + keys + kHiOff;
    WriteUntilKey(keys + ": ");
  }
  BreakFlag = 0;
  AbortFlag = 0;
  PopStatus();
}

char MenueAuswahl(const tMenu& items, int n) {
  if (n < 0) n = 0;
  // Keeps n within the slots that exist, so the title and items 1..n can be read.
  if (items.size() < static_cast<std::size_t>(n) + 1) n = items.empty() ? 0 : static_cast<int>(items.size()) - 1;
  const tMenu* outer = menu;
  const int outerCount = menuCount;
  menu = &items;
  menuCount = n;
  // The destructor restores the outer menu on every way out of this scope, so the global pointer
  // does not keep pointing at items whose lifetime may end after the return.
  struct Restore {
    const tMenu* m;
    int c;
    ~Restore() {
      menu = m;
      menuCount = c;
    }
  } restore{outer, outerCount};

  PushStatus("menue " + Item(0));
  // Centres the menu vertically: 24 lines and 10 items give (24 - 10 - 4) / 2 = 5. Long menus
  // start at row 1.
  MenuTop = static_cast<std::uint8_t>(std::max(1, (std::min(25, static_cast<int>(PageLength)) - n - 4) / 2));
  for (;;) {  // a pass
    LineEnd();
    CheckLineAndChat();
    if (OnLine) ConsolePoll();
    int m = 0, s = 0;
    ElapsedNow(m, s);
    TimeChecks(m);
    AnrufDauer = Pad2(m) + ":" + Pad2(s);
    const Text field = TimeField(m, s);

    if (MenueHilfe == 1) {
      if (EmulationAktiv) {
        Write(Text(1, kHiOff) + kClearScreen + CursorPosCode(kListCol, MenuTop));
      } else {
        NeedLines(n + 2);
        if (LocalEcho) LocalClear();
      }
    }
    WriteUntilKey(PromptLine(field, true));
    MenueListe(MenueHilfe);

    for (;;) {  // keys of this pass
      unsigned char c = UpCaseChar(CallerReadKey());
      if (c == ctl::CtrlC) c = ctl::ESC;
      if (c == ctl::CR) c = '?';
      // Other control characters are dropped without a bell and without a new pass.
      if (c < 32 && c != ctl::ESC) continue;
      if (c == '?') {
        if (EmulationAktiv) {
          Write(Text(1, kClearScreen) + CursorPosCode(kListCol, MenuTop));
          WriteUntilKey(PromptLine(field, true));
        } else {
          if (LocalEcho) {
            LocalClear();
            TxWrite(LocalText, PromptLine(field, false));
          }
          LineEnd();
        }
        MenueListe(1);
        continue;
      }
      if (c == '!' && BangLogout) {
        LineEnd();
        if (FrageJN("Sofort ausloggen")) {
          MenuAbschiedHook(false);
          AnrufAbbruch("le");
        }
        break;  // a new pass
      }
      // The key must stand in parentheses somewhere in the item, in upper case because c is. If
      // two items share a key, the first one wins.
      const Text hot = "(" + Text(1, static_cast<char>(c)) + ")";
      int chosen = 0;
      for (int i = 1; i <= n && chosen == 0; ++i)
        if (Item(i).find(hot) != Text::npos) chosen = i;
      if (chosen == 0) {
        // Discards typed-ahead input, so the rest of a mistyped word is not taken as further menu
        // keys.
        InputPurge();
        Bell();
        break;
      }
      CallerOutChar(c);
      PagingReset();
      LineEnd();
      AppendKeyTrail(";" + Text(1, static_cast<char>(c)));
      PopStatus();
      return static_cast<char>(c);
    }
  }
}

// Also puts the empty farewell hook back, so a real one has to be installed after this call.
void MenuUnitInit() { gMenu = MenuState{}; }

}  // namespace quor
