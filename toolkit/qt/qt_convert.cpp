// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/qt_convert.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPalette>

#include <algorithm>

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

namespace {

// A byte that does not decode stands for itself as a lone low surrogate, U+DC80 to U+DCFF, which
// no decoded text holds: every item's bytes come back when its text is encoded again.
constexpr char16_t EscapeBase = 0xDC00;

bool isEscape(char16_t unit) {
    return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF;
}

#ifndef _WIN32
// Qt takes the system's 8-bit encoding for UTF-8 on Unix; it is decoded here so that a
// byte-order mark stays a character and what does not decode stays bytes.
QString decode(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char lead = at(i);
        if (lead < 0x80) {
            text.append(QChar(lead));
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        char32_t code = lead & (0xFF >> (length + 1));
        bool valid = length > 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (at(i + k) & 0xC0) == 0x80;
            code = (code << 6) | (at(i + k) & 0x3F);
        }
        valid = valid && !(length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) &&
                !(length == 4 && (code < 0x10000 || code > 0x10FFFF));
        if (!valid) {
            text.append(QChar(char16_t(EscapeBase + lead)));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            text.append(QChar(QChar::highSurrogate(code)));
            text.append(QChar(QChar::lowSurrogate(code)));
        } else {
            text.append(QChar(char16_t(code)));
        }
        i += length;
    }
    return text;
}

void encode(const QString& text, qsizetype from, qsizetype to, std::string& out) {
    const QByteArray bytes = QStringView(text).mid(from, to - from).toUtf8();
    out.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
#else
// The ANSI code page: what decodes whole and encodes back to the same bytes is text; any other
// byte stands for itself.
QString decode(std::string_view bytes) {
    QString whole = QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QByteArray back = whole.toLocal8Bit();
    if (std::string_view(back.constData(), static_cast<std::size_t>(back.size())) == bytes)
        return whole;
    QString text;
    for (const char byte : bytes) {
        const QString one = QString::fromLocal8Bit(&byte, 1);
        if (one.size() == 1 && one.toLocal8Bit() == QByteArray(1, byte))
            text.append(one);
        else
            text.append(QChar(char16_t(EscapeBase + static_cast<unsigned char>(byte))));
    }
    return text;
}

void encode(const QString& text, qsizetype from, qsizetype to, std::string& out) {
    const QByteArray bytes = QStringView(text).mid(from, to - from).toString().toLocal8Bit();
    out.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
#endif

} // namespace

QString FromBytes(std::string_view bytes) {
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return decode(bytes);
}

std::string ToBytes(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // The low half of a pair is a character's, not an escaped byte.
        const bool paired = i > 0 && text[i - 1].isHighSurrogate();
        if (isEscape(unit) && !paired) {
            encode(text, run, i, out);
            out.push_back(static_cast<char>(unit - EscapeBase));
            run = i + 1;
        }
    }
    encode(text, run, text.size(), out);
    return out;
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
