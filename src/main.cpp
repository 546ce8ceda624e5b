// The box's host program: every module's initialisation in order, then the program run.
#include "base/q7glob.h"
#include "calls/q7init.h"
#include "calls/q7main.h"

int main(int argc, char** argv) {
  quor::SetCommandLine(argc, argv);
  return quor::ProgrammRahmen([] {
    quor::ModulInit();
    quor::ProgrammLauf();
  });
}
