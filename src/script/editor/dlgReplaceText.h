#pragma once

// "Найти и заменить текст": the search dialog with the replacement and
// its own list of earlier replacements.

#include "script/editor/dlgSearchText.h"

class TTextReplaceDialog : public TTextSearchDialog {
public:
    explicit TTextReplaceDialog(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TTextReplaceDialog"; }
    QX_ANCESTRY(TTextReplaceDialog, TTextSearchDialog)

    qx::ui::Label* Label2 = nullptr;
    qx::ui::ComboBox* cbReplaceText = nullptr;

    std::string ReplaceText() const { return cbReplaceText->text(); }
    void SetReplaceText(std::string_view Value) { cbReplaceText->setText(Value); }
    std::string ReplaceTextHistory() const { return HistoryText(*cbReplaceText); }
    void SetReplaceTextHistory(std::string_view Value) { SetHistoryText(*cbReplaceText, Value); }

    bool closeQuery() override;
};
