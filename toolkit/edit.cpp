// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/edit.h"

#include "toolkit/application.h"
#include "toolkit/qt/edit_widget.h"
#include "toolkit/qt/qt_convert.h"

#include <QFontMetrics>

// Wraps an EditWidget as a control whose text goes in and out as bytes. SetText keeps the given
// bytes beside the shown text, and Text compares the two to decide which to return. Font and
// border changes arrive through the overridden hooks, and key-downs leave through OnKeyDown.
TEdit::TEdit(TForm* owner) : TControl(owner, new EditWidget(this)) {
    m_edit = static_cast<EditWidget*>(Widget());
    m_edit->setFocusPolicy(Qt::StrongFocus);
}

std::string TEdit::Text() const {
    const QString shown = m_edit->text();
    // Bytes that a round trip through QString would alter come back intact while the box still
    // shows their conversion.
    if (shown == FromBytes(m_bytes))
        return m_bytes;
    return ToBytes(shown);
}

void TEdit::SetText(const std::string& text) {
    m_bytes = text;
    m_edit->setText(FromBytes(text));
}

std::string TEdit::SelText() const {
    return ToBytes(m_edit->selectedText());
}
int TEdit::SelStart() const {
    // With nothing selected, selectionStart gives -1, so the cursor position is used.
    return m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
}
int TEdit::SelLength() const {
    return m_edit->selectionLength();
}

void TEdit::FontChanged() {
    // One line of the font plus the sunken edge's four thin borders above and four below.
    m_edit->setFixedHeight(QFontMetrics(m_edit->font()).height() + 8);
}

void TEdit::Ctl3DChanged(bool sunken) {
    m_edit->SetSunken(sunken);
}

void TEdit::KeyDown(WORD& key, TShiftState shift) {
    CallHandler(OnKeyDown, this, key, shift);
}
