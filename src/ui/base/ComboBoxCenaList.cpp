#include "ui/base/ComboBoxCenaList.h"

#include "core/data/StrProc.h"

#include <charconv>

using namespace qx::ui;

namespace {

PriceColumnNamesSource& namesSource() {
    static PriceColumnNamesSource source;
    return source;
}

constexpr const char* kCenaR = "CENA_R";
constexpr const char* kLastCena = "LASTCENA_P";
constexpr const char* kCenaPrice = "CENAPRICE";

} // namespace

PriceColumnNamesSource SetPriceColumnNamesSource(PriceColumnNamesSource Source) {
    PriceColumnNamesSource old = std::move(namesSource());
    namesSource() = std::move(Source);
    return old;
}

std::vector<std::string> PriceColumnNames(int IdShop) {
    if (!namesSource()) return {};
    return namesSource()(IdShop);
}

int CenaKindOfCode(const std::string& Code) {
    if (Code == kCenaR) return 0;
    if (Code == kLastCena) return 1;
    if (Code.compare(0, 9, kCenaPrice) == 0 && Code.size() >= 9) {
        std::string digits = Code.substr(9, 20);
        int n = 0;
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec != std::errc() || p != digits.data() + digits.size()) n = 0;
        return n + 2;
    }
    return 2;
}

std::string CodeOfCenaKind(int Kind) {
    if (Kind == 0) return kCenaR;
    if (Kind == 1) return kLastCena;
    if (Kind >= 3) return kCenaPrice + std::to_string(Kind - 2);
    return {};
}

// --- TcsComboBoxCenaList -------------------------------------------------------------------

TcsComboBoxCenaList::TcsComboBoxCenaList(Component* owner) : TqxCombobox(owner) {
    setStyle(Style::DropDownList);
}

void TcsComboBoxCenaList::addKind(const std::string& Caption, const std::string& Code) {
    addItem(Caption);
    Codes.push_back(Code);
}

void TcsComboBoxCenaList::FillItems() {
    std::vector<std::string> columns = PriceColumnNames(IdShop > 0 ? IdShop : 0);
    AllowedKinds = UpperCaseRus(AllowedKinds);
    int n = int(columns.size());
    auto allowed = [this](const std::string& code) { return AllowedKinds.find("," + code + ",") != std::string::npos; };
    if (!AllowedKinds.empty()) {
        if (ShowLastCena && allowed(kLastCena)) addKind("Цена последнего прихода", kLastCena);
        if (allowed(kCenaR)) addKind("Учетная цена", kCenaR);
        for (int i = 1; i <= n; ++i)
            if (allowed(kCenaPrice + std::to_string(i))) addKind(columns[i - 1], kCenaPrice + std::to_string(i));
        return;
    }
    if (ShowLastCena) addKind("Цена последнего прихода", kLastCena);
    if (ShowPrices) {
        for (int i = 1; i <= n; ++i) addKind(columns[i - 1], kCenaPrice + std::to_string(i));
    } else {
        addKind("Учетная цена", kCenaR);
    }
}

std::string TcsComboBoxCenaList::GetItemCode(int Index) const {
    if (Index < 0 || Index >= int(Codes.size()) || Index >= int(items().size())) return {};
    return Codes[Index];
}

int TcsComboBoxCenaList::GetCenaKind() const { return CenaKindOfCode(GetItemCode(itemIndex())); }

void TcsComboBoxCenaList::SetCenaKind(int Kind) {
    std::string code = CodeOfCenaKind(Kind);
    int index = -1;
    if (!code.empty())
        for (size_t i = 0; i < Codes.size() && i < items().size(); ++i)
            if (Codes[i] == code) {
                index = int(i);
                break;
            }
    setItemIndex(index);
}

// --- TdxBarComboCenaList -------------------------------------------------------------------

TdxBarComboCenaList::TdxBarComboCenaList(Component* owner) : ComboBox(owner) { setStyle(Style::DropDownList); }

void TdxBarComboCenaList::UpdateText() {
    if (browsed_ >= 0 && browsed_ < int(items().size())) Control::setText(items()[browsed_]);
    else Control::setText(itemIndex() >= 0 ? items()[itemIndex()] : std::string());
}

bool TdxBarComboCenaList::KeyMessage(KeyCode Key, ShiftState Shift) {
    if (readOnly()) return false;
    int last = int(items().size()) - 1;
    if ((Key == vk::Up || Key == vk::Down) && !droppedDown() && shift::keys(Shift) == shift::None) {
        if (browsed_ < 0) browsed_ = itemIndex();
        if (Key == vk::Up && browsed_ > 0) --browsed_;
        if (Key == vk::Down && browsed_ < last) ++browsed_;
        UpdateText();
        return true;
    }
    if ((Key == vk::Return || Key == vk::Tab) && browsed_ >= 0 && browsed_ <= last) {
        if (text() == items()[browsed_]) {
            setItemIndex(browsed_);
            change();
        }
        browsed_ = -1;
        return !showing();
    }
    return false;
}

void TdxBarComboCenaList::WheelMessage(int Delta) {
    if (readOnly()) return;
    int last = int(items().size()) - 1;
    if (browsed_ < 0) browsed_ = itemIndex();
    if (Delta < 0) {
        if (droppedDown()) ListTopIndex = std::min(ListTopIndex + 1, std::max(last, 0));
        else if (browsed_ < last) ++browsed_;
    } else if (Delta > 0) {
        if (droppedDown()) ListTopIndex = std::max(ListTopIndex - 1, 0);
        else if (browsed_ > 0) --browsed_;
    }
    if (!droppedDown()) UpdateText();
}

void TdxBarComboCenaList::keyDown(KeyCode& key, ShiftState shift) {
    if (KeyMessage(key, shift)) {
        key = 0;
        return;
    }
    ComboBox::keyDown(key, shift);
}
