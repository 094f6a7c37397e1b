/*
 * Makes the standard streams carry bytes unchanged and tells whether a stream is a terminal, using
 * the C runtime's calls on Windows and POSIX calls elsewhere.
 */
#include "system.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace realtext_cli {

#ifdef _WIN32
void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}
bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }
#else
// Outside Windows there is no text-mode translation, so nothing needs to be done.
void UseBinaryStandardStreams() {}
bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }
#endif

}  // namespace realtext_cli
