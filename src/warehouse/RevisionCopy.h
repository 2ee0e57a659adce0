#pragma once

// `TfrmRevisionCopy` ("Копирование ревизионной ведомости"): what a copy of a
// revision takes over.

#include "ui/base/FormKart.h"

namespace qx::ui {
class Button;
class CheckBox;
} // namespace qx::ui

class TfrmRevisionCopy : public TFormKart {
public:
    explicit TfrmRevisionCopy(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmRevisionCopy"; }

    qx::ui::CheckBox* chkOnlyCounted = nullptr;
    qx::ui::CheckBox* chkCopyKol = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    bool OnlyCounted() const;
    // The grey state counts as not ticked.
    bool CopyKol() const;
};
