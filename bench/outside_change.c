// SPDX-License-Identifier: GPL-3.0-or-later
/* How soon a to-do list shows a change that another program made to its file: starts the list
 * program, waits until X maps its window and it has settled, then COUNT times puts a line into
 * the file (written beside it and renamed over it, as a second copy or a sync service does) and
 * polls a rectangle of the window's pixels until it changes. Prints each time in milliseconds.
 * The line goes first, so that it shows in the top rows however long the list is.
 * Usage: outside_change FILE LINE-END X Y W H COUNT PROGRAM [ARGS...]
 * LINE-END is "crlf" or "lf"; X Y W H is the rectangle in the window, clear of any caret. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static unsigned long checksum(Display* display, Window window, int x, int y, int w, int h) {
    XImage* image = XGetImage(display, window, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    unsigned long sum = 1469598103934665603ul;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            sum = (sum ^ XGetPixel(image, col, row)) * 1099511628211ul;
    XDestroyImage(image);
    return sum;
}

static void prepend(const char* file, const char* line, const char* end) {
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.outside", file);
    FILE* in = fopen(file, "rb");
    FILE* out = fopen(temporary, "wb");
    fprintf(out, "%s%s", line, end);
    if (in) {
        char buffer[65536];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, in)) > 0)
            fwrite(buffer, 1, got, out);
        fclose(in);
    }
    fclose(out);
    rename(temporary, file);
}

int main(int argc, char** argv) {
    if (argc < 9) {
        fprintf(stderr, "usage: outside_change FILE LINE-END X Y W H COUNT PROGRAM [ARGS...]\n");
        return 2;
    }
    const char* file = argv[1];
    const char* end = strcmp(argv[2], "lf") == 0 ? "\n" : "\r\n";
    const int x = atoi(argv[3]), y = atoi(argv[4]), w = atoi(argv[5]), h = atoi(argv[6]);
    const int count = atoi(argv[7]);
    Display* display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    alarm(120);
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[8], argv + 8);
        _exit(127);
    }
    Window window = 0;
    while (!window) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect)
            window = event.xmap.window;
    }
    sleep(3);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned long before = checksum(display, window, x, y, w, h);
        char line[64];
        snprintf(line, sizeof line, "outside change %d", i + 1);
        const double start = now_ms();
        prepend(file, line, end);
        double shown = -1;
        while (now_ms() - start < 15000) {
            if (checksum(display, window, x, y, w, h) != before) {
                shown = now_ms() - start;
                break;
            }
            usleep(2000);
        }
        if (shown < 0)
            ++failures;
        printf("%.1f\n", shown);
        fflush(stdout);
        usleep(600000);
    }
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    return failures ? 3 : 0;
}
