// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/form.h"

#include <memory>

class QTimer;

// A repeating timer, armed as soon as it has an interval, is enabled and has a tick handler.
class TTimer : public TComponent {
public:
    explicit TTimer(TForm* owner);
    ~TTimer() override;

    int Interval() const { return m_interval; }
    void SetInterval(int interval);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    void SetOnTimer(TNotifyEvent handler);
    bool Armed() const;
    // Delivers one tick now, as the system would when the interval is up.
    void Tick();

private:
    friend class ToolkitTesting;
    static bool s_exhausted;
    void Update();

    std::unique_ptr<QTimer> m_timer;
    int m_interval = 1000;
    bool m_enabled = true;
    TNotifyEvent m_onTimer;
};
