// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/form.h"
#include "toolkit/layout_rules.h"

#include <string>

class QWidget;

// A visible component: its place on the form, alignment and anchoring, visibility, font, colour
// and keyboard focus. Drag targets answer DragOver and take DragDrop.
class TControl : public TComponent {
public:
    ~TControl() override;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    TRect BoundsRect() const;
    void SetBounds(int left, int top, int width, int height);

    bool Visible() const;
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    bool Focused() const;
    bool CanFocus() const;
    // Raises when the control is hidden or disabled.
    void SetFocus();

    void SetColor(TColor color);
    void SetFont(const TFont& font);
    const TFont& Font() const { return m_font; }
    void SetCtl3D(bool sunken);
    // What a screen reader calls the control.
    void SetAccessibleName(const std::string& name);

    TAlign Align = TAlign::alNone;
    TAnchors Anchors = akLeft | akTop;
    int TabOrder = 0;

    // Points of the client area against the screen.
    virtual TPoint ScreenToClient(TPoint screen) const;
    virtual bool DragOver(TObject* source, TPoint point, TDragState state);
    virtual void DragDrop(TObject* source, TPoint point);

    QWidget* Widget() const { return m_widget; }

protected:
    TControl(TForm* owner, QWidget* widget);
    virtual void FontChanged() {}
    virtual void Ctl3DChanged(bool) {}

private:
    friend class TForm;
    void ClientResized(int width, int height);
    void TakeReference();

    QWidget* m_widget;
    TFont m_font;
    AnchorReference m_reference;
};
