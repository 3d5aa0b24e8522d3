// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/control.h"
#include "toolkit/list_box_strings.h"

#include <cstdint>
#include <functional>
#include <memory>

class ListBoxModel;
class ListBoxView;
class QPoint;

// A single-selection list of byte-string items that the user selects with the mouse and the keys
// and reorders by dragging; the items themselves are its Items.
class TListBox : public TControl {
public:
    explicit TListBox(TForm* owner);
    ~TListBox() override;

    TListBoxStrings* const Items;
    int ItemIndex() const;
    void SetItemIndex(int index);
    int TopIndex() const;
    // The row under a point of the client area, or -1.
    int ItemAtPos(TPoint point, bool existing) const;
    TRect ClientRect() const;
    // The height of a row on the screen: one line of the font. The stored value is not applied.
    int ItemHeight() const;
    void SetItemHeight(int height) { m_storedItemHeight = height; }
    TPoint ScreenToClient(TPoint screen) const override;

    TDragMode DragMode = TDragMode::dmManual;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TKeyEvent OnKeyDown;
    TMouseEvent OnMouseDown;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

    // The system's millisecond tick as type-to-select reads it.
    std::uint32_t Tick() const;

    bool DragOver(TObject* source, TPoint point, TDragState state) override;
    void DragDrop(TObject* source, TPoint point) override;

    ListBoxModel* Model() const { return m_model; }
    ListBoxView* View() const { return m_view; }
    void Click();
    void DblClick();
    void KeyDown(WORD& key, TShiftState shift);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void BeginAutoDrag(const QPoint& screen);

protected:
    void FontChanged() override;
    void Ctl3DChanged(bool sunken) override;

private:
    friend class ToolkitTesting;
    std::unique_ptr<TListBoxStrings> m_items;
    ListBoxView* m_view;
    ListBoxModel* m_model;
    std::function<std::uint32_t()> m_tick;
    int m_storedItemHeight = 0;
};
