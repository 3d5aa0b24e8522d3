// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class TForm;

// The Qt window behind a form: reports client resizes, and turns a close request into the end of
// the program.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form);
    // Tells the form once the window has first been drawn on screen (after show()).
    void WatchFirstPaint();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TForm* m_form;
};
