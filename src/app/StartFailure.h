#pragma once

#include <string>

struct CefStartError;

// Tells the player why the client did not start: a line on standard error,
// and a dialog (in the client's language, the details in English for
// support) when a display could be opened. The engine has written the same
// details to its log, |log_file|. Returns the process's exit code: 0 when
// nothing failed (an engine sub-process), 1 otherwise.
int ReportStartFailure(const CefStartError& error, const std::string& log_file);
