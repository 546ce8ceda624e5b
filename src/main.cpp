// The box's host program: the module initialisations in order, then the program run. The order
// fixes the order of the configuration requests, of the after-call chain and, reversed, of the
// exit procedures. A module without an initialisation (yet) keeps its place with a null entry.
#include "base/q7config.h"
#include "base/q7fileio.h"
#include "base/q7glob.h"
#include "base/q7time.h"
#include "base/q7video.h"
#include "calls/q7call.h"
#include "calls/q7ende.h"
#include "calls/q7event.h"
#include "calls/q7gruss.h"
#include "calls/q7logzeit.h"
#include "calls/q7main.h"
#include "calls/q7user.h"
#include "calls/q7utilg.h"
#include "files/q7packer.h"
#include "line/q7devio.h"
#include "line/q7exec.h"
#include "line/q7fossil.h"
#include "line/q7modcfg.h"
#include "line/q7raw.h"
#include "line/q7reject.h"
#include "line/q7term.h"
#include "line/q7text.h"
#include "store/q7disk.h"
#include "store/q7grplo.h"
#include "store/q7netadr.h"
#include "store/q7usrdat.h"
#include "store/qndef.h"

namespace {

// The drive roots of the box are a setting of the configuration, read right after it is loaded.
void ConfigStart() {
  quor::OpenConfig();
  quor::ConfigDrives();
}
// The user file's module follows the message base's in one slot.
void DiskStart() {
  quor::DiskInit();
  quor::InitUsrDat();
}
// The login's slot also starts the greeting with the time limit and the end of call, which
// installs the end-of-call procedure.
void UserStart() {
  quor::UserUnitInit();
  quor::GrussUnitInit();
  quor::EndeUnitInit();
}

struct tModulInit {
  const char* name;
  void (*init)();
};

constexpr tModulInit kModulInits[] = {
    {"HeapTune", nullptr},   {"q7heapdbg", nullptr}, {"q7str", nullptr},
    {"q7rtlfix", nullptr},   {"q7fileio", quor::InitFileIo},
    {"q7Config", ConfigStart},                  {"q7glob", quor::InitGlob},
    {"q7time", quor::TimeUnitInit},                  {"q7video", quor::InitVideo},
    {"q7reject", quor::RejectUnitInit},   {"q7fossil", quor::FossilUnitInit},  {"q7modcfg", quor::RawUnitInit},
    {"q7raw", quor::RawInit},      {"q7term", quor::TermUnitInit},    {"qnDef", quor::InitNetDef},
    {"q7disk", DiskStart},     {"q7exec", quor::ExecInit},    {"q7utilg", quor::InitUtilg},
    {"q7devio", quor::DevioUnitInit},    {"q7grplo", quor::GrploInit},   {"q7netadr", quor::NetAdrInit},
    {"q7utilt", quor::LoginZeitenLesen},    {"q7event", quor::EventUnitInit},
    {"q7parcache", nullptr}, {"q7prodec", nullptr},  {"q7lesen", nullptr},
    {"q7zaehl", nullptr},    {"q7taulow", nullptr},  {"q7hook", nullptr},
    {"q7user", UserStart},     {"q7locinf", nullptr},  {"q7info", nullptr},
    {"q7prot", nullptr},     {"q7front", nullptr},   {"q7packer", quor::PackerInit},
    {"q7text", quor::TextUnitInit},     {"q7call", quor::CallUnitInit},    {"q7prakt", nullptr},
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
