// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/types.h"

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

class QWidget;
class TControl;
class TForm;
class FormWindow;

// Anything a form owns and destroys with itself.
class TComponent : public TObject {
public:
    explicit TComponent(TForm* owner);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    TForm* Owner() const { return m_owner; }

private:
    TForm* m_owner;
};

// A top-level window and the components it owns. Its stored layout is applied by the derived
// form's constructor, which ends with Loaded(); the application then runs OnCreate.
class TForm : public TObject {
public:
    TForm();
    ~TForm() override;

    void SetCaption(const std::string& caption);
    // The outer rectangle, frame and title bar included.
    void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);
    void SetColor(TColor color);
    void SetFont(const TFont& font) { m_font = font; }
    // The window icon, drawn from rectangles over black at every size a title bar, task bar or
    // switcher asks for: no image is decoded, so no image format plugin is loaded at start. The
    // sizes above 48 pixels follow once the window has first been painted; drawing and sending
    // them would otherwise hold up its appearance.
    void SetIcon(std::span<const TIconRect> shapes);

    int PixelsPerInch = 96;
    int TextHeight = 13;
    TNotifyEvent OnCreate;

    void Show();
    bool Visible() const;
    // The control holding the keyboard focus, or nullptr while the window itself holds it.
    TControl* ActiveControl() const;
    TControl* ControlOf(const QWidget* widget) const;

    void DoCreate();
    QWidget* Window() const;

protected:
    void Loaded();

private:
    friend class TComponent;
    friend class TControl;
    friend class FormWindow;
    void InsertComponent(TComponent* component);
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void ClientResized();
    void FrameKnown();
    void FirstPainted();
    void showIcon();
    // Shrinks the client by the frame's share of the outer size; false when the frame has none.
    bool fitFrame(int extraWidth, int extraHeight);
    void ScaleForDensity();
    std::vector<TControl*> TabOrdered() const;

    FormWindow* m_window;
    TFont m_font;
    std::vector<TComponent*> m_components;
    std::vector<TControl*> m_controls;
    TRect m_bounds{};
    std::vector<TIconRect> m_iconShapes;
    bool m_painted = false;
    bool m_frameCorrected = false;
    bool m_correctingFrame = false;
    int m_correctedWidth = 0;
    int m_correctedHeight = 0;
};
