// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/layout_rules.h"

#include <cstdlib>

int RoundDiv(long long numerator, long long denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const long long magnitude = (2 * std::llabs(numerator) + denominator) / (2 * denominator);
    return static_cast<int>(numerator < 0 ? -magnitude : magnitude);
}

AnchorReference TakeAnchorReference(TRect bounds, int clientWidth, int clientHeight) {
    const int height = bounds.Bottom - bounds.Top;
    return {bounds.Left, bounds.Right - bounds.Left, bounds.Top + height / 2, clientWidth,
            clientHeight};
}

TRect AnchoredBounds(const AnchorReference& reference, int height, int clientWidth,
                     int clientHeight) {
    const int width = clientWidth - (reference.ClientWidth - reference.Width);
    // A reference taken with no client height has no fraction to keep.
    const int centre = reference.ClientHeight > 0
                           ? RoundDiv(1LL * reference.Centre * clientHeight, reference.ClientHeight)
                           : reference.Centre;
    const int top = centre - height / 2;
    return {reference.Left, top, reference.Left + width, top + height};
}

TRect ScaledBounds(TRect bounds, int numerator, int denominator) {
    auto scale = [&](int value) { return RoundDiv(1LL * value * numerator, denominator); };
    return {scale(bounds.Left), scale(bounds.Top), scale(bounds.Right), scale(bounds.Bottom)};
}
