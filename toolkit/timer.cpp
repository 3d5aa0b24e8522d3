// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/timer.h"

#include "toolkit/application.h"

#include "tasks/exceptions.h"

#include <QTimer>

bool TTimer::s_exhausted = false;

TTimer::TTimer(TForm* owner) : TComponent(owner), m_timer(std::make_unique<QTimer>()) {
    m_timer->setTimerType(Qt::PreciseTimer);
    // Queued, so the handler runs outside the timer's own firing: Qt fires no timer again while
    // its firing is under way, and a tick's report must not hold back the ticks after it.
    QObject::connect(
        m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { Tick(); }, Qt::QueuedConnection);
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int interval) {
    m_interval = interval;
    Update();
}

void TTimer::SetEnabled(bool enabled) {
    m_enabled = enabled;
    Update();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
    m_onTimer = std::move(handler);
    Update();
}

bool TTimer::Armed() const {
    return m_timer->isActive();
}

void TTimer::Tick() {
    CallHandler(m_onTimer, this);
}

void TTimer::Update() {
    m_timer->stop();
    if (m_interval <= 0 || !m_enabled || !m_onTimer)
        return;
    if (TTimer::s_exhausted)
        throw EOutOfResources("Not enough timers available");
    m_timer->start(m_interval);
}
