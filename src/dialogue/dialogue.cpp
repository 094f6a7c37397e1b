#include "dialogue/dialogue.h"

#include "console/console_stream.h"
#include "console/io_status.h"
#include "console/read_real.h"
#include "console/write_real.h"
#include "error_layer/error_layer.h"
#include "process/process.h"
#include "vetsi/realtext.h"

namespace vetsi {
namespace {

// The two numbers as stored, rounded to double.
double FirstValue = 0;
double SecondValue = 0;

// The larger of the two stored values; equal values give the second. The
// comparison is that of the extended unit, so a NaN raises EInvalidOp.
double Larger(double first, double second) {
  return Extended::FromDouble(first) > Extended::FromDouble(second) ? first : second;
}

}  // namespace

void RunDialogue(platform::Platform& system) {
  StartProgram(system);
  // Every statement ends in exactly one CheckIo, so an I/O failure shows only
  // once its whole statement has run.
  try {
    // Inside, a processor fault or an exhausted memory is an error object too.
    GuardedRegion([] {
      ConsoleOut.PutText(u"Zadej 2 cisla: ");
      ConsoleOut.StatementFlush();
      CheckIo();

      // A value too large for a double raises at its store, before anything
      // more is read.
      FirstValue = ReadReal(ConsoleIn).ToDouble();
      SecondValue = ReadReal(ConsoleIn).ToDouble();
      ConsoleIn.SkipLine();
      CheckIo();

      const double larger = Larger(FirstValue, SecondValue);

      ConsoleOut.PutText(u"vetsi je: ");
      WriteReal(ConsoleOut, 8, 3, Extended::FromDouble(larger));
      ConsoleOut.PutLineEnd();
      CheckIo();

      ConsoleIn.SkipLine();
      CheckIo();
    });
  } catch (const Exception& error) {
    ReportError(error);
  }
  EndProgram(0);
}

void ReportError(const Exception& error) {
  // The report continues the current line: after the prompt, on the prompt's.
  // The error layer holds its texts in the ANSI code page already (a message
  // may carry a file name; on POSIX that code page is UTF-8).
  ConsoleOut.PutAnsi(error.KindName());
  ConsoleOut.PutText(u": ");
  ConsoleOut.PutAnsi(error.MessageText());
  ConsoleOut.PutLineEnd();
  CheckIo();
}

}  // namespace vetsi
