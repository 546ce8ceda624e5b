/*
 * Moves a file over the caller's line, either as XModem with checksum or CRC or as plain text
 * ended by Ctrl-Z. XmStart resets one static tXmBlock and runs XmSenden or XmEmpfangen on it; the
 * block, its 16 KB file buffer, the error count and the result all live there. The sender repeats
 * each block until XmAckWarten ends the wait, the receiver lets XmBlockEmpfangen deliver the next
 * block in sequence, stores it and then acknowledges. The check method sits in gXm, outside the
 * block, so for receiving it must be set with XmCrcSetzen before the start.
 */
#include "files/q7xmodem.h"

#include <cstring>

#include "base/q7glob.h"
#include "base/q7str.h"
#include "base/q7time.h"
#include "base/textdev.h"
#include "files/q7prot.h"
#include "line/q7devio.h"
#include "line/q7raw.h"
#include "platform/console.h"
#include "platform/dosfile.h"

namespace quor {

namespace {

struct XmodemState {
  bool XmCrc = false;
};
XmodemState gXm;

constexpr std::uint8_t kReadDenyWrite = 0x20, kReadDenyNone = 0x40, kCreateDenyWrite = 0x22;

void Lokal(const Text& s) { TxWrite(LocalText, s); }

// Pads on the left and never cuts. The progress display uses width 4 to match the four backspaces
// printed after it.
Text Rechts(std::int32_t n, std::size_t w) {
  Text s = IntToStr(n);
  return s.size() < w ? Text(w - s.size(), ' ') + s : s;
}

void Zeile(const Text& s) {
  TxWrite(CallerText, s);
  TxWriteLn(CallerText);
}

// Closes the handle on every way out, a call ended by carrier loss included.
struct Handle {
  // A reference, so code that closes the file itself must set its handle to -1 afterwards, or the
  // destructor closes it a second time.
  int& h;
  ~Handle() {
    if (h >= 0) platform::DosClose(h);
    h = -1;
  }
};

// Characters the caller device took into the type-ahead while our texts went out come first.
bool Bereit() { return TypeAhead.rd != TypeAhead.wr || LineCharReady(); }
unsigned char Holen() {
  if (TypeAhead.rd != TypeAhead.wr) return TypeAhead.buf[TypeAhead.rd++];
  return LineGetChar();
}
// Both sources that Bereit looks at must be emptied, or old characters would pass as answers.
void Leeren() {
  TypeAhead.rd = TypeAhead.wr;
  LinePurgeInput();
}

// The next character within t tenths of a second, or -1.
int Zeichen(int t) {
  if (!XmWarten(t)) return -1;
  return Holen();
}

// Sends what is in Daten; the checksum or CRC must have been computed before. Block 300 goes out
// as number 44 with complement 211. The buffer holds three head bytes, the data and at most two
// check bytes.
void SendBlock(tXmBlock& x) {
  unsigned char out[kXmBlock + 5];
  out[0] = kSOH;
  out[1] = static_cast<unsigned char>(x.Bloecke & 0xFF);
  out[2] = static_cast<unsigned char>(out[1] ^ 0xFF);
  std::memcpy(out + 3, x.Daten, kXmBlock);
  std::size_t n = 3 + kXmBlock;
  if (XmCrc) {
    out[n++] = x.CrcHi;
    out[n++] = x.CrcLo;
  } else {
    out[n++] = x.Summe;
  }
  LinePutBlock(out, n);
}

// The next block of the file into Daten; false at the end of the file.
bool NaechsterBlock(tXmBlock& x) {
  if (x.PufAnzahl == 0) {
    // Filled first, so a short last block is padded with Ctrl-Z.
    std::memset(x.Puffer, kSUB, sizeof x.Puffer);
    std::size_t got = 0;
    if (!platform::DosRead(x.Datei, x.Puffer, sizeof x.Puffer, got)) got = 0;
    // Rounded up to whole blocks: with 128-byte blocks, 130 bytes read give 2. While sending,
    // PufAnzahl counts the blocks still to go; while receiving, those collected.
    x.PufAnzahl = static_cast<std::uint16_t>((got + kXmBlock - 1) / kXmBlock);
    x.PufIndex = 1;
    if (x.PufAnzahl == 0) return false;
  }
  std::memcpy(x.Daten, x.Puffer + (x.PufIndex - 1) * kXmBlock, kXmBlock);
  ++x.PufIndex;
  --x.PufAnzahl;
  return true;
}

// PufIndex is the next free place counted from 1, so PufIndex - 1 blocks are waiting. Whole blocks
// are written, the sender's padding included.
void PufferSchreiben(tXmBlock& x) {
  if (x.PufIndex > 1) platform::DosWrite(x.Datei, x.Puffer, (x.PufIndex - 1) * kXmBlock);
  x.PufIndex = 1;
  x.PufAnzahl = 0;
}

// Switches from CRC to checksum, but not once a block has begun to arrive, because its length
// depends on the method.
void Rueckfall(tXmBlock& x) {
  if (x.BlockGesehen) return;
  gXm.XmCrc = false;
  Lokal("<8>");
}

// SOH has come: the rest of the block. 0 a good block, 1 a bad one, 2 a character missing.
int BlockLesen(tXmBlock& x, unsigned char& nummer) {
  int n = Zeichen(10), k = n < 0 ? -1 : Zeichen(10);
  if (k < 0) return 2;
  // A wrong complement is noted but the block is still read to its end; otherwise its data would
  // be taken for control characters.
  bool gut = (k ^ 0xFF) == n;
  nummer = static_cast<unsigned char>(n);
  for (int i = 0; i < kXmBlock; ++i) {
    int c = Zeichen(10);
    if (c < 0) return 2;
    x.Daten[i] = static_cast<unsigned char>(c);
  }
  if (XmCrc) {
    int hi = Zeichen(10), lo = hi < 0 ? -1 : Zeichen(10);
    if (lo < 0) return 2;
    XmCrc16(x);
    gut = gut && hi == x.CrcHi && lo == x.CrcLo;
  } else {
    int s = Zeichen(10);
    if (s < 0) return 2;
    XmSumme(x);
    gut = gut && s == x.Summe;
  }
  return gut ? 0 : 1;
}

}  // namespace

bool& XmCrc = gXm.XmCrc;

namespace {

struct CrcTafel {
  std::uint16_t t[256];
  CrcTafel() {
    for (int i = 0; i < 256; ++i) {
      // Entry i is the remainder of byte i in the high half. For i = 1 seven shifts reach 0x8000
      // and the eighth gives 0x1021.
      auto crc = static_cast<std::uint16_t>(i << 8);
      for (int b = 0; b < 8; ++b)
        crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
      t[i] = crc;
    }
  }
};
const CrcTafel kCrcTafel;

}  // namespace

// Starts at 0 and takes one table step per byte; the single byte 0x01 yields 0x1021.
std::uint16_t XmCrc16Of(const unsigned char* p, std::size_t n) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i)
    crc = static_cast<std::uint16_t>(crc << 8 ^ kCrcTafel.t[(crc >> 8 ^ p[i]) & 0xFF]);
  return crc;
}

void XmCrc16(tXmBlock& x) {
  std::uint16_t crc = XmCrc16Of(x.Daten, kXmBlock);
  x.CrcHi = static_cast<std::uint8_t>(crc >> 8);
  x.CrcLo = static_cast<std::uint8_t>(crc & 0xFF);
}

void XmSumme(tXmBlock& x) {
  std::uint8_t s = 0;
  for (unsigned char c : x.Daten) s = static_cast<std::uint8_t>(s + c);
  x.Summe = s;
}

bool XmWarten(int t) {
  // The division drops the remainder: 50 becomes 5, and anything below 10 becomes 0. Since Bereit
  // is asked before TimedOut, a waiting character is found even then.
  SetTimeout(t / 10);
  for (;;) {
    if (Bereit()) return true;
    if (TimedOut()) return false;
    ReleaseSlice();
  }
}

void XmLeeren() {
  // Reads on until the line has been quiet for a second, so it does not return while the other
  // side keeps sending.
  Leeren();
  while (XmWarten(10)) Holen();
}

// True means the waiting is over, by an ACK or by giving up, so callers must look at Ergebnis;
// false means send the same thing again.
bool XmAckWarten(tXmBlock& x, bool ersterBlock) {
  x.Ergebnis = 0;
  SetTimeout(10);
  bool einCan = false, abbruch = false;
  for (;;) {
    if (!Bereit()) {
      if (TimedOut()) break;
      ReleaseSlice();
      continue;
    }
    unsigned char c = Holen();
    if (c == kACK) return true;
    if (c == kNAK) break;
    // A receiver repeats its start request until the first block reaches it, and one that lost
    // the first block asks with it again: at the first block it is a NAK (after the purge the
    // block goes again and a receiver that has it takes it as a repeat). Later a request still on
    // its way is no answer: purging for it could swallow the real ACK behind it, that of the EOT
    // above all.
    if (c == kCrcReq && !ersterBlock) continue;
    if (c == kCAN || c == kBS) {
      // One cancel character may be line noise, so a second one is needed within the same wait.
      if (einCan) {
        abbruch = true;
        break;
      }
      einCan = true;
      continue;
    }
    XmLeeren();
    break;
  }
  if (abbruch) x.Ergebnis = -1;
  Lokal("E\b");
  // XmSenden starts each block at 1, so the tenth failure reaches 11 and gives up.
  if (++x.Fehler > 10) x.Ergebnis = -3;
  return x.Ergebnis != 0;
}

// Returns 0 when done, -1 when cancelled, -2 when no start request came, -3 after too many errors,
// or the DOS error if the file does not open.
std::int16_t XmSenden(tXmBlock& x, const Text& path) {
  x.Bloecke = x.PufAnzahl = 0;
  x.Datei = platform::DosOpen(path, kReadDenyWrite);
  if (x.Datei < 0) return static_cast<std::int16_t>(platform::DosResult());
  Handle guard{x.Datei};
  std::int64_t size = 0;
  platform::DosFileSize(x.Datei, size);
  x.Groesse = static_cast<double>(size);
  const std::int32_t recs = static_cast<std::int32_t>((size + 127) / 128);
  Zeile("Records: " + IntToStr(recs) + "  Sendedauer: " + SendeDauerText(x.Groesse));
  TxWriteLn(CallerText);
  Zeile("XModem-Protokoll startet (2* Ctrl-X bricht ab) :");
  Lokal(" " + Rechts(recs, 4) + " Recs ");
  ProtUhr(true);
  x.Ergebnis = -3;

  bool los = false;
  // A hundred waits of about a second each for the receiver, whose first request also settles the
  // check method. Here a single cancel character is enough.
  for (int i = 0; i < 100 && !los; ++i) {
    if (!XmWarten(10)) continue;
    unsigned char c = Holen();
    if (c == kCrcReq || c == kNAK) {
      gXm.XmCrc = c == kCrcReq;
      los = true;
    } else if (c == kCAN || c == kBS) {
      ProtUhr(false);
      return -1;
    } else {
      XmLeeren();
    }
  }
  if (!los) {
    ProtUhr(false);
    return -2;
  }
  Lokal(XmCrc ? "<C>" : "<8>");
  x.Ergebnis = 0;  // an empty file sends only its EOT

  while (NaechsterBlock(x)) {
    ++x.Bloecke;
    x.Fehler = 1;
    if (XmCrc) XmCrc16(x);
    else XmSumme(x);
    do SendBlock(x);
    while (!XmAckWarten(x, x.Bloecke == 1));
    if (x.Ergebnis != 0) break;
    Lokal(Rechts(x.Bloecke, 4) + "\b\b\b\b");
  }
  if (x.Ergebnis == 0) {
    // The EOT is repeated like a block. For an empty file it is the first thing sent, so a
    // repeated start request then counts as a NAK.
    do LinePutChar(kEOT);
    while (!XmAckWarten(x, x.Bloecke == 0));
  }
  ProtUhr(false);
  platform::DosClose(x.Datei);
  x.Datei = -1;
  TickDelay(1000);
  Leeren();
  return x.Ergebnis;
}

// Returns true with the next block in Daten, not yet acknowledged. On false Fehler tells the
// outcome: up to 10 the sender has finished with EOT, above 10 the transfer has failed.
bool XmBlockEmpfangen(tXmBlock& x) {
  x.Fehler = 1;
  for (;;) {
    int c = Zeichen(50);
    if (c < 0) {
      // Five failures have gone by without an answer; on the sixth the request changes from CRC to
      // checksum.
      if (x.Fehler == 6) Rueckfall(x);
    } else if (c == kSOH) {
      x.BlockGesehen = true;
      unsigned char nummer = 0;
      int r = BlockLesen(x, nummer);
      if (r == 2 && x.Fehler == 6) Rueckfall(x);
      if (r == 0) {
        // The block stored last has come again because its ACK got lost: acknowledge it, store
        // nothing.
        if (nummer == (x.Bloecke & 0xFF)) {
          LinePutChar(kACK);
          Lokal("+\b");
          x.Fehler = 1;
          continue;
        }
        if (nummer == ((x.Bloecke + 1) & 0xFF)) {
          Lokal(Rechts(x.Bloecke, 4) + "\b\b\b\b");
          return true;
        }
        // Any other number means the two sides have lost step, which a repeat cannot mend.
        x.Fehler = 11;
        return false;
      }
    } else if (c == kEOT) {
      return false;
    } else if (c == kCAN || c == kBS) {
      x.Fehler = 11;
      return false;
    } else if (c == kNAK) {
      Rueckfall(x);
    } else {
      XmLeeren();
    }
    Lokal("E\b");
    if (++x.Fehler > 10) return false;
    // Until a block has begun, the CRC request is repeated, since a NAK would ask for checksum
    // mode.
    LinePutChar(XmCrc && !x.BlockGesehen ? kCrcReq : kNAK);
  }
}

std::int16_t XmEmpfangen(tXmBlock& x, const Text& path) {
  Zeile("XModem-Protokoll startet :");
  TxWriteLn(CallerText);
  TickDelay(3000);
  x.Bloecke = x.PufAnzahl = 0;
  x.PufIndex = 1;
  x.BlockGesehen = false;
  x.Datei = platform::DosCreate(path, kCreateDenyWrite);
  if (x.Datei < 0) return static_cast<std::int16_t>(platform::DosResult());
  Handle guard{x.Datei};
  XmLeeren();
  Lokal(XmCrc ? "<C>" : "<8>");
  ProtUhr(true);
  LinePutChar(XmCrc ? kCrcReq : kNAK);
  while (XmBlockEmpfangen(x)) {
    // Written while the sender still waits for its ACK, so no data arrives during the disk access.
    if (x.PufAnzahl == kXmPuffer / kXmBlock) PufferSchreiben(x);
    std::memcpy(x.Puffer + (x.PufIndex - 1) * kXmBlock, x.Daten, kXmBlock);
    ++x.PufIndex;
    ++x.PufAnzahl;
    ++x.Bloecke;
    LinePutChar(kACK);
  }
  ProtUhr(false);
  PufferSchreiben(x);
  platform::DosClose(x.Datei);
  x.Datei = -1;
  if (x.Fehler <= 10) {
    LinePutChar(kACK);
    x.Ergebnis = 0;
  } else {
    LinePutChar(kCAN);
    LinePutChar(kBS);
    x.Ergebnis = -3;
    // Possible only after the close above; a broken transfer leaves no partial file.
    platform::DosErase(path);
  }
  XmLeeren();
  TickDelay(1000);
  Leeren();
  return x.Ergebnis;
}

std::int16_t XmStart(bool send, const Text& path) {
  static tXmBlock x;  // 16 KB: not on the stack of a deep dialogue
  x = tXmBlock{};
  // The progress output moves the local cursor, so its column is kept and set again at the end.
  x.Spalte = static_cast<std::uint8_t>(platform::WhereX());
  std::int16_t r = send ? XmSenden(x, path) : XmEmpfangen(x, path);
  platform::GotoXY(x.Spalte, platform::WhereY());
  return r;
}

// Sends the bytes without blocks or checks; the closing Ctrl-Z alone tells the receiver where the
// text ends.
std::int16_t AsciiSenden(const Text& path) {
  int h = platform::DosOpen(path, kReadDenyNone);
  if (h < 0) return static_cast<std::int16_t>(platform::DosResult());
  Handle guard{h};
  Zeile("<Beginn von Pfeil>");
  static unsigned char buf[16383];
  std::size_t got = 0;
  while (platform::DosRead(h, buf, sizeof buf, got) && got > 0) LinePutBlock(buf, got);
  LinePutChar(kSUB);
  platform::DosClose(h);
  h = -1;
  Leeren();
  Zeile("<Ende>");
  return 0;
}

std::int16_t AsciiEmpfangen(const Text& path) {
  Zeile("Als letztes Zeichen bitte ein Ctrl-Z ($1A) schicken!");
  int h = platform::DosCreate(path, kCreateDenyWrite);
  if (h < 0) return static_cast<std::int16_t>(platform::DosResult());
  Handle guard{h};
  std::string buf;
  for (;;) {
    unsigned char c = Holen();
    if (c == kSUB) break;
    buf += static_cast<char>(c);
    if (c == '\r') buf += '\n';
    // A CR adds two characters, so the size can jump from 16383 to 16385; a test for equality
    // would miss that.
    if (buf.size() >= 16384) {
      platform::DosWrite(h, buf.data(), buf.size());
      buf.clear();
    }
  }
  platform::DosWrite(h, buf.data(), buf.size());
  platform::DosClose(h);
  h = -1;
  TxWriteLn(CallerText);
  TickDelay(1000);
  Leeren();
  Zeile("Ok, das war's");
  TxWriteLn(CallerText);
  return 0;
}

std::int16_t AsciiTransfer(bool send, const Text& path) {
  return send ? AsciiSenden(path) : AsciiEmpfangen(path);
}

void XmCrcSetzen(bool crc) { gXm.XmCrc = crc; }

// Assigns into the existing object, so the public reference XmCrc stays valid.
void XmodemInit() { gXm = XmodemState{}; }

}  // namespace quor
