// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/list_box_view.h"

#include "toolkit/list_box.h"
#include "toolkit/qt/list_box_model.h"
#include "toolkit/qt/qt_convert.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Rows exactly one line of the font tall, with no spacing between them.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(ListBoxView* view) : QStyledItemDelegate(view), m_view(view) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, m_view->RowHeight()};
    }

private:
    const ListBoxView* m_view;
};

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

TMouseButton buttonOf(Qt::MouseButton button) {
    if (button == Qt::RightButton)
        return TMouseButton::mbRight;
    if (button == Qt::MiddleButton)
        return TMouseButton::mbMiddle;
    return TMouseButton::mbLeft;
}

} // namespace

ListBoxView::ListBoxView(TListBox* owner) : m_owner(owner) {
    setItemDelegate(new RowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setDragEnabled(false);
    // Only a left press takes the focus (given in mousePressEvent), not every button.
    setFocusPolicy(Qt::TabFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoScroll(false);
}

void ListBoxView::SuspendRedraw() {
    if (m_suspended++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void ListBoxView::ResumeRedraw() {
    if (--m_suspended == 0) {
        viewport()->setUpdatesEnabled(true);
        // Lays the rows out now rather than from a timer that would draw them all a second time;
        // a hidden list lays them out once, when it is shown.
        if (isVisible())
            executeDelayedItemsLayout();
        viewport()->update();
    }
}

void ListBoxView::ResetSelectionAndScroll() {
    selectionModel()->clear();
    verticalScrollBar()->setValue(0);
}

int ListBoxView::SelectedRow() const {
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void ListBoxView::SelectRow(int row, bool scroll) {
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (scroll)
        scrollTo(index);
}

int ListBoxView::RowHeight() const {
    // Measured when first asked for: loading the face for an empty list would only hold up the
    // window's first appearance.
    if (m_rowHeight == 0)
        m_rowHeight = QFontMetrics(font()).height();
    return m_rowHeight;
}

void ListBoxView::FontChanged() {
    m_rowHeight = 0;
    doItemsLayout();
}

void ListBoxView::ClickAt(const QPoint& point) {
    const QModelIndex index = indexAt(point);
    if (!viewport()->rect().contains(point) || !index.isValid())
        return;
    // A press selects where it is: scrolling a cut-off row into view would move the row away
    // from under the pointer, and the drag with it.
    SelectRow(index.row(), false);
    m_owner->Click();
}

void ListBoxView::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (IsFocusKey(*event))
        return;
    WORD key = VirtualKey(*event);
    m_owner->KeyDown(key, ShiftState(event->modifiers()));
    // Keys with Alt are the system's: they reach the handler and nothing else.
    if (event->modifiers() & Qt::AltModifier)
        return;

    // The list's own handling follows, even where the handler has just moved the focus away.
    if (isNavigationKey(event->key())) {
        const int before = SelectedRow();
        // One column: Left and Right step through the rows as Up and Down do.
        const int step = event->key() == Qt::Key_Left    ? Qt::Key_Up
                         : event->key() == Qt::Key_Right ? Qt::Key_Down
                                                         : event->key();
        QKeyEvent stepped(QEvent::KeyPress, step, event->modifiers(), event->text(),
                          event->isAutoRepeat());
        QListView::keyPressEvent(&stepped);
        // The view follows the selection, as in any list; a press alone does not scroll.
        if (SelectedRow() >= 0)
            scrollTo(currentIndex());
        if (SelectedRow() != before)
            m_owner->Click();
    }
    const QString text = event->text();
    // Delete makes no character, though X reports one (DEL) for it.
    if (text.isEmpty() || event->key() == Qt::Key_Delete)
        return;
    const ListBoxModel* items = m_owner->Model();
    const int row =
        m_typeSelect.Type(text.back(), m_owner->Tick(), items->rowCount(),
                          [items](int r) { return FromBytes(items->Strings().View(r)); });
    if (row >= 0) {
        SelectRow(row);
        m_owner->Click();
    }
}

void ListBoxView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const TMouseButton button = buttonOf(event->button());
    if (button == TMouseButton::mbLeft) {
        setFocus(Qt::MouseFocusReason);
        ClickAt(point);
    }
    m_owner->MouseDown(button, ShiftState(event->modifiers(), event->buttons()), point.x(),
                       point.y());
    if (button == TMouseButton::mbLeft)
        m_owner->BeginAutoDrag(event->globalPosition().toPoint());
}

void ListBoxView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void ListBoxView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void ListBoxView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const TMouseButton button = buttonOf(event->button());
    m_owner->MouseDown(button, ShiftState(event->modifiers(), event->buttons()) | ssDouble,
                       point.x(), point.y());
    if (button == TMouseButton::mbLeft)
        m_owner->DblClick();
}

void ListBoxView::focusInEvent(QFocusEvent* event) {
    // Qt would make the first row current on focus; the list box keeps whatever it had.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ListBoxView::paintEvent(QPaintEvent* event) {
    ++m_paints;
    QListView::paintEvent(event);
}
