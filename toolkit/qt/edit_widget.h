// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QClipboard>
#include <QLineEdit>

class TEdit;

// The Qt entry box behind a TEdit: each key-down goes to the handler first, then to the editing.
// It takes one line only: a paste keeps the text up to its first line break or NUL. A copy carries
// the text's bytes beside it, so an item pasted back is the same bytes even where they are no text
// in the system's encoding. It draws the sunken three-dimensional edge itself, since styles draw a
// flat frame instead.
class EditWidget : public QLineEdit {
public:
    explicit EditWidget(TEdit* owner);

    void SetSunken(bool sunken);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pasteLine(QClipboard::Mode mode);
    void copyWithBytes();

    TEdit* m_owner;
    bool m_sunken = false;
};
