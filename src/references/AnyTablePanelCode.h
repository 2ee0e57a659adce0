#pragma once

// The code panel bound to one user-defined table: its owner gives the id of
// the table's definition (DefineSprInAnyTable.Id) and, when it needs one, an
// extra filter; the panel reads the physical table, its code and name
// columns, the filter, the code length and the search settings from the
// definition when it prepares its queries. Its list is narrowed by the
// definition's filter and the extra one.
//
//   auto* p = form->add<TShopAnyTableSprPanelCode>("pcUnit");
//   p->SetIdTypeSpr(idOfDefinition);
//   p->SetAddFilterText("Status = 0");
//   p->PrepareQueries();
//   p->SetIdValue(5);

#include "ui/grids/csPanelCode.h"

#include <string>
#include <string_view>
#include <vector>

// The filter of a panel over a user-defined table: the definition's filter,
// " and " and the owner's extra filter in parentheses; either alone when the
// other is empty.
std::string ComposeAnyTableFilter(std::string_view DefinitionFilter, std::string_view AddFilterText);

class TShopAnyTableSprPanelCode : public TcsPanelCode {
public:
    explicit TShopAnyTableSprPanelCode(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TShopAnyTableSprPanelCode"; }

    int IdTypeSpr() const { return idTypeSpr_; }
    void SetIdTypeSpr(int Id) { idTypeSpr_ = Id; }
    const std::string& AddFilterText() const { return addFilterText_; }
    void SetAddFilterText(std::string_view Text) { addFilterText_ = std::string(Text); }

    // Kept with the forms that hold the panel; nothing reads it.
    bool ShowClosedRecord = false;
    // The rights-tree task handed to the list; 0 lets the list find it.
    int IdTreeTask = 0;
    std::string AliasName;
    int NStartSearch = 0, NLocalSearch = 0;
    bool IsRestrictAdd = false, IsRestrictDelete = false, IsRestrictEdit = false;
    std::string ReportForms;
    std::string DefinitionFilter;
    std::string AliasPrefix;
    // name=value parameters for the list.
    std::vector<std::string> Params;
    // The script run after a record is saved; 0 where the database has no such column.
    int IdAfterSaveScript = 0;

    // Reads the definition and builds the panel's queries. Errors propagate.
    void PrepareQueries() override;

private:
    int idTypeSpr_ = 0;
    std::string addFilterText_;
};

class TcsAnyTablePanelCode : public TShopAnyTableSprPanelCode {
public:
    using TShopAnyTableSprPanelCode::TShopAnyTableSprPanelCode;
    std::string className() const override { return "TcsAnyTablePanelCode"; }
};
