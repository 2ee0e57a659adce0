#pragma once

// "Найти текст": the search dialog of the script debugger. The debugger
// puts its search settings in, shows it modally and reads them back; on OK
// the search text goes to the top of the list of earlier searches.

#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/StdControls.h"

#include <string>
#include <string_view>

class TTextSearchDialog : public qx::ui::Form {
public:
    explicit TTextSearchDialog(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TTextSearchDialog"; }
    QX_ANCESTRY(TTextSearchDialog, qx::ui::Form)

    qx::ui::Label* Label1 = nullptr;
    qx::ui::ComboBox* cbSearchText = nullptr;
    qx::ui::GroupBox* gbSearchOptions = nullptr;
    qx::ui::CheckBox *cbSearchCaseSensitive = nullptr, *cbSearchWholeWords = nullptr, *cbSearchFromCursor = nullptr,
                     *cbSearchSelectedOnly = nullptr, *cbRegularExpression = nullptr;
    qx::ui::RadioGroup* rgSearchDirection = nullptr;
    qx::ui::Button *btnOK = nullptr, *btnCancel = nullptr;

    bool SearchBackwards() const { return rgSearchDirection->itemIndex() == 1; }
    void SetSearchBackwards(bool Value) { rgSearchDirection->setItemIndex(Value ? 1 : 0); }
    bool SearchCaseSensitive() const { return cbSearchCaseSensitive->checked(); }
    void SetSearchCaseSensitive(bool Value) { cbSearchCaseSensitive->setChecked(Value); }
    bool SearchFromCursor() const { return cbSearchFromCursor->checked(); }
    void SetSearchFromCursor(bool Value) { cbSearchFromCursor->setChecked(Value); }
    bool SearchInSelectionOnly() const { return cbSearchSelectedOnly->checked(); }
    void SetSearchInSelectionOnly(bool Value) { cbSearchSelectedOnly->setChecked(Value); }
    bool SearchWholeWords() const { return cbSearchWholeWords->checked(); }
    void SetSearchWholeWords(bool Value) { cbSearchWholeWords->setChecked(Value); }
    bool SearchRegularExpression() const { return cbRegularExpression->checked(); }
    std::string SearchText() const { return cbSearchText->text(); }
    void SetSearchText(std::string_view Value) { cbSearchText->setText(Value); }
    // The list as lines (the first ten, CR LF between them).
    std::string SearchTextHistory() const { return HistoryText(*cbSearchText); }
    void SetSearchTextHistory(std::string_view Value) { SetHistoryText(*cbSearchText, Value); }

    bool closeQuery() override;

    static std::string HistoryText(const qx::ui::ComboBox& Box);
    static void SetHistoryText(qx::ui::ComboBox& Box, std::string_view Text);

protected:
    void doShow() override;
    // The box's text moves to the top of its list (kept in the box).
    static void MoveToTop(qx::ui::ComboBox& Box);
};

// The most entries a search or replace history keeps.
constexpr int kSearchHistoryDepth = 10;
