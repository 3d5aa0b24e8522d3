// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/drag_object.h"

#include "toolkit/application.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/list_box.h"
#include "toolkit/qt/list_box_view.h"

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

namespace {

// 32 x 32, black and white on a transparent background.
const char* const DragCursorImage[] = {"32 32 3 1",
                                       "  c None",
                                       "k c #000000",
                                       "w c #FFFFFF",
                                       "k                               ",
                                       "kk                              ",
                                       "kwk                             ",
                                       "kwwk                            ",
                                       "kwwwk                           ",
                                       "kwwwwk                          ",
                                       "kwwwwwk                         ",
                                       "kwwwwwwk                        ",
                                       "kwwwwwwwk                       ",
                                       "kwwwwwwwwk                      ",
                                       "kwwwwwwwwwk                     ",
                                       "kwwwwwwkkkkk                    ",
                                       "kwwwkwk                         ",
                                       "kwwk kwk                        ",
                                       "kwk  kwk                        ",
                                       "kk    kwk                       ",
                                       "k     kwk                       ",
                                       "       kwk                      ",
                                       "       kkk                      ",
                                       "                                ",
                                       "            kkkkkkkkkkkkkk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kkkkkkkkkkkkkk      ",
                                       "                                ",
                                       "                                ",
                                       "                                "};

const char* const NoDropCursorImage[] = {"32 32 3 1",
                                         "  c None",
                                         "k c #000000",
                                         "w c #FFFFFF",
                                         "                                ",
                                         "               w                ",
                                         "          wwwwwkwwwww           ",
                                         "        wwkkkkkkkkkkkww         ",
                                         "       wwkkkkkkkkkkkkkww        ",
                                         "      wkkkkkkkkkkkkkkkkkw       ",
                                         "     wkkkkkkkkkkkkkkkkkkkw      ",
                                         "    wkkkkkkwwwwwwwwwkkkkkkw     ",
                                         "   wwkkkkkww      wkkkkkkkww    ",
                                         "   wkkkkkw       wkkkkkkkkkw    ",
                                         "  wkkkkkw       wkkkkkkkkkkkw   ",
                                         "  wkkkkww      wkkkkkkkwkkkkw   ",
                                         "  wkkkkw      wkkkkkkkwwkkkkw   ",
                                         "  wkkkkw     wkkkkkkkw wkkkkw   ",
                                         "  wkkkkw    wkkkkkkkw  wkkkkw   ",
                                         " wkkkkkw   wkkkkkkkw   wkkkkkw  ",
                                         "  wkkkkw  wkkkkkkkw    wkkkkw   ",
                                         "  wkkkkw wkkkkkkkw     wkkkkw   ",
                                         "  wkkkkwwkkkkkkkw      wkkkkw   ",
                                         "  wkkkkwkkkkkkkw      wwkkkkw   ",
                                         "  wkkkkkkkkkkkw       wkkkkkw   ",
                                         "   wkkkkkkkkkw       wkkkkkw    ",
                                         "   wwkkkkkkkw      wwkkkkkww    ",
                                         "    wkkkkkkwwwwwwwwwkkkkkkw     ",
                                         "     wkkkkkkkkkkkkkkkkkkkw      ",
                                         "      wkkkkkkkkkkkkkkkkkw       ",
                                         "       wwkkkkkkkkkkkkkww        ",
                                         "        wwkkkkkkkkkkkww         ",
                                         "          wwwwwkwwwww           ",
                                         "               w                ",
                                         "                                ",
                                         "                                "};

// The two cursors a drag shows: crDrag while the target under the pointer accepts the drop,
// crNoDrop while it refuses or there is none.
QCursor dragCursor() {
    static const QCursor cursor(QPixmap(DragCursorImage), 0, 0);
    return cursor;
}

QCursor noDropCursor() {
    static const QCursor cursor(QPixmap(NoDropCursorImage), 2, 2);
    return cursor;
}

} // namespace

DragObject::DragObject() {
    m_blockedRelease.setInterval(15);
    connect(&m_blockedRelease, &QTimer::timeout, this, &DragObject::CheckBlockedRelease);
}

DragObject& DragObject::Instance() {
    static QPointer<DragObject> instance;
    if (!instance) {
        instance = new DragObject;
        instance->setParent(QCoreApplication::instance());
    }
    return *instance;
}

bool DragObject::Owns(const QWidget* grabber) {
    const DragObject& drag = Instance();
    return drag.m_phase != Phase::Idle && grabber == drag.m_grabber;
}

void DragObject::Arm(TListBox* source, QPoint screen) {
    if (m_phase != Phase::Idle)
        return;
    m_source = source;
    m_armedAt = m_dropAt = screen;
    m_target = nullptr;
    m_phase = Phase::Armed;
    m_grabber = source->View()->viewport();
    m_grabber->grabMouse();
    QCoreApplication::instance()->installEventFilter(this);
    m_blockedRelease.start();
}

void DragObject::CheckBlockedRelease() {
    // A report's modal loop keeps the release from the window it happens over, but Qt still
    // records the buttons: a drag outlives a report, and its release must still end it.
    if (m_phase == Phase::Idle || !QApplication::activeModalWidget())
        return;
    if (!(QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton)))
        End(true, QCursor::pos());
}

void DragObject::Cancel() {
    if (m_phase != Phase::Idle)
        Release();
}

bool DragObject::eventFilter(QObject* watched, QEvent* event) {
    if (m_phase == Phase::Idle || !watched->isWidgetType())
        return false;
    if (QWidget::mouseGrabber() != m_grabber) {
        // Someone else has taken the pointer: the drag ends as if cancelled.
        End(false, QCursor::pos());
        return false;
    }
    // Keys meant for an open report reach it; Escape alone belongs to the drag wherever it goes.
    const QWidget* report = QApplication::activeModalWidget();
    const bool forReport =
        report && (watched == report || report->isAncestorOf(static_cast<QWidget*>(watched)));
    switch (event->type()) {
    case QEvent::MouseMove:
        Move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
            End(true, mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return !forReport || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            End(false, QCursor::pos());
            return true;
        }
        return !forReport;
    default:
        return false;
    }
}

void DragObject::Move(QPoint screen) {
    if (m_phase == Phase::Armed) {
        if (std::abs(screen.x() - m_armedAt.x()) < Threshold &&
            std::abs(screen.y() - m_armedAt.y()) < Threshold)
            return;
        m_phase = Phase::Active;
    }
    TObject* target = TargetAt(screen);
    if (target != m_target) {
        if (m_target)
            Ask(m_target, screen, TDragState::dsDragLeave);
        m_target = target;
        if (m_target)
            Ask(m_target, screen, TDragState::dsDragEnter);
    }
    m_dropAt = screen;
    const bool accept = m_target && Ask(m_target, screen, TDragState::dsDragMove);
    if (m_phase != Phase::Active)
        return; // a handler's report may have ended the drag meanwhile
    const QCursor cursor = accept ? dragCursor() : noDropCursor();
    if (!m_cursorSet)
        QGuiApplication::setOverrideCursor(cursor);
    else
        QGuiApplication::changeOverrideCursor(cursor);
    m_cursorSet = true;
}

void DragObject::End(bool release, QPoint screen) {
    if (release && m_phase == Phase::Active && screen != m_dropAt)
        Move(screen);
    if (m_phase == Phase::Idle)
        return;
    TListBox* source = m_source;
    TObject* target = m_target;
    const bool drop = release && m_phase == Phase::Active && target &&
                      Ask(target, m_dropAt, TDragState::dsDragLeave);
    const QPoint dropAt = m_dropAt;
    Release();
    if (drop) {
        auto* control = static_cast<TControl*>(target);
        control->DragDrop(source, control->ScreenToClient({dropAt.x(), dropAt.y()}));
    } else {
        const TPoint client = source->ScreenToClient({screen.x(), screen.y()});
        source->View()->ClickAt(QPoint(client.X, client.Y));
    }
}

TObject* DragObject::TargetAt(QPoint screen) const {
    const QWidget* widget = QApplication::widgetAt(screen);
    if (!widget || !Application)
        return nullptr;
    for (TForm* form : Application->Forms())
        if (widget->window() == form->Window()) {
            TControl* control = form->ControlOf(widget);
            return control ? static_cast<TObject*>(control) : form;
        }
    return nullptr;
}

bool DragObject::Ask(TObject* target, QPoint screen, TDragState state) const {
    auto* control = dynamic_cast<TControl*>(target);
    if (!control)
        return false; // the form itself has no drag-over handler
    return control->DragOver(m_source, control->ScreenToClient({screen.x(), screen.y()}), state);
}

void DragObject::Release() {
    m_phase = Phase::Idle;
    m_blockedRelease.stop();
    m_target = nullptr;
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_grabber && QWidget::mouseGrabber() == m_grabber)
        m_grabber->releaseMouse();
    m_grabber = nullptr;
    if (m_cursorSet)
        QGuiApplication::restoreOverrideCursor();
    m_cursorSet = false;
}
