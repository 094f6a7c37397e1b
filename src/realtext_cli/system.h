// The little that the tool asks of the operating system beyond the C++
// library: bytes through the standard streams unchanged, and whether a
// stream is a terminal.
#pragma once

#include <cstdio>

namespace realtext_cli {

// Standard input and output as bytes: no line-end translation (Windows
// would turn LF into CR LF on the way out).
void UseBinaryStandardStreams();
bool IsTerminal(std::FILE* stream);

}  // namespace realtext_cli
