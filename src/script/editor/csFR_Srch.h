#pragma once

// "Поиск текста": the find dialog of the code memo. The memo keeps it for
// its lifetime, so the search texts typed before stay in the find box's
// list and the options stay as they were left.

#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/SyntaxMemo.h"
#include "ui/base/FormKart.h"

#include <string>
#include <string_view>

class TfrmSearchText : public TFormKart {
public:
    explicit TfrmSearchText(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmSearchText"; }
    QX_ANCESTRY(TfrmSearchText, TFormKart)

    qx::ui::Label* Label1 = nullptr;
    qx::ui::ComboBox* cmbFind = nullptr;
    qx::ui::GroupBox* GroupBox1 = nullptr;
    qx::ui::CheckBox* chbCase = nullptr;
    qx::ui::CheckBox* chbWord = nullptr;
    // "Искать": item 0 "С начала" (rbFromBegin), item 1 "С текущей позиции" (rbFromCursor).
    qx::ui::RadioGroup* rgOrigin = nullptr;
    TBtnOk* BtnOk1 = nullptr;
    TBtnCancel* BtnCancel1 = nullptr;

    // Puts the text into the find box: selected in the list, added at its top when new.
    void SetSearchText(std::string_view Text);
    // After OK: the find box's text (added at the top of its list when new)
    // and the options go into the request.
    void Collect(qx::ui::TSearchRequest& Request);
    bool FromBegin() const { return rgOrigin->itemIndex() == 0; }

protected:
    void doShow() override;
};

// A combo box's list keeps what was searched for: a new text goes on top.
void AddToHistory(qx::ui::ComboBox& Box, const std::string& Text);
