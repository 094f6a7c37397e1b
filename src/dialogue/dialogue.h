#pragma once

namespace vetsi {

// The program: prompt, read two numbers, write the larger, wait for a line.
// Never returns: the process ends with its exit status.
[[noreturn]] void RunDialogue();

}  // namespace vetsi
