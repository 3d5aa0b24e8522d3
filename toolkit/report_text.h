// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The texts of the two failure reports.

// The message with "." appended when its last byte, taken unsigned, is above ".".
std::string ErrorReportText(const std::string& message);

std::string FatalReportText(const std::string& className, const std::string& module,
                            const void* address, const std::string& message);

// The program file's name, cut at its first "." and lower case after its first character.
std::string ApplicationTitleFor(const std::string& exePath);
