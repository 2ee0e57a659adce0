#include "references/AnyTableMultiPick.h"

#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "references/AnyTablePanelCode.h"
#include "references/AnyTablePick.h"
#include "references/SprAttr.h"
#include "references/SprAttrWindow.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/SprControl.h"
#include "users/User.h"

#include <stdexcept>

namespace {

std::string pickCell(const TSelectedRows& r, std::string_view Column) {
    const int i = r.IndexOf(Column);
    if (i < 0 || r.Empty() || r.Rows[0][size_t(i)].isNull()) return {};
    return r.Rows[0][size_t(i)].asString();
}

int pickCellInt(const TSelectedRows& r, std::string_view Column) {
    const std::string t = Trim(pickCell(r, Column));
    try {
        return t.empty() ? 0 : std::stoi(t);
    } catch (...) {
        return 0;
    }
}

// The section of attribute dictionaries in the rights.
constexpr int kSprAttrRights = 364;

bool hasRight(int Code) { return MainShop && MainShop->User && MainShop->User->HasRight(kSprAttrRights, Code); }

} // namespace

// ---- user-defined table ------------------------------------------------------------------

TShopAnyTableSprPanelFewCode::TShopAnyTableSprPanelFewCode(qx::ui::Component* owner) : TcsPanelFewCode(owner) {
    TypeDataset = csQuery;
    DoUpperSearch = true;
    SetFieldId("Id");
}

void TShopAnyTableSprPanelFewCode::PrepareQueries() {
    TypeDataset = csQuery;
    DoUpperSearch = true;
    const TSelectedRows d = SelectRows(DatabaseName, "SELECT * FROM DefineSprInAnyTable WHERE Id = :IdTypeSpr",
                                       {{"IdTypeSpr", idTypeSpr_}});
    if (d.Empty()) throw std::runtime_error("Не найдено описание справочника " + std::to_string(idTypeSpr_));
    ReportForms = pickCell(d, "ReportForms");
    SetFilterText(ComposeAnyTableFilter(pickCell(d, "FilterText"), AddFilterText));
    TableName = UpperCaseRus(Trim(pickCell(d, "TableName")));
    AliasName = UpperCaseRus(Trim(pickCell(d, "AliasName")));
    if (AliasName.empty()) AliasName = TableName;
    SetFieldCode(UpperCaseRus(Trim(pickCell(d, "FieldCode"))));
    SetFieldName(UpperCaseRus(Trim(pickCell(d, "FieldName"))));
    IsRestrictAdd = pickCellInt(d, "IsRestrictAdd") == 1;
    IsRestrictDelete = pickCellInt(d, "IsRestrictDelete") == 1;
    IsRestrictEdit = pickCellInt(d, "IsRestrictEdit") == 1;
    NStartSearch = pickCellInt(d, "NStartSearch");
    NLocalSearch = pickCellInt(d, "NLocalSearch");
    DefaultOrder = FieldName();
    SetCaption(pickCell(d, "Name"));
    setHint(pickCell(d, "Name"));
    AliasPrefix = AliasName + "_";
    PrepareDataSet();
}

void TShopAnyTableSprPanelFewCode::ChooseDialog() {
    ChooseForAnyTableFewPanel(*this);
    if (AfterUserSetCode) AfterUserSetCode(this);
}

// ---- analytic reference ------------------------------------------------------------------

TShopCommonSprPanelFewCode::TShopCommonSprPanelFewCode(qx::ui::Component* owner) : TcsPanelFewCode(owner) {
    TableName = "CommonSpr";
    SetFieldId("Id");
    SetFieldName("Name");
    SetFieldCode("Code");
    TypeDataset = csQuery;
}

void TShopCommonSprPanelFewCode::applyFilter() {
    SetFilterText(ComposeAnyTableFilter("Id_Type=" + std::to_string(idTypeSpr_), addFilterText_));
}

void TShopCommonSprPanelFewCode::SetIdTypeSpr(int Id) {
    idTypeSpr_ = Id;
    applyFilter();
}

void TShopCommonSprPanelFewCode::SetAddFilterText(std::string_view Text) {
    addFilterText_ = std::string(Text);
    applyFilter();
}

// ---- attribute dictionary -----------------------------------------------------------------

TShopSprAttrPanelFewCode::TShopSprAttrPanelFewCode(qx::ui::Component* owner) : TcsPanelFewCode(owner) {
    SetCaption("Справочник атрибутов");
    TableName = "SprAttr";
    SetFieldId("Id");
    SetFieldCode("Name");
    SetFieldName("Name");
    TypeDataset = csQuery;
    DoUpperSearch = true;
    OnListDelete = [this](qx::ui::Component*) { deleteEntry(); };
    AskName = AskSprAttrName;
}

void TShopSprAttrPanelFewCode::SetIdTypeSpr(int Id) {
    idTypeSpr_ = Id;
    const std::string filter = "IdTypeSpr=" + std::to_string(Id);
    if (filter != FilterText()) SetFilterText(filter);
}

void TShopSprAttrPanelFewCode::ChooseDialog() {
    // Editing the dictionary from a field's list needs the same rights as its window.
    CanEdit = hasRight(1);
    CanInsert = hasRight(2);
    CanDelete = hasRight(3);
    TcsPanelFewCode::ChooseDialog();
}

void TShopSprAttrPanelFewCode::AfterListSetup() {
    TcsPanelFewCode::AfterListSetup();
    TFormSprList* list = List();
    if (!list || !list->Navigator) return;
    TNavButton1* print = list->Navigator->Buttons(nbPrint1);
    print->setVisible(bool(GridPrintHooks().Print));
    print->SetLocked(MainShop && MainShop->UseRightsOnPrint && !hasRight(24));
    list->Navigator->OnBtnInsert = [this](qx::ui::Component*) { writeEntry(true); };
    list->Navigator->OnBtnEdit = [this](qx::ui::Component*) { writeEntry(false); };
}

void TShopSprAttrPanelFewCode::writeEntry(bool IsNew) {
    TFormSprList* list = List();
    qx::db::DataSet* ds = list ? list->DataSource.dataSet() : nullptr;
    if (!ds || !MainShop || !AskName || !hasRight(IsNew ? 2 : 1)) return;
    int id = 0;
    std::string name;
    if (!IsNew) {
        qx::db::Field* f = ds->active() && !ds->isEmpty() ? ds->findField("Id") : nullptr;
        if (!f || f->isNull() || f->asInteger() <= 0) return;
        id = int(f->asInteger());
        if (qx::db::Field* n = ds->findField("Name"); n && !n->isNull()) name = Trim(n->asString());
    }
    if (!AskName(IsNew ? "Новая запись" : "Изменение записи", name) || Trim(name).empty()) return;
    id = WriteSprAttrEntry(*MainShop, id, idTypeSpr_, Trim(name), 0);
    ds->close();
    ds->open();
    ds->locate("Id", qx::db::Value(id));
}

void TShopSprAttrPanelFewCode::deleteEntry() {
    TFormSprList* list = List();
    qx::db::DataSet* ds = list ? list->DataSource.dataSet() : nullptr;
    if (!ds || !ds->active() || ds->isEmpty() || !MainShop) return;
    qx::db::Field* id = ds->findField("Id");
    if (!id || id->isNull() || id->asInteger() <= 0) return;
    std::string error;
    if (DeleteSprAttr(*MainShop, int(id->asInteger()), idTypeSpr_, error, true)) {
        ds->close();
        ds->open();
    } else if (!error.empty()) {
        ShowError(error);
    }
}
