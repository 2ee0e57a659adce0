#pragma once

// "Поиск текста" with "Заменить на:": the replace dialog of the code memo,
// kept by the memo like the find dialog, with a list of its own for the
// replacement texts.

#include "script/editor/csFR_Srch.h"

class TfrmReplaceText : public TfrmSearchText {
public:
    explicit TfrmReplaceText(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmReplaceText"; }
    QX_ANCESTRY(TfrmReplaceText, TfrmSearchText)

    qx::ui::Label* Label2 = nullptr;
    qx::ui::ComboBox* cmbReplace = nullptr;

    // The find part as the find dialog, and the replacement (added at the
    // top of its list when new).
    void Collect(qx::ui::TSearchRequest& Request);

protected:
    void doShow() override;
};
