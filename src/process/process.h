// The process around the dialogue: start-up, the end with an exit status, and
// the handler for an error that nothing else caught.
#pragma once

#include <cstdint>

namespace vetsi {

// Puts the process in its working state: the streams closed, to be opened on
// first use, no I/O status pending.
void StartProgram();

// Closes the three console streams (writing out what ConsoleOut still holds)
// and ends the process with `status`.
[[noreturn]] void EndProgram(int32_t status);

// For an error that left the dialogue; call it from inside the handler that
// caught it. Writes a report on standard error and ends with status 1.
[[noreturn]] void OutermostHandler();

}  // namespace vetsi
