// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The fields of a record kept on disk: numbers in decimal, byte strings with their length before
// them, so any byte of an item comes back as it was. Reading checks every field against what is
// left and against the bound it is given: a damaged record reads as damaged, never past its end.
class RecordFields {
public:
    static void PutNumber(std::string& out, std::uint64_t number);
    static void PutBytes(std::string& out, std::string_view bytes);

    explicit RecordFields(std::string_view in) : m_rest(in) {}
    // False when the next field is not a number of at most most.
    bool Number(std::uint64_t& number, std::uint64_t most);
    bool Bytes(std::string_view& bytes);
    bool AtEnd() const { return m_rest.empty(); }

private:
    std::string_view m_rest;
};
