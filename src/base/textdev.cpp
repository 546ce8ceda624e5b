#include "base/textdev.h"

#include <cerrno>
#include <cstdio>

#include "base/q7fatal.h"
#include "platform/console.h"
#include "platform/dospath.h"
#include "platform/hostfile.h"

namespace quor {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Standard output may be a terminal even without the console (input from a pipe), and the local
// screen shows what a caller typed: his control codes appear as their graphic characters, as in
// the cell buffer, so that no sequence of his reaches that terminal raw.
std::string ScreenUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    bool control = b < 0x20 || b == 0x7F;
    if (b == 0) {
      out += ' ';
    } else if (control && (b == ctl::CR || b == ctl::LF || b == ctl::BS || b == ctl::BEL ||
                           b == ctl::TAB)) {
      out += static_cast<char>(b);
    } else {
      AppendUtf8(out, kCp437ToUnicode[b]);
    }
  }
  return out;
}

// The local screen is the console's cell buffer while the console runs on a terminal; without one
// (a pipe, a service, the tests) the text goes to standard output as UTF-8.
bool ScreenWrite(TextDev&, std::string_view bytes) {
  if (!platform::ConsoleHeadless()) {
    platform::ConsoleWrite(bytes);
    return true;
  }
  std::string u = ScreenUtf8(bytes);
  return std::fwrite(u.data(), 1, u.size(), stdout) == u.size();
}
bool ScreenLineEnd(TextDev& d) { return ScreenWrite(d, kCrLf); }
bool ScreenFlush(TextDev&) {
  if (!platform::ConsoleHeadless()) {
    platform::ConsoleFlush();
    return true;
  }
  return std::fflush(stdout) == 0;
}

platform::HostStream* Fp(TextDev& d) { return static_cast<platform::HostStream*>(d.file); }

bool FileWrite(TextDev& d, std::string_view bytes) {
  if (!d.file) return false;
  int err = 0;
  if (platform::HostWrite(Fp(d), bytes.data(), bytes.size(), err)) return true;
  d.ioError = err;
  return false;
}
bool FileLineEnd(TextDev& d) { return FileWrite(d, kCrLf); }
bool FileFlush(TextDev& d) {
  if (!d.file) return false;
  int err = 0;
  if (platform::HostFlush(Fp(d), err)) return true;
  d.ioError = err;
  return false;
}
bool FileClose(TextDev& d) {
  if (!d.file) return true;
  bool ok = platform::HostClose(Fp(d));
  d.file = nullptr;
  return ok;
}
// A line ends at CR LF, CR, LF or the end-of-file character 26.
bool FileReadLn(TextDev& d, Text& line, bool& eof) {
  line.clear();
  eof = false;
  if (!d.file) {
    eof = true;
    return true;
  }
  platform::HostStream* f = Fp(d);
  int c = platform::HostGetc(f);
  if (c < 0 || c == ctl::EofChar) {
    platform::HostUngetc(f, c);  // the end stays the end
    eof = true;
    return !platform::HostError(f);
  }
  while (c >= 0 && c != ctl::EofChar && c != '\r' && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = platform::HostGetc(f);
  }
  if (c == '\r') {
    int n = platform::HostGetc(f);
    if (n != '\n') platform::HostUngetc(f, n);
  } else if (c == ctl::EofChar) {
    platform::HostUngetc(f, c);
  }
  return !platform::HostError(f);
}

bool MemWrite(TextDev& d, std::string_view bytes) {
  if (d.sink) d.sink->append(bytes);
  return true;
}
bool MemLineEnd(TextDev& d) { return MemWrite(d, kCrLf); }
bool MemReadLn(TextDev& d, Text& line, bool& eof) {
  line.clear();
  eof = false;
  if (d.inPos >= d.input.size() || d.input[d.inPos] == ctl::EofChar) {
    eof = true;
    return true;
  }
  while (d.inPos < d.input.size()) {
    char c = d.input[d.inPos];
    if (c == ctl::EofChar) break;
    ++d.inPos;
    if (c == '\n') break;
    if (c == '\r') {
      if (d.inPos < d.input.size() && d.input[d.inPos] == '\n') ++d.inPos;
      break;
    }
    line.push_back(c);
  }
  return true;
}

bool OpenFileDev(TextDev& d, const Text& name, const char* mode) {
  TxAssignClosed(d);
  // A name beginning with "/" is a host path (the program's own folder); all others are DOS paths
  // of the box.
  std::string host;
  if (!name.empty() && name[0] == '/') {
    host = Cp437ToUtf8(name);
  } else if (!platform::MapDosPath(name, host)) {
    d.ioError = 3;
    return false;
  }
  int err = 0;
  platform::HostStream* f = platform::HostOpen(host, mode, err);
  if (!f) {
    d.ioError = err;
    return false;
  }
  TxInstall(d, "file", {FileWrite, FileLineEnd, FileFlush, FileClose, FileReadLn});
  d.name = name;
  d.file = f;
  return true;
}

// Run-time error 101: a text could not be written.
[[noreturn]] void WriteFault() { Fatal(101); }

}  // namespace

void TxWrite(TextDev& d, std::string_view bytes) {
  if (d.write && !d.write(d, bytes)) WriteFault();
}

void TxWriteLn(TextDev& d, std::string_view bytes) {
  if (!bytes.empty()) TxWrite(d, bytes);
  if (d.lineEnd) {
    if (!d.lineEnd(d)) WriteFault();
  } else if (d.write && !d.write(d, kCrLf)) {
    WriteFault();
  }
}

void TxFlush(TextDev& d) {
  if (d.flush && !d.flush(d)) WriteFault();
}

void TxClose(TextDev& d) {
  if (d.close) d.close(d);
  TxAssignClosed(d);
}

bool TxReadLn(TextDev& d, Text& line) {
  line.clear();
  if (!d.readLn) return false;
  bool eof = false;
  if (!d.readLn(d, line, eof)) Fatal(100);  // disk read error
  return !eof;
}

// A host file still held (a device assigned anew while open) is released, never leaked.
void TxAssignClosed(TextDev& d) {
  if (d.file != nullptr) platform::HostClose(Fp(d));
  d = TextDev{};
}

void TxInstall(TextDev& d, const char* kind, const TxProcs& procs) {
  d = TextDev{};
  d.kind = kind;
  d.isOpen = true;
  d.write = procs.write;
  d.lineEnd = procs.lineEnd;
  d.flush = procs.flush;
  d.close = procs.close;
  d.readLn = procs.readLn;
}

bool TxOpenScreen(TextDev& d) {
  TxInstall(d, "screen", {ScreenWrite, ScreenLineEnd, ScreenFlush});
  return true;
}

bool TxOpenAppend(TextDev& d, const Text& name) { return OpenFileDev(d, name, "abe"); }
bool TxOpenRewrite(TextDev& d, const Text& name) { return OpenFileDev(d, name, "wbe"); }
bool TxOpenRead(TextDev& d, const Text& name) { return OpenFileDev(d, name, "rbe"); }

void TxOpenMemory(TextDev& d, std::string* sink, std::string_view input) {
  TxInstall(d, "memory", {MemWrite, MemLineEnd, nullptr, nullptr, MemReadLn});
  d.sink = sink;
  d.input.assign(input);
}

}  // namespace quor
