// SPDX-License-Identifier: GPL-3.0-or-later
// The least Qt Widgets window that shows one line of text, in the list's font: what any window
// with text pays at start-up for the font system and a first line drawn.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("One line of text"));
    QFont font(QStringLiteral("Georgia"));
    font.setPixelSize(32);
    window.setFont(font);
    window.resize(698, 477);
    window.show();
    return application.exec();
}
