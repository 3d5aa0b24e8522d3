// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/component.h"

#include "toolkit/form.h"

// Records the owning form and, unless it is null, enrols the component there.
TComponent::TComponent(TForm* owner) : m_owner(owner) {
    if (owner)
        owner->InsertComponent(this);
}
