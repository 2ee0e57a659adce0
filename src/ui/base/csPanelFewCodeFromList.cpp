/*
 * Keeps a selection as text of 1-based item numbers and shows the matching texts in a read-only
 * edit. Setting numbers or indexes, clearing, and picking in the dialog all end in
 * SetSelectedNumbers, which parses the list, rebuilds the stored text and the display together and
 * fires OnChange. The pick window is a callback shared by all panels of the process. Items has to
 * be filled before numbers are set, because the texts are looked up at that moment.
 */
#include "ui/base/csPanelFewCodeFromList.h"

#include "core/data/CommonSql.h"
#include "core/data/StrProc.h"
#include "ui/base/WindowHelpers.h"

#include <charconv>

using namespace qx::ui;

namespace {

// A local static is built on first use, so a chooser can be installed even while other statics are
// still being initialised.
FewCodeListChooser& chooser() {
    static FewCodeListChooser c;
    return c;
}

// Reads ",1, 3,x," as {1, 3}: empty pieces, pieces that are not whole numbers and numbers too big
// for int are skipped, while order and duplicates stay.
std::vector<int> numbersOf(const std::string& list) {
    std::vector<int> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string item = Trim(list.substr(start, comma - start));
        start = comma + 1;
        int n = 0;
        auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
        if (!item.empty() && ec == std::errc() && p == item.data() + item.size()) out.push_back(n);
    }
    return out;
}

} // namespace

// Hands back the previous chooser so that the caller can restore it.
FewCodeListChooser SetFewCodeListChooser(FewCodeListChooser Chooser) {
    FewCodeListChooser old = std::move(chooser());
    chooser() = std::move(Chooser);
    return old;
}

TcsPanelFewCodeFromList::TcsPanelFewCodeFromList(Component* owner) : TcsCustomPanel(owner) {
    setBevelOuter(Bevel::None);
    setCaption(" ");
    setBounds(left(), top(), 200, ScaleToScreen(25));
    Edit = add<ButtonEdit>("Edit");
    Edit->setReadOnly(true);
    Edit->setButtons({EditButton{"", "CS_PANELCODECLEAR", -1, "Очистить поле ввода"},
                      EditButton{"", "CS_PANELFEWCODE", -1, "Открыть форму выбора"}});
    Edit->OnButtonClick = [this](Component*, int i) { ButtonClick(i); };
    Edit->OnKeyDown = [this](Component* s, KeyCode& k, ShiftState sh) { EditKeyDown(s, k, sh); };
    OnResize = [this](Component*) { Layout(); };
    Layout();
}

TcsPanelFewCodeFromList::~TcsPanelFewCodeFromList() {
    // The resize handler reaches Edit through Layout, so it is cut off before Edit is freed.
    OnResize = nullptr;
    freeComponents();
}

void TcsPanelFewCodeFromList::Layout() {
    if (!Edit) return;
    Edit->setBounds(0, 1, width(), ScaleToScreen(22));
    Edit->setHint(hint());
}

void TcsPanelFewCodeFromList::FillListRows() { SetSelectedNumbers(""); }

void TcsPanelFewCodeFromList::SetSelectedNumbers(const std::string& List) {
    const std::string caption = Caption();
    setHint(caption + "  F2 - вызов справочника");
    Edit->setHint(hint());
    selected_.clear();
    std::string display;
    for (int n : numbersOf(List)) {
        if (n <= 0) continue;
        // A number past the end of Items stays selected and is shown as a quoted blank: with two
        // items, "2,9" is stored as "2,9,".
        std::string item = n <= int(Items.size()) ? Items[n - 1] : std::string();
        display += (Trim(item).empty() ? std::string("\" \"") : item) + ", ";
        selected_ += std::to_string(n) + ",";
    }
    if (display.size() >= 2) display.resize(display.size() - 2);
    Edit->setText(display);
    Layout();
    if (OnChange) OnChange(this);
}

std::string TcsPanelFewCodeFromList::GetSelectedNumbers() {
    // The leading comma lets a search for ",3," find any number of the list; an empty selection
    // gives "," alone. Parsing skips the empty first piece.
    if (selected_.empty() || selected_.front() != ',') selected_.insert(selected_.begin(), ',');
    return selected_;
}

void TcsPanelFewCodeFromList::SetSelectedIndexes(const std::string& List) {
    std::string numbers;
    // Index 0 becomes number 1; a negative index ends at 0 or below and is dropped by
    // SetSelectedNumbers.
    for (int i : numbersOf(List)) numbers += std::to_string(i + 1) + ",";
    SetSelectedNumbers(numbers);
}

std::vector<int> TcsPanelFewCodeFromList::numbers() const { return numbersOf(selected_); }

std::string TcsPanelFewCodeFromList::GetSelectedIndexes() const {
    std::string out;
    for (int n : numbers())
        if (n > 0) out += (out.empty() ? "" : ",") + std::to_string(n - 1);
    return out;
}

void TcsPanelFewCodeFromList::ButtonClick(int Index) {
    if (Index == 0) {
        try {
            if (Edit->canFocus()) Edit->setFocus();
        } catch (...) {
            // An editor that cannot take the focus leaves it where it is.
        }
        SetSelectedNumbers("");
    } else if (Index == 1) {
        ChooseDialog();
    }
}

void TcsPanelFewCodeFromList::EditKeyDown(Component*, KeyCode& Key, ShiftState Shift) {
    if (shift::keys(Shift) != shift::None) return;
    if (Key == vk::F2) {
        ChooseDialog();
    } else if ((Key == vk::Delete || Key == vk::Back) && !Edit->text().empty() &&
               Edit->selLength() == int(utf8Length(Edit->text()))) {
        SetSelectedNumbers("");
    }
}

void TcsPanelFewCodeFromList::ChooseDialog() {
    try {
        if (Edit->canFocus()) Edit->setFocus();
    } catch (...) {
        // An editor that cannot take the focus leaves it where it is.
    }
    try {
        if (OnBeforeChoose) OnBeforeChoose(this);
        // Both hooks run before Items is read, so they may still fill it.
        BeforeShowList();
        if (!chooser()) return;
        std::vector<int> marked;
        for (int n : numbers())
            if (n > 0) marked.push_back(n);
        if (!chooser()(Caption(), Items, marked)) return;
        std::string list;
        for (int n : marked) list += "," + std::to_string(n);
        SetSelectedNumbers(list);
        if (OnChange) OnChange(this);
    } catch (...) {
        // The list keeps its old value.
    }
}
