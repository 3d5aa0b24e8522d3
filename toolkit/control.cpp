// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/control.h"

#include "toolkit/form.h"
#include "toolkit/qt/qt_convert.h"

#include "tasks/exceptions.h"

#include <QWidget>

// Applies a control's geometry, visibility, focus, colours and font to the Qt widget it is given,
// which it places inside the form's window and deletes in its destructor. Position, size and
// visibility are read back from the widget rather than stored. SetBounds and a real change of
// visibility retake the anchor reference against the owner's client size, and ClientResized later
// works out new bounds from that reference.
TControl::TControl(TForm* owner, QWidget* widget) : TComponent(owner), m_widget(widget) {
    m_widget->setParent(owner->Window());
    owner->InsertControl(this);
}

TControl::~TControl() {
    if (Owner())
        Owner()->RemoveControl(this);
    // Deleting a QWidget also detaches it from its parent, so the form's window does not delete it
    // a second time.
    delete m_widget;
}

int TControl::Left() const {
    return m_widget->x();
}
int TControl::Top() const {
    return m_widget->y();
}
int TControl::Width() const {
    return m_widget->width();
}
int TControl::Height() const {
    return m_widget->height();
}
TRect TControl::BoundsRect() const {
    // Right and bottom lie one past the last pixel: left 10 and width 50 give right 60.
    return {Left(), Top(), Left() + Width(), Top() + Height()};
}

void TControl::SetBounds(int left, int top, int width, int height) {
    m_widget->setGeometry(left, top, width, height);
    TakeReference();
}

bool TControl::Visible() const {
    // isHidden tells the widget's own state, so a shown control still counts as visible while its
    // form is off screen.
    return !m_widget->isHidden();
}

void TControl::SetVisible(bool visible) {
    if (visible == Visible())
        return;
    // Hiding the focused control leaves the focus with the window itself instead of passing it on,
    // also while another window is active.
    if (!visible && m_widget->window()->focusWidget() == m_widget)
        m_widget->clearFocus();
    m_widget->setVisible(visible);
    TakeReference();
}

bool TControl::Focused() const {
    return m_widget->hasFocus();
}

bool TControl::CanFocus() const {
    return Visible() && m_widget->isEnabled();
}

void TControl::SetFocus() {
    if (!CanFocus())
        throw Exception("Cannot focus a disabled or invisible window");
    // The tab reason makes an entry box select its whole text, as a command's focus should.
    m_widget->setFocus(Qt::TabFocusReason);
}

void TControl::SetColor(TColor color) {
    QPalette palette = m_widget->palette();
    palette.setColor(QPalette::Base, ToQColor(color));
    palette.setColor(QPalette::Window, ToQColor(color));
    m_widget->setPalette(palette);
}

void TControl::SetFont(const TFont& font) {
    m_font = font;
    m_widget->setFont(ToQFont(font));
    QPalette palette = m_widget->palette();
    palette.setColor(QPalette::Text, ToQColor(font.Color));
    palette.setColor(QPalette::WindowText, ToQColor(font.Color));
    m_widget->setPalette(palette);
    // Comes last, so that an override can measure the font the widget now has, as TEdit does for
    // its height.
    FontChanged();
}

void TControl::SetCtl3D(bool sunken) {
    Ctl3DChanged(sunken);
}

TPoint TControl::ScreenToClient(TPoint screen) const {
    const QPoint p = m_widget->mapFromGlobal(QPoint(screen.X, screen.Y));
    return {p.x(), p.y()};
}

bool TControl::DragOver(TObject*, TPoint, TDragState) {
    return false;
}

void TControl::DragDrop(TObject*, TPoint) {}

void TControl::ClientResized(int width, int height) {
    if (Align == TAlign::alClient) {
        m_widget->setGeometry(0, 0, width, height);
        return;
    }
    // Other anchor combinations leave the bounds alone. The reference is not retaken here, so a
    // width squeezed to 0 comes back when the form widens.
    if ((Anchors & (akLeft | akRight)) == (akLeft | akRight) && !(Anchors & (akTop | akBottom))) {
        const TRect r = AnchoredBounds(m_reference, Height(), width, height);
        // Left 10 and right 4 would give width -6; max makes it 0.
        m_widget->setGeometry(r.Left, r.Top, std::max(0, r.Right - r.Left), Height());
    }
}

void TControl::TakeReference() {
    m_reference =
        TakeAnchorReference(BoundsRect(), Owner()->ClientWidth(), Owner()->ClientHeight());
}

void TControl::SetAccessibleName(const std::string& name) {
    m_widget->setAccessibleName(FromBytes(name));
}
