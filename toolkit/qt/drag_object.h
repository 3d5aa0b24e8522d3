// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include "toolkit/types.h"

class QWidget;
class TListBox;
class TObject;

// The one drag of the program: armed by a left press on a list, active once the pointer has moved
// 5 pixels on either axis, ended by a button release, Escape or the loss of the pointer. While it
// lasts it holds the pointer and every pointer and key event goes to it, but the event loop runs
// on, timer and reports included.
class DragObject : public QObject {
public:
    enum class Phase { Idle, Armed, Active };
    static constexpr int Threshold = 5;

    DragObject();
    static DragObject& Instance();
    static bool Owns(const QWidget* grabber);

    Phase CurrentPhase() const { return m_phase; }
    TListBox* Source() const { return m_phase == Phase::Idle ? nullptr : m_source; }
    TObject* Target() const { return m_target; }
    void Arm(TListBox* source, QPoint screen);
    void Cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Move(QPoint screen);
    void End(bool release, QPoint screen);
    TObject* TargetAt(QPoint screen) const;
    bool Ask(TObject* target, QPoint screen, TDragState state) const;
    void Release();
    void CheckBlockedRelease();

    Phase m_phase = Phase::Idle;
    TListBox* m_source = nullptr;
    QPointer<QWidget> m_grabber;
    TObject* m_target = nullptr;
    QPoint m_armedAt;
    QPoint m_dropAt;
    bool m_cursorSet = false;
    QTimer m_blockedRelease;
};
