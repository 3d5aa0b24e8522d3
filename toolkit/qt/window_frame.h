// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>

class QWidget;

// The frame a top-level window's outer rectangle holds around its client area, as the window
// system counts it: on Windows the whole frame Win32 places and sizes, borders that Windows 10
// and later draw invisible included; elsewhere what Qt knows of the window manager's frame.
// Empty while no frame is known.
QMargins WindowFrameMargins(QWidget* window);
