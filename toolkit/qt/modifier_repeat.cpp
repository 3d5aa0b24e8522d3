// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/modifier_repeat.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <QWidget>

namespace {

// Reads X's repeat delay and interval; false where the program does not run on X. Defined last,
// as X's headers define names that clash with Qt's.
bool readSystemRepeat(int& delay, int& interval);

bool isModifier(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt;
}

} // namespace

ModifierRepeat::ModifierRepeat(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ModifierRepeat::repeat);
    const int rate = QGuiApplication::styleHints()->keyboardAutoRepeatRate();
    if (rate > 0)
        m_interval = 1000 / rate;
    readSystemRepeat(m_delay, m_interval);
    QCoreApplication::instance()->installEventFilter(this);
}

bool ModifierRepeat::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Each key event passes here once per widget it travels through; only the system's own
        // count, not the repeats made here.
        if (!event->spontaneous() || !watched->isWidgetType())
            break;
        if (isModifier(key->key()) && !key->isAutoRepeat()) {
            if (m_key == key->key() && m_timer.isActive())
                break;
            m_key = key->key();
            m_modifiers = key->modifiers();
            m_timer.start(m_delay);
        } else {
            // Another key, or the system repeating the modifier itself.
            stop();
        }
        break;
    }
    case QEvent::KeyRelease:
        if (event->spontaneous() && static_cast<QKeyEvent*>(event)->key() == m_key)
            stop();
        break;
    case QEvent::ApplicationDeactivate:
    case QEvent::WindowDeactivate:
        stop();
        break;
    default:
        break;
    }
    return false;
}

void ModifierRepeat::repeat() {
    if (!m_key)
        return;
    m_timer.start(m_interval);
    if (QWidget* focused = QApplication::focusWidget()) {
        QKeyEvent press(QEvent::KeyPress, m_key, m_modifiers, QString(), true);
        QApplication::sendEvent(focused, &press);
    }
}

void ModifierRepeat::stop() {
    m_key = 0;
    m_timer.stop();
}

#if __has_include(<X11/XKBlib.h>)
#include <X11/XKBlib.h>

namespace {
bool readSystemRepeat(int& delay, int& interval) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    unsigned xDelay = 0, xInterval = 0;
    if (!x11 || !x11->display() ||
        !XkbGetAutoRepeatRate(x11->display(), XkbUseCoreKbd, &xDelay, &xInterval))
        return false;
    delay = static_cast<int>(xDelay);
    interval = static_cast<int>(xInterval);
    return true;
}
} // namespace
#else
namespace {
bool readSystemRepeat(int&, int&) {
    return false;
}
} // namespace
#endif
