/*
 * Lets the user pick a batch of one goods item from a list and edit the batch cards there.
 * Choosing the goods item sets the filter and, through its category, the batch list, which in turn
 * decides the name field and the grid's columns. The columns are built late, when the list's data
 * is opened or its button pressed, because the grid exists only with the list form. The
 * navigator's buttons lead to the card commands of TShopKartByBatch, which work on the list's open
 * data set.
 */
#include "stock/ShopLabelByBatchPanelCode.h"
#include "platform/os/NameValue.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtilDataSet.h"
#include "ui/grids/DBToolBar.h"
#include "userfields/UserFieldColumns.h"
#include "userfields/UserFieldsInfo.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"

using namespace qx::ui;
namespace db = qx::db;

// Until SetIdLabel is called the filter asks for goods item 0. The list form is told that it has
// its own columns, since MakeColumns builds them.
TShopLabelByBatchPanelCode::TShopLabelByBatchPanelCode(Component* owner) : TcsPanelCode(owner) {
    TableName = "LabelByBatch";
    SetFieldId("Id");
    SetFieldCode("Id");
    SetFieldName("Id");
    SetCodeLength(15);
    SetFilterText("IdLabel=0");
    OnListFormCreated = [](TFormSprList* list) { list->OwnColumns = true; };
}

// An object assigned from outside takes precedence; otherwise one is made at the first call and
// kept. DatabaseName is read at that moment, so it must be set before.
TShopLabel& TShopLabelByBatchPanelCode::shopLabel() {
    if (ShopLabel) return *ShopLabel;
    if (!ownShopLabel_) ownShopLabel_ = std::make_unique<TShopLabel>(DatabaseName);
    return *ownShopLabel_;
}

TShopKartByBatch& TShopLabelByBatchPanelCode::kartByBatch() {
    if (ShopKartByBatch) return *ShopKartByBatch;
    if (!ownKartByBatch_) ownKartByBatch_ = std::make_unique<TShopKartByBatch>(DatabaseName);
    return *ownKartByBatch_;
}

// The id is also kept for InsertClick, which gives it to the new card. A category that is not
// found leads to batch list 0.
void TShopLabelByBatchPanelCode::SetIdLabel(int Id, int IdCategory) {
    IdLabel = Id;
    SetFilterText("IdLabel=" + std::to_string(Id));
    TcsQuery& category = shopLabel().GetCategory(IdCategory);
    SetBatchList(category.isEmpty() ? 0 : int(category.fieldByName("IdBatchList").asInteger()));
}

// The user fields are loaded just when the list form is there, but the name field is set in either
// case. The same id again returns at once, without reloading.
void TShopLabelByBatchPanelCode::SetBatchList(int Id) {
    if (Id == IdBatchList) return;
    IdBatchList = Id;
    if (ListForm()) {
        BatchFields.clear();
        BatchDisplayFormats.clear();
        LoadUserFieldsInfo(&BatchFields, nullptr, nullptr, &BatchDisplayFormats, nullptr, nullptr, nullptr, nullptr,
                           "LabelByBatch", Id, {}, nullptr, nullptr, "", false);
    }
    SetFieldName(kartByBatch().GetBatchListFieldName(Id));
}

void TShopLabelByBatchPanelCode::PrepareQueries() {
    TypeDataset = csQuery;
    DoUpperSearch = true;
    OnListAfterOpen = [this](db::DataSet& ds) { listAfterOpen(ds); };
    TcsPanelCode::PrepareQueries();
}

void TShopLabelByBatchPanelCode::listAfterOpen(db::DataSet& DataSet) {
    // The columns come first because building them refills BatchDisplayFormats, which the loop
    // below applies. An entry such as Kol=0.00 gives the field Kol the format 0.00; entries
    // without an equals sign or for an absent field are skipped.
    MakeColumns();
    if (!DataSet.active()) return;
    for (const std::string& e : BatchDisplayFormats) {
        const qx::os::NameValue nv = qx::os::splitNameValue(e);
        if (db::Field* f = DataSet.findField(std::string(nv.name)); f && nv.hasEquals)
            f->setDisplayFormat(std::string(nv.value));
    }
}

void TShopLabelByBatchPanelCode::MakeColumns() {
    TFormSprList* list = ListForm();
    if (!list) return;
    // The grid is rebuilt only when the batch list has changed since the last build. While there
    // is no form the method returns before ColumnsBatchList is updated, so the change is still
    // noticed later.
    if (IdBatchList > 0 && IdBatchList != ColumnsBatchList) {
        TcsInsBDBGrid* grid = list->Grid;
        grid->ClearColumns();
        grid->CreateColumn();
        BatchDisplayFormats.clear();
        MakeUserFieldColumns("LabelByBatch", IdBatchList, *grid, BatchDisplayFormats);
    }
    ColumnsBatchList = IdBatchList;
}

void TShopLabelByBatchPanelCode::ButtonClick() {
    try {
        MakeColumns();
        TDBNavigator1* nav = ListForm()->Navigator;
        // The buttons are added to those already visible, not put in their place.
        nav->SetVisibleButtons(nav->VisibleButtons() | NavBit(nbRefresh1) | NavBit(nbPrint1) | NavBit(nbPreview1) |
                               NavBit(nbEdit1) | NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbDelete1));
        nav->OnBtnDelete = [this](Component*) { DeleteClick(); };
        nav->OnBtnEdit = [this](Component*) { EditClick(); };
        nav->OnBtnCopy = [this](Component*) { CopyClick(); };
        nav->OnBtnInsert = [this](Component*) { InsertClick(); };
        nav->OnBtnRefresh = [this](Component*) { RefreshClick(); };
    } catch (const std::exception&) {
        ReportError(className(), "ButtonClick", "", true);
    }
}

// Runs a card command on the list's data set if it is open, and gives the focus back to the list
// whether or not the command ran.
void TShopLabelByBatchPanelCode::recordCommand(const std::function<void(qx::db::DataSet&)>& Command) {
    TFormSprList* list = ListForm();
    db::DataSet* ds = list ? list->DataSource.dataSet() : nullptr;
    if (ds && ds->active()) Command(*ds);
    focusList();
}

void TShopLabelByBatchPanelCode::focusList() {
    if (TFormSprList* list = ListForm(); list && list->Form->canFocus()) list->Form->setFocus();
}

void TShopLabelByBatchPanelCode::EditClick() {
    recordCommand([this](db::DataSet& ds) { kartByBatch().EditBatchCard(ds); });
}

void TShopLabelByBatchPanelCode::CopyClick() {
    recordCommand([this](db::DataSet& ds) { kartByBatch().CopyBatchCard(ds); });
}

void TShopLabelByBatchPanelCode::InsertClick() {
    recordCommand([this](db::DataSet& ds) { kartByBatch().NewBatchCard(ds, IdLabel); });
}

void TShopLabelByBatchPanelCode::DeleteClick() {
    recordCommand([this](db::DataSet& ds) { kartByBatch().DeleteBatchCard(ds); });
}

void TShopLabelByBatchPanelCode::RefreshClick() {
    // Refreshing works on the list's query itself, so it does not go through recordCommand, but it
    // returns the focus in the same way.
    if (TcsQuery* q = ListQuery(); q && q->active()) RefreshDataSet(*q);
    focusList();
}
