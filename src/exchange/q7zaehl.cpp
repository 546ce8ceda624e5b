/*
 * Counts characters on their way into a target file. The device callbacks add to the count and to
 * a borrowed buffer, which Ausschreiben passes to DOS when it is full, flushed or closed. The
 * order is AssignZaehl, ZaehlOeffnen, output, ZaehlSchliessen, and the single gZaehl allows one
 * such device at a time.
 */
#include "exchange/q7zaehl.h"

#include "base/q7fileio.h"
#include "platform/dosfile.h"
#include "platform/privmode.h"

namespace quor {

namespace {

namespace pf = platform;

struct ZaehlState {
  Text ZaehlName;
  std::int32_t ZaehlBytes = 0;
  std::string* puffer = nullptr;
  int handle = -1;
  std::uint16_t fehler = 0;
};
ZaehlState gZaehl;

void Fehler(std::uint16_t code) {
  // The first error stays, since later ones are often its consequences. A failure without a code
  // becomes 101, because 0 means no error.
  if (gZaehl.fehler == 0) gZaehl.fehler = code == 0 ? 101 : code;
}

// The buffer to the target; after the first error nothing more is written.
void Ausschreiben() {
  if (gZaehl.puffer == nullptr) return;
  std::string& p = *gZaehl.puffer;
  if (!p.empty() && gZaehl.handle >= 0 && gZaehl.fehler == 0 &&
      !pf::DosWrite(gZaehl.handle, p.data(), p.size()))
    Fehler(pf::LastDosError().code);
  // Emptied even after an error, so that the buffer cannot grow without limit while output goes
  // on.
  p.clear();
}

// Counted when written: a write statement's characters are in the count as soon as it returns.
bool Schreiben(TextDev&, std::string_view bytes) {
  gZaehl.ZaehlBytes += static_cast<std::int32_t>(bytes.size());
  gZaehl.puffer->append(bytes);
  // Tested after appending, so the buffer may briefly exceed the limit: 64500 characters plus 20
  // are written out as 64520.
  if (gZaehl.puffer->size() >= kTauschPufferGroesse) Ausschreiben();
  return true;
}
bool ZeilenEnde(TextDev& d) { return Schreiben(d, "\r\n"); }
bool Leeren(TextDev&) {
  Ausschreiben();
  return true;
}
bool Schliessen(TextDev&) {
  Ausschreiben();
  if (gZaehl.handle >= 0 && !pf::DosClose(gZaehl.handle)) Fehler(pf::LastDosError().code);
  // Makes a second call harmless, which ZaehlSchliessen relies on after TxClose.
  gZaehl.handle = -1;
  return true;
}

}  // namespace

Text& ZaehlName = gZaehl.ZaehlName;
std::int32_t& ZaehlBytes = gZaehl.ZaehlBytes;

void AssignZaehl(TextDev& t, const Text& name, std::string& puffer) {
  // Must come before the state is replaced, while the old buffer and handle are still known.
  if (t.isOpen) TxClose(t);
  if (gZaehl.handle >= 0) pf::DosClose(gZaehl.handle);
  gZaehl = ZaehlState{};
  gZaehl.ZaehlName = name;
  gZaehl.puffer = &puffer;
  puffer.clear();
  puffer.reserve(kTauschPufferGroesse);
  TxAssignClosed(t);
}

bool ZaehlOeffnen(TextDev& t, char modus) {
  if (gZaehl.puffer == nullptr || gZaehl.handle >= 0 || modus == 'r') {
    Fehler(12);
    return false;
  }
  const Text& name = gZaehl.ZaehlName;
  int h = -1;
  if (modus == 'a') {
    h = pf::DosOpen(name, 0x92);  // read and write, deny all, not inherited
    // Appending needs both the size and the move to the end; if either fails, the handle is closed
    // and the open counts as failed.
    std::int64_t size = 0;
    if (h >= 0 && !(pf::DosFileSize(h, size) && pf::DosSeek(h, size))) {
      pf::DosClose(h);
      h = -1;
    }
    if (h >= 0) gZaehl.ZaehlBytes = static_cast<std::int32_t>(size);
  } else {
    h = pf::DosCreate(name, 0x92);
  }
  if (h < 0) {
    Fehler(pf::LastDosError().code);
    IoCheckName(name);
    return false;
  }
  pf::DosPrivate(name);
  gZaehl.handle = h;
  TxInstall(t, "count", {Schreiben, ZeilenEnde, Leeren, Schliessen, nullptr});
  t.name = name;
  return true;
}

bool ZaehlSchliessen(TextDev& t) {
  if (t.isOpen) TxClose(t);
  Schliessen(t);
  gZaehl.puffer = nullptr;  // the buffer is the owner's again
  return gZaehl.fehler == 0;
}

std::uint16_t ZaehlFehler() { return gZaehl.fehler; }
std::int32_t ZaehlerStand() { return gZaehl.ZaehlBytes; }

void ZaehlInit() {
  if (gZaehl.handle >= 0) pf::DosClose(gZaehl.handle);
  gZaehl = ZaehlState{};
}

}  // namespace quor
