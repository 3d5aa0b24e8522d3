// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/caret_sleep.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The system's own time, where it has one to give; GTK's default otherwise, which Qt does not
// read from the desktop's settings.
int blinkTimeoutMs() {
#ifdef _WIN32
#ifndef SPI_GETCARETTIMEOUT
#define SPI_GETCARETTIMEOUT 0x2022
#endif
    DWORD timeout = 0;
    if (::SystemParametersInfoW(SPI_GETCARETTIMEOUT, 0, &timeout, 0) && timeout > 0)
        return static_cast<int>(timeout);
    return 5000;
#else
    return 10000;
#endif
}

} // namespace

CaretSleep::CaretSleep(QWidget* edit)
    : QObject(edit), m_flashTime(QGuiApplication::styleHints()->cursorFlashTime()) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(blinkTimeoutMs());
    connect(&m_timer, &QTimer::timeout, this, &CaretSleep::sleep);
    edit->installEventFilter(this);
    // A user who turned blinking off has nothing to sleep.
    if (m_flashTime > 0 && edit->hasFocus())
        m_timer.start();
}

CaretSleep::~CaretSleep() {
    if (m_asleep)
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}

bool CaretSleep::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
        wake();
        break;
    case QEvent::FocusOut:
        m_timer.stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretSleep::wake() {
    if (m_flashTime <= 0)
        return;
    if (m_asleep) {
        m_asleep = false;
        // The entry box follows the style hint at once: its caret shows and blinks again.
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
    }
    m_timer.start();
}

void CaretSleep::sleep() {
    m_asleep = true;
    // With no flash time the caret stands still, shown.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}
