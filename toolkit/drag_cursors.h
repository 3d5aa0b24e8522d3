// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>

// The two cursors a drag shows: crDrag while the target under the pointer accepts the drop,
// crNoDrop while it refuses or there is none.
class DragCursors {
public:
    static QCursor Drag();
    static QCursor NoDrop();
};
