// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/form.h"

#include "toolkit/application.h"
#include "toolkit/control.h"
#include "toolkit/layout_rules.h"
#include "toolkit/qt/drawn_icon.h"
#include "toolkit/qt/form_window.h"
#include "toolkit/qt/qt_convert.h"
#include "toolkit/qt/window_frame.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QScreen>
#include <QWindow>

#include <algorithm>

TComponent::TComponent(TForm* owner) : m_owner(owner) {
    if (owner)
        owner->InsertComponent(this);
}

TForm::TForm() : m_window(new FormWindow(this)) {}

TForm::~TForm() {
    if (Application)
        Application->RemoveForm(this);
    while (!m_components.empty()) {
        TComponent* component = m_components.back();
        m_components.pop_back();
        delete component;
    }
    delete m_window;
}

void TForm::SetCaption(const std::string& caption) {
    m_window->setWindowTitle(FromBytes(caption));
}

void TForm::SetBounds(int left, int top, int width, int height) {
    m_bounds = {left, top, left + width, top + height};
    m_window->move(left, top);
    m_window->resize(width, height);
    ClientResized();
}

int TForm::Left() const {
    return m_window->frameGeometry().x();
}
int TForm::Top() const {
    return m_window->frameGeometry().y();
}
int TForm::Width() const {
    return m_window->frameGeometry().width();
}
int TForm::Height() const {
    return m_window->frameGeometry().height();
}
int TForm::ClientWidth() const {
    return m_window->width();
}
int TForm::ClientHeight() const {
    return m_window->height();
}

void TForm::SetClientSize(int width, int height) {
    m_window->resize(width, height);
    ClientResized();
}

void TForm::SetColor(TColor color) {
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    m_window->setPalette(palette);
}

void TForm::SetIcon(std::span<const TIconRect> shapes) {
    m_iconShapes.assign(shapes.begin(), shapes.end());
    showIcon();
}

void TForm::FirstPainted() {
    m_painted = true;
    if (!m_iconShapes.empty())
        showIcon();
}

void TForm::showIcon() {
    QList<QSize> sizes{{16, 16}, {24, 24}, {32, 32}, {48, 48}};
    if (m_painted)
        sizes << QSize(64, 64) << QSize(256, 256);
    m_window->setWindowIcon(QIcon(new DrawnIcon(m_iconShapes, sizes)));
}

void TForm::Show() {
    if (!ActiveControl()) {
        for (TControl* control : TabOrdered())
            if (control->CanFocus()) {
                control->Widget()->setFocus(Qt::ActiveWindowFocusReason);
                break;
            }
    }
#ifdef _WIN32
    // Windows gives a window its frame when the window is made, before it is shown: the outer
    // rectangle goes to the frame from the start, the client taking what is left inside it.
    m_window->winId();
    const QMargins margins = WindowFrameMargins(m_window);
    fitFrame(margins.left() + margins.right(), margins.top() + margins.bottom());
    // Qt places a window by its frame's visible part, inside the invisible borders.
    const QMargins visible = m_window->windowHandle()->frameMargins();
    m_window->move(m_bounds.Left + margins.left() - visible.left(),
                   m_bounds.Top + margins.top() - visible.top());
#endif
    m_window->show();
    if (!m_painted)
        m_window->WatchFirstPaint();
    m_window->activateWindow();
}

bool TForm::Visible() const {
    return m_window->isVisible();
}

TControl* TForm::ActiveControl() const {
    return ControlOf(m_window->focusWidget());
}

TControl* TForm::ControlOf(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget())
        for (TControl* control : m_controls)
            if (control->Widget() == widget)
                return control;
    return nullptr;
}

void TForm::DoCreate() {
    if (OnCreate)
        OnCreate(this);
}

QWidget* TForm::Window() const {
    return m_window;
}

void TForm::Loaded() {
    ScaleForDensity();
    const std::vector<TControl*> order = TabOrdered();
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1]->Widget(), order[i]->Widget());
    for (TControl* control : m_controls)
        control->TakeReference();
    ClientResized();
}

void TForm::ScaleForDensity() {
    const QScreen* screen = QApplication::primaryScreen();
    const int density = screen ? qRound(screen->logicalDotsPerInchY()) : PixelsPerInch;
    if (density == PixelsPerInch)
        return;
    TFont reference = m_font;
    reference.Height = RoundDiv(1LL * m_font.Height * density, PixelsPerInch);
    // The stored text height belongs to the reference font at the stored density; our fonts
    // differ, so both heights are measured here.
    const int measured = QFontMetrics(ToQFont(reference)).height();
    const int stored = QFontMetrics(ToQFont(m_font)).height();
    if (measured == stored)
        return;
    for (TControl* control : m_controls) {
        const TRect r = ScaledBounds(control->BoundsRect(), measured, stored);
        control->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        TFont font = control->Font();
        const int points = RoundDiv(-72LL * font.Height, density);
        font.Height = -RoundDiv(RoundDiv(1LL * points * measured, stored) * 1LL * density, 72);
        control->SetFont(font);
    }
    // The window grows with its controls, or they would run past its edges; it keeps its place.
    // The controls' anchors are taken after this, from the scaled window.
    const TRect size = ScaledBounds(
        {0, 0, m_bounds.Right - m_bounds.Left, m_bounds.Bottom - m_bounds.Top}, measured, stored);
    m_bounds.Right = m_bounds.Left + size.Right;
    m_bounds.Bottom = m_bounds.Top + size.Bottom;
    m_window->resize(size.Right, size.Bottom);
}

std::vector<TControl*> TForm::TabOrdered() const {
    std::vector<TControl*> order = m_controls;
    std::stable_sort(order.begin(), order.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder < b->TabOrder; });
    return order;
}

void TForm::InsertComponent(TComponent* component) {
    m_components.push_back(component);
}
void TForm::InsertControl(TControl* control) {
    m_controls.push_back(control);
}

void TForm::RemoveControl(TControl* control) {
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

void TForm::ClientResized() {
    for (TControl* control : m_controls)
        if (control->Align == TAlign::alClient)
            control->ClientResized(ClientWidth(), ClientHeight());
    if (m_correctingFrame && ClientWidth() == m_correctedWidth &&
        ClientHeight() == m_correctedHeight) {
        // The frame's own share of the outer size: the controls keep their places.
        m_correctingFrame = false;
        for (TControl* control : m_controls)
            control->TakeReference();
        return;
    }
    for (TControl* control : m_controls)
        if (control->Align != TAlign::alClient)
            control->ClientResized(ClientWidth(), ClientHeight());
}

void TForm::FrameKnown() {
    if (m_frameCorrected || !m_window->isVisible())
        return;
    const QRect frame = m_window->frameGeometry();
    if (fitFrame(frame.width() - m_window->width(), frame.height() - m_window->height()))
        m_window->move(m_bounds.Left, m_bounds.Top);
}

bool TForm::fitFrame(int extraWidth, int extraHeight) {
    if (extraWidth == 0 && extraHeight == 0)
        return false;
    // Once the frame is known, the outer size is kept and the client shrinks, with the controls
    // where they were, as if the frame had been there from the start.
    m_frameCorrected = true;
    m_correctingFrame = true;
    m_correctedWidth = m_bounds.Right - m_bounds.Left - extraWidth;
    m_correctedHeight = m_bounds.Bottom - m_bounds.Top - extraHeight;
    m_window->resize(m_correctedWidth, m_correctedHeight);
    return true;
}
