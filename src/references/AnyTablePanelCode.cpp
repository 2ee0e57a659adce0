#include "references/AnyTablePanelCode.h"
#include "references/AnyTablePick.h"

#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "ui/base/WindowHelpers.h"

#include <stdexcept>

namespace {

std::string panelCell(const TSelectedRows& r, std::string_view Column) {
    const int i = r.IndexOf(Column);
    if (i < 0 || r.Empty() || r.Rows[0][size_t(i)].isNull()) return {};
    return r.Rows[0][size_t(i)].asString();
}

int panelCellInt(const TSelectedRows& r, std::string_view Column) {
    const std::string t = Trim(panelCell(r, Column));
    try {
        return t.empty() ? 0 : std::stoi(t);
    } catch (...) {
        return 0;
    }
}

} // namespace

std::string ComposeAnyTableFilter(std::string_view DefinitionFilter, std::string_view AddFilterText) {
    const std::string def = Trim(DefinitionFilter);
    const std::string add = Trim(AddFilterText);
    if (add.empty()) return def;
    return (def.empty() ? std::string() : def + " and ") + "(" + add + ")";
}

TShopAnyTableSprPanelCode::TShopAnyTableSprPanelCode(qx::ui::Component* owner) : TcsPanelCode(owner) {
    TypeDataset = csQuery;
    DoUpperSearch = true;
    // The list button opens the table's own pick list, where records can
    // also be added; an owner's own choice of list stays.
    if (!OpenPickList)
        OpenPickList = [this](TcsPanelCode& Panel) { return PickAnyTableRecordForPanel(Panel, idTypeSpr_); };
    SetFieldId("Id");
    // The button opens the table's own pick list, also where the panel is
    // placed on a form rather than made for a user field.
    OpenPickList = [this](TcsPanelCode&) { return PickForAnyTablePanel(*this); };
}

void TShopAnyTableSprPanelCode::PrepareQueries() {
    InSetup = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{InSetup};
    TypeDataset = csQuery;
    DoUpperSearch = true;
    // The list button opens the table's own pick list, where records can
    // also be added; an owner's own choice of list stays.
    if (!OpenPickList)
        OpenPickList = [this](TcsPanelCode& Panel) { return PickAnyTableRecordForPanel(Panel, idTypeSpr_); };
    const TSelectedRows d = SelectRows(DatabaseName, "SELECT * FROM DefineSprInAnyTable WHERE Id = :Id", {{"Id", idTypeSpr_}});
    if (d.Empty()) throw std::runtime_error("Не найдено описание справочника " + std::to_string(idTypeSpr_));
    const std::string nameField = UpperCaseRus(Trim(panelCell(d, "FieldName")));
    const std::string codeField = UpperCaseRus(Trim(panelCell(d, "FieldCode")));
    // The lengths of the code and name fields as their field definitions give them.
    auto fieldLength = [&](const std::string& field) {
        if (field.empty()) return 0;
        const TSelectedRows f = SelectRows(DatabaseName,
                                           "SELECT FieldLength FROM DefineSprFields WHERE TableName = 'ANYTABLE' AND "
                                           "IdTypeSpr = :Id AND Upper(FieldName) = :F",
                                           {{"Id", idTypeSpr_}, {"F", field}});
        return panelCellInt(f, "FieldLength");
    };
    ReportForms = panelCell(d, "ReportForms");
    SetFilterText("");
    DefinitionFilter = Trim(panelCell(d, "FilterText"));
    addFilterText_ = Trim(addFilterText_);
    SetFilterText(ComposeAnyTableFilter(DefinitionFilter, addFilterText_));
    IdAfterSaveScript = d.IndexOf("IdAfterSaveScript") >= 0 ? panelCellInt(d, "IdAfterSaveScript") : 0;
    TableName = UpperCaseRus(Trim(panelCell(d, "TableName")));
    AliasName = UpperCaseRus(Trim(panelCell(d, "AliasName")));
    if (AliasName.empty()) AliasName = TableName;
    SetFieldCode(codeField);
    SetFieldName(nameField);
    int codeLength = fieldLength(codeField);
    IsRestrictAdd = panelCellInt(d, "IsRestrictAdd") == 1;
    IsRestrictDelete = panelCellInt(d, "IsRestrictDelete") == 1;
    IsRestrictEdit = panelCellInt(d, "IsRestrictEdit") == 1;
    NStartSearch = panelCellInt(d, "NStartSearch");
    NLocalSearch = panelCellInt(d, "NLocalSearch");
    DefaultOrder = nameField;
    setHint(panelCell(d, "Name"));
    SetCaption(panelCell(d, "Name"));
    if (codeField.empty()) {
        // No code: the user types and sees the name itself in one wide edit.
        SetFieldCode(nameField);
        codeLength = fieldLength(nameField);
        SetCodeLength(codeLength);
        if (CodeEdit()) CodeEdit()->setMaxLength(codeLength);
        if (NameEdit()) NameEdit()->setVisible(false);
        if (CodeEdit() && ListButton()) CodeEdit()->setWidth(std::max(0, width() - ListButton()->width() - 1));
    } else {
        SetCodeLength(codeLength);
        if (CodeEdit()) {
            CodeEdit()->setMaxLength(codeLength);
            if (codeLength > 0) CodeEdit()->setWidth(TextWidthOfChars(CodeEdit()->font(), codeLength));
        }
    }
    AliasPrefix = AliasName + "_";
    InSetup = false;
    TcsPanelCode::PrepareQueries();
}
