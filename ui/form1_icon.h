// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/types.h"

// The window icon's rectangles on a 32 x 32 grid over black, drawn in order at every size
// (data/icons/make_icons.py writes this and draws the icon theme's files from the same).
inline constexpr TIconRect Form1Icon[] = {
    {0, 0, 32, 32, clSilver},  {1, 1, 31, 31, clBlack},   {5, 5, 27, 6, clSilver},
    {5, 9, 21, 10, clSilver},  {3, 13, 29, 20, clMaroon}, {6, 16, 23, 17, clWhite},
    {5, 24, 27, 25, clSilver}, {5, 28, 27, 29, clSilver},
};
