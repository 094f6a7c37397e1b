// The program's dialogue: it asks for two numbers, writes the larger, and waits
// for one more line before it ends.
#pragma once

#include "errors/error_kinds.h"
#include "platform/platform.h"

namespace vetsi {

// The whole program, from start-up to the end of the process, over `system`.
// An error on the way is reported on standard output as "<kind>: <message>"
// and the program still ends with status 0; only an error raised by that
// report leaves here.
[[noreturn]] void RunDialogue(platform::Platform& system);

// Writes the report line for `error` on standard output and checks it.
void ReportError(const Exception& error);

}  // namespace vetsi
