#include "process/process.h"

#include <cstdlib>
#include <exception>
#include <string>

#include "console/console_stream.h"
#include "console/io_status.h"
#include "platform/platform.h"
#include "vetsi/errors.h"

namespace vetsi {

void StartProgram() {
  platform::System().PrepareProcess();
  ConsoleIn.Reset();
  ConsoleOut.Reset();
  ConsoleErr.Reset();
  IoStatus = 0;
}

void EndProgram(int32_t status) {
  ConsoleIn.CloseStream();
  ConsoleOut.CloseStream();
  ConsoleErr.CloseStream();
  platform::System().ExitProcess(status);
  std::abort();  // not reached: the platform's exit does not return
}

void OutermostHandler() {
  std::string text = "Exception ";
  try {
    throw;
  } catch (const Exception& error) {
    text.append(error.KindName()).append(": ").append(error.MessageText());
  } catch (const TObject& object) {
    text.append(object.KindName());
  } catch (...) {
    text.append("of an unknown kind");
  }
  text += "\r\n";
  // What standard output still holds goes out before the report; a failure
  // there cannot be reported any more.
  ConsoleOut.WriteOutBuffer();
  IoStatus = 0;
  platform::Handle handle;
  auto& system = platform::System();
  if (system.StandardHandle(platform::StdStream::Error, handle) == 0) {
    system.Write(handle, reinterpret_cast<const uint8_t*>(text.data()),
                 static_cast<uint32_t>(text.size()));
  }
  EndProgram(1);
}

}  // namespace vetsi
