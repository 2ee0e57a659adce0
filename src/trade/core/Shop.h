#pragma once

// TShop: the one business object of the running program (`MainShop`). It
// binds the business modules to the database connection and to the shared
// services of the main window: the module objects hang off it, the queries
// it makes are bound to its DatabaseName, and forms, scripts and reports
// reach the settings, the user and the devices through it. It also offers
// the statement helpers with their error log, the field catalogue, record
// locks, and the small lookups below.
//
//   TShop shop;
//   shop.SetDatabaseName("RADerovi");
//   shop.User = &user; shop.GenId = &gen; shop.csCommonSetting = &settings;
//   if (!shop.ExecSQL("update Main set Status = 0 where Id = 12")) ...   // logged, never raises
//   if (shop.LockDoc("Main", 12, true, 0)) { ...; shop.UnLockDoc("Main", 12); }
//
// Members of subsystems that are not built yet stay null.

#include "core/data/CommonSql.h"
#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "core/data/SortedList.h"
#include "core/data/Variant.h"
#include "core/data/qxSqlConnection.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "trade/core/PriceSetting.h"
#include "trade/core/ShopServiceRegistry.h"
#include "trade/core/ShopSettings.h"
#include "trade/core/TradeCoreHooks.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TcsCommonSetting;
namespace qx::db {
class DataSet;
class Field;
class Transaction;
}
class TcsExecSQLQuery;
class TcsQuery;
class TcsViewQuery;
class TGenId;
class TSQLQuery;
class TUser;
class TShopMakeRights;
struct TGridSymbols;

// Module objects and services of other subsystems; they are created by their
// subsystems and stay null until those exist.
class TcsReport;
class TcsBarCode;
class TcsScripter;
class TcsEquipment;
class TQXPascalParser;
class TcsParserFormula;
class TcsInterpretator;
class TShopKart;
class TShopKartByCell;
class TShopLabel;
class TShopChangeCena;
class TShopPlatByDoc;
class TShopDocService;
class TShopTempKart;
class TShopInvoice;
class TShopKartByBatch;
class TShopResort;
class TShopDocChain;
class TBuhOper;
class TcsShopGenOper;
class TShopExpedition;
class TShopSalary;
class TShopContracts;
class TShopStoreHouse;
class TShop_KKM;
class TcsCurrency;
class TRelationRegistry;
class TcsDocPrice;

class TShop : public TPriceListSetting, public TShopSettingValues {
public:
    TShop();
    ~TShop();
    TShop(const TShop&) = delete;
    TShop& operator=(const TShop&) = delete;

    // Expires when the object is freed: windows that outlive the main
    // window hold it with their pointer (qx::ui::Watch).
    std::weak_ptr<void> lifeToken() const { return alive_; }

    // ---- connection and folders ------------------------------------------------
    // The connection every query of the object is bound to ("RADerovi").
    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(std::string Value) { databaseName_ = std::move(Value); }
    // The main connection; when unset, the connection DatabaseName names.
    TqxSqlConnection* MainDatabase = nullptr;
    std::string TempDir;
    // Folder of the work protocols, with a trailing separator.
    std::string LogDir;
    // The workstation error protocol (error folder + "Err_" + workstation +
    // ".prt"; empty without an error folder) and the program's ("Err.Prt" in
    // the home folder). WriteErrorLog skips an empty one.
    std::string ErrorLogFile;
    std::string MainErrorLogFile;
    std::string ComputerName;
    // The program's command-line words (the equipment is left alone with
    // words unless the last is "/WITHUSEEQUIPMENT").
    std::vector<std::string> ProgramArgs;

    // ---- services of the main window (not owned) ----------------------------------
    TUser* User = nullptr;
    TGenId* GenId = nullptr;
    TcsCommonSetting* csCommonSetting = nullptr;
    TcsReport* csReport = nullptr;
    TcsBarCode* csBarCode = nullptr;
    // The characters grids draw (the deleted-row mark among them); one of
    // the object's own when the main window attaches none.
    TGridSymbols* SymbolInGrid = nullptr;

    // ---- owned services and module objects -------------------------------------------
    TShopMakeRights* ShopMakeRights() const { return makeRights_.get(); }
    TcsScripter* Scripter = nullptr;
    TcsEquipment* Devices = nullptr;
    TQXPascalParser* PascalParser = nullptr;
    TcsParserFormula* ParserFormula = nullptr;
    TcsInterpretator* Interpretator = nullptr;
    TShopKart* ShopKart = nullptr;
    TShopKartByCell* ShopKartByCell = nullptr;
    TShopLabel* ShopLabel = nullptr;
    TShopChangeCena* ShopChangeCena = nullptr;
    TShopPlatByDoc* ShopPlatByDoc = nullptr;
    TShopDocService* ShopDoc = nullptr;
    TShopTempKart* ShopTempKart = nullptr;
    TShopInvoice* ShopInvoice = nullptr;
    TShopKartByBatch* ShopKartByBatch = nullptr;
    TShopResort* ShopResort = nullptr;
    TShopDocChain* ShopDocChain = nullptr;
    TBuhOper* ShopBuhOper = nullptr;
    TcsShopGenOper* ShopGenOper = nullptr;
    TShopExpedition* ShopExpedition = nullptr;
    TShopSalary* ShopSalary = nullptr;
    TShopContracts* ShopContracts = nullptr;
    TShopStoreHouse* ShopStoreHouse = nullptr;
    TShop_KKM* ShopKKM = nullptr;
    TcsCurrency* csCurrency = nullptr;
    TRelationRegistry* csRelation = nullptr;
    TcsDocPrice* csDocPrice = nullptr;

    // Repeated attempts of a record-lock insert (two attempts in all).
    uint16_t LockRetries = 1;

    // ---- SQL literals --------------------------------------------------------------
    // "'dd.mm.yyyy'" and "'dd.mm.yyyy hh:nn:ss'", the same on every
    // workstation whatever its regional settings. New code binds dates as
    // parameters instead.
    static std::string DateToSqlStr(TDateTime Date);
    static std::string DateTimeToSqlStr(TDateTime Value);

    // ---- price lists ---------------------------------------------------------------
    // The current price list (TPriceListSetting, which TShop is) is the one of
    // the group last read; PriceSetting gives a group's own list without
    // switching. Loading a list creates its missing settings and asks whether
    // missing price columns are to be added to the price tables.
    void ReadPriceSetting(int IdShop);
    const TPriceListSetting& PriceSetting(int IdShop);

    // ---- formula variables -----------------------------------------------------------
    // Appends the lines NAME=description of the formula variables of a table
    // kind (case ignored): "MAIN" the document header with its user-defined
    // fields, "DOC" the document row with its cost-price columns, "LABEL" the
    // goods item's columns with the user-defined goods fields; any other kind
    // adds nothing.
    void FillFormulaVariables(std::vector<std::string>& List, std::string_view TableKind);
    // "FR.name;FR переменные;note" lines of the user's report variables and
    // of the system ones, sorted, with the placeholder line last (List is
    // cleared first).
    void FillReportVariableList(std::vector<std::string>& List);
    // The eight system report variables, appended.
    void AddReportSystemVariables(std::vector<std::string>& List);
    // TABLE=caption for every described table (List is not cleared; an empty
    // caption takes the name out).
    void GetTableDescriptions(std::vector<std::string>& List);
    // The caption of the pack quantity of goods (the goods object's; the
    // main window copies it here).
    std::string LargeKoefName = "Стандарт";

    // ---- common settings and module objects ----------------------------------------
    // Reads every common setting of the trade core into the members
    // (creating the missing ones with their defaults and captions), prepares
    // the cached queries and creates the module objects that exist.
    void LoadSettingsAndModules();
    // The date of actuality, never earlier than MinDate; while a script has
    // set the overriding date (DateActualOverride), that date and not Date.
    void SetDateActual(TDateTime Date);
    // The date of actuality a script set for the rest of the run; it wins
    // over the dates the date form and the period closing set. Empty
    // (30.12.1899) when none.
    TDateTime DateActualOverride;
    // Dates of actuality that scripts set for the rest of the run, by name
    // ("TYPE_OPER_" + id of an object of accounting, "COMMONSPR_" + id of an
    // analytic record), the date as "dd.mm.yyyy"; the document service
    // consults them before the stored dates. Never written to the database.
    std::map<std::string, std::string> DateActualOverrides;
    // Cached lookups prepared by LoadSettingsAndModules or on first use.
    std::unique_ptr<TcsViewQuery> ShopsQuery, CommonSprQuery, AnyTableInfoQuery;

    // ---- objects of accounting and their groups ----------------------------------------
    // The open query of an object's Type_oper row (empty when there is none).
    TcsViewQuery& GetTypeOper(int IdType);
    TcsViewQuery& GetCommonSpr(int Id);
    bool ReadOpers(int IdType, Opers& Oper);
    // False with a cleared record for a group that does not exist (also for
    // IdShop below 1).
    bool ReadShops(int IdShop, Shops& Shop);
    int GetTypeOperBySpr(int IdSpr);
    int GetIdShopBySpr(int IdSpr);
    // The group a task works in: chosen from the list (AskShop) or the main one.
    bool SelectShop();
    int CurrentIdShop = -1;
    std::string CurrentShopName;
    // The generator of document numbers of an object: by its code when the
    // code is a plain name, else by its id.
    void GetNDocGeneratorName(int Id, std::string_view Sign, std::string& Name);
    void GetNewNDoc(std::string_view Formula, std::string_view NumFormula, int IdTypeOperIn, int IdTypeOperOut,
                    int IdTypeOper, std::string& NDoc);

    // ---- kinds of movement ---------------------------------------------------------------
    // Fills the record of a kind of movement and makes its group's price list
    // current; options that cannot work together are repaired in the record
    // and reported (once per kind and finding while the program runs).
    bool ReadMoves(int IdMove, Moves& Move);
    std::unique_ptr<TcsViewQuery> MovesQuery;

    // ---- rights numbers ---------------------------------------------------------------------
    // A free rights number for a new row of AdditionReestrDoc, Moves or
    // Type_oper (-1 when the ranges are full), from the service
    // TShopRightsIds. The number is claimed in RightsIdClaim, so two
    // workstations never get the same one.
    int GetFreeAdditionReestrRightsId();
    int GetFreeMovesRightsId();
    int GetFreeTypeOperRightsId();

    // ---- script constants -------------------------------------------------------------
    // Named values by which forms, scripts and report functions hand
    // parameters to each other (names compared with case ignored), kept in
    // the program's list of global values, so that reports see each as a
    // variable of its name. They live as long as the object; a cleared name
    // keeps its entry, unassigned.
    void SetConst(std::string_view Name, const Variant& Value);
    // Unassigned when the name has no entry (and none is added).
    Variant GetConst(std::string_view Name) const;
    // Stores an unassigned value under the name (adding the entry).
    void ClearConst(std::string_view Name) { SetConst(Name, Variant()); }
    // Forgets the name's entry; false when it has none.
    bool DeleteConst(std::string_view Name);
    // Empties the list (the constants list's Clear in scripts).
    void ClearConst();
    // Whether the stored value differs from an unassigned one as variants
    // compare: false for a missing or cleared name and for 0, 0.0, False, a
    // zero date and the empty text; true for Null and every other value.
    bool IsExistConst(std::string_view Name) const;

    // ---- services of scripts and report functions -------------------------------------
    // The value of a common setting by its key alone (the first row of any
    // section): a yes/no setting as "1" or "0", any other as its stored text,
    // "" when there is none. Kept for the rest of the run once found; an
    // empty result is asked again next time. Database errors raise.
    std::string GetSettingValue(std::string_view VarName);
    // Off-work days (OffWorkDays, Status >= 0) from DateFrom to DateTo, both
    // counted, of the kinds of TypeOffList ("," or ";" separated ids; empty:
    // every kind above 0). A kind that is not a number raises
    // std::invalid_argument, as do database errors.
    int GetOffWorkDayCount(std::string_view TypeOffList, TDateTime DateFrom, TDateTime DateTo);
    // Date + Days, pushed one day later by every off-work date met on or
    // before the growing result (Date itself included); a date off for two
    // kinds counts once.
    TDateTime IncDateWithHoliday(int Days, std::string_view TypeOffList, TDateTime Date);

    // ---- lookups ----------------------------------------------------------------------
    // For a name "FR.<variable>": Value := the report variable; other names
    // leave Value as it is.
    void GetReportVariable(std::string_view Name, Variant& Value) const;
    // Length of the code field of an analytic reference type; 10 when unknown.
    int GetSprCodeLength(int IdTypeSpr);
    // The Russian caption of a table; empty when TableDescription has none.
    void GetTableCaption(std::string_view TableName, std::string& Caption) const;
    // The model of calculation set for an object of accounting in a models
    // text ("12=5,2;14=7,1"): IdModel 0 and Mode -1 when there is none.
    static void GetModelCalcOfTypeOper(std::string_view Text, int IdTypeOper, int& Mode, int& IdModel);
    std::string LastLabelSearch;
    // Stores the last goods search without one leading "%" or "*" (a
    // search typed with a wildcard in front is restored without it).
    void SetLastLabelSearch(std::string Text);
    std::string GetLastLabelSearch();
    // The TreeTask row standing for an analytic dictionary; -999 when none.
    int GetIdTreeTaskForSpr(int IdDictionary);
    // The open query on the one row of the old settings table Setting.
    TcsViewQuery& GetSettingRow();
    void CloseSettingRow();

    // ---- statements and the error log -------------------------------------------------
    // Run one statement, or a prepared query, in its own short transaction.
    // A failure never raises: it is written to the error logs with the
    // statement and its parameters (secret ones as "*****") and the result is
    // false. A query of a class that runs no statement is left alone (true).
    bool ExecSQL(std::string_view SQL);
    bool ExecSQLWithError(std::string_view SQL, std::string& ErrorText);
    bool ExecQuery(TSQLQuery* Query);
    bool ExecQuery(TcsQuery* Query);
    bool ExecQueryWithError(TSQLQuery* Query, std::string& ErrorText);
    bool ExecQueryWithError(TcsQuery* Query, std::string& ErrorText);
    // Appends a line to MainErrorLogFile, then ErrorLogFile (each when named).
    void WriteErrorLog(const std::string& Line) const;

    // ---- field catalogue --------------------------------------------------------------
    // True with the character length of a text column; false for a column
    // of another type or one the catalogue does not have.
    bool GetFieldLength(std::string_view TableName, std::string_view FieldName, int& Length);
    // The same for "TABLE.FIELD" or "TABLE_FIELD" (split at the first "." or "_").
    bool GetFieldLengthByName(std::string_view Name, int& Length);
    // Forgets the cached columns of a table.
    void ClearFieldLengthCache(std::string_view TableName);
    // The columns of a table as the catalogue lists them, read once per
    // connect and kept until ClearFieldLengthCache forgets the table (every
    // place that adds a column calls it).
    const std::vector<TCatalogueField>& CachedTableFields(std::string_view TableName);

    // ---- record locks -----------------------------------------------------------------
    // Takes the lock of a record: true when this call took it. A record
    // already locked by a living holder (this workstation included) gives
    // false, telling who holds it when ShowMessage is set. A lock whose
    // holder's connection is gone counts as free and is taken over.
    bool LockDoc(std::string_view TableName, int IdRecord, bool ShowMessage, int IsStatus);
    // Releases the lock. The holder releases its own; another workstation can
    // only clear a lock whose holder is gone (written to DocAction). A lock
    // that stays is reported ("Не удается разблокировать документ").
    void UnLockDoc(std::string_view TableName, int IdRecord);
    // Claims a record for a short run (a receipt being printed): its lock
    // row is inserted and never committed, so another workstation's claim
    // or lock of it is refused at once, and the claim goes with this
    // workstation's transaction, also when it dies; the list of locks does
    // not show it. False when another holds it (Error empty) or on a
    // failure (Error its text). HoldsLock tells a claim held here.
    bool ClaimRecord(std::string_view TableName, int IdRecord, std::string& Error);
    void ReleaseClaim(std::string_view TableName, int IdRecord);
    // Claims a value for a save (a code being saved): ClaimRecord under
    // TableName of a number that is the same on every workstation (FNV-1a
    // of its bytes; two values of one number only take turns), held until
    // the last copy of what it returns goes. None when another workstation
    // holds it (Error empty) or on a failure (Error its text).
    std::shared_ptr<void> ClaimValue(std::string_view TableName, std::string_view Value, std::string& Error);
    // Whether this object holds the lock of the record.
    bool HoldsLock(std::string_view TableName, int IdRecord) const;
    // The text of a lock's message: "Документ открыт" for MAIN and DOCPRICE,
    // else "Запись заблокирована".
    static std::string LockText(std::string_view UpperTableName);

    // ---- exchange text file -----------------------------------------------------------------
    // Appends the current record of a saved reference to the exchange file
    // of the parallel write (PathToWriteDocInTXT + the name from
    // FormulaTXTFileName); every problem is shown to the user.
    void WriteRecordToFile(qx::db::DataSet* DataSet, std::string_view TableName, int IdTypeSpr);
    // The file name from the template, its placeholders ([IDTYPESPR],
    // [TABLENAME], [DATE], [TIME], [IDUSER], [IDOWNERBASE], [COMPUTERNAME])
    // replaced; empty without a template.
    void GetExchangeFileName(std::string_view TableName, int IdTypeSpr, std::string& FileName);

    // ---- delete checks --------------------------------------------------------------------------
    // The delete script of definition IdDefinition of the kind of record
    // (MAIN, COMMONSPR, ANYTABLE, LABEL, LABELBYBATCH): Stop when it forbids
    // the deletion of IdRecord, with its reason in Message (possibly empty).
    // A blank script forbids nothing; a script that cannot run forbids.
    void RunOnDeleteScript(int IdRecord, std::string_view TableName, std::string& Message, bool& Stop,
                           int IdDefinition);
    // Whether the analytic record may be deleted: no opening balance, no
    // card-index quantities, repricing rows, payment orders or documents
    // (told when ShowMessages), nothing in the reference-usage registry, and
    // its delete script agrees (both always told). Deletes nothing.
    bool CheckCommonSprDelete(int IdSpr, bool ShowMessages);
    // Deletes the analytic record with its empty card-index rows, together,
    // after the user confirmed the deletion. The record is held and the uses
    // the check looks for are looked for again in the deleting transaction
    // (another workstation may have used it since): one found refuses with
    // the check's text, and nothing is deleted. AlsoDelete runs in the same
    // transaction before the record goes (its fields' values), so that a
    // refusal is told once everything is given back.
    bool DeleteCommonSprRecord(int IdSpr, const std::function<void()>& AlsoDelete = {});

    // ---- copies and renames of accounting settings -----------------------------------------------
    // Copies the kinds of movement of IdList (comma list) with the fragment
    // Find of their names replaced, into the object IdTypeSection and the
    // group IdShop, each with a free rights id and its rights node. Without
    // Find, Replace and IdTypeSection the replacement dialog asks for them.
    void CopyMoves(std::string_view IdList, int IdTypeSection, std::string Replace, std::string Find, int IdShop);
    // Copies the objects of accounting of IdList for the firm IdSpr, their
    // codes ending in CodeEnd and links between them leading to the copies.
    void CopyTypeOpers(std::string_view IdList, int IdSpr, std::string CodeEnd, std::string Replace,
                       std::string Find);
    // Replaces a fragment in the names of objects of accounting (case
    // ignored), kinds of movement and the captions of menu pages (same
    // case), in one transaction. UserList is accepted and not used.
    void ReplaceNamesInSettings(bool InMoves, bool InTypeOper, std::string Replace, std::string Find,
                                std::string_view UserList, bool InMenu);

    // ---- small services ----------------------------------------------------------------------
    // Rounds Value by the user's rounding scheme IdScheme (RoundScheme.Scheme,
    // the body of a function of S): true when rounded or the scheme is
    // blank (Value unchanged); false with the engine's message in Error.
    bool RoundByScheme(double& Value, int IdScheme, std::string& Error);
    int RoundSchemeId = 0;
    std::vector<std::string> RoundSchemeScript;
    double RoundValue = 0;
    // The variable event of the program's interpreter: its own variable, else
    // for "FR." names the report variable; otherwise Value stays.
    void GetInterpreterVariable(const std::string& Name, Variant& Value);
    // The script runner and the interpreter, created on first use (by the
    // script library's and the reports' hooks) when the main window attached
    // none.
    TcsScripter& scripter();
    TcsInterpretator& interpretator();
    // Hands the marked records of a list to print forms: the report variable
    // "InsertRecordList" ("5,7,") and, with UseInsertDoc, this workstation's
    // rows of InsertDoc for the table (replaced together).
    void FillInsertDoc(std::string_view TableName, const std::vector<std::string>& Ids);
    // Closes (Status -1) or reopens (Status 0) a row of a table of the
    // catalogue; false after telling the user.
    bool SetRecordClosed(std::string_view TableName, bool Reopen, std::string_view Caption, int Id);
    // The field of a linked record: Spec is "alias.field", Links holds
    // "alias=table,keyfield,..." lines. Table and key field must be in the
    // catalogue (std::invalid_argument otherwise). The row stays open for
    // the next call with the same link and id.
    void GetLinkedFieldValue(const std::vector<std::string>& Links, int IdRecord, Variant& Value,
                             std::string_view Spec);
    void CloseLinkedFieldQuery();
    std::unique_ptr<TcsViewQuery> LinkedFieldQuery;
    // Whether a typical bookkeeping operation allows manual entries by
    // document; asked of the database once.
    bool HasManualOperByDoc();
    bool ManualOperChecked = false;
    bool HasManualOper = false;

    // ---- analytic saldo ------------------------------------------------------------------
    // The running balances of an analytic record (CommonSpr.CurrentSaldo and
    // CurrentSaldoV) move with the documents and payments that name it.
    // IdType is accepted and not used. Nothing is run (true) for IdSpr 0 or
    // less or two zero amounts. With ListSprForSaldo set only records of the
    // listed types keep a balance: the others are left alone (true).
    bool AddSprSaldo(int IdType, int IdSpr, Currency Summa, Currency SummaV);
    bool SubSprSaldo(int IdType, int IdSpr, Currency Summa, Currency SummaV);
    // The stored balances (0 without a record).
    Currency GetCurrentSaldo(int IdSpr);
    Currency GetCurrentSaldoV(int IdSpr);
    // Whether the stored balances equal the ones calculated from the posted
    // ordinary documents (typs 0, no customer orders), both rounded to money.
    bool IsSprSaldoValid(int IdSpr);
    // Sets the stored balances to the calculated ones. The record stays
    // locked from the reading of the documents to the commit, so a posting of
    // another workstation meanwhile waits and then adds to the corrected
    // value. False when the record could not be corrected (logged).
    bool RecalcSprSaldo(int IdSpr);
    // Checks every record, writes the suspects to a protocol file in LogDir
    // and repairs them (after a question when AskBeforeRepair).
    void CheckCurrentSaldo(bool AskBeforeRepair, std::string& ProtocolFile);
    // Whether the quantities later rows took from each row of a document
    // (Kol<Suffix>) and their money value (Main.Summa<Suffix>) match the
    // posted linked rows; with Repair they are set to them.
    bool CheckLinkedRowsKol(int IdDoc, bool Repair, std::string_view Suffix);

    // ---- reference-setup diagnostics ------------------------------------------------------
    // Compares the field definitions (DefineSprFields) with the tables:
    // missing user tables are created, missing columns reported (added with
    // AddMissing), columns of the wrong kind reported. With ShowResult the
    // protocol is shown at the end.
    void CheckFieldsSetting(bool AddMissing, bool ShowResult);
    // The same check without its report: the findings, one a line (empty:
    // nothing found).
    std::vector<std::string> CheckFieldsSettingLines(bool AddMissing);
    // The CREATE TABLE statement of a definition (of its addition table with
    // IsAddition). Table and field names must be plain identifiers
    // (std::invalid_argument otherwise).
    void BuildCreateTableSQL(std::vector<std::string>& Lines, std::string_view TableName, int IdTypeSpr,
                             bool IsAddition, std::string_view RealTableName);
    // The SQL type of a field kind and length; empty for kinds without a
    // column. IsUnique and IsAlways do not change it. A text kind whose
    // length is not a number of at least 1 raises std::invalid_argument.
    static void GetFieldSQLType(int FieldType, std::string_view FieldLength, std::string& SQLType, int IsUnique,
                                int IsAlways);

    // ---- reference-usage registry and generators -----------------------------------------------
    // Rebuilds SprConstraints and the table captions from the built-in
    // knowledge and the reference-valued user fields, one workstation at a
    // time, in one transaction.
    void RebuildSprConstraints();
    // Raises the id generator of every table with a numeric Id that lags
    // behind its largest Id. With LowerToo a generator ahead of it is set
    // back too, but only while no other attachment uses the database.
    void RestoreGenerators(bool LowerToo);

    // ---- one-time upgrade tasks ------------------------------------------------------------
    // Runs the work of every key word in SpecialNotes and removes the key
    // words whose work is done. One workstation at a time: while another
    // runs them (kNewVersionTasksProcess), a start leaves them to it.
    void RunNewVersionTasks();
    bool DeleteSpecialNote(std::string_view Note);

    // ---- action log and exclusive processes -------------------------------------------------
    // Marks a whole-database procedure as started here and holds the mark
    // until ReleaseProcess: true with this workstation as the holder; false
    // at once (never waiting) with the holder's workstation and start time
    // while another claim holds it, also one of this object. Procedures use
    // it through TExclusiveProcess.
    bool ClaimProcess(int IdProcess, std::string& HolderComputer, TDateTime& HolderDateBegin);
    // Ends a claim of this object: the process's row goes.
    void ReleaseProcess(int IdProcess);
    bool HoldsProcess(int IdProcess) const;
    // Stores a text protocol file as an action-log row (a missing file as
    // the line "Указанный файл "<name>" не найден").
    void WriteProtocolFileToBase(int IdAction, std::string_view Prim, TDateTime DateBegin, TDateTime DateEnd,
                                 std::string_view FileName, int IdOwnerBase);
    // One line, stamped "dd.mm.yyyy hh:nn:ss:zzz ", to the work log of this
    // run (KPMLogFileName) while KPM_WriteLogs is on; a line that cannot be
    // written is lost.
    void WriteKPMLog(std::string_view Text);

    // ---- connection check ------------------------------------------------------------------
    // True when the database answers, after a reconnect when the connection
    // was lost; the reconnect sets the session context again. When the check
    // fails the user is asked whether the program is to end.
    bool CheckConnection();
    // The session context that server-side code reads: USER_ID of the user
    // logged in now. Set at every login, change of enterprise and reconnect.
    void SetSessionContext();
    // Ends the program when the failed check's question is answered Ok (the
    // shell installs it).
    std::function<void()> Terminate;

    // ---- display handlers of fields ----------------------------------------------------------
    // Get-text handlers (qx::db::Field::setOnGetText) that give statuses,
    // amounts and quantities one look in every list. Each gives the field's
    // own value for editing (DisplayText false). Shown texts:
    //   StatusGetText     the deleted-row mark for a negative value, else "";
    //   DocStatusGetText  "(...)" without a record, else the status's list text
    //                     (1 shows as "", Null reads as 0);
    //   MoneyGetText      "# ### ##0.00", "" for 0;
    //   SummaGetText      "#,##0.00###" (grouped, two to five decimals), "" for 0;
    //   KolGetText        "0.####", "" for 0;
    //   NumberGetText     by the field's display format (plain without one), "" for 0.
    std::string StatusGetText(const qx::db::Field& Sender, bool DisplayText);
    std::string DocStatusGetText(const qx::db::Field& Sender, bool DisplayText);
    std::string MoneyGetText(const qx::db::Field& Sender, bool DisplayText);
    std::string SummaGetText(const qx::db::Field& Sender, bool DisplayText);
    std::string KolGetText(const qx::db::Field& Sender, bool DisplayText);
    std::string NumberGetText(const qx::db::Field& Sender, bool DisplayText);
    using TShopGetText = std::string (TShop::*)(const qx::db::Field&, bool);
    // Attaches a handler: shop.SetGetText(q.fieldByName("Status"), &TShop::DocStatusGetText).
    void SetGetText(qx::db::Field& Field, TShopGetText Handler);
    // "Черновик", "Чистовик", "Закрыт", "(Закрыт)" for 0 to 3, else "(???)".
    static std::string GetStatusName(int Status);
    // One row of the action log BaseAction, when DoWriteTextProtokolToBase
    // is on; every line not starting with a blank gets one in front.
    void InsertBaseAction(int IdAction, int IdRecord, std::string_view Prim, TDateTime DateBegin, TDateTime DateEnd,
                          std::vector<std::string>* Lines, int IdOwnerBase);
    void WriteBaseAction(int IdAction, std::string_view Prim, TDateTime DateBegin, TDateTime DateEnd,
                         std::vector<std::string>* Lines, int IdOwnerBase);

    // A statement with bound values, run as ExecSQL runs one.
    bool ExecSQL(std::string_view SQL, const std::vector<std::pair<std::string, qx::db::Value>>& Params);

    // GenId, or a generator of the object's own connection.
    TGenId& idGenerator();
    // The document service, created on first use when no one was attached
    // (by the documents' hook, see TradeCoreHooks.h).
    TShopDocService& Documents();
    // The registry of reference links, created and prepared on first use (by
    // the references' hook).
    TRelationRegistry& Relation();

    // The connection of the object (MainDatabase, else the one DatabaseName
    // names); raises when there is none.
    TqxSqlConnection& Connection() const;

    // ---- scanned codes -------------------------------------------------------------------
    // Makes the workstation's equipment (once), points its scanner at
    // DoScanerBarCode, reads the workstation's equipment settings and
    // connects the scanner; a small monitor makes the message windows'
    // font 14. Settings that cannot be read go to the error log and leave
    // the devices unused. The equipment's hook does the work; without it
    // the workstation has no devices.
    void InitEquipment();
    // A scanned code, in the UI thread: normalised by csBarCode (BarCode
    // holds the result) and handed to the active form when it takes codes
    // (IBarCodeEvent), else typed into the active control: a data-aware
    // editor gets and posts it, a plain edit gets it and the card form an
    // Enter, a code panel looks it up. Without an active form it is dropped;
    // errors are swallowed.
    void DoScanerBarCode(std::string& BarCode);

private:
    std::shared_ptr<TcsEquipment> devices_;
    struct HeldLock;
    bool execute(TSQLQuery* Query, TcsQuery* CsQuery, std::string* ErrorText);
    void logFailedQuery(const std::string& ErrorText, const std::string& Sql,
                        const std::vector<std::pair<std::string, std::string>>& Params) const;
    bool holderAlive(const std::string& Name, int IdRecord);
    bool insertAndHold(const std::string& Name, int IdRecord, int IsStatus, TDateTime Now);
    void releaseHeld(const std::string& Name, int IdRecord);
    TPriceListSetting loadPriceList(int IdShop, const std::string& Section);
    std::unique_ptr<TcsViewQuery> typeOperQuery_, defineSprQuery_;
    std::map<int, int> idShopBySpr_;
    std::set<std::pair<int, int>> movesChecksShown_;
    // Ask: the columns were added to a list that was there (its count
    // raised); a list made now (its count a default) gets the fields of its
    // columns without a question, as nobody added a column.
    void addMissingPriceColumns(int Count, bool Ask);
    // The exchange file's name as last worked out, with what it was made of
    // (Timed: it holds the date or the time, and is worked out each time).
    struct ExchangeFileName {
        std::string Formula, Table, Computer, Name;
        int IdTypeSpr = 0, User = 0, OwnerBase = 0;
        bool Timed = true;
    } exchangeFileName_;
    int currentUserId() const;
    std::string currentMachine() const;

    std::string databaseName_;
    std::unique_ptr<TShopMakeRights> makeRights_;
    std::unique_ptr<TSortedList> fieldTypeCache_;
    std::map<std::string, std::vector<TCatalogueField>, std::less<>> tableFields_;
    uint64_t tableFieldsGeneration_ = 0;
    std::unique_ptr<TcsViewQuery> catalogueQuery_;
    std::unique_ptr<TSortedList> codeLengthCache_;
    std::map<int, int> treeTaskCache_;
    std::unique_ptr<TcsViewQuery> settingRow_;
    std::unique_ptr<TcsViewQuery> lockQuery_;
    std::unique_ptr<TcsExecSQLQuery> lockInsert_;
    std::map<std::pair<std::string, int>, std::unique_ptr<HeldLock>> heldLocks_;
    std::map<std::string, TPriceListSetting> priceLists_;
    // The names this object stored in the program's list of global values,
    // which it takes away again when it goes (upper-cased).
    std::set<std::string> constants_;
    std::map<std::string, std::string> settingValues_;
    struct HeldProcess {
        TqxSqlConnection* Connection;
        TTransactionDesc Desc;
    };
    std::map<int, HeldProcess> heldProcesses_;
    std::unique_ptr<TcsViewQuery> probeQuery_;
    // The connect generation the session context was last set on (0: never).
    uint64_t sessionGeneration_ = 0;
    std::unique_ptr<TGridSymbols> ownSymbols_;
    TGridSymbols& symbols();
    std::unique_ptr<TUser> ownUser_;
    std::unique_ptr<TcsCommonSetting> ownSettings_;
    std::unique_ptr<TShopDocService> ownShopDoc_;
    std::unique_ptr<TGenId> ownGenId_;
    // Made by the subsystems' hooks; shared pointers, since their types are
    // only declared here.
    std::shared_ptr<TcsScripter> ownScripter_;
    std::shared_ptr<TcsInterpretator> ownInterpretator_;
    std::unique_ptr<TRelationRegistry> ownRelation_;
    std::unique_ptr<TcsExecSQLQuery> saldoUpdate_;
    std::string saldoUpdateTypes_;
    struct SaldoSums;
    SaldoSums saldoSums(TqxSqlConnection& Conn, qx::db::Transaction* Tx, int IdSpr);

public:
    // ---- services --------------------------------------------------------------------------
    // The subsystems' services by type (see ShopServiceRegistry.h). Declared
    // last, so the services go before the members they may use.
    TShopServiceRegistry Services;
    template <class T>
    T& Service() {
        if (T* found = Services.Find<T>()) return *found;
        std::unique_ptr<T> made;
        if constexpr (std::is_constructible_v<T, TShop&>) made = std::make_unique<T>(*this);
        else made = std::make_unique<T>();
        std::function<void()> reload;
        if constexpr (requires(T& t, TcsCommonSetting& s) { t.ReadSettings(s); }) {
            T* service = made.get();
            reload = [this, service] {
                if (csCommonSetting) service->ReadSettings(*csCommonSetting);
            };
        }
        T& service = Services.Put<T>(std::move(made), reload);
        if (reload) reload();
        return service;
    }
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The claim of a new version's tasks, run at a full start.
inline constexpr int kNewVersionTasksProcess = 5;

// Whole-database procedures that one workstation at a time may run: the
// procedure claims its ProcessesList row (TShop::ClaimProcess) and does its
// work in the global transaction of the connection; the claim is held until
// the work is committed or rolled back. Without Commit the work is rolled
// back when the object goes.
class TExclusiveProcess {
public:
    TExclusiveProcess(TShop& Shop, int IdProcess);
    ~TExclusiveProcess();
    TExclusiveProcess(const TExclusiveProcess&) = delete;
    TExclusiveProcess& operator=(const TExclusiveProcess&) = delete;
    // False when another workstation holds the process.
    bool Claimed() const { return claimed_; }
    const std::string& HolderComputer() const { return holderComputer_; }
    TDateTime HolderDateBegin() const { return holderDateBegin_; }
    void Commit();

private:
    TShop& shop_;
    TqxSqlConnection& conn_;
    int idProcess_;
    bool claimed_ = false;
    bool open_ = false;
    std::string holderComputer_;
    TDateTime holderDateBegin_;
};

// The dialog "Замена фрагментов наименования в настройках" as the copy and
// rename operations fill it in: the controls an operation does not use are
// named in Hidden; on OK the values come back in the request.
struct TReplaceNameRequest {
    std::string Caption;
    std::set<std::string> Hidden;
    bool InMoves = false, InTypeOper = false, InMenu = false, WriteOnlyInSuccess = false;
    std::string Find, Replace, CodeEnd;
    int IdTypeOper = 0, IdShop = 0, IdFirm = 0, IdBuhBook = 0;
};
// The window layer installs the dialog; false when cancelled. Without one
// the operations that need it end as if cancelled.
using ReplaceNameDialogRunner = std::function<bool(TReplaceNameRequest& Request)>;
ReplaceNameDialogRunner SetReplaceNameDialog(ReplaceNameDialogRunner Runner);

// The list window of the groups of objects of accounting (the reference list
// window installs it): shows the rows of Shops and gives the chosen id and
// name; false when cancelled.
using ShopListWindowRunner = std::function<bool(TcsViewQuery& Shops, int& Id, std::string& Name)>;
ShopListWindowRunner SetShopListWindow(ShopListWindowRunner Runner);

// The business object of the running program; nullptr while there is none.
extern TShop* MainShop;

// The column cache of the field catalogue (created with each TShop, which
// makes its own the current one): "TABLE_FIELD" = "S;<length>", "N", "D",
// "B" or "?".
extern TSortedList* FieldTypeCache;

// True when any positive id of IdList (separated by commas) is in CommaList.
bool IsAnyIdInCommaList(std::string_view IdList, std::string_view CommaList);

// Whether a parameter carries a secret (password, key, PIN, card code):
// its value is never written to a log.
bool IsSecretParamName(std::string_view Name);
