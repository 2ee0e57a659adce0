#pragma once

// `TShopAnyTableListingPanel`: the rows of a user-defined detail table that
// belong to a card's record, edited inside the card. The rows are copied
// into a local working table of the workstation when the card reads its
// record; every change lands there; the card's save writes the changes,
// the new rows and the removed rows back in one transaction. Until then the
// database does not change, so cancelling the card drops the edits.
//
//   panel->IdTypeSpr = detailDefinition; panel->RelationField = "IDORDER";
//   panel->LoadDefinition();               // local table made for the definition
//   panel->ClearLocalTable(); panel->SetMasterKey(orderId); panel->LoadFromDatabase();
//   ... the user edits ...
//   panel->SetMasterKey(orderId); panel->SaveToDatabase();   // raises on failure
//
// A row's IsEdit is 0 as read, 1 changed, 2 new. Rows of the database that
// were removed locally are remembered in DeletedIds.

#include "core/data/csBDEQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Containers.h"
#include "userfields/UserFieldsInfo.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TqxDBGrid;
class TcsColumn;
class TqxInsertRecord;
class TDBNavigator1;
class TSprPopup;
class TShopAnyTablePIForm;
namespace qx::ui {
class MenuItem;
}

// The local column of a user field's entry ("ALIAS.FIELD",
// "ADDITIONTABLE.FIELD" or a plain name): "." becomes "_", upper case, cut
// to 25 characters.
std::string AnyTableLocalColumn(std::string_view EntryName);

class TShopAnyTableListingPanel : public qx::ui::Panel {
public:
    explicit TShopAnyTableListingPanel(qx::ui::Component* owner = nullptr);
    ~TShopAnyTableListingPanel() override;
    std::string className() const override { return "TShopAnyTableListingPanel"; }

    // ---- set by the host before LoadDefinition ---------------------------------------------
    int IdTypeSpr = 0;
    std::string UserFieldName;
    std::string RelationField;
    std::string ParentField = "ID";
    bool IsCopying = false;
    std::vector<std::string> PacketInputParams;
    // The alias of the workstation's local tables.
    std::string LocalAlias = "DBTEMP";

    int MasterKey() const { return masterKey_; }

    // ---- from the definition ---------------------------------------------------------------
    std::string TableName, AliasName, AliasPrefix, FilterText, NameField, CodeField, ReportForms, PacketInputField;
    bool UseSecondSpace = false;
    std::vector<std::string> SpaceScript;
    TUserFieldStrings SelectList, PIList, DependentFields, AdditionTables, SqlTypes, RefLinks, ListValues, ListFields,
        YesNoFields, NumberFormats;
    bool HasYesNoFields = false;
    // LOCALCOLUMN=entry name of the user fields' local columns.
    std::vector<std::string> LocalColumnNames;
    std::vector<std::string> DeletedIds;

    // ---- the local table --------------------------------------------------------------------
    std::string LocalTableName;
    TcsBDEQuery LocalQuery;
    TqxDBGrid* Grid = nullptr;
    // Set when the local table could not be made: the panel is disabled,
    // the card goes on without it.
    bool Broken() const { return broken_; }

    // Reads the definition and the user-field lists and makes the local table.
    void LoadDefinition();
    bool CreateLocalTable();
    void DropLocalTable();
    void ReopenLocalTable();
    void MakeColumns();

    // Moves the rows to another master key: the rows read from the
    // database become new rows with fresh ids (their old ids are removed at
    // the save unless the relation is the record id itself or the card is a
    // copy). A failure changes nothing and is raised.
    void SetMasterKey(int Value);
    void LoadFromDatabase();
    // Writes changes, new rows and removals in one transaction and empties
    // the local table. A failure rolls back, keeps the local rows and is raised.
    void SaveToDatabase();
    void ClearLocalTable();
    // Removes a local row; a row of the database is remembered for the save.
    void DeleteLocalRow(int Id);

    // The local row values by column, for hosts and tests.
    int LocalRowCount();

    // Read-only: the commands that change rows refuse. A card script may
    // force it (ForceReadOnly); that takes effect at the next SetReadOnly.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    bool ForceReadOnly() const { return forceReadOnly_; }
    void SetForceReadOnly(bool Value) { forceReadOnly_ = Value; }

    // The sum of a user field's local column (AliasPrefix + FieldName); 0
    // after an error box when the local table has no such column.
    double GetColumnSum(std::string_view FieldName);
    // The marks of the rows (Space, Ctrl+A, Ctrl+D in the grid).
    TqxInsertRecord* Marks = nullptr;
    // The rows a report works on: the marked ids each followed by ",", or
    // the current row's id alone when nothing is marked.
    std::string InsertRecordList();
    // The report variables of the rows and the reports of the list run.
    void RunReport(const std::string& ReportList);
    // The Delete command on the current row: refused on a read-only panel
    // and where other records refer to the row; asked before. True when
    // the row went.
    bool DeleteCurrentRow();
    // The id of the grid's current row; 0 without one.
    int CurrentId();
    // A packet-input parameter (SHOWKOLTEK, SHOWCENA, FIELDCENA, IDSHOP,
    // IDSECTION, LABELCATEGORIES, CAPTION) as NAME=value in PacketInputParams.
    void SetPacketInputParam(std::string_view Name, std::string_view Value);
    std::string PacketInputParam(std::string_view Name) const;

    // ---- commands of the navigator and the popup ---------------------------------------------
    TDBNavigator1* Navigator = nullptr;
    TSprPopup* Popup = nullptr;
    qx::ui::MenuItem* PacketInputItem = nullptr;
    qx::ui::MenuItem* ViewRecordItem = nullptr;
    // The packet-input list, made on first use.
    TShopAnyTablePIForm* PIForm = nullptr;
    // Opens the detail card on a local row: RecordId the row to edit (0: a
    // new row), SourceId the row to copy (0: none). From packet input the
    // card takes the listed record from the script constants "PI_" + field,
    // "PI_Cena", "PI_Koltek", "PI_BARCODE", cleared when it closes. The card
    // writes into the local table only.
    void OpenRecordCard(int RecordId, int SourceId, bool ViewOnly, bool FromPacketInput);
    // Enter, double click, "Просмотр записи": the current row's card (view
    // only on a read-only panel).
    void ViewRecord();
    void InsertRecord();
    void CopyRecord();
    // Reopens the local rows and stays on the current one.
    void RefreshRows();
    void PrintRows();
    void ExportRows();
    // "Пакетный ввод" (Ctrl+Ins): the list of the packet-input field's reference.
    void PacketInput();
    // The packet-input list made and filled on first use, not shown.
    TShopAnyTablePIForm& PreparePacketInput();

private:
    void updateCommands();
    // Number formats, list-item texts and time-of-day display of the local fields.
    void localAfterOpen();
    void dressColumn(TcsColumn& Column, const std::string& Value);
    bool hasLocalColumn(std::string_view Name) const;
    int ownIndex() const;
    qx::db::LocalDatabase* localDb() const;
    std::string quotedLocal() const;

    int masterKey_ = 0;
    bool broken_ = false;
    bool reportKeysAdded_ = false;
    bool forceReadOnly_ = false, readOnly_ = false;
    qx::db::DataSource localSource_;
    std::set<std::string> localColumns_;
    std::set<std::string> timeColumns_;
};

// Puts the detail panel behind the user fields of type 12 (the references
// module installs it at start-up).
void InstallAnyTableDetailPanel();
