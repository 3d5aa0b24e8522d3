// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/list_box.h"

#include "toolkit/application.h"
#include "toolkit/qt/drag_object.h"
#include "toolkit/qt/list_box_model.h"
#include "toolkit/qt/list_box_view.h"

#include <QScrollBar>

#include <ctime>

TListBox::TListBox(TForm* owner)
    : TControl(owner, new ListBoxView(this)), Items(new TListBoxStrings(this)), m_items(Items) {
    m_view = static_cast<ListBoxView*>(Widget());
    m_model = new ListBoxModel(m_view);
    m_view->setModel(m_model);
}

TListBox::~TListBox() {
    if (DragObject::Instance().Source() == this)
        DragObject::Instance().Cancel();
}

int TListBox::ItemIndex() const {
    return m_view->SelectedRow();
}
void TListBox::SetItemIndex(int index) {
    m_view->SelectRow(index);
}

int TListBox::TopIndex() const {
    const QModelIndex top = m_view->indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : 0;
}

int TListBox::ItemAtPos(TPoint point, bool existing) const {
    if (!ClientRect().Contains(point))
        return -1;
    // Rows are laid out from the top index down, each one line tall.
    const int count = Items->Count();
    const int top = TopIndex();
    const int height = ItemHeight();
    for (int p = top; p < count; ++p) {
        const int rowTop = (p - top) * height;
        if (TRect{0, rowTop, ClientRect().Right, rowTop + height}.Contains(point))
            return p;
        if (rowTop > point.Y)
            break;
    }
    return existing ? -1 : count;
}

TRect TListBox::ClientRect() const {
    return {0, 0, m_view->viewport()->width(), m_view->viewport()->height()};
}

int TListBox::ItemHeight() const {
    return m_view->RowHeight();
}

TPoint TListBox::ScreenToClient(TPoint screen) const {
    const QPoint p = m_view->viewport()->mapFromGlobal(QPoint(screen.X, screen.Y));
    return {p.x(), p.y()};
}

std::uint32_t TListBox::Tick() const {
    if (m_tick)
        return m_tick();
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000ULL + now.tv_nsec / 1000000);
}

bool TListBox::DragOver(TObject* source, TPoint point, TDragState state) {
    bool accept = false;
    CallHandler(OnDragOver, this, source, point.X, point.Y, state, accept);
    return accept;
}

void TListBox::DragDrop(TObject* source, TPoint point) {
    CallHandler(OnDragDrop, this, source, point.X, point.Y);
}

void TListBox::Click() {
    CallHandler(OnClick, this);
}

void TListBox::DblClick() {
    CallHandler(OnDblClick, this);
}

void TListBox::KeyDown(WORD& key, TShiftState shift) {
    CallHandler(OnKeyDown, this, key, shift);
}

void TListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    CallHandler(OnMouseDown, this, button, shift, x, y);
}

void TListBox::BeginAutoDrag(const QPoint& screen) {
    if (DragMode == TDragMode::dmAutomatic)
        DragObject::Instance().Arm(this, screen);
}

void TListBox::FontChanged() {
    m_view->FontChanged();
}

void TListBox::Ctl3DChanged(bool sunken) {
    m_view->setFrameStyle(sunken ? QFrame::StyledPanel | QFrame::Sunken
                                 : QFrame::Box | QFrame::Plain);
    m_view->setLineWidth(1);
}
