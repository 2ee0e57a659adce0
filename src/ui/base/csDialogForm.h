#pragma once

// The empty dialog form on which scripts, imports and simple prompts place
// their controls in code.

#include "ui/base/FormKart.h"

#include <string>

class TcsForm : public TFormKart {
public:
    explicit TcsForm(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsForm"; }
    QX_ANCESTRY(TcsForm, TFormKart)
};

// Shows a ready control modally in a window of its own, filling it. The
// window stays with the application (it is not freed here); returns it.
TcsForm* ShowControlModal(qx::ui::Control* Control, const std::string& Caption);
