// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/types.h"

#include <QIconEngine>

#include <vector>

// An icon of rectangles over black, drawn at whatever size is asked for, sharp at any screen
// density. It keeps nothing: Qt's own icon engine would file each size in the pixmap cache,
// whose clean-up timer then wakes an idle program half a minute later.
class DrawnIcon : public QIconEngine {
public:
    DrawnIcon(std::vector<TIconRect> shapes, QList<QSize> sizes);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    QImage draw(int side) const;

    std::vector<TIconRect> m_shapes;
    QList<QSize> m_sizes;
};
