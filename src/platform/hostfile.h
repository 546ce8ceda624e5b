// Buffered host files for the text devices and the configuration reader: a stream opened by host
// path with a C mode ("rb", "ab", "wb" ...; always close-on-exec), read a byte at a time with one
// byte of push-back, written, flushed and closed. Errors are errno values.
#pragma once

#include <cstddef>
#include <string>

namespace quor::platform {

struct HostStream;

// Null when the file cannot be opened; err then holds the errno value.
HostStream* HostOpen(const std::string& path, const char* mode, int& err);
// The next byte 0..255, or -1 at the end or on an error (HostError tells which).
int HostGetc(HostStream* s);
void HostUngetc(HostStream* s, int c);
bool HostError(HostStream* s);
// False on a short write; err holds the errno value.
bool HostWrite(HostStream* s, const void* data, std::size_t n, int& err);
bool HostFlush(HostStream* s, int& err);
// Closes and frees the stream; false when buffered data could not be written.
bool HostClose(HostStream* s);

}  // namespace quor::platform
