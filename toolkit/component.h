// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/types.h"

class TForm;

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
