// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the main window on an offscreen screen of the density given and prints where everything
// went: "window X Y W H ratio R edit L T W H font P list font P row H edge E", E 1 when the sunken
// edge's two lines each cover whole device pixels on the left and at the top, and the number of
// sizes the window icon comes in.
#include "toolkit/application.h"
#include "ui/unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const std::string config = std::string(argv[2]) + "/screen.json";
    std::ofstream(config) << "{ \"screens\": [ { \"name\": \"probe\", \"x\": 0, \"y\": 0, "
                             "\"width\": 1600, \"height\": 1200, \"logicalDpi\": "
                          << argv[1] << ", \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    if (chdir(argv[2]) != 0)
        return 2;
    TApplication application(argv[0]);
    Application->CreateForm(Form1);
    Form1->Show();
    // Until the window has been painted and its icon has every size, or two seconds.
    QElapsedTimer waited;
    waited.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (Form1->Window()->windowIcon().availableSizes().size() < 6 && waited.elapsed() < 2000);
    const QWidget* window = Form1->Window();
    const auto* edit = static_cast<const QLineEdit*>(Form1->Edit1->Widget());
    // The edge as drawn, in device pixels: each logical line covers `ratio` of them.
    const QImage box = const_cast<QLineEdit*>(edit)->grab().toImage();
    const int ratio = qRound(box.devicePixelRatio()), mid = box.height() / 2;
    const QRgb dark = QApplication::palette().color(QPalette::Dark).rgb();
    const QRgb shadow = QApplication::palette().color(QPalette::Shadow).rgb();
    bool even = true;
    for (int i = 0; i < 2 * ratio; ++i) {
        const QRgb want = i < ratio ? dark : shadow;
        even = even && box.pixel(i, mid) == want && box.pixel(box.width() / 2, i) == want;
    }
    std::printf("window %d %d %d %d ratio %.2f edit %d %d %d %d font %d list font %d row %d "
                "edge %d icons %d\n",
                window->frameGeometry().x(), window->frameGeometry().y(),
                window->frameGeometry().width(), window->frameGeometry().height(),
                window->devicePixelRatioF(), edit->x(), edit->y(), edit->width(), edit->height(),
                edit->font().pixelSize(), Form1->ListBox1->Widget()->font().pixelSize(),
                Form1->ListBox1->ItemHeight(), even ? 1 : 0,
                static_cast<int>(window->windowIcon().availableSizes().size()));
    delete Form1;
    return 0;
}
