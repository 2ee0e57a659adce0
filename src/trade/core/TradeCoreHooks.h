#pragma once

// What the trade core asks of the subsystems above it. The trade core sits
// below documents, references, equipment, the script library and the
// reports, yet TShop hands out their objects and runs some of their work. It
// does so through the interfaces and hooks here: each subsystem implements
// its part and installs it at start-up (the shell's start-up does it for the
// program, a test program for itself). What is not installed is missing in
// the way each member says.
//
//   InstallDocumentService();            // documents: TShop::Documents()
//   InstallRelationRegistry();           // references: TShop::Relation()
//   ...
//   shop.Documents().OpenRows(IdDoc);

#include "core/data/Variant.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TShop;
class TcsViewQuery;
class TcsScripter;
class TcsInterpretator;
class TcsEquipment;
class TcsBarCode;
class TcsPanelCode;
struct Moves;
namespace qx::db {
class DataSet;
}
namespace qx::ui {
class Control;
}

// The document service (the documents' TShopDoc): the queries through which
// other services read one document.
class TShopDocService {
public:
    virtual ~TShopDocService() = default;
    // Reopen the header row of the document, and its rows in Id order; the
    // query stays open for the caller.
    virtual TcsViewQuery& OpenHeader(int IdDoc) = 0;
    virtual TcsViewQuery& OpenRows(int IdDoc) = 0;

    // The receipt of a saved document registers its rows as the document
    // form registers the rows it enters (the register, the display, the
    // cash log): one row with its quantity and unit price, the document's
    // total so far and the rows dataset on that row. False when the
    // register refused it (LastCashError says why).
    struct ReceiptRow {
        int IdSection = 0;
        int IdDoc = 0;
        int IdRow = 0;
        int IdLabel = 0;
        double Kol = 0;
        Variant Price;  // money
        std::string Name;
        std::string Code;
        int NOtdel = 0;
        Variant DocTotal;  // money
        qx::db::DataSet* Rows = nullptr;
    };
    virtual bool RegisterReceiptRow(const Moves& DocMove, const ReceiptRow& Row) {
        (void)DocMove;
        (void)Row;
        return false;
    }
    // Forgets the rows registered so far and the last register error.
    virtual void ResetReceiptRows() {}
    // Rewrites the register departments of a document's rows by a formula
    // (empty: 1); false with the reason told.
    virtual bool RecalcDepartmentNumbers(int IdDoc, std::string_view Formula) {
        (void)IdDoc;
        (void)Formula;
        return false;
    }
    // The rates text of a receipt: Formula over the document's header and
    // its rows; empty for an empty formula.
    virtual std::string CalcRatesText(const std::string& Formula, int IdDoc) {
        (void)Formula;
        (void)IdDoc;
        return {};
    }
    virtual std::string LastCashError() const { return {}; }
};

// The registry of the columns that refer to reference tables and of the
// captions of tables (the references' TcsRelation).
class TRelationRegistry {
public:
    virtual ~TRelationRegistry() = default;
    // The referring table of AddConstraint.
    std::string MainTableName;
    // Declares that column FieldName of MainTableName holds ids of
    // SprTableName: one id (RelationType "S") or a comma list ("M").
    virtual void AddConstraint(std::string_view FieldName, int ParentFieldId,
                               const std::vector<std::string>* Description, std::string_view RusFieldName,
                               std::string_view RelationType, int SprParentFieldId,
                               std::string_view SprTableName) = 0;
    // True when no registered column refers to record Id of TableName;
    // otherwise false with the first referring table and column in ErrorText.
    virtual bool CanDelete(std::string_view TableName, int Id, std::string& ErrorText, int ParentId) = 0;
    // The same, skipping the relations (or referring records) of Exceptions.
    virtual bool CanDeleteExcept(std::string_view TableName, int Id, std::vector<std::string>& Exceptions,
                                 std::string& ErrorText, int ParentId) = 0;
    // Inserts or updates the caption row of a table.
    virtual void WriteTableDescription(std::string_view TableName, std::string_view RusTableName,
                                       const std::vector<std::string>* Description) = 0;
};

// What a delete script left behind: the interpreter's error lines, and the
// variables FORM.STOPDELETE (when the script set it) and
// FORM.STOPDELETEMESSAGE.
struct TDeleteScriptResult {
    std::vector<std::string> Errors;
    std::optional<Variant> StopDelete;
    std::string StopMessage;
};

// Work of other subsystems that the trade core runs when it is there. A
// one-time upgrade task whose work is missing keeps its key word, so it runs
// at a later start once the subsystem installs the work; the registry
// rebuild leaves out the links of a module that is not installed.
struct TTradeCoreServices {
    // Reference definitions of the system references (each true when it
    // succeeded).
    std::function<bool()> RestoreSystemSprDescriptions;
    std::function<bool()> InstallShopsSprDescription;
    std::function<bool()> InstallNdsRulesSprDescription;
    std::function<bool()> InstallUsersConfigurationsSprDescription;
    // One built-in reference (or the family it heads) by its table name.
    std::function<bool(const std::string& TableName)> InstallSystemSpr;
    // Cost price: restores the empty row links of CalcSum0.
    std::function<void()> RecalcEmptyIdRow;
    // The settings group of the salary module (0: no salary module).
    std::function<int()> SalarySettingGroup;
    // The object of accounting that the goods' production-cost calculation
    // names (0: the calculation is off).
    std::function<int()> ProductionCostTypeOper;
};

struct TTradeCoreHooks {
    // documents: the document service of a business object. Without it
    // TShop::Documents() raises.
    std::function<std::unique_ptr<TShopDocService>(TShop& Shop)> MakeDocuments;

    // references: the registry of reference links, bound to the business
    // object's connection. Without it TShop::Relation() raises.
    std::function<std::unique_ptr<TRelationRegistry>(TShop& Shop)> MakeRelation;

    // script library: the script runner of a business object, and the run of
    // a rounding scheme's script (its text compiled once under Name) on
    // Value; false with the engine's message in Error. Without them
    // TShop::scripter() raises and a rounding scheme fails with a message.
    std::function<std::shared_ptr<TcsScripter>(TShop& Shop)> MakeScripter;
    std::function<bool(TShop& Shop, const std::string& Name, const std::string& Text, double& Value,
                       std::string& Error)>
        RunRoundScheme;

    // reports: the program's interpreter (its unknown names resolved by
    // TShop::GetInterpreterVariable), a variable of the business object's
    // interpreter (false when it has none of that name), and the run of a
    // delete script with FORM.IDRECORD set. Without them TShop::interpretator()
    // raises, and a delete script cannot run (it forbids the deletion).
    std::function<std::shared_ptr<TcsInterpretator>(TShop& Shop)> MakeInterpretator;
    std::function<bool(TShop& Shop, const std::string& Name, Variant& Value)> InterpreterVariable;
    std::function<TDeleteScriptResult(const std::vector<std::string>& Lines, int IdRecord)> RunDeleteScript;

    // equipment: makes the workstation's devices when the business object has
    // none (the result owns the ones it made), points the scanner at
    // TShop::DoScanerBarCode and connects it; and the search code of a
    // scanned text by the program's bar-code rules. Without them the
    // workstation has no devices and codes stay as scanned.
    std::function<std::shared_ptr<TcsEquipment>(TShop& Shop)> InitEquipment;
    std::function<std::string(TcsBarCode& BarCode, const std::string& Text)> BarCodeSearchCode;
    // references: a code panel bound to the user-defined table TableName,
    // placed on Parent, whose button opens that table's own pick list.
    // Without it, or when the table has no definition, nullptr: the caller
    // makes a plain code panel over the table.
    std::function<TcsPanelCode*(qx::ui::Control& Parent, const std::string& Name, const std::string& TableName)>
        MakeUserTablePanel;

    // stock: the storage-cell and batch stages of the stock check of listed
    // goods (of the document's place and batch rows when IdDoc is above 0)
    // in the sections checked: errors go to the protocol file and are
    // corrected on the user's word; ErrorCount gets what the last stage that
    // ran left. Without it the check covers the card index alone.
    std::function<void(TShop& Shop, const std::vector<int>& Goods, int IdDoc, const std::vector<int>& Sections,
                       const std::string& ProtocolFile, int& ErrorCount)>
        CheckStockStages;

    // shell: the registers of documents and goods are items of the main
    // window's menus, made from the objects of accounting and the kinds of
    // movement. Their cards call this after a save, a status change or a
    // deletion (the changed Type_Oper.Id or Moves.Id, 0 for the other), so
    // that the menus are built again and a new register opens at once.
    std::function<void(int TypeOperId, int MoveId)> RegistersChanged;

    // Work of subsystems that are not built yet (above).
    TTradeCoreServices Services;
};
TTradeCoreHooks& TradeCoreHooks();
// Calls TradeCoreHooks().RegistersChanged when it is installed.
void NotifyRegistersChanged(int TypeOperId, int MoveId);
// The same as TradeCoreHooks().Services.
TTradeCoreServices& TradeCoreServices();
