// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharing/record_fields.h"

void RecordFields::PutNumber(std::string& out, std::uint64_t number) {
    out += std::to_string(number);
    out += ' ';
}

void RecordFields::PutBytes(std::string& out, std::string_view bytes) {
    PutNumber(out, bytes.size());
    out.append(bytes);
}

bool RecordFields::Number(std::uint64_t& number, std::uint64_t most) {
    number = 0;
    std::size_t at = 0;
    // Twenty digits hold any 64-bit number; more is damage.
    for (; at < m_rest.size() && at < 20 && m_rest[at] >= '0' && m_rest[at] <= '9'; ++at) {
        const std::uint64_t digit = static_cast<std::uint64_t>(m_rest[at] - '0');
        if (digit > most || number > (most - digit) / 10)
            return false;
        number = number * 10 + digit;
    }
    if (at == 0 || at >= m_rest.size() || m_rest[at] != ' ')
        return false;
    m_rest.remove_prefix(at + 1);
    return true;
}

bool RecordFields::Bytes(std::string_view& bytes) {
    std::uint64_t size = 0;
    if (!Number(size, m_rest.size()) || size > m_rest.size())
        return false;
    bytes = m_rest.substr(0, static_cast<std::size_t>(size));
    m_rest.remove_prefix(static_cast<std::size_t>(size));
    return true;
}
