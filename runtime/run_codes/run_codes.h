// Every code with which a run can end: the codes of refused platform requests, those the
// text files and number text set in IoStatus, those of the run-time's own checks, and
// the status of a break. The code is the exit status and the number in the message.
#pragma once

#include <cstdint>

namespace circle {

// Refused platform requests.
inline constexpr std::uint16_t kCodeFileNotFound = 2;
inline constexpr std::uint16_t kCodePathNotFound = 3;
inline constexpr std::uint16_t kCodeTooManyOpenFiles = 4;
inline constexpr std::uint16_t kCodeAccessDenied = 5;
inline constexpr std::uint16_t kCodeInvalidHandle = 6;
// A device error e is refused with code kCodeDeviceErrorBase + e.
inline constexpr std::uint16_t kCodeDeviceErrorBase = 150;
inline constexpr std::uint16_t kCodeWriteProtected = kCodeDeviceErrorBase + 0;
inline constexpr std::uint16_t kCodeDriveNotReady = kCodeDeviceErrorBase + 2;
inline constexpr std::uint16_t kCodeMediaTypeUnknown = kCodeDeviceErrorBase + 7;
inline constexpr std::uint16_t kCodeWriteFault = kCodeDeviceErrorBase + 10;
inline constexpr std::uint16_t kCodeReadFault = kCodeDeviceErrorBase + 11;
inline constexpr std::uint16_t kCodeGeneralFailure = kCodeDeviceErrorBase + 12;

// Set by the text files and the reading of numbers.
inline constexpr std::uint16_t kCodeShortWrite = 101;
inline constexpr std::uint16_t kCodeNotAssigned = 102;
inline constexpr std::uint16_t kCodeNotOpen = 103;
inline constexpr std::uint16_t kCodeNotOpenForInput = 104;
inline constexpr std::uint16_t kCodeNotOpenForOutput = 105;
inline constexpr std::uint16_t kCodeInvalidNumber = 106;

// The run-time's own checks: a division by zero (an integer divide fault or a pending
// zero-divide exception), the range and stack checks, and the arithmetic faults.
inline constexpr std::uint16_t kCodeDivisionByZero = 200;
inline constexpr std::uint16_t kCodeRangeCheck = 201;
inline constexpr std::uint16_t kCodeStackOverflow = 202;
inline constexpr std::uint16_t kCodeOverflow = 205;
inline constexpr std::uint16_t kCodeInvalidOperation = 207;

// A break request ends the run with this status and no message.
inline constexpr std::uint16_t kBreakStatus = 255;

}  // namespace circle
