// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/qt/type_select.h"

#include <QListView>

class TListBox;

// The Qt view behind a TListBox. It keeps the list box's own behaviour where Qt's differs: a
// press selects and reports a click at once, keys go to the handler before the list moves, typed
// characters select by prefix, and nothing scrolls sideways.
class ListBoxView : public QListView {
public:
    explicit ListBoxView(TListBox* owner);

    void SuspendRedraw();
    void ResumeRedraw();
    void ResetSelectionAndScroll();
    int SelectedRow() const;
    void SelectRow(int row, bool scroll = true);
    int RowHeight() const;
    void FontChanged();
    // The list's own handling of a click at a point of its client area.
    void ClickAt(const QPoint& point);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class ToolkitTesting;
    TListBox* m_owner;
    TypeSelect m_typeSelect;
    mutable int m_rowHeight = 0;
    int m_suspended = 0;
    int m_paints = 0;
};
