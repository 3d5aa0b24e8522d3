// SPDX-License-Identifier: GPL-3.0-or-later
#include "tasks/exceptions.h"

// Keeps a message with its raising address, and fills message formats from ready-made strings.
Exception::Exception(std::string message)
    : m_message(std::move(message)), m_address(__builtin_return_address(0)) {}

std::string FormatText(const char* format, std::initializer_list<std::string> args) {
    std::string out;
    auto next = args.begin();
    for (const char* p = format; *p != '\0'; ++p) {
        // Once the arguments run out, a placeholder is copied as it stands.
        if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && next != args.end()) {
            out += *next++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}
