#pragma once

// The register's operator prompt: paper out, or the link lost. "Повтор"
// tries again, "Отмена чека" gives the receipt up.

#include "ui/base/FormKart.h"

#include <string>

class TfrmPaperEof : public TFormKart {
public:
    explicit TfrmPaperEof(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmPaperEof"; }

    qx::ui::Label* Msg = nullptr;
    qx::ui::Image* Picture = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
};

// The two lines that end both prompts' texts.
std::string PaperEofHint();
