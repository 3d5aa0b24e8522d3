// SPDX-License-Identifier: GPL-3.0-or-later
// The window's widgets and nothing of the program: an empty list view in the list's font over
// black, and an entry box in the larger font, white on dark red, at the stored sizes. What those
// widgets alone cost at start-up, the floor under the program's own start.
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(698, 477);
    QStringListModel model;
    QListView list(&window);
    list.setModel(&model);
    list.setGeometry(0, 0, 698, 477);
    QFont listFont(QStringLiteral("Georgia"));
    listFont.setPixelSize(32);
    list.setFont(listFont);
    QPalette listColours = list.palette();
    listColours.setColor(QPalette::Base, Qt::black);
    listColours.setColor(QPalette::Text, QColor(0xC0, 0xC0, 0xC0));
    list.setPalette(listColours);
    QLineEdit entry(&window);
    entry.setGeometry(40, 250, 617, 80);
    QFont entryFont(QStringLiteral("Georgia"));
    entryFont.setPixelSize(64);
    entry.setFont(entryFont);
    QPalette entryColours = entry.palette();
    entryColours.setColor(QPalette::Base, QColor(0x80, 0, 0));
    entryColours.setColor(QPalette::Text, Qt::white);
    entry.setPalette(entryColours);
    entry.setFocus();
    window.show();
    return application.exec();
}
