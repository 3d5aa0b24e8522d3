// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/error_report.h"

#include "toolkit/drag_object.h"
#include "toolkit/qt_convert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

void showBox(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    // A message is text, whatever it holds: a folder named "<i>" shows as typed.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

void ShowErrorReport(const std::string& caption, const std::string& text) {
    // A window holding the pointer gives it up, except a drag, which outlives the report.
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber && !DragObject::Owns(grabber))
        grabber->releaseMouse();

    QPointer<QWidget> focused = QApplication::focusWidget();
    QPointer<QWidget> active = QApplication::activeWindow();
    showBox(active, FromBytes(caption), FromBytes(text));
    if (active && active->isVisible())
        active->activateWindow();
    if (focused && focused->isVisible() && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
}

void ShowFatalReport(const std::string& text) {
    showBox(nullptr, QStringLiteral("Application Error"), FromBytes(text));
}
