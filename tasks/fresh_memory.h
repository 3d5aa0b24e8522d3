// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// Asks the system to back a freshly allocated buffer with memory in one call, before it is first
// written. A large list's buffers would otherwise take one page fault per page as they fill, and
// faults are dear under virtual machines. Only a hint: where the system cannot, nothing happens.
void PrepareForWriting(void* data, std::size_t size);
