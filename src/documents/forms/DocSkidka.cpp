/*
 * Two modal dialogs: one asks for a discount or markup percent per discount type, the other for a
 * discount sum on the whole document. In the first, the caller sets the mode, types and defaults
 * before showing; FormShow turns them into visible controls and starting values, and BtnOk1Click
 * copies the input into the result fields. SkidkaMode above 0 means markup, otherwise discount
 * from a price column. TypeCount, TypeIdList, TypePercentList, labels_ and edits_ describe the
 * same rows and have to stay in step; row numbers start at 1, vector indexes at 0.
 */
#include "documents/forms/DocSkidka.h"

#include "core/data/StrProc.h"
#include "core/data/CommonUtil.h"
#include "core/data/csDialog.h"
#include "platform/value/FieldText.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "trade/core/Shop.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/grids/csPanelFewCode.h"

#include <algorithm>
#include <charconv>

using namespace qx::ui;

namespace {

// At most two decimals are kept, matching the two decimal places of the percent fields.
std::string percentText(double v) { return qx::db::formatNumber("0.##", v); }

// The ids of a list typed in a setting ("1,5;7"); what is no whole number
// above 0 is left out.
std::vector<int> idsOfList(const std::string& List) {
    std::vector<int> ids;
    std::string item;
    auto flush = [&] {
        const std::string t = Trim(item);
        // Emptied before the checks, so a rejected item can't run into the next one.
        item.clear();
        int v = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole item has to be consumed: "5a" fails on the end pointer, a number too large for
        // int on the error code, and the empty item in "1,,5" on the first test. Duplicates stay
        // in the list.
        if (!t.empty() && ec == std::errc() && p == t.data() + t.size() && v > 0) ids.push_back(v);
    };
    for (char c : List) {
        if (c == ',' || c == ';') flush();
        else item += c;
    }
    // The last id has no separator after it, so it needs its own flush.
    flush();
    return ids;
}

} // namespace

TfrmDocSkidka::TfrmDocSkidka(Component* owner) : TFormKart(owner) {
    setName("frmDocSkidka");
    setCaption("");
    setClientSize(360, 232);

    auto* bottom = add<Panel>("Panel3");
    bottom->setAlign(Align::Bottom);
    bottom->setBounds(0, 192, 360, 40);
    bottom->setCaption("");
    BtnOk1 = bottom->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(170, 8, 85, 25);
    // This button sets no modal result by itself; BtnOk1Click does so after its check, while
    // Cancel closes without a handler.
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = bottom->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(265, 8, 85, 25);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk1;
    SetShowHintBar(true);

    pnlNPrice = add<Panel>("pnlNPrice");
    pnlNPrice->setBounds(0, 0, 360, 90);
    pnlNPrice->setCaption("");
    lblPrice = pnlNPrice->add<Label>("lblPrice");
    lblPrice->setCaption("Колонка прайса");
    lblPrice->setBounds(15, 12, 160, 21);
    cmbPrice = pnlNPrice->add<TcsComboBoxCenaList>("cmbPrice");
    cmbPrice->setBounds(182, 12, 165, 21);
    cmbPrice->setHint("Колонка прайса (Alt + стрелка вниз открывает список)");
    cmbPrice->OnChange = [this](Component*) { cmbPricePropertiesChange(); };
    chbSkidkaFromDocCena = pnlNPrice->add<CheckBox>("chbSkidkaFromDocCena");
    chbSkidkaFromDocCena->setCaption("Считать скидку от цены прайса, прописанной в документе");
    chbSkidkaFromDocCena->setBounds(15, 44, 330, 21);
    chbSkidkaFromDocCena->setVisible(false);
    chbSkidkaFromDocCena->OnClick = [this](Component*) { chbSkidkaFromDocCenaClick(); };
    Label1 = pnlNPrice->add<Label>("Label1");
    Label1->setCaption("Группа объектов учета");
    Label1->setBounds(15, 66, 160, 21);
    Label1->setVisible(false);
    pnlShops = pnlNPrice->add<TcsPanelFewCode>("pnlShops");
    pnlShops->setBounds(182, 64, 165, 23);
    pnlShops->TableName = "Shops";
    pnlShops->SetFieldName("NAME");
    pnlShops->DefaultOrder = "Name";
    pnlShops->setHint("   F2 - вызов справочника");
    pnlShops->setVisible(false);
    chbShowKolSeb = add<CheckBox>("chbShowKolSeb");
    chbShowKolSeb->setCaption("Рассчитать остаток и себестоимость на дату документа");
    chbShowKolSeb->setBounds(15, 160, 330, 21);
    chbShowKolSeb->setVisible(false);
    chbShowKolSeb->OnClick = [this](Component*) { chbSkidkaFromDocCenaClick(); };
    // Comes last because it also sets the final form height from TypeCount.
    buildPercentFields();
}

// Replaces the percent rows with one per type; an empty list leaves the present rows alone. It has
// to run before the form is shown, since the rebuilt fields are new and FormShow gives them their
// starting values.
void TfrmDocSkidka::SetDiscountTypes(const std::vector<std::pair<int, std::string>>& Types) {
    if (Types.empty()) return;
    TypeCount = int(Types.size());
    TypeIdList.clear();
    TypePercentList.clear();
    for (const auto& [id, name] : Types) {
        TypeIdList.push_back(std::to_string(id));
        TypePercentList.push_back("0");
    }
    buildPercentFields();
    // Captions are set after the rebuild, which creates each label with a bare "% ".
    for (int k = 1; k <= TypeCount; ++k) labels_[k - 1]->setCaption("% " + Trim(Types[k - 1].second));
}

// Frees the old rows and creates TypeCount new ones, so a pointer taken from PercentEdit must not
// be kept across a rebuild. Both vectors are cleared at once to leave no pointer to a freed
// control.
void TfrmDocSkidka::buildPercentFields() {
    for (NumberEdit* e : edits_) e->free();
    for (Label* l : labels_) l->free();
    edits_.clear();
    labels_.clear();
    for (int k = 1; k <= TypeCount; ++k) {
        auto* l = add<Label>("L_" + std::to_string(k));
        l->setCaption("% ");
        l->setBounds(15, 100 + (k - 1) * 32, 160, 21);
        auto* e = add<NumberEdit>("E_" + std::to_string(k));
        e->setBounds(182, 97 + (k - 1) * 32, 80, 21);
        e->setMaxLength(7);
        e->setDecimalPlaces(2);
        // The handler captures the row number, not the control, and EditExit finds the field
        // through edits_.
        e->OnExit = [this, k](Component*) { EditExit(k); };
        labels_.push_back(l);
        edits_.push_back(e);
    }
    // Each row adds 32 to the height: one type gives 232, the constructor's size, and three give
    // 296.
    setClientSize(360, 200 + 32 * TypeCount);
}

NumberEdit* TfrmDocSkidka::PercentEdit(int K) const {
    return K >= 1 && K <= int(edits_.size()) ? edits_[K - 1] : nullptr;
}

void TfrmDocSkidka::doShow() {
    // Runs ahead of the base class's show handling, so that works on controls already filled in.
    FormShow();
    TFormKart::doShow();
}

// Prepares the controls for the current mode on every show. It needs at least one percent row,
// because the focus fallback takes edits_.front().
void TfrmDocSkidka::FormShow() {
    const bool markup = SkidkaMode > 0;
    if (chbShowKolSeb->visible() && MainShop && MainShop->ShowSebInCtrlP) chbShowKolSeb->setChecked(true);
    const std::vector<int> shops = idsOfList(ShopIdList);
    if (!shops.empty()) {
        // The ids are parsed numbers: nothing of the setting's text reaches SQL.
        std::string filter;
        // Ids 3 and 7 give "(Id = 3 OR Id = 7"; the closing bracket is added when the filter is
        // set.
        for (int id : shops) filter += (filter.empty() ? "(" : " OR ") + std::string("Id = ") + std::to_string(id);
        // Groups have no closed state in this database: the ids alone limit the list.
        pnlShops->SetFilterText(filter + ")");
        // Preselects all listed ids only when nothing is chosen yet, so an existing choice
        // survives.
        if (pnlShops->Ids().empty()) {
            std::string list;
            for (int id : shops) list += (list.empty() ? "" : ",") + std::to_string(id);
            pnlShops->SetIdList(list);
        }
    }
    pnlShops->setVisible(!shops.empty());
    Label1->setVisible(!shops.empty());
    if (!markup) {
        lblPrice->setVisible(true);
        cmbPrice->setVisible(true);
        cmbPrice->clearItems();
        cmbPrice->Codes.clear();
        // The filling options have to be set before FillItems builds the list from them.
        cmbPrice->AllowedKinds = PriceKindList;
        cmbPrice->ShowPrices = 1;
        cmbPrice->ShowLastCena = false;
        cmbPrice->FillItems();
        const std::string start = UpperCaseRus(Trim(StartPriceField));
        // Falls back to the first column when the start field matches no code, and to -1 when the
        // list is empty.
        int chosen = cmbPrice->Codes.empty() ? -1 : 0;
        for (int i = 0; i < int(cmbPrice->Codes.size()); ++i)
            if (cmbPrice->Codes[i] == start) chosen = i;
        cmbPrice->setItemIndex(chosen);
        // A caption that is already set is kept.
        if (caption().empty()) setCaption("Скидка от цены прайса");
        pnlNPrice->setVisible(true);
        chbSkidkaFromDocCena->setChecked(false);
    } else {
        if (caption().empty()) setCaption("Наценка к цене последнего прихода");
        // The panel now serves only the shop choice, so it follows the visibility set for pnlShops
        // above.
        pnlNPrice->setVisible(pnlShops->visible());
        // Markup starts at 0 whatever default the caller gave, as the loop below writes this value
        // into each row.
        DefaultPercent = 0;
        cmbPrice->setVisible(false);
        lblPrice->setVisible(false);
    }
    for (int k = 1; k <= TypeCount; ++k) {
        NumberEdit* e = edits_[k - 1];
        e->setValue(DefaultPercent);
        std::string hint = !EditHint.empty() ? EditHint
                           : markup         ? "% наценки к цене последнего прихода"
                                            : "% скидки от цены прайса";
        // With several types the hint names its row: the label "% Retail" adds " (<Retail>)". A
        // caller's own EditHint stays unchanged.
        if (EditHint.empty() && TypeCount > 1 && TypeIdList.size() > 1) {
            std::string name = labels_[k - 1]->caption();
            if (name.rfind("% ", 0) == 0) name = name.substr(2);
            hint += " (<" + name + ">)";
        }
        e->setHint(hint);
    }
    if (pnlNPrice->visible() && chbSkidkaFromDocCena->visible()) setFocusedControl(chbSkidkaFromDocCena);
    else if (pnlNPrice->visible() && cmbPrice->visible() && !cmbPrice->Codes.empty()) setFocusedControl(cmbPrice);
    else if (pnlNPrice->visible() && pnlShops->visible()) setFocusedControl(pnlShops->Edit());
    else setFocusedControl(edits_.front());
    // Has to follow the loop above, which would otherwise overwrite the column's own default with
    // DefaultPercent.
    if (!markup) cmbPricePropertiesChange();
}

// Puts the default percent of the selected column into the first row. The key is the position in
// the list counted from 1, so index 0 looks for "1".
void TfrmDocSkidka::cmbPricePropertiesChange() {
    const std::string name = std::to_string(cmbPrice->itemIndex() + 1);
    for (const auto& [key, value] : ColumnDefaults) {
        if (key != name) continue;
        double v = 0;
        const std::string t = Trim(value);
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // Text that isn't wholly a number with a decimal point, such as "5,5", counts as 0 and
        // leaves the field as it was.
        if (ec != std::errc() || p != t.data() + t.size()) v = 0;
        v = RoundToDigits(4, v);
        if (v > 0) edits_.front()->setValue(v);
    }
}

// With the price taken from the document there is no column to choose, so the list and its label
// disappear together.
void TfrmDocSkidka::chbSkidkaFromDocCenaClick() {
    cmbPrice->setVisible(!chbSkidkaFromDocCena->checked());
    lblPrice->setVisible(cmbPrice->visible());
}

// Carries the percent of the row just left into later rows that are still 0 or blank: leaving row
// 1 with 5 turns 5, 0, 3, 0 into 5, 5, 3, 5.
void TfrmDocSkidka::EditExit(int K) {
    if (K < 1 || K > TypeCount) return;
    const double v = edits_[K - 1]->valueOr0();
    for (int j = K + 1; j <= TypeCount; ++j)
        if (edits_[j - 1]->valueOr0() == 0) edits_[j - 1]->setValue(v);
}

void TfrmDocSkidka::BtnOk1Click() {
    // When a shop choice is offered it is required; without one the result fields keep their
    // former contents.
    if (pnlShops->visible() && pnlNPrice->visible() && pnlShops->Ids().empty()) {
        ShowWarning("Укажите прайс для формирования цены");
        setFocusedControl(pnlShops->Edit());
        setModalResult(mr::Cancel);
        return;
    }
    // The index is stored in discount mode even while chbSkidkaFromDocCena hides the list, so that
    // box has to be read along with it.
    ChosenPriceIndex = SkidkaMode > 0 ? -1 : cmbPrice->itemIndex();
    TypePercentList.resize(TypeCount);
    for (int k = 1; k <= TypeCount; ++k) TypePercentList[k - 1] = percentText(edits_[k - 1]->valueOr0());
    setModalResult(mr::Ok);
}

void TfrmDocSkidka::doClose(CloseAction& action) {
    // Hidden again on each close, so a caller that wants this box must make it visible before
    // every show.
    chbShowKolSeb->setVisible(false);
    TFormKart::doClose(action);
}

std::vector<int> TfrmDocSkidka::ChosenShopIds() const { return pnlShops->Ids(); }

// The index is looked up in the list as it stands now, so read the code before another show
// refills it. Markup mode gives an empty string.
std::string TfrmDocSkidka::ChosenPriceCode() const {
    return ChosenPriceIndex >= 0 ? cmbPrice->GetItemCode(ChosenPriceIndex) : std::string();
}

// Takes the number behind the nine-character prefix: "CENAPRICE3" gives 3. A bare prefix, trailing
// text or another code gives 0.
int TfrmDocSkidka::ChosenPriceColumn() const {
    const std::string code = ChosenPriceCode();
    if (code.rfind("CENAPRICE", 0) != 0) return 0;
    int n = 0;
    const char* b = code.data() + 9;
    auto [p, ec] = std::from_chars(b, code.data() + code.size(), n);
    return ec == std::errc() && p == code.data() + code.size() ? n : 0;
}

// ---------------------------------------------------------------------------

TfrmDocDiscountSum::TfrmDocDiscountSum(Component* owner) : TFormKart(owner) {
    setName("frmDocDiscountSum");
    setCaption("Скидка суммой на документ");
    setClientSize(320, 100);
    auto* l = add<Label>("lblSumma");
    l->setCaption("Сумма скидки");
    l->setBounds(15, 16, 120, 21);
    edSumma = add<CurrencyEdit>("edSumma");
    edSumma->setBounds(140, 14, 160, 21);
    edSumma->setDecimalPlaces(2);
    edSumma->setMinValue(0.0);
    edSumma->setHint("Сумма скидки на весь документ");
    BtnOk1 = add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(120, 60, 85, 25);
    // Both buttons close through their modal results; the sum is read afterwards with Summa, while
    // the form still exists.
    BtnOk1->setModalResult(mr::Ok);
    BtnCancel1 = add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(215, 60, 85, 25);
    BtnCancel1->setModalResult(mr::Cancel);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk1;
}

// Builds the amount from the field's integer with four decimals, without passing through a double.
// Anything not above zero comes back as 0.
Currency TfrmDocDiscountSum::Summa() const {
    const Currency v = Currency::fromRaw(edSumma->valueScaled4());
    return v > Currency() ? v : Currency();
}
