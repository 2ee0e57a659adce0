#pragma once

// `TShopAnyTablePIForm`: packet input of the detail rows of a user-defined
// table. Instead of an empty detail card the user sees the whole reference
// that the detail table's packet-input field points to (an attribute
// dictionary, an analytic reference, a table of DefineAnySpr, another
// user-defined table or the goods), each record with the values of the
// detail row that refers to it. Enter opens the detail card for the record
// (a new row prefilled with it, or the row it already has); Space adds or
// removes a row through the detail table's space script. The rows land in
// the listing panel's local table and reach the database only with the card.
//
//   panel->PacketInput();   // makes the list once, fills it, shows it
//
// Search texts, bar codes and ids typed or scanned reach the statement only
// as bound parameters; names from definitions are checked as identifiers.

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "reports/csInterpretator.h"
#include "ui/grids/SprControl.h"
#include "userfields/UserFieldsInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TShopAnyTableListingPanel;

namespace qx::ui {
class MenuItem;
class ToolButton;
}

class TShopAnyTablePIForm : public TFormSprList {
public:
    explicit TShopAnyTablePIForm(qx::ui::Component* owner = nullptr);
    ~TShopAnyTablePIForm() override;
    std::string className() const override { return "TShopAnyTablePIForm"; }

    // ---- set by the listing panel -----------------------------------------------------------
    TShopAnyTableListingPanel* Panel = nullptr;
    std::string DetailPrefix;
    std::string DetailTableName;
    TUserFieldStrings DetailColumns, DetailYesNoFields, DetailDependentFields, DetailRefLinks, DetailListFields,
        DetailListValues, DetailNumberFormats;
    bool UseSecondSpace = false;
    bool ShowCena = false, ShowKoltek = false;
    std::string FieldCena;
    int IdShop = 0, IdSection = 0;
    std::string LabelCategories;

    int IdTypeSpr() const { return idTypeSpr_; }
    void SetIdTypeSpr(int Id);
    const std::string& PacketInputField() const { return packetInputField_; }
    void SetFieldName(const std::string& Name);
    void SetFilterText(const std::string& Text);

    // ---- the listed reference ---------------------------------------------------------------
    // 0 attribute dictionary, 1 analytic reference, 2 a DefineAnySpr table,
    // 3 user-defined table, 4 goods.
    int ReferenceKind = 0;
    int SourceId() const { return sourceId_; }
    std::string KindName, Alias, Prefix, FilterText, DefaultOrder, CategoryFilter, ReportList;
    bool RestrictAdd = false, RestrictDelete = false, RestrictEdit = false;
    int IdAfterSaveScript = 0;
    int RightCode = 0;
    TUserFieldStrings SelectList, DependentFields, AdditionTables, RefLinks, ListFields, ListValues, YesNoFields,
        NumberFormats, LookupAliases;

    // ---- state of the list ------------------------------------------------------------------
    std::string SearchText;
    TSqlCondition ExtraCondition;
    bool UseExtra = false;
    std::string CaptionSuffix;
    std::string BaseCaption;
    TcsQuery* ListQuery() const { return listQuery_.get(); }
    qx::ui::MenuItem* AutoAddItem = nullptr;
    qx::ui::MenuItem* SearchByIdItem = nullptr;
    qx::ui::ToolButton* SearchByIdButton = nullptr;
    // Runs the space script; its variables are the list's talk with the script.
    TcsInterpretator Interpreter;
    bool PrintLocked() const { return printLocked_; }

    void SetSourceId(int Id);
    void LoadSource();
    // Rebuilds the statement; an unchanged one leaves the query as it is.
    void BuildQuery();
    void MakeColumns();
    // The text a detail column shows for the listed record ListedId.
    std::string DetailText(const std::string& Column, int ListedId);
    // The detail row id that refers to a listed record; 0 when none.
    int DetailRowOf(int ListedId);

    qx::ui::ModalResult Execute() override;
    void GridKeyDown(qx::ui::Component* Sender, qx::ui::KeyCode& Key, qx::ui::ShiftState Shift) override;
    void OpenRowCard();
    void AutoAddRow();
    void RunSpaceScript();
    void SearchById(const std::string& Text);
    void SearchChanged(qx::ui::Component* Sender);
    void FilterClick();
    void FilterOffClick2();
    void PrintClick();
    void RunReport(const std::string& ReportIds);
    void InsertClick();
    void CopyClick();
    void EditClick();
    void DeleteClick();
    // The scanner's bar codes go to this list while its window is active.
    void Activated();
    void Deactivated();

private:
    int currentInt(std::string_view Field) const;
    void openQuery();
    void afterOpen();
    void setConstants(int Id);
    void clearConstants();
    std::string chooseSearchField(const std::vector<std::string>& Display, const std::vector<std::string>& Expanded);
    bool detailReference(const std::string& Field) const;

    int idTypeSpr_ = 0;
    int sourceId_ = 0;
    std::string packetInputField_;
    std::unique_ptr<TcsQuery> listQuery_;
    bool rebuild_ = false;
    bool printLocked_ = false;
    bool reportHandlerSet_ = false;
    bool barCodeJoin_ = false;
    bool hasRecordLook_ = false;
    std::string searchField_;
};

// What the packet-input list knows of the goods module (installed by it):
// its settings and the operations on a goods list's current row.
struct TPacketInputGoodsSettings {
    bool UseBarCode = false;
    bool SeveralBarCodes = false;
    bool LookCategory = false;
    std::string BarCodeName = "Штрих код";
};
struct TPacketInputGoodsListHooks {
    std::function<TPacketInputGoodsSettings()> Settings;
    // Insert, Copy, Edit on the list's dataset (rows keyed by Prefix + "Id").
    std::function<void(qx::db::DataSet& List, int Command, const std::string& Categories, const std::string& Prefix,
                       int RightCode, const std::vector<std::string>& Tables)>
        Command;
    std::function<void(qx::db::DataSet& List, const std::string& Prefix, int RightCode)> Delete;
    // The goods filter dialog; true with a condition chosen.
    std::function<bool(TSqlCondition& Condition, std::string& Description, const std::string& Categories)> Filter;
    // The filter dialog of the records of an analytic reference kind over
    // the alias Alias; true with a condition chosen.
    std::function<bool(TSqlCondition& Condition, std::string& Description, const std::string& Alias, int IdTypeSpr)>
        CommonSprFilter;
    // Hands the workstation's scanner to Handler (Owner: whose turn it is);
    // an empty Handler gives it back to the program when Owner still has it.
    std::function<void(std::function<void(std::string&)> Handler, const void* Owner)> RouteScanner;
};
enum { piGoodsInsert = 1, piGoodsCopy = 2, piGoodsEdit = 3 };
TPacketInputGoodsListHooks& PacketInputGoodsListHooks();
