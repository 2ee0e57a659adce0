#pragma once

// Panels that hold several records of a reference as a comma list of ids
// (",5,7,"), each choosing in a marking list of its own:
// - TShopAnyTableSprPanelFewCode over a user-defined table, configured from
//   the table's definition (DefineSprInAnyTable);
// - TShopCommonSprPanelFewCode over the records of one analytic reference;
// - TShopSprAttrPanelFewCode over the entries of one attribute dictionary,
//   whose list may add, change and delete entries as far as the user's
//   rights on attribute dictionaries (section 364) allow.
// The list is narrowed by the panel's whole filter: the reference's own
// condition and the owner's extra filter.

#include "ui/grids/csPanelFewCode.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TShopAnyTableSprPanelFewCode : public TcsPanelFewCode {
public:
    explicit TShopAnyTableSprPanelFewCode(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TShopAnyTableSprPanelFewCode"; }

    int IdTypeSpr() const { return idTypeSpr_; }
    void SetIdTypeSpr(int Id) { idTypeSpr_ = Id; }
    std::string AddFilterText;
    std::string AliasName;
    std::string ReportForms;
    int IdTreeTask = 0;
    std::vector<std::string> Params;
    bool IsRestrictAdd = false, IsRestrictDelete = false, IsRestrictEdit = false;
    int NStartSearch = 0, NLocalSearch = 0;
    std::string AliasPrefix;

    // Reads the definition and sets table, columns, filter and caption.
    // Errors propagate.
    void PrepareQueries();
    // The choose button: the table's own pick list, marking the chosen
    // records, with the panel's parameters, rights task and extra filter.
    // A failure is logged; the panel keeps its list.
    void ChooseDialog() override;

private:
    int idTypeSpr_ = 0;
};

class TShopCommonSprPanelFewCode : public TcsPanelFewCode {
public:
    explicit TShopCommonSprPanelFewCode(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TShopCommonSprPanelFewCode"; }

    int IdTypeSpr() const { return idTypeSpr_; }
    // The records of reference kind Id ("Id_Type=" + Id, with the extra filter).
    void SetIdTypeSpr(int Id);
    const std::string& AddFilterText() const { return addFilterText_; }
    void SetAddFilterText(std::string_view Text);
    std::vector<std::string> Params;

private:
    void applyFilter();
    int idTypeSpr_ = 0;
    std::string addFilterText_;
};

class TShopSprAttrPanelFewCode : public TcsPanelFewCode {
public:
    explicit TShopSprAttrPanelFewCode(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TShopSprAttrPanelFewCode"; }

    int IdTypeSpr() const { return idTypeSpr_; }
    // The entries of dictionary Id.
    void SetIdTypeSpr(int Id);
    // The list's editing buttons follow the user's rights each time it opens.
    void ChooseDialog() override;
    // The list prints its grid through the grids' report; the print button
    // is locked without right 24 where the enterprise uses rights on printing.
    // Its Insert and Edit buttons ask the entry's name and write it: a new
    // entry belongs to the panel's dictionary, at its top.
    void AfterListSetup() override;
    // Asks the name of an entry (a person answers a small dialog; tests
    // answer here). False when cancelled.
    std::function<bool(const std::string& Caption, std::string& Name)> AskName;

private:
    void deleteEntry();
    void writeEntry(bool IsNew);
    int idTypeSpr_ = 0;
};
