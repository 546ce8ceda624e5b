// The two transfers the box runs itself: XModem with 128-byte blocks (checksum or CRC-16) and
// the plain ASCII transfer that ends at Ctrl-Z. Every character goes through the line character
// layer with its deadline, so the fake clock drives the waits; progress marks go to the local
// screen only. Started by the transfer layer's dispatcher, which times and logs them.
#pragma once

#include <cstdint>

#include "platform/cp437.h"

namespace quor {

// The XModem check mode of the call: true CRC-16, false checksum.
extern bool& XmCrc;

inline constexpr int kXmBlock = 128;
inline constexpr int kXmPuffer = 16384;  // 128 blocks

inline constexpr unsigned char kSOH = 0x01, kEOT = 0x04, kACK = 0x06, kBS = 0x08, kNAK = 0x15,
                               kCAN = 0x18, kSUB = 0x1A, kCrcReq = 'C';

// One transfer's control block.
struct tXmBlock {
  std::uint8_t Spalte = 0;
  std::int16_t Ergebnis = 0;
  double Groesse = 0;
  unsigned char Zeichen = 0;
  bool BlockGesehen = false;
  std::int16_t Fehler = 1;
  std::uint16_t Bloecke = 0;
  std::uint16_t PufIndex = 1;
  std::uint16_t PufAnzahl = 0;
  std::uint8_t CrcLo = 0, CrcHi = 0;
  std::uint8_t Summe = 0;
  unsigned char Daten[kXmBlock]{};
  int Datei = -1;
  unsigned char Puffer[kXmPuffer]{};
};

// Result: 0, -1 cancelled, -2 no start request, -3 failed, a positive I/O error.
std::int16_t XmStart(bool send, const Text& path);
std::int16_t XmSenden(tXmBlock& x, const Text& path);
std::int16_t XmEmpfangen(tXmBlock& x, const Text& path);
// ersterBlock: nothing acknowledged yet (the first block, or the EOT of an empty file), where the
// start request is the receiver's NAK.
bool XmAckWarten(tXmBlock& x, bool ersterBlock = false);
bool XmBlockEmpfangen(tXmBlock& x);
bool XmWarten(int t);  // t tenths of a second; true when a character is ready
void XmLeeren();
void XmCrc16(tXmBlock& x);
void XmSumme(tXmBlock& x);
// CRC-16 with polynomial 1021h from 0 (the check of the block).
std::uint16_t XmCrc16Of(const unsigned char* p, std::size_t n);

std::int16_t AsciiTransfer(bool send, const Text& path);
std::int16_t AsciiSenden(const Text& path);
std::int16_t AsciiEmpfangen(const Text& path);

// Filled from the account at login.
void XmCrcSetzen(bool crc);
void XmodemInit();

}  // namespace quor
