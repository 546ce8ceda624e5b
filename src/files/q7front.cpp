/*
 * Offers the front-end packages from the configuration to the caller and sends the one he picks.
 * FrontInit must run first: it sets the path and builds the linked list. FrontendPruefen later
 * sets the letter of a package without a file to 0, and FrontendDownload shows and accepts only
 * packages with a letter. List, count, path and the checked flag are shared in gF.
 */
#include "files/q7front.h"

#include "base/q7config.h"
#include "base/q7fatal.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7video.h"
#include "base/textdev.h"
#include "files/q7prot.h"
#include "line/q7devio.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "store/q7usrdat.h"

namespace quor {

namespace {

struct FrontState {
  std::unique_ptr<tFrontend> liste;
  std::int16_t anzahl = 0;
  bool geprueft = false;
  char prot = 'Z';
  Text path;
};
FrontState gF;

void Out(const Text& s) { TxWrite(CallerText, s); }
void OutLn(const Text& s = {}) { TxWriteLn(CallerText, s); }

// A long list would recurse on destruction node by node: unlink it iteratively.
void ListeFrei() {
  std::unique_ptr<tFrontend> p = std::move(gF.liste);
  while (p) p = std::move(p->Next);
}
void FrontExit(int, bool) { ListeFrei(); }

void PaketeLesen() {
  gF.geprueft = false;
  // Points to the link to be filled next, which keeps the packages in the order of the
  // configuration without walking the list.
  std::unique_ptr<tFrontend>* tail = &gF.liste;
  for (int n = 1;; ++n) {
    const Text key = "Frontend." + IntToStr(n) + ".";
    auto f = std::make_unique<tFrontend>();
    ConfigString(f->Name, 16, key + "Name", "");
    if (f->Name.empty()) break;
    ConfigString(f->File, 79, key + "File", "");
    // Only a backslash counts as a path; a bare file name gets the configured folder in front.
    if (f->File.find('\\') == Text::npos) f->File = gF.path + f->File;
    f->File = LeftStr(f->File, 79);
    ConfigString(f->OS, 16, key + "OS", "");
    ConfigString(f->Text_, 44, key + "Text", "");
    ConfigString(f->Empf, 16, key + "Empf", "");
    f->Letter = FrontendLetter(f->Name);
    *tail = std::move(f);
    tail = &(*tail)->Next;
    ++gF.anzahl;
  }
}

}  // namespace

std::unique_ptr<tFrontend>& FrontendListe = gF.liste;
std::int16_t& FrontendAnzahl = gF.anzahl;
char& FrontendProt = gF.prot;
Text& FrontendPath = gF.path;

char FrontendLetter(const Text& name) {
  std::size_t open = name.find('('), close = name.find(')');
  // Exactly one character must stand between the parentheses: "(Z)IP" has them at 0 and 2 and
  // gives Z, while "(AB)C" gives 0.
  if (open == Text::npos || close == Text::npos || close != open + 2) return 0;
  return static_cast<char>(UpCaseChar(static_cast<unsigned char>(name[open + 1])));
}

void FrontendPruefen() {
  if (gF.geprueft) return;
  gF.geprueft = true;
  for (tFrontend* f = gF.liste.get(); f != nullptr; f = f->Next.get()) {
    if (FileExists(f->File)) continue;
    TxWriteLn(CallLogText, "*** Frontend-Paket " + f->File + " existiert nicht!");
    // The node stays in the list so that the links remain intact; letter 0 hides it from the table
    // and the keys.
    f->Letter = 0;
    --gF.anzahl;
  }
}

bool FrontendDownload(char prot) {
  PushStatus("frontend-dl");
  if (!gF.geprueft) FrontendPruefen();
  bool sent = false;
  if (gF.anzahl > 0) {
    OutLn();
    OutLn(" Frontend         Betriebssystem   Bemerkung");
    OutLn();
    Text keys;
    const tFrontend* empf = nullptr;
    const Text rechner = UpCaseStr(AktUser != nullptr ? Text(AktUser->Rechner) : Text());
    for (const tFrontend* f = gF.liste.get(); f != nullptr; f = f->Next.get()) {
      if (f->Letter == 0) continue;
      Text line = " " + PadRight(MarkHotkeys(f->Name), 17);
      if (EmulationAktiv) line += "  ";
      OutLn(line + PadRight(f->OS, 17) + f->Text_);
      keys += f->Letter;
      // The first match in list order wins, whatever the case: the word "dos" fits a computer
      // entered as "DOS 5". An empty word is skipped because find would see it in every text.
      if (empf == nullptr && !f->Empf.empty() &&
          rechner.find(UpCaseStr(f->Empf)) != Text::npos)
        empf = f;
    }
    OutLn();
    if (empf != nullptr) {
      OutLn("Sie haben als Betriebssystem '" + Trim(Text(AktUser->Rechner)) + "' angegeben.");
      OutLn("Für dieses System empfehlen wir Ihnen '"_cp + MarkHotkeys(empf->Name) + "'.");
      OutLn();
    }
    Out("Welches Frontend möchten Sie empfangen (<ESC>=Abbruch)? "_cp);
    BreakFlag = 0;
    AbortFlag = 0;
    char key = 0;
    for (;;) {
      unsigned char c = UpCaseChar(CallerReadKey());
      // Ctrl-C counts as ESC. Other control characters are passed over silently, while a wrong
      // printable key clears the waiting input and sounds the bell.
      if (c == 3) c = 27;
      if (c == 27) break;
      if (c < 32) continue;
      if (keys.find(static_cast<char>(c)) != Text::npos) {
        key = static_cast<char>(c);
        PagingReset();
        break;
      }
      InputPurge();
      Out("\x07");
    }
    if (key == 0) {
      OutLn();
    } else {
      OutLn(Text(1, key));
      Text file;
      // Runs to the end of the list, so of two packages with the same letter the later one is
      // sent.
      for (const tFrontend* f = gF.liste.get(); f != nullptr; f = f->Next.get())
        if (f->Letter == key) file = f->File;
      OutLn("starte Download von " + file + " ...");
      TxWriteLn(CallLogText, "");
      sent = ProtDownload(prot, file, false);
      Out("\x12");
    }
  }
  PopStatus();
  return sent;
}

void FrontInit() {
  InitModule("q7front");
  // The old list must be taken apart before gF is assigned, or the assignment would destroy it
  // recursively.
  ListeFrei();
  gF = FrontState{};
  AddExitProc(FrontExit);
  ConfigLabel("Frontends");
  gF.prot = ConfigChar("FrontendProt", 'Z');
  // Empty by default: then a package file without a path is taken as it stands.
  ConfigString(gF.path, 79, "FrontendPath", "");
  if (!gF.path.empty()) {
    // The final backslash matters because PaketeLesen puts path and file name together without
    // adding one. For the same reason the path must be complete before the packages are read.
    if (gF.path.back() != '\\') gF.path += '\\';
    gF.path = LeftStr(FExpand(gF.path), 79);
  }
  PaketeLesen();
}

}  // namespace quor
