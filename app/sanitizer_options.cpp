// SPDX-License-Identifier: GPL-3.0-or-later
// Sanitizer builds only: what the leak checker should not count, and how undefined behaviour ends
// a run. Fontconfig's caches and the session bus connection live as long as the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdbus-1\n";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
