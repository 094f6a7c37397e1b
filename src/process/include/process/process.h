// The process around the dialogue: the start-up, the end with its exit status,
// the handler of last resort for an error that nothing else caught, and the
// numbered ending for an error that cannot become an object.
#pragma once

#include <cstdint>
#include <exception>

#include "errors/error_kinds.h"
#include "platform/platform.h"

namespace vetsi {

// Starts the process over `system`, which the streams and the endings use
// from here to the exit: the console streams, then the error layer, which is
// present afterwards. The handler of last resort is in place from the start,
// and a failing step undoes those already done before its error goes on.
void StartProgram(platform::Platform& system);

// Ends the process. A pending numbered ending writes its text on standard
// output first. A run ending with status 0 writes out what standard output
// still holds and checks it: bytes that cannot be written are reported like
// an error leaving the dialogue (status 1), unless the reader of a pipe has
// gone. Start-up is then undone in reverse and the process exits.
[[noreturn]] void EndProgram(int32_t status);

// For an error that left the dialogue; call it from inside the handler that
// caught it. The last-resort text goes to standard error and the process ends
// with status 1 (or, with the error layer gone, with a numbered ending).
[[noreturn]] void OutermostHandler();
[[noreturn]] void OutermostHandler(std::exception_ptr error);

// The last-resort text for an object raised at `address`, then EndProgram(1).
// What standard output still holds goes out first; when that fails, its I/O
// error is raised instead (and is reported in turn by OutermostHandler).
[[noreturn]] void ReportUnhandled(const TObject& object, const void* address);

// Ends the process with a run-time error number, its text naming `address`.
[[noreturn]] void EndWithErrorNumber(int32_t number, const void* address);

// The exit status the system is given for a status of the program. Windows
// keeps all 32 bits, so every number goes through whole. POSIX keeps only the
// low 8 bits of a status, so a number outside 1 to 255 would come out as
// another one, 256 even as 0 (success): every such number ends with 255
// instead. A numbered ending never ends with 0 either: its number 0 (an I/O
// error raised with nothing pending) also gives 255.
int32_t ProcessExitStatus(int32_t status, bool numberedEnding);

}  // namespace vetsi
