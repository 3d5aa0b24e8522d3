// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// A seeded generator whose draws are the same on every standard library (the distributions of
// <random> are not), so that a seed names one run everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed);

    std::uint64_t Next();
    // In [0, n); n > 0.
    std::uint64_t Below(std::uint64_t n) { return Next() % n; }
    // In [low, high].
    std::int64_t Between(std::int64_t low, std::int64_t high);
    // True with the chance percent in 100.
    bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }
    // An independent generator for one part of the run, so that a change in how often one part
    // draws leaves the others' draws as they were.
    Random Split();
    // Seven capitals and digits, as a device names itself.
    std::string DeviceId();

private:
    std::uint64_t m_state;
};
