// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The two modal message boxes: the error report, after which the program goes on, and the fatal
// report of a failure while the main window is built.
void ShowErrorReport(const std::string& caption, const std::string& text);
void ShowFatalReport(const std::string& text);

// The texts of the two failure reports.

// The message with "." appended when its last byte, taken unsigned, is above ".".
std::string ErrorReportText(const std::string& message);

std::string FatalReportText(const std::string& className, const std::string& module,
                            const void* address, const std::string& message);

// The program file's name, cut at its first "." and lower case after its first character.
std::string ApplicationTitleFor(const std::string& exePath);
