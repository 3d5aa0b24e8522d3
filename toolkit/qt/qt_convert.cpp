// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/qt_convert.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPalette>

QColor ToQColor(TColor color) {
    if (color == clBtnFace)
        return QApplication::palette().color(QPalette::Button);
    if (color == clWindowText)
        return QApplication::palette().color(QPalette::WindowText);
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QFont ToQFont(const TFont& font) {
    QFont result;
    const bool serif = font.Name == "Georgia";
    result.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    // Where the face is missing, the closest one with Cyrillic is asked for by name: a missing
    // family sends Qt on a slow search for substitutes.
    const QString name = QString::fromStdString(font.Name);
    if (QFontDatabase::hasFamily(name))
        result.setFamily(name);
    else
        result.setFamilies(serif ? QStringList{"DejaVu Serif", "Liberation Serif"}
                                 : QStringList{"DejaVu Sans", "Liberation Sans"});
    if (font.Height < 0)
        result.setPixelSize(-font.Height);
    else if (font.Height > 0)
        result.setPixelSize(font.Height);
    return result;
}

QString FromBytes(std::string_view bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

WORD VirtualKey(const QKeyEvent& event) {
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<WORD>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    // Punctuation has codes of its own (0xBA on), well away from the command keys.
    static constexpr struct {
        int qt;
        WORD vk;
    } Keys[] = {
        {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},      {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Semicolon, 0xBA},
        {Qt::Key_Colon, 0xBA},         {Qt::Key_Equal, 0xBB},       {Qt::Key_Plus, 0xBB},
        {Qt::Key_Comma, 0xBC},         {Qt::Key_Less, 0xBC},        {Qt::Key_Minus, 0xBD},
        {Qt::Key_Underscore, 0xBD},    {Qt::Key_Period, 0xBE},      {Qt::Key_Greater, 0xBE},
        {Qt::Key_Slash, 0xBF},         {Qt::Key_Question, 0xBF},
    };
    for (const auto& entry : Keys)
        if (entry.qt == key)
            return entry.vk;
    return 0xFF;
}

TShiftState ShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    const auto bit = [](bool on, TShiftState flag) { return on ? flag : TShiftState(0); };
    return bit(modifiers & Qt::ShiftModifier, ssShift) | bit(modifiers & Qt::AltModifier, ssAlt) |
           bit(modifiers & Qt::ControlModifier, ssCtrl) | bit(buttons & Qt::LeftButton, ssLeft) |
           bit(buttons & Qt::RightButton, ssRight) | bit(buttons & Qt::MiddleButton, ssMiddle);
}

bool IsFocusKey(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) &&
           !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
