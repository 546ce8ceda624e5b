#include "platform/fossil.h"

namespace quor::platform {

std::unique_ptr<PortBackend> MakeSerialPort(const std::string&) { return nullptr; }

}  // namespace quor::platform
