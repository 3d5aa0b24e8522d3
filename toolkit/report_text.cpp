// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/report_text.h"

#include "tasks/path_names.h"

#include <cstdint>
#include <cstdio>

// Builds the two failure reports and the program's title from plain strings, with no state shared
// between the functions.
std::string ErrorReportText(const std::string& message) {
    // Unsigned, so that a last byte of 0x80 or more, as in UTF-8 text, also gets the period; "!"
    // (0x21) lies below "." and gets none.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

std::string FatalReportText(const std::string& className, const std::string& module,
                            const void* address, const std::string& message) {
    char location[16];
    // Only the low 32 bits are printed: 0x7FF612345678 gives 12345678.
    std::snprintf(location, sizeof location, "%08X",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(address)));
    const char* period = !message.empty() && message.back() != '.' ? "." : "";
    return "Exception " + className + " in module " + module + " at " + location + ".\r\n" +
           message + period + "\r\n";
}

std::string ApplicationTitleFor(const std::string& exePath) {
    std::string title = ExtractFileName(exePath);
    // Without a "." find returns npos and the whole name stays; "MyTool.v2.exe" gives "MyTool",
    // then "Mytool" below.
    title = title.substr(0, title.find('.'));
    for (size_t i = 1; i < title.size(); ++i)
        if (title[i] >= 'A' && title[i] <= 'Z')
            title[i] = static_cast<char>(title[i] - 'A' + 'a');
    return title;
}
