// The tables that turn the support code's numbered errors and the system's
// exception codes into error kinds and messages. The code reads these rows; a
// message or a number changes here and nowhere else.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "errors/error_kinds.h"

namespace vetsi {

// The small number by which the support code names an error it raises.
// 0: the pending I/O status; 1, 2: the two objects made when the error layer
// is installed; 3 to 26: ErrorKindTable; above 26: an I/O error again.
using ErrorReason = uint8_t;

inline constexpr ErrorReason kReasonIoError = 0;
inline constexpr ErrorReason kReasonOutOfMemory = 1;
inline constexpr ErrorReason kReasonInvalidPointer = 2;
inline constexpr ErrorReason kReasonAccessViolation = 11;
inline constexpr ErrorReason kReasonExternalException = 22;
inline constexpr ErrorReason kFirstTableReason = 3;
inline constexpr ErrorReason kLastTableReason = 26;

struct TExceptRec {
  ErrorKind kind;
  std::string_view message;
};

namespace detail {
// A row whose message is the kind's own.
constexpr TExceptRec Row(ErrorKind kind) { return {kind, KindInfo(kind).message}; }
}  // namespace detail

// One row for each reason from 3 to 26, in order.
inline constexpr TExceptRec ErrorKindTable[] = {
    detail::Row(ErrorKind::EDivByZero),        // 3
    detail::Row(ErrorKind::ERangeError),       // 4
    detail::Row(ErrorKind::EIntOverflow),      // 5
    detail::Row(ErrorKind::EInvalidOp),        // 6
    detail::Row(ErrorKind::EZeroDivide),       // 7
    detail::Row(ErrorKind::EOverflow),         // 8
    detail::Row(ErrorKind::EUnderflow),        // 9
    detail::Row(ErrorKind::EInvalidCast),      // 10
    detail::Row(ErrorKind::EAccessViolation),  // 11
    detail::Row(ErrorKind::EPrivilege),        // 12
    detail::Row(ErrorKind::EControlC),         // 13
    detail::Row(ErrorKind::EStackOverflow),    // 14
    // The variant errors share a kind and differ by message.
    {ErrorKind::EVariantError, "Invalid variant type conversion"},            // 15
    {ErrorKind::EVariantError, "Invalid variant operation"},                  // 16
    {ErrorKind::EVariantError, "Variant method calls not supported"},         // 17
    {ErrorKind::EVariantError, "Error creating variant or safe array"},       // 18
    {ErrorKind::EVariantError, "Invalid argument"},                           // 19
    {ErrorKind::EVariantError, "Variant or safe array index out of bounds"},  // 20
    detail::Row(ErrorKind::EAssertionFailed),                                 // 21
    detail::Row(ErrorKind::EExternalException),                               // 22
    detail::Row(ErrorKind::EIntfCastError),                                   // 23
    detail::Row(ErrorKind::ESafecallException),                               // 24
    detail::Row(ErrorKind::EMonitorLockException),                            // 25
    detail::Row(ErrorKind::ENoMonitorSupportException),                       // 26
};
static_assert(std::size(ErrorKindTable) == kLastTableReason - kFirstTableReason + 1);

constexpr const TExceptRec& ErrorKindRow(ErrorReason reason) {
  return ErrorKindTable[reason - kFirstTableReason];
}

// The number of the numbered ending for each reason, indexed by reason. Reason
// 0 has none of its own (its number is the pending I/O status), nor has
// reason 22, which is never raised by number; both read as 0 here.
inline constexpr int32_t ReasonNumbers[] = {
    0,   203, 204, 200, 201, 215, 207, 200, 205, 206, 219, 216, 218, 217,
    202, 220, 221, 222, 223, 224, 225, 227, 0,   228, 229, 235, 236,
};
static_assert(std::size(ReasonNumbers) == kLastTableReason + 1);

// The system's exception codes that have a reason of their own.
struct TFaultRec {
  uint32_t code;
  ErrorReason reason;
};
inline constexpr TFaultRec FaultTable[] = {
    {0xC0000005, kReasonAccessViolation},
    {0xC000008C, 4},   // array bounds exceeded
    {0xC000008D, 9},   // float denormal operand
    {0xC000008E, 7},   // float divide by zero
    {0xC000008F, 6},   // float inexact result
    {0xC0000090, 6},   // float invalid operation
    {0xC0000091, 8},   // float overflow
    {0xC0000092, 6},   // float stack check
    {0xC0000093, 9},   // float underflow
    {0xC0000094, 3},   // integer divide by zero
    {0xC0000095, 5},   // integer overflow
    {0xC0000096, 12},  // privileged instruction
    {0xC00000FD, 14},  // stack overflow
    {0xC000013A, 13},  // the Control-C exit
};
// Every other code is an external exception, ended with this number when no
// object can be made (the reason has no number of its own).
inline constexpr int32_t kOtherFaultNumber = 255;

constexpr ErrorReason MapFault(uint32_t code) {
  for (const TFaultRec& row : FaultTable) {
    if (row.code == code) return row.reason;
  }
  return kReasonExternalException;
}

// The number of the numbered ending for an exception code.
constexpr int32_t FaultNumber(uint32_t code) {
  const ErrorReason reason = MapFault(code);
  return reason == kReasonExternalException ? kOtherFaultNumber : ReasonNumbers[reason];
}

// The messages made from an exception's record. Each %p is an address, %s a
// text, %x a code in hexadecimal.
inline constexpr std::string_view kAccessViolationInModule =
    "Access violation at address %p in module '%s'. %s of address %p";
inline constexpr std::string_view kAccessViolationNoModule =
    "Access violation at address %p. %s of address %p";
inline constexpr std::string_view kAccessWrite = "Write";
inline constexpr std::string_view kAccessRead = "Read";

}  // namespace vetsi
