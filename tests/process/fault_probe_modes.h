// The fault probe's modes that only one system offers. Each system's file
// implements them; the probe asks before its own modes.
#pragma once

#include <string_view>

namespace vetsi::testing {

// Runs the mode `where` names with its argument, if the system has it. On
// POSIX: "stack <bytes>", the program on a stack of that size (does not
// return); "no-proc <fault>", readlink failing as without /proc (returns,
// and the fault follows outside every region); "no-ignore -", the program
// with the system refusing to change the actions of SIGPIPE and SIGXFSZ
// (does not return).
void SystemMode(std::string_view where, std::string_view argument);

// Whether the mode `where` has the fault follow outside every region.
bool FaultsUnguarded(std::string_view where);

// The program as main.cpp runs it; does not return.
void RunTheProgram();

}  // namespace vetsi::testing
