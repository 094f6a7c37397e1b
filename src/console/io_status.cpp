#include "console/io_status.h"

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

void RaiseIoError(int32_t code) { throw EInOutError(IoErrorMessage(code), code); }

}  // namespace vetsi
