// The goods-selection card's search line, fragment search, goods filter,
// only-in-stock button and the analogue and same-group views. Each changes
// the card's state and rebuilds the goods statement, whose values stay bound
// (the search text, the filter's values, the analogues' ids, the group's
// value).

#include "documents/forms/DocLargeKart.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/csBarCode.h"
#include "goods/GoodsQueryParts.h"
#include "goods/KartHooks.h"
#include "goods/ShopLabel.h"
#include "platform/db/Field.h"
#include "core/data/qxSQLQuery.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "core/data/AppHooks.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;

namespace {

// A missing shop or a blank setting falls back to "%", so callers can put the result in front of a
// text without testing it.
std::string largeKartLikeSymbol(const TShop* Shop) {
    return Shop && !Shop->LikeSymbol.empty() ? Shop->LikeSymbol : std::string("%");
}

} // namespace

TqxIncrementalSearch* TfrmDocLargeKart::searchEdit() const { return static_cast<TqxIncrementalSearch*>(edtIncrementalSearch); }

// Wires the search, filter, menu and view controls to their handlers. It also creates
// edtContextSearch and the menu items, so it has to run before a handler that uses them, such as
// itemSearchClick.
void TfrmDocLargeKart::MakeSearchCommands() {
    TqxIncrementalSearch* s = searchEdit();
    s->SetCurrentControl(grdLAbel);
    s->AfterChange = [this](Component* Sender) { edtIncrementalSearchAfterChange(Sender); };
    edtContextSearch = pnlBottom->add<TqxContextSearch>("edtContextSearch");
    edtContextSearch->setBounds(8, 26, 175, 21);
    edtContextSearch->FieldName = "Label_FullName";
    edtContextSearch->setVisible(false);
    edtContextSearch->SetCurrentControl(grdLAbel);
    edtContextSearch->AfterChange = [this](Component*) { edtContextSearchAfterChange(); };
    itemSearch = ppp->add("Поиск", makeShortCut(vk::F7, shift::None), [this](Component*) { itemSearchClick(); });
    itemSearch->setName("itemSearch");
    itemShowOnlyOstatki = ppp->add("Показать только остатки", makeShortCut(vk::F2, shift::None), [this](Component*) {
        // The click handler only reopens the list and does not flip the button, so the menu item
        // and its F2 shortcut flip it here first.
        btnShowOnlyOstatki->setDown(!btnShowOnlyOstatki->down());
        btnShowOnlyOstatkiClick();
    });
    itemShowOnlyOstatki->setName("itemShowOnlyOstatki");
    btnShowOnlyOstatki->OnClick = [this](Component*) { btnShowOnlyOstatkiClick(); };
    // Searching inside a filter makes sense only while one is active; SetFilterActive enables this
    // button later.
    btnSearchInFiltr->setEnabled(false);
    btnAnalog->OnClick = [this](Component*) { btnAnalogClick(); };
    btnShowGroup->OnClick = [this](Component*) { btnShowGroupClick(); };
    // The goods list's navigator: refresh, filter, filter off.
    DBNavigator11 = dxBar->add<TDBNavigator1>("DBNavigator11");
    DBNavigator11->SetVisibleButtons(NavBit(nbRefresh1) | NavBit(nbFilter1) | NavBit(nbFilterOff1));
    DBNavigator11->SetDataSource(&datLabel);
    DBNavigator11->OnBtnFilter = [this](Component*) { DBNavigator11BtnFilter(); };
    DBNavigator11->OnBtnFilterOff = [this](Component*) { DBNavigator11BtnFilterOff(); };
    DBNavigator11->OnBtnRefresh = [this](Component*) { RefreshLabels(); };
    ppp->OnPopup = [this](Component*) { pppPopup(); };
    // The same-group view where the catalogue names the grouping field.
    if (Shop && Shop->ShopLabel) GroupField = UpperCaseRus(Trim(Shop->ShopLabel->FieldFilterInDocInput));
    // An empty GroupField hides the button; btnShowGroupClick tests the field again before using
    // it.
    btnShowGroup->setVisible(!GroupField.empty());
}

// Runs for typing in the search edit and, with another Sender, for the fragment search. A longer
// text is first tried as a filter over the rows already read; otherwise the search state is
// replaced and the statement reopened.
void TfrmDocLargeKart::edtIncrementalSearchAfterChange(Component* Sender) {
    kpmLog("TfrmDocLargeKart.edtIncrementalSearchChange");
    TqxIncrementalSearch* s = searchEdit();
    s->ShowHint("");
    s->SetLikeStartLength(NStartSearch);
    s->SetLikeMinLength(NLocalSearch);
    // The fragment search puts the like symbol in front of the text on purpose, so only a change
    // coming from the edit itself is stripped.
    if (Sender == s) s->StripFragmentSymbols();
    // Shorter than the start length: nothing is read, the hint says how
    // many characters are missing.
    if (!s->CancelLikeFilter()) return;
    const std::string like = largeKartLikeSymbol(Shop);
    const std::string text = s->text();
    // Compares byte lengths, allowing for a like symbol within the stored text. With "milk%"
    // stored and "%" as the symbol the limit is 5 - 1 = 4: "milk" passes, "mil" does not. The min
    // keeps the unsigned subtraction from wrapping when the stored text is shorter than the
    // symbol.
    const bool grew = !SearchString.empty() && text.size() >= SearchString.size() - std::min(SearchString.size(), like.size());
    // An emptied list has no rows to narrow, and a false result from ApplyLikeFilter also leads on
    // to a new read.
    if (grew && !qLabel.emptied() && s->ApplyLikeFilter()) return;
    // A new search replaces the card's filter unless the user has pressed the button for searching
    // within it.
    if (!(btnSearchInFiltr->enabled() && btnSearchInFiltr->down())) {
        SetFilterActive(false);
        FilterText.clear();
        Filter = {};
    }
    SearchString = GoodsSearchText(text, like);
    SearchActive = !Trim(text).empty();
    // The record filter belongs to the previous rows; left on, it would go on hiding goods from
    // the new result.
    qLabel.setFiltered(false);
    qLabel.setOnFilterRecord(nullptr);
    if (qLabel.emptied()) {
        // Emptied while the text was short: read again.
        qLabel.setEmptied(false);
        qLabel.close();
    }
    s->ShowHint("Поиск  ");
    ReopenLabelQuery();
    s->ShowHint("");
}

void TfrmDocLargeKart::edtContextSearchAfterChange() {
    kpmLog("TfrmDocLargeKart.edtContextSearchChange");
    // Typing "milk" with "%" as the symbol gives "%milk", which looks for the fragment anywhere
    // after the start.
    searchEdit()->setText(largeKartLikeSymbol(Shop) + edtContextSearch->text());
    edtIncrementalSearchAfterChange(edtContextSearch);
    setActiveControl(grdLAbel);
}

void TfrmDocLargeKart::itemSearchClick() {
    kpmLog("TfrmDocLargeKart.itemSearchClick");
    edtContextSearch->ShowSearch();
}

// Switches only the flag, the search edit and the button. Filter and FilterText are the caller's
// to set, and so is reopening the query.
void TfrmDocLargeKart::SetFilterActive(bool Value) {
    // The typed search is cleared only when a filter goes from off to on. Replacing an active
    // filter keeps the text, so callers that need it later must save it before this call.
    if (Value && !FilterActive) {
        searchEdit()->ClearText();
        SearchString.clear();
    }
    FilterActive = Value;
    btnSearchInFiltr->setEnabled(FilterActive);
    if (!FilterActive) btnSearchInFiltr->setDown(false);
}

// A blank condition means no filter and takes the same path as the filter-off button. Otherwise
// the condition is stored before the reopening, which builds the statement from it.
void TfrmDocLargeKart::FilterChosen(const TSqlCondition& Condition, const std::string& Caption) {
    SearchActive = false;
    if (Trim(Condition.Text).empty()) {
        SetFilterActive(false);
        DBNavigator11BtnFilterOff();
        return;
    }
    Filter = Condition;
    FilterText = Condition.Text;
    FilterCaption = Caption;
    SetFilterActive(true);
    ReopenLabelQuery();
}

void TfrmDocLargeKart::DBNavigator11BtnFilter() {
    const auto& dialog = KartHooks().ShowLabelFilterDialog;
    TKartFilterRequest r;
    r.LabelCategories = CategoryList;
    r.CenaFieldName = PriceColumn;
    // Other stock modes, 0 and 3 among them, pass an empty table name.
    r.KartTableName = DocMove.TypeKart == 1 ? "Kart" : DocMove.TypeKart == 2 ? "KartByBatch" : "";
    r.Condition = Filter;
    r.Caption = FilterCaption;
    // With no dialog installed, or when it returns false, the current filter and list stay
    // untouched.
    if (!dialog || !dialog(r)) return;
    FilterChosen(r.Condition, r.Caption);
}

// Filter itself is kept, so the dialog opens next time with the last condition still filled in.
void TfrmDocLargeKart::DBNavigator11BtnFilterOff() {
    SetFilterActive(false);
    SearchActive = false;
    ReopenLabelQuery();
}

// Rebuilds the statement from the card's state and opens it. If that fails, the error is shown and
// one more attempt is made without the filter; an exception from this second attempt reaches the
// caller.
void TfrmDocLargeKart::ReopenLabelQuery() {
    kpmLog("TfrmDocLargeKart.ReopenLabelQuery");
    try {
        InitQuery(false);
        OpenLabelQuery();
    } catch (const std::exception& e) {
        std::vector<std::string> lines = {"Ошибка", e.what(), ""};
        // The failed statement's text has to be taken before InitQuery below builds the next one.
        for (const std::string& l : SqlTextLines(qLabel.SqlText())) lines.push_back(l);
        ShowInfoMemo(lines, "Ошибка выполнения запроса");
        // The goods without the filter that broke the statement.
        Filter = {};
        FilterText.clear();
        SetFilterActive(false);
        qLabel.close();
        InitQuery(false);
        OpenLabelQuery();
    }
    RefreshFormCaption();
}

void TfrmDocLargeKart::btnShowOnlyOstatkiClick() {
    kpmLog("TfrmDocLargeKart.btnShowOnlyOstatkiClick");
    ReopenLabelQuery();
}

// Pressed, it saves the current selection and shows the analogues of the current goods item;
// released, it restores the selection. btnShowGroupClick shares the saved fields and uses the
// released branch too.
void TfrmDocLargeKart::btnAnalogClick() {
    kpmLog("TfrmDocLargeKart.btnAnalogClick");
    const int id = CurrentIdLabel();
    if (btnAnalog->down()) {
        if (id <= 0) {
            btnAnalog->setDown(false);
            return;
        }
        const TSelectedRows rows = SelectRows(qLabel.DatabaseName(), "SELECT IdLabel FROM LabelAnalog WHERE IdParentLabel = :Id",
                                              {{"Id", qx::db::Value(id)}});
        std::string list;
        // Null ids are skipped: rows 12, NULL, 15 give "12,15".
        for (const auto& row : rows.Rows)
            if (!row[0].isNull()) list += (list.empty() ? "" : ",") + std::to_string(row[0].asInt64());
        // Nothing has been saved or changed yet, so releasing the button is enough to back out.
        if (list.empty()) {
            const qx::db::Field* name = qLabel.findField(Fields.FieldName);
            ShowInfo("Для " + (name ? name->asString() : std::string()) + " не определены аналоги");
            btnAnalog->setDown(false);
            return;
        }
        AnalogLabelId = id;
        // No active filter counts as a search, even when the search text is empty.
        SavedWasSearch = !FilterActive;
        SavedFilter = FilterActive ? Filter : TSqlCondition{};
        SavedFilterCaption = FilterCaption;
        SavedSearch = SavedWasSearch && Shop ? Shop->GetLastLabelSearch() : std::string();
        // The edit's text must be read before SetFilterActive(true) below, which clears it.
        if (SavedWasSearch && SavedSearch.empty()) SavedSearch = searchEdit()->text();
        Filter = SQLWhereFromCommaString(list, "L.Id", "Analog");
        FilterText = Filter.Text;
        SetFilterActive(true);
        SearchActive = false;
        ReopenLabelQuery();
        return;
    }
    // Released: the selection before it comes back.
    if (SavedWasSearch) {
        SearchString = GoodsSearchText(SavedSearch, largeKartLikeSymbol(Shop));
        searchEdit()->setText(SavedSearch);
        Filter = {};
        FilterText.clear();
        // An empty saved search brings back the list with no search condition.
        SearchActive = !Trim(SavedSearch).empty();
        SetFilterActive(false);
    } else {
        Filter = SavedFilter;
        FilterText = SavedFilter.Text;
        FilterCaption = SavedFilterCaption;
        SearchActive = false;
        SetFilterActive(!Trim(FilterText).empty());
    }
    ReopenLabelQuery();
    // Returns to the goods item the view was opened from; this can work only after the list has
    // been read again.
    if (AnalogLabelId > 0) qLabel.locate(Fields.FieldIdLabel, qx::db::Value(AnalogLabelId));
    AnalogLabelId = 0;
    RefreshFormCaption();
}

// Works as the analogue view does, but selects goods with the same GroupField value as the current
// item. An item whose value is null gets IS NULL, since "= NULL" matches no row in SQL.
void TfrmDocLargeKart::btnShowGroupClick() {
    kpmLog("TfrmDocLargeKart.btnShowGroupClick");
    const int id = CurrentIdLabel();
    if (btnShowGroup->down()) {
        // The value is read from the open list, so without that column, or without a current item,
        // the button pops back up.
        const qx::db::Field* f = GroupField.empty() ? nullptr : qLabel.findField(Fields.LabelPrefix + GroupField);
        if (id <= 0 || !f) {
            btnShowGroup->setDown(false);
            return;
        }
        AnalogLabelId = id;
        SavedWasSearch = !FilterActive;
        SavedFilter = FilterActive ? Filter : TSqlCondition{};
        SavedFilterCaption = FilterCaption;
        SavedSearch = SavedWasSearch && Shop ? Shop->GetLastLabelSearch() : std::string();
        if (SavedWasSearch && SavedSearch.empty()) SavedSearch = searchEdit()->text();
        // The group's value is bound, whatever characters it holds.
        Filter = f->isNull() ? TSqlCondition{"L." + GroupField + " IS NULL", {}}
                             : TSqlCondition{"L." + GroupField + " = :GroupValue", {{"GroupValue", f->value()}}};
        FilterText = Filter.Text;
        SetFilterActive(true);
        SearchActive = false;
        ReopenLabelQuery();
        return;
    }
    // With btnAnalog up, btnAnalogClick takes its restoring branch, which brings back what was
    // saved above.
    btnAnalog->setDown(false);
    btnAnalogClick();
}

void TfrmDocLargeKart::pppPopup() {
    searchEdit()->EndSearch();
    // Cleared before the checks, so an early return leaves no code from an earlier popup.
    BarCodeNotFound = false;
    BarCodeSearchString.clear();
    const bool useBarCode = Shop && Shop->ShopLabel && Shop->ShopLabel->UseBarCode;
    const std::string text = Trim(searchEdit()->text());
    if (!useBarCode || DocMove.UseAutoSelectByBarCode <= 0 || text.empty() ||
        UpperCaseRus(grdLAbel->SearchFieldName) != UpperCaseRus(BarCodeFieldName))
        return;
    BarCodeScanned = text;
    TcsBarCode own;
    // Uses the shop's bar-code parser when there is one, otherwise a local one with default
    // settings.
    TcsBarCode& codes = Shop->csBarCode ? *Shop->csBarCode : own;
    codes.Parse(text);
    // A weight code with zero weight leaves BarCodeSearchString empty, although BarCodeScanned
    // already holds the text.
    if (codes.IsWeightCode && codes.Weight == 0) return;
    BarCodeSearchString = codes.GetSearchCode(text);
}
