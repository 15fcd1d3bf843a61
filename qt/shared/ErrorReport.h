#pragma once
// The program's error report: the message of an error that ended a user's
// action, in the error box of the dialog provider (stop icon, caption
// "Korvaline", the message with a full stop appended when it has none).
// Errors reach it through the guards of qt/shared/Guarded.h.

#include <exception>

namespace korvaline {

// Shows the error report for `error` over the active modal dialog, or else
// over the active window. An exception that is no std::exception reads
// "Unknown error.".
void ReportException(std::exception_ptr error);

}  // namespace korvaline
