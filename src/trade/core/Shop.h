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

#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "core/data/SortedList.h"
#include "core/data/Variant.h"
#include "core/data/qxSqlConnection.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "trade/core/PriceSetting.h"
#include "trade/core/ShopSettings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TcsCommonSetting;
class TcsExecSQLQuery;
class TcsQuery;
class TcsViewQuery;
class TGenId;
class TSQLQuery;
class TUser;
class TShopMakeRights;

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
class TShopDoc;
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
class TcsRelation;
class TcsDocPrice;

class TShop : public TPriceListSetting, public TShopSettingValues {
public:
    TShop();
    ~TShop();
    TShop(const TShop&) = delete;
    TShop& operator=(const TShop&) = delete;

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

    // ---- services of the main window (not owned) ----------------------------------
    TUser* User = nullptr;
    TGenId* GenId = nullptr;
    TcsCommonSetting* csCommonSetting = nullptr;
    TcsReport* csReport = nullptr;
    TcsBarCode* csBarCode = nullptr;
    void* SymbolInGrid = nullptr;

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
    TShopDoc* ShopDoc = nullptr;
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
    TcsRelation* csRelation = nullptr;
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

    // ---- common settings and module objects ----------------------------------------
    // Reads every common setting of the trade core into the members
    // (creating the missing ones with their defaults and captions), prepares
    // the cached queries and creates the module objects that exist.
    void LoadSettingsAndModules();
    // The import options (also read again by the importer before an import).
    void ReadImportSettings();
    // The date of actuality, never earlier than MinDate.
    void SetDateActual(TDateTime Date);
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
    // Type_oper (-1 when the ranges are full). The number is claimed in
    // RightsIdClaim, so two workstations never get the same one.
    int GetFreeAdditionReestrRightsId();
    int GetFreeMovesRightsId();
    int GetFreeTypeOperRightsId();

    // ---- script constants -------------------------------------------------------------
    // Named values by which forms, scripts and report functions hand
    // parameters to each other (names compared with case ignored).
    void SetConst(std::string_view Name, const Variant& Value);
    Variant GetConst(std::string_view Name) const;
    void ClearConst() { constants_.clear(); }
    const std::map<std::string, Variant>& Constants() const { return constants_; }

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
    void SetLastLabelSearch(std::string Text) { LastLabelSearch = std::move(Text); }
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
    // Whether this object holds the lock of the record.
    bool HoldsLock(std::string_view TableName, int IdRecord) const;
    // The text of a lock's message: "Документ открыт" for MAIN and DOCPRICE,
    // else "Запись заблокирована".
    static std::string LockText(std::string_view UpperTableName);

    // The connection of the object (MainDatabase, else the one DatabaseName
    // names); raises when there is none.
    TqxSqlConnection& Connection() const;

private:
    struct HeldLock;
    bool execute(TSQLQuery* Query, TcsQuery* CsQuery, std::string* ErrorText);
    void logFailedQuery(const std::string& ErrorText, const std::string& Sql,
                        const std::vector<std::pair<std::string, std::string>>& Params) const;
    bool holderAlive(const std::string& Name, int IdRecord);
    bool insertAndHold(const std::string& Name, int IdRecord, int IsStatus, TDateTime Now);
    void releaseHeld(const std::string& Name, int IdRecord);
    TPriceListSetting loadPriceList(int IdShop, const std::string& Section);
    int claimRightsId(const char* Table, const std::function<int(const std::vector<int>&)>& Search);
    std::vector<int> rightsIdsOf(const char* Table, const std::string& Sql);
    std::unique_ptr<TcsViewQuery> typeOperQuery_, defineSprQuery_;
    std::map<int, int> idShopBySpr_;
    std::set<std::pair<int, int>> movesChecksShown_;
    void addMissingPriceColumns(int Count);
    int currentUserId() const;
    std::string currentMachine() const;

    std::string databaseName_;
    std::unique_ptr<TShopMakeRights> makeRights_;
    std::unique_ptr<TSortedList> fieldTypeCache_;
    std::unique_ptr<TcsViewQuery> catalogueQuery_;
    std::unique_ptr<TSortedList> codeLengthCache_;
    std::map<int, int> treeTaskCache_;
    std::unique_ptr<TcsViewQuery> settingRow_;
    std::unique_ptr<TcsViewQuery> lockQuery_;
    std::unique_ptr<TcsExecSQLQuery> lockInsert_;
    std::map<std::pair<std::string, int>, std::unique_ptr<HeldLock>> heldLocks_;
    std::map<std::string, TPriceListSetting> priceLists_;
    std::map<std::string, Variant> constants_;
    std::unique_ptr<TUser> ownUser_;
    std::unique_ptr<TcsCommonSetting> ownSettings_;
};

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
