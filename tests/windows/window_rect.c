// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the Win32 rectangles of the top-level window titled by the argument, as Windows itself
// has them: "window LEFT TOP WIDTH HEIGHT client WIDTH HEIGHT". Exit 1 when there is none.
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    HWND window = FindWindowA(NULL, argv[1]);
    RECT outer, client;
    if (!window || !GetWindowRect(window, &outer) || !GetClientRect(window, &client))
        return 1;
    printf("window %ld %ld %ld %ld client %ld %ld\n", outer.left, outer.top,
           outer.right - outer.left, outer.bottom - outer.top, client.right - client.left,
           client.bottom - client.top);
    return 0;
}
