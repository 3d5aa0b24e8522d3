// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

// The small value types, key codes and event signatures that forms and their handlers share.
using WORD = std::uint16_t;
using TColor = std::uint32_t; // 0x00BBGGRR

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = 0xFF00000F; // the system's button-face colour
constexpr TColor clWindowText = 0xFF000008;

// One rectangle of an icon drawn from shapes, on a 32 x 32 grid: left and top in, right and
// bottom out.
struct TIconRect {
    int Left, Top, Right, Bottom;
    TColor Color;
};

// windows.h defines the character sets and key codes as macros of these same values.
#ifndef DEFAULT_CHARSET
constexpr int DEFAULT_CHARSET = 1;
constexpr int RUSSIAN_CHARSET = 204;
#endif

#ifndef VK_RETURN
constexpr WORD VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
               VK_MENU = 18, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
               VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
               VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112;
#endif

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Contains(TPoint p) const {
        return Left <= p.X && p.X < Right && Top <= p.Y && p.Y < Bottom;
    }
    bool operator==(const TRect&) const = default;
};

struct TFont {
    std::string Name;
    int Height = 0; // negative: the characters' own height in pixels
    int Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
};

using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                      ssDouble = 64;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum class TDragMode { dmManual, dmAutomatic };
enum class TAlign { alNone, alClient };

using TAnchors = unsigned;
constexpr TAnchors akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;

// Binds a handler method of a form to an event.
template <class Form, class... Args> auto Bind(Form* form, void (Form::*handler)(Args...)) {
    return [form, handler](Args... args) { (form->*handler)(std::forward<Args>(args)...); };
}
