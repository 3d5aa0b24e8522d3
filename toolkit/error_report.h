// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The two modal message boxes: the error report, after which the program goes on, and the fatal
// report of a failure while the main window is built.
void ShowErrorReport(const std::string& caption, const std::string& text);
void ShowFatalReport(const std::string& text);
