// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/error_report.h"

#include "toolkit/qt/drag_object.h"
#include "toolkit/qt/qt_convert.h"

#include "tasks/path_names.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <cstdio>

namespace {

// Builds the texts of error reports and shows them in a modal critical box that blocks until it is
// dismissed. ShowErrorReport wraps the box in steps that release a mouse grab and then restore the
// active window and focus, while ShowFatalReport shows it without an owner. The remaining
// functions just compose strings.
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

    // The box runs an event loop in which either widget may be destroyed; a QPointer then turns
    // null and the restoring below is skipped.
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

std::string ErrorReportText(const std::string& message) {
    // Letters, digits and bytes from 0x80 up sort above '.', so "Disk full" gains a period while
    // "Stop!" stays as it is. Without the unsigned cast, high bytes could compare as negative.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

std::string FatalReportText(const std::string& className, const std::string& module,
                            const void* address, const std::string& message) {
    char location[16];
    // Keeps the low 32 bits as eight hex digits; a null address prints 00000000.
    std::snprintf(location, sizeof location, "%08X",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(address)));
    // Unlike ErrorReportText, this exempts just a final period: "Stop!" becomes "Stop!.".
    const char* period = !message.empty() && message.back() != '.' ? "." : "";
    return "Exception " + className + " in module " + module + " at " + location + ".\r\n" +
           message + period + "\r\n";
}

std::string ApplicationTitleFor(const std::string& exePath) {
    std::string title = ExtractFileName(exePath);
    // Cuts at the first dot, so "my.tool.exe" gives "my"; without a dot the whole name stays.
    title = title.substr(0, title.find('.'));
    // Starting at 1 keeps the first letter's case: "LISTER" becomes "Lister".
    for (size_t i = 1; i < title.size(); ++i)
        if (title[i] >= 'A' && title[i] <= 'Z')
            title[i] = static_cast<char>(title[i] - 'A' + 'a');
    return title;
}
