// The least Qt window that measures one font before it shows: what any window drawing text pays
// at start-up for the font system, for comparison with the plain yardstick.
#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(698, 477);
    QFont font;
    font.setPixelSize(32);
    window.setMinimumHeight(QFontMetrics(font).height());
    window.show();
    return application.exec();
}
