// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/types.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <string>
#include <string_view>

class QKeyEvent;

// Conversions between the form's own values and Qt's.
QColor ToQColor(TColor color);
QFont ToQFont(const TFont& font);
// Items are bytes in the system's 8-bit encoding, converted so that ToBytes(FromBytes(b)) == b for
// any bytes: what does not decode is kept as it is and shows as a replacement mark.
QString FromBytes(std::string_view bytes);
std::string ToBytes(const QString& text);
WORD VirtualKey(const QKeyEvent& event);
TShiftState ShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
// Tab and Shift+Tab without Ctrl or Alt move the focus and never reach a handler.
bool IsFocusKey(const QKeyEvent& event);
