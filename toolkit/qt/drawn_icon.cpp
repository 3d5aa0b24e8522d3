// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/drawn_icon.h"

#include "toolkit/qt/qt_convert.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <utility>

DrawnIcon::DrawnIcon(std::vector<TIconRect> shapes, QList<QSize> sizes)
    : m_shapes(std::move(shapes)), m_sizes(std::move(sizes)) {}

void DrawnIcon::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) {
    const int side = std::min(rect.width(), rect.height());
    if (side > 0)
        painter->drawImage(rect.topLeft(), draw(side));
}

QPixmap DrawnIcon::pixmap(const QSize& size, QIcon::Mode, QIcon::State) {
    const int side = std::min(size.width(), size.height());
    return side > 0 ? QPixmap::fromImage(draw(side)) : QPixmap();
}

QSize DrawnIcon::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    const int side = std::min(size.width(), size.height());
    return {side, side};
}

QList<QSize> DrawnIcon::availableSizes(QIcon::Mode, QIcon::State) {
    return m_sizes;
}

QIconEngine* DrawnIcon::clone() const {
    return new DrawnIcon(m_shapes, m_sizes);
}

QString DrawnIcon::key() const {
    return QStringLiteral("DrawnIcon");
}

QImage DrawnIcon::draw(int side) const {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::black);
    const double scale = side / 32.0;
    for (const TIconRect& shape : m_shapes) {
        // Halves round inwards on both sides, so that a one-unit line survives at 16 pixels.
        const int left = static_cast<int>(shape.Left * scale + 0.5);
        const int top = static_cast<int>(shape.Top * scale + 0.5);
        const int right =
            std::max(left + 1, static_cast<int>(std::ceil(shape.Right * scale - 0.5)));
        const int bottom =
            std::max(top + 1, static_cast<int>(std::ceil(shape.Bottom * scale - 0.5)));
        const QRgb colour = ToQColor(shape.Color).rgb();
        for (int y = top; y < std::min(bottom, side); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(line + left, line + std::min(right, side), colour);
        }
    }
    return image;
}
