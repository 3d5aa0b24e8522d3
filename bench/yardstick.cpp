// SPDX-License-Identifier: GPL-3.0-or-later
// The least Qt Widgets program that shows a window: what start-up time and memory are measured
// against.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(698, 477);
    window.show();
    return application.exec();
}
