// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/edit_widget.h"

#include "toolkit/edit.h"
#include "toolkit/qt/caret_sleep.h"
#include "toolkit/qt/qt_convert.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>

#include <limits>

namespace {
// The sunken edge's width on each side: an outer and an inner line.
constexpr int EdgeWidth = 2;
// QLineEdit keeps the text this far inside its margins on the left and right; the box has no
// inner margin of its own, so the text starts at the edge.
constexpr int LineEditInset = 2;
// The clipboard format that carries an item's own bytes.
const QString BytesFormat = QStringLiteral("application/x-wistrel-item-bytes");
} // namespace

EditWidget::EditWidget(TEdit* owner) : m_owner(owner) {
    // An entry box takes no dropped text; the list's drag never ends here either.
    setAcceptDrops(false);
    setFrame(false);
    // It fills all of itself, so the list beneath is not drawn again at each blink of the caret.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // An item may be as long as the list can hold; QLineEdit would cut it at 32,767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    new CaretSleep(this);
}

void EditWidget::SetSunken(bool sunken) {
    m_sunken = sunken;
    const int edge = sunken ? EdgeWidth : 0;
    setTextMargins(edge - LineEditInset, edge, edge - LineEditInset, edge);
    update();
}

void EditWidget::keyPressEvent(QKeyEvent* event) {
    if (IsFocusKey(*event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    WORD key = VirtualKey(*event);
    m_owner->KeyDown(key, ShiftState(event->modifiers()));
    // Keys with Alt are the system's: the handler sees them, the text does not change.
    if (event->modifiers() & Qt::AltModifier) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        copyWithBytes();
        if (event->matches(QKeySequence::Cut) && !isReadOnly())
            del();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteLine(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EditWidget::mouseReleaseEvent(QMouseEvent* event) {
    // X's middle-button paste of the selection goes through the same one-line rule.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        pasteLine(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void EditWidget::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste")) {
            action->disconnect();
            connect(action, &QAction::triggered, this,
                    [this] { pasteLine(QClipboard::Clipboard); });
        } else if (action->objectName() == QLatin1String("edit-copy")) {
            action->disconnect();
            connect(action, &QAction::triggered, this, &EditWidget::copyWithBytes);
        } else if (action->objectName() == QLatin1String("edit-cut")) {
            action->disconnect();
            connect(action, &QAction::triggered, this, [this] {
                copyWithBytes();
                del();
            });
        }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void EditWidget::copyWithBytes() {
    if (!hasSelectedText() || echoMode() != QLineEdit::Normal)
        return;
    const QString text = selectedText();
    auto* data = new QMimeData;
    data->setText(text);
    const std::string bytes = ToBytes(text);
    data->setData(BytesFormat, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

void EditWidget::pasteLine(QClipboard::Mode mode) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    QString text;
    if (data && data->hasFormat(BytesFormat)) {
        const QByteArray bytes = data->data(BytesFormat);
        text = FromBytes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } else {
        text = QGuiApplication::clipboard()->text(mode);
    }
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n\\x{0}]")));
    if (end >= 0)
        text.truncate(end);
    if (!text.isEmpty() || hasSelectedText())
        insert(text);
}

void EditWidget::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!m_sunken)
        return;
    // The system's 3D colours, not the box's own: the edge looks the same on every colour.
    const QPalette& system = QApplication::palette();
    QPainter painter(this);
    const QRect r = rect();
    // Each line a filled one-pixel strip: scaled by a whole-number ratio it covers whole device
    // pixels, where a pen's line straddles them.
    auto bevel = [&](QRect box, const QColor& topLeft, const QColor& bottomRight) {
        painter.fillRect(QRect(box.left(), box.top(), 1, box.height() - 1), topLeft);
        painter.fillRect(QRect(box.left(), box.top(), box.width() - 1, 1), topLeft);
        painter.fillRect(QRect(box.right(), box.top() + 1, 1, box.height() - 1), bottomRight);
        painter.fillRect(QRect(box.left() + 1, box.bottom(), box.width() - 1, 1), bottomRight);
    };
    bevel(r, system.color(QPalette::Dark), system.color(QPalette::Light));
    bevel(r.adjusted(1, 1, -1, -1), system.color(QPalette::Shadow),
          system.color(QPalette::Midlight));
}
