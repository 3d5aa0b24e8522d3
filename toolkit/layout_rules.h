// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/types.h"

// Integer division rounding halves away from zero.
int RoundDiv(long long numerator, long long denominator);

// Where a control anchored left and right, and to neither top nor bottom, goes when the client
// area changes: its left edge stays, its right margin stays, its centre keeps its fraction of the
// client height.
struct AnchorReference {
    int Left = 0, Width = 0, Centre = 0, ClientWidth = 0, ClientHeight = 0;
};
AnchorReference TakeAnchorReference(TRect bounds, int clientWidth, int clientHeight);
TRect AnchoredBounds(const AnchorReference& reference, int height, int clientWidth,
                     int clientHeight);

// Scales a control's edges by numerator / denominator, each product rounded.
TRect ScaledBounds(TRect bounds, int numerator, int denominator);
