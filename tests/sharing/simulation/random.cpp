// SPDX-License-Identifier: GPL-3.0-or-later
#include "random.h"

Random::Random(std::uint64_t seed) : m_state(seed ^ 0x5DEECE66DULL) {}

std::uint64_t Random::Next() {
    // splitmix64.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::int64_t Random::Between(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(high - low + 1)));
}

Random Random::Split() {
    return Random(Next());
}

std::string Random::DeviceId() {
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    std::string id;
    for (int i = 0; i < 7; ++i)
        id += Alphabet[Below(32)];
    return id;
}
