// The box's host program: the module initialisations in order, then the program run. The order
// fixes the order of the configuration requests, of the after-call chain and, reversed, of the
// exit procedures. A module without an initialisation (yet) keeps its place with a null entry.
#include "base/q7config.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "calls/q7event.h"
#include "calls/q7main.h"

namespace {

struct tModulInit {
  const char* name;
  void (*init)();
};

constexpr tModulInit kModulInits[] = {
    {"HeapTune", nullptr},   {"q7heapdbg", nullptr}, {"q7str", nullptr},
    {"q7rtlfix", nullptr},   {"q7fileio", quor::InitFileIo},
    {"q7Config", quor::OpenConfig},                  {"q7glob", quor::InitGlob},
    {"q7time", quor::TimeUnitInit},                  {"q7video", nullptr},
    {"q7reject", nullptr},   {"q7fossil", nullptr},  {"q7modcfg", nullptr},
    {"q7raw", nullptr},      {"q7term", nullptr},    {"qnDef", nullptr},
    {"q7disk", nullptr},     {"q7exec", nullptr},    {"q7utilg", nullptr},
    {"q7devio", nullptr},    {"q7grplo", nullptr},   {"q7netadr", nullptr},
    {"q7utilt", nullptr},    {"q7event", quor::EventUnitInit},
    {"q7parcache", nullptr}, {"q7prodec", nullptr},  {"q7lesen", nullptr},
    {"q7zaehl", nullptr},    {"q7taulow", nullptr},  {"q7hook", nullptr},
    {"q7user", nullptr},     {"q7locinf", nullptr},  {"q7info", nullptr},
    {"q7prot", nullptr},     {"q7front", nullptr},   {"q7packer", nullptr},
    {"q7text", nullptr},     {"q7call", nullptr},    {"q7prakt", nullptr},
    {"q7proneu", nullptr},   {"q7usrlis", nullptr},  {"q7grpvrw", nullptr},
    {"q7usred", nullptr},    {"q7meter", nullptr},   {"q7sysop", nullptr},
    {"q7tauimp", nullptr},   {"q7tauinf", nullptr},  {"q7main", quor::InitMain},
};

void Programm() {
  for (const tModulInit& m : kModulInits)
    if (m.init != nullptr) m.init();
  quor::ProgrammLauf();
}

}  // namespace

int main(int argc, char** argv) {
  quor::SetCommandLine(argc, argv);
  return quor::ProgrammRahmen(Programm);
}
