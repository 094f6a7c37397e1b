#include "console/io_status.h"

#include "compiler.h"
#include "error_layer/error_layer.h"
#include "vetsi/errors.h"

namespace vetsi {

constinit thread_local int32_t IoStatus = 0;

std::string IoErrorMessage(int32_t code) {
  for (const TErrorRec& row : IoErrorTable) {
    if (row.Code == code) return std::string(row.MessageText);
  }
  // The kind's own message is the template for every other code.
  std::string message(KindInfo(ErrorKind::EInOutError).message);
  message.replace(message.find("%d"), 2, std::to_string(code));
  return message;
}

namespace {
// The error layer makes the EInOutError from the status: connected when the
// program is loaded, so that the layer needs nothing from the streams.
const bool ioStatusConnected =
    (ConnectIoStatus({[] { return IoStatus; }, &TakeIoStatus, &IoErrorMessage}), true);
}  // namespace

void RaisePendingIoStatus() { RaiseByReason(kReasonIoError, VETSI_RETURN_ADDRESS()); }

}  // namespace vetsi
