// The goods-selection card: the user fields of its goods list, which of its
// two grids follows its data, and the places of the totals bar's edits.

#include "documents/forms/DocLargeKart.h"

#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "goods/KartQuery.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"
#include "core/data/StrProc.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;

// Tells whether the batch columns belong in the goods list. The form's own state is tested first
// and the stored setting is read last, so the setting isn't touched for an outgoing document by
// cells or for a TypeKart other than 2 and 3. Without a shop or its settings the answer is false.
bool TfrmDocLargeKart::BatchFieldsShown() const {
    if (IsByCell && DocMove.TypeMove == "-") return false;
    if (DocMove.TypeKart != 2 && DocMove.TypeKart != 3) return false;
    return Shop && Shop->csCommonSetting &&
           Shop->csCommonSetting->ReadBool("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false,
                                          "Использовать параллельную картотеку");
}

void TfrmDocLargeKart::LookLabelFields() {
    // The key joins the category list and the batch state: "5,7" gives "5,7|B" with batch columns
    // and "5,7|" without. A change of either one makes the user fields be read again.
    const std::string categories = Trim(CategoryList) + (BatchFieldsShown() ? "|B" : "|");
    if (UserFieldsRead && categories == UserFieldsCategories) return;
    UserFields = ReadGoodsUserFieldLists(qLabel.DatabaseName(), Trim(CategoryList), Fields.LabelPrefix,
                                         BatchFieldsShown(), &catalogue_);
    const TGoodsSearchLengths lengths = ReadGoodsSearchLengths(qLabel.DatabaseName(), CategoryList);
    NStartSearch = lengths.NStartSearch;
    NLocalSearch = lengths.NLocalSearch;
    UserFieldsCategories = categories;
    UserFieldsRead = true;
    // Another set of columns: the layout in place is kept for its user and
    // the grid's columns are made again.
    saveGridLayout();
    // Cleared after the save, not before, so that the layout is saved while its name is still in
    // place.
    LayoutName.clear();
}

// The flag keeps disableControls and enableControls in pairs: a caller may ask for the same state
// twice, and the second call returns before it reaches the table. Calling the table directly
// elsewhere would upset that balance.
void TfrmDocLargeKart::setDocRowsStill(bool Still) {
    if (Still == docRowsStill_) return;
    docRowsStill_ = Still;
    if (!tblDoc) return;
    if (Still) tblDoc->disableControls();
    else tblDoc->enableControls();
}

// The same pairing for the goods list. The two grids trade places: the one with the focus follows
// its data and the other stands still.
void TfrmDocLargeKart::setGoodsStill(bool Still) {
    if (Still == goodsStill_) return;
    goodsStill_ = Still;
    if (Still) qLabel.disableControls();
    else qLabel.enableControls();
}

// The goods list is frozen first. The cursor then goes to the last row while the document rows are
// still frozen, so the grid is released with its cursor already in place.
void TfrmDocLargeKart::GridDocRowOnEnter() {
    RowsGridActive = true;
    setGoodsStill(true);
    if (tblDoc && tblDoc->active()) tblDoc->last();
    setDocRowsStill(false);
    CheckUserRights();
    cmbTypeCena->setEnabled(false);
}

// The reverse of GridDocRowOnEnter. The cursor goes to the last row before the freeze, so the grid
// stands still showing the end of the document, and the goods list is released after the rights
// are checked.
void TfrmDocLargeKart::GridDocRowOnExit() {
    if (tblDoc && tblDoc->active()) tblDoc->last();
    setDocRowsStill(true);
    RowsGridActive = false;
    CheckUserRights();
    setGoodsStill(false);
    cmbTypeCena->setEnabled(true);
}

// Shows changed document rows in a grid that is normally frozen. The sort mark is dropped first.
// If the rows are already released, the first setDocRowsStill call returns by its flag.
void TfrmDocLargeKart::RefreshGridDocRow() {
    if (!GridDocRow || !tblDoc || !tblDoc->active()) return;
    GridDocRow->SetSortFieldName("");
    // Drawn once with the change, then still again while the goods grid
    // has the focus.
    setDocRowsStill(false);
    if (activeControl() != GridDocRow) setDocRowsStill(true);
}

void TfrmDocLargeKart::LoadItogPanelLayout() {
    // Places are kept for a user, as window places are.
    if (!FormLayout || !pnlItog->visible() || (!FormLayout->User && FormLayout->ProfilePath.empty())) return;
    // Only the edits are touched. DrawItogPanel gives them fixed names and makes them anew, so
    // this has to come after the bar is drawn.
    for (Control* c : pnlItog->children())
        if (auto* e = dynamic_cast<Edit*>(c)) FormLayout->LoadControlBounds(e);
}

// A hidden bar saves nothing, so places stored earlier survive a document that shows no totals.
void TfrmDocLargeKart::SaveItogPanelLayout() {
    if (!FormLayout || !pnlItog->visible() || (!FormLayout->User && FormLayout->ProfilePath.empty())) return;
    for (Control* c : pnlItog->children())
        if (auto* e = dynamic_cast<Edit*>(c)) FormLayout->SaveControlBounds(e);
}

// Puts the edits back in their computed places: DrawItogPanel frees them and lays them out from
// the left edge, so places the user gave them are dropped from the bar.
void TfrmDocLargeKart::pnlItogDblClick() {
    if (!pnlItog->visible()) return;
    DrawItogPanel();
    RefreshItogPanel();
}

// Gives the price, sum and quantity fields their display texts. It may run again on the same open
// table: docTextsSet_ lists the fields served here, which get a new text, for instance after a
// change of rounding, while texts set by others are left alone.
void TfrmDocLargeKart::tblDocAfterOpen() {
    if (!tblDoc || !tblDoc->active()) return;
    auto set = [this](const char* Name, std::function<std::string(double)> Text) {
        qx::db::Field* f = tblDoc->findField(Name);
        // A text the opener gave the field stays.
        if (!f || (f->hasGetText() &&
                   std::find(docTextsSet_.begin(), docTextsSet_.end(), f->name()) == docTextsSet_.end()))
            return;
        // Only the displayed text is formatted. When the text is asked for editing, the plain
        // value is returned, so separators and blanks for zero don't get into the input.
        f->setOnGetText([Text = std::move(Text)](const qx::db::Field& F, bool Display) {
            if (!Display) return F.asString();
            return F.isNull() ? std::string() : Text(F.asFloat());
        });
        if (std::find(docTextsSet_.begin(), docTextsSet_.end(), f->name()) == docTextsSet_.end())
            docTextsSet_.push_back(f->name());
    };
    auto money = [](double V) { return FormatMoneyOrEmpty(Currency::fromDouble(V)); };
    // Prices of more than two decimals show them all.
    auto price = [money](int Round) -> std::function<std::string(double)> {
        // A rounding of 4 gives the format ",0.0000"; 2 and below use the money text.
        if (Round < 3) return money;
        const std::string format = ",0." + std::string(size_t(Round), '0');
        return [format](double V) { return CenaDisplayText(V, format); };
    };
    set("Cena", price(DocMove.CenaRound));
    set("Cena_R", price(DocMove.CenaRound2));
    set("Summa", money);
    set("Kol", [](double V) { return V == 0 ? std::string() : qx::db::formatNumber("0.####", V); });
    for (const char* name : {"CenaV", "SummaV"})
        set(name, [](double V) { return V == 0 ? std::string() : CenaDisplayText(V, ",0.00###"); });
}

// Removes only the texts that tblDocAfterOpen set. Fields are looked up by name, because the table
// may have been reopened with other field objects since; on a closed table just the list is
// cleared.
void TfrmDocLargeKart::RestoreDocFieldTexts() {
    if (tblDoc && tblDoc->active())
        for (const std::string& name : docTextsSet_)
            if (qx::db::Field* f = tblDoc->findField(name)) f->setOnGetText(nullptr);
    docTextsSet_.clear();
}
