// The configuration reader on any text: the input's first part is quor.cfg, the second a script of
// requests, one a line, and every further part a file FILE<n>.CFG for CONFIGFILE and CONFIGINCLUDE
// lines to name. A request line is a letter, an optional number and the key with an optional
// "=default":
//   b i w l r c   boolean, integer, word, longint, real, char
//   s<n> p<n>     string of at most n characters (default 80); path with check n (0..2)
//   L S<n> M      label; strict (0) or optional (1); the module of the following requests
//   m f d         ConfigMessage, ConfigFatal, CheckMakeDir of the key
//   C             CloseConfig (later requests are refused)
// CloseConfig follows the script in any case.
#include <cstdlib>
#include <string>

#include "base/q7config.h"
#include "base/textdev.h"
#include "platform/clock.h"
#include "support/configbox.h"
#include "support/fuzzing.h"

namespace quor {
namespace {

struct Request {
  char type = 0;
  int number = -1;
  std::string key, def;
};

Request Parse(const std::string& line) {
  Request r;
  if (line.empty()) return r;
  r.type = line[0];
  std::size_t i = 1;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i < 4)
    r.number = (r.number < 0 ? 0 : r.number * 10) + (line[i++] - '0');
  while (i < line.size() && line[i] == ' ') ++i;
  std::string rest = line.substr(i);
  std::size_t eq = rest.find('=');
  r.key = rest.substr(0, eq);
  if (eq != std::string::npos) r.def = rest.substr(eq + 1);
  return r;
}

long long Number(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); }

void Run(const Request& r) {
  Text out;
  switch (r.type) {
    case 'b': ConfigBoolean(r.key, r.def == "1"); break;
    case 'i': ConfigInteger(r.key, static_cast<std::int16_t>(Number(r.def))); break;
    case 'w': ConfigWord(r.key, static_cast<std::uint16_t>(Number(r.def))); break;
    case 'l': ConfigLongint(r.key, static_cast<std::int32_t>(Number(r.def))); break;
    case 'r': ConfigReal(r.key, std::strtod(r.def.c_str(), nullptr)); break;
    case 'c': ConfigChar(r.key, r.def.empty() ? ' ' : r.def[0]); break;
    case 's': ConfigString(out, r.number < 0 ? 80 : static_cast<std::size_t>(r.number), r.key, r.def); break;
    case 'p':
      ConfigPathEx(out, 79, r.key, r.def, static_cast<tPathCheck>(r.number < 0 ? 1 : r.number % 3));
      break;
    case 'L': ConfigLabel(r.key); break;
    case 'S': ConfigStrict(r.number != 0); break;
    case 'M': ConfigModul = r.key; break;
    case 'm': ConfigMessage(r.key); break;
    case 'f': ConfigFatal(r.key); break;
    case 'd': CheckMakeDir(r.key); break;
    case 'C': CloseConfig(); break;
    default: break;
  }
}

}  // namespace
}  // namespace quor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quor;
  static fuzz::FuzzBox box;
  static std::string screen;
  box.Clear();
  screen.clear();
  platform::SetFakeClock(2026, 3, 2, 10, 0, 0);  // the verbose close waits 3 seconds
  test::ConfigInBox(box.box(), screen);
  std::vector<std::string> parts = fuzz::SplitParts(data, size);
  box.Write("quor.cfg", parts[0]);
  for (std::size_t i = 2; i < parts.size(); ++i)
    box.Write("FILE" + std::to_string(i - 1) + ".CFG", parts[i]);
  fuzz::Guarded([&] {
    OpenConfig();
    if (parts.size() > 1) {
      fuzz::Script script(reinterpret_cast<const std::uint8_t*>(parts[1].data()), parts[1].size());
      while (!script.Done()) {
        Run(Parse(script.Line()));
      }
    }
    CloseConfig();
  });
  TxAssignClosed(ConfigScreen);
  return 0;
}
