#include "script/editor/dlgSearchText.h"

#include <vector>

using namespace qx::ui;

TTextSearchDialog::TTextSearchDialog(Component* owner) : Form(owner) {
    setName("TextSearchDialog");
    setCaption("Найти текст");
    setBorderStyle(BorderStyle::Dialog);
    setBounds(0, 0, 340, 200);

    Label1 = add<Label>("Label1");
    Label1->setCaption("Найти:");
    Label1->setBounds(8, 12, 80, 16);
    cbSearchText = add<ComboBox>("cbSearchText");
    cbSearchText->setStyle(ComboBox::Style::DropDown);
    cbSearchText->setMaxLength(500);
    cbSearchText->setDropDownRows(10);
    cbSearchText->setBounds(96, 8, 236, 21);

    gbSearchOptions = add<GroupBox>("gbSearchOptions");
    gbSearchOptions->setCaption("Параметры");
    gbSearchOptions->setBounds(8, 64, 180, 124);
    int top = 18;
    auto box = [&](const char* name, const char* caption) {
        auto* c = gbSearchOptions->add<CheckBox>(name);
        c->setCaption(caption);
        c->setBounds(8, top, 166, 17);
        top += 20;
        return c;
    };
    cbSearchCaseSensitive = box("cbSearchCaseSensitive", "Регистр");
    cbSearchWholeWords = box("cbSearchWholeWords", "Целое слово");
    cbSearchFromCursor = box("cbSearchFromCursor", "Искать от курсора");
    cbSearchSelectedOnly = box("cbSearchSelectedOnly", "Искать в выделенном");
    cbRegularExpression = box("cbRegularExpression", "Регулярное выражение");

    rgSearchDirection = add<RadioGroup>("rgSearchDirection");
    rgSearchDirection->setCaption("Направление");
    rgSearchDirection->setBounds(196, 64, 136, 64);
    rgSearchDirection->setItems({"&Вперед", "&Назад"});
    rgSearchDirection->setItemIndex(0);

    btnOK = add<Button>("btnOK");
    btnOK->setCaption("OK");
    btnOK->setDefault(true);
    btnOK->setModalResult(mr::Ok);
    btnOK->setBounds(196, 136, 64, 25);
    btnCancel = add<Button>("btnCancel");
    btnCancel->setCaption("Отмена");
    btnCancel->setCancel(true);
    btnCancel->setModalResult(mr::Cancel);
    btnCancel->setBounds(268, 136, 64, 25);
}

void TTextSearchDialog::doShow() {
    Form::doShow();
    setActiveControl(cbSearchText);
}

bool TTextSearchDialog::closeQuery() {
    if (modalResult() == mr::Ok) MoveToTop(*cbSearchText);
    return Form::closeQuery();
}

void TTextSearchDialog::MoveToTop(ComboBox& Box) {
    const std::string text = Box.text();
    if (text.empty()) return;
    std::vector<std::string> items = Box.items();
    std::erase(items, text);
    items.insert(items.begin(), text);
    Box.setItems(std::move(items));
    Box.setText(text);
}

std::string TTextSearchDialog::HistoryText(const ComboBox& Box) {
    std::string text;
    const auto& items = Box.items();
    for (size_t i = 0; i < items.size() && i < size_t(kSearchHistoryDepth); ++i) {
        if (i) text += "\r\n";
        text += items[i];
    }
    return text;
}

void TTextSearchDialog::SetHistoryText(ComboBox& Box, std::string_view Text) {
    const std::string keep = Box.text();
    std::vector<std::string> items;
    while (!Text.empty()) {
        const size_t end = Text.find('\n');
        std::string_view line = Text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        items.emplace_back(line);
        if (end == std::string_view::npos) break;
        Text.remove_prefix(end + 1);
    }
    Box.setItems(std::move(items));
    Box.setText(keep);
}
