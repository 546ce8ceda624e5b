// The header lines of a message text as they come from outside: any bytes, the end mark behind
// them. The cursor must stay inside the text and every value within its length; the short form
// of the sender must fit its column.
#include <cstddef>
#include <cstdint>
#include <string>

#include "store/q7kopf.h"

namespace {

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string buf(reinterpret_cast<const char*>(data), size);
  buf += '\x1A';
  const char* start = buf.data();
  const char* end = start + size;
  const char* cursor = start;
  quor::tKopf k;
  quor::ParseKopf(cursor, end, k);
  Require(cursor >= start && cursor <= end);
  for (const quor::Text* t : {&k.Von, &k.An, &k.MID, &k.RID, &k.Box, &k.Name, &k.Wg, &k.Gate, &k.Mime,
                              &k.Abs, &k.FUp, &k.Antw, &k.Xref})
    Require(t->size() <= 255);
  for (int n : {6, 8, 15, 30})
    Require(static_cast<int>(quor::KurzAdresse(k.Von + " @ " + k.Box, n).size()) <= n);

  // Parsing again from the body: a text may carry a second header (a quoted one); the cursor
  // only ever moves forward.
  const char* body = cursor;
  quor::Text von, an;
  quor::GetVonAn(cursor, end, von, 40, an, 40);
  Require(cursor >= body && cursor <= end && von.size() <= 40 && an.size() <= 40);
  return 0;
}
