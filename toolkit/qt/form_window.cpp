// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/form_window.h"

#include "toolkit/application.h"
#include "toolkit/form.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>

FormWindow::FormWindow(TForm* form) : m_form(form) {}

bool FormWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate)
        m_form->FrameKnown();
    return handled;
}

void FormWindow::WatchFirstPaint() {
    if (QWindow* handle = windowHandle())
        handle->installEventFilter(this);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // Queued, so that it runs after the paint this exposure brings and its flush.
        QMetaObject::invokeMethod(
            this, [this] { m_form->FirstPainted(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_form->ClientResized();
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (Application)
        Application->Terminate();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the window itself, with no control focused, do nothing.
    event->accept();
}
