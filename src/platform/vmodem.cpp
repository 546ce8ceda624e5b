#include "platform/vmodem.h"

namespace quor::platform {

std::unique_ptr<PortBackend> MakeVirtualModem(const PortSpec&, const VModemOptions&) {
  return nullptr;
}

int VModemBoundPort(PortBackend*) { return 0; }

}  // namespace quor::platform
