// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/window_frame.h"

#include <QWidget>
#include <QWindow>

#ifdef _WIN32
#include <windows.h>
#endif

QMargins WindowFrameMargins(QWidget* window) {
    if (!window->windowHandle())
        return {};
#ifdef _WIN32
    // Qt's own margins leave out the invisible borders, which GetWindowRect and SetWindowPos
    // count; the window's styles give the whole frame at its screen's density.
    const HWND handle = reinterpret_cast<HWND>(window->winId());
    RECT frame{0, 0, 0, 0};
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(handle, GWL_STYLE));
    const auto extended = static_cast<DWORD>(::GetWindowLongPtrW(handle, GWL_EXSTYLE));
    if (!::AdjustWindowRectExForDpi(&frame, style, FALSE, extended, ::GetDpiForWindow(handle)))
        return window->windowHandle()->frameMargins();
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    return QMargins(qRound(-frame.left / ratio), qRound(-frame.top / ratio),
                    qRound(frame.right / ratio), qRound(frame.bottom / ratio));
#else
    return window->windowHandle()->frameMargins();
#endif
}
