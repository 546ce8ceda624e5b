// The swappable text device behind CallerText, CallLogText, LocalText and ProtInputText: a small
// record of procedures and state. A module installs its own device (the caller device, the
// call-log device) by filling the record; writers only call TxWrite / TxWriteLn / TxFlush.
// Not iostreams: the end of a call may be raised from deep inside an output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace quor {

struct TextDev;

// Each procedure returns false on an I/O failure; a null procedure does nothing (and succeeds).
using TxWriteProc = bool (*)(TextDev& d, std::string_view bytes);
using TxLineEndProc = bool (*)(TextDev& d);  // the device's line end (CR LF for files and screen)
using TxFlushProc = bool (*)(TextDev& d);
using TxCloseProc = bool (*)(TextDev& d);
using TxReadLnProc = bool (*)(TextDev& d, Text& line, bool& eof);

struct TextDev {
  const char* kind = "closed";  // what stands behind it: "screen", "file", "memory", "closed" ...
  bool isOpen = false;
  TxWriteProc write = nullptr;
  TxLineEndProc lineEnd = nullptr;
  TxFlushProc flush = nullptr;
  TxCloseProc close = nullptr;
  TxReadLnProc readLn = nullptr;
  Text name;                 // file name (DOS path) for file devices
  void* file = nullptr;      // the open file of a file device (std::FILE*)
  std::string* sink = nullptr;  // memory device: where the bytes go
  std::string input;         // memory device: what TxReadLn reads
  std::size_t inPos = 0;
  void* user = nullptr;      // state of an installed device
  int ioError = 0;           // last error of a file device (errno-like, 0 = none)
};

// Output. A failure of the device is a fatal I/O error (run-time error 101).
void TxWrite(TextDev& d, std::string_view bytes);
void TxWriteLn(TextDev& d, std::string_view bytes = {});
void TxFlush(TextDev& d);
// Closes the device, ignoring errors; the record becomes the closed device.
void TxClose(TextDev& d);
// Input from a text device (ProtInputText): one line without its end; false at the end.
bool TxReadLn(TextDev& d, Text& line);

// The closed state: writes go nowhere.
void TxAssignClosed(TextDev& d);
// The procedures of a device (null ones do nothing).
struct TxProcs {
  TxWriteProc write = nullptr;
  TxLineEndProc lineEnd = nullptr;
  TxFlushProc flush = nullptr;
  TxCloseProc close = nullptr;
  TxReadLnProc readLn = nullptr;
};
// Makes d an open device of this kind with these procedures, all its other state fresh.
void TxInstall(TextDev& d, const char* kind, const TxProcs& procs);
// The local screen: the platform console once it exists, standard output meanwhile.
bool TxOpenScreen(TextDev& d);
// A file (a DOS path of the box; a name beginning with "/" is a host path) opened for appending;
// created when missing.
bool TxOpenAppend(TextDev& d, const Text& name);
// A file created anew (emptied when it exists).
bool TxOpenRewrite(TextDev& d, const Text& name);
// An existing file for reading.
bool TxOpenRead(TextDev& d, const Text& name);
// Memory: output appended to *sink; input read from `input` (tests, buffered texts).
void TxOpenMemory(TextDev& d, std::string* sink, std::string_view input = {});

}  // namespace quor
