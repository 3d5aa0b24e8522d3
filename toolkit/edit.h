// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/control.h"

#include <string>

class EditWidget;

// A single-line entry box whose whole text is selected when a command or Tab gives it the focus.
class TEdit : public TControl {
public:
    explicit TEdit(TForm* owner);

    // The text as bytes; an item put in unchanged comes back byte for byte.
    std::string Text() const;
    void SetText(const std::string& text);
    void Clear() { SetText({}); }
    std::string SelText() const;
    int SelStart() const;
    int SelLength() const;

    TKeyEvent OnKeyDown;

protected:
    void FontChanged() override;
    void Ctl3DChanged(bool sunken) override;

private:
    friend class EditWidget;
    void KeyDown(WORD& key, TShiftState shift);

    EditWidget* m_edit;
    std::string m_bytes;
};
