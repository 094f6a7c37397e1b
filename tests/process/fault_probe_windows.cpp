// The fault probe on Windows has no modes of its own.
#include "process/fault_probe_modes.h"

namespace vetsi::testing {

void SystemMode(std::string_view, std::string_view) {}

bool FaultsUnguarded(std::string_view) { return false; }

}  // namespace vetsi::testing
