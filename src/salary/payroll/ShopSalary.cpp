/*
 * Builds the salary module's state from the common settings and answers scripts, reports and
 * windows out of it. ReadSettings drops the last load, finds the settings group, lets the
 * installed factories make the services in a fixed order, reads the print-form ids and then
 * publishes the services to the script unit. The settings cache is shared: the build and the
 * services fill it, and GetSettingValue reads it before asking the database. Factories, screen and
 * input hooks live in function-level statics, so a factory must be installed before the load that
 * needs it. Without the group the build stops early and the queries answer empty or 0.
 */
#include "salary/payroll/ShopSalary.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/IdList.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "core/script/Registry.h"
#include "platform/db/Firebird.h"
#include "trade/core/Shop.h"

#include <stdexcept>
#include <utility>

namespace {

// Shared by the five print-form settings read in build, so they offer the same choice of reports.
constexpr const char* kReportSpec =
    "TableName=ListReports;FieldId=Id;FieldName=Name;DefaultOrder=Name;FilterText=(FileName is null or FileName='') "
    "and TypeReport=0";

// Made at first use with the default screen. SetSalaryScreen refills the slot in the same call
// that empties it, which is why SalaryScreen can dereference it without a test.
std::unique_ptr<TSalaryScreen>& screenSlot() {
    static std::unique_ptr<TSalaryScreen> screen = std::make_unique<TSalaryScreen>();
    return screen;
}

// While the module object reads its settings and makes its services, the
// settings created go under the salary group and the script entries made
// belong to the module object; whatever happens, both are reset after. The
// group goes back to the caller's: an installer run that builds the module
// midway keeps filing its settings under its own group.
class BuildScope {
public:
    // The initializer list copies the old group before the body overwrites it. Unlike the group,
    // the script owner mark is not saved: the destructor sets it to null, whatever it was before.
    BuildScope(TcsCommonSetting& Settings, int IdGroup) : settings_(Settings), old_(Settings.IdSettingGroup) {
        settings_.IdSettingGroup = IdGroup;
    }
    ~BuildScope() {
        settings_.IdSettingGroup = old_;
        if (qx::script::globalUnitExists()) qx::script::globalUnit().setOwnerMark(nullptr);
    }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

private:
    TcsCommonSetting& settings_;
    int old_;
};

std::string flagText(bool Value) { return Value ? "1" : "0"; }

// With "eks.IdSeason", "S" and 2 this appends "(eks.IdSeason = :S0 OR eks.IdSeason = :S1)". A
// count of 0 would append "()", which is not valid SQL, so callers must ask for at least one.
void appendList(std::string& Sql, const char* Field, const char* Prefix, size_t Count) {
    Sql += "(";
    for (size_t i = 0; i < Count; ++i) {
        if (i) Sql += " OR ";
        Sql += std::string(Field) + " = :" + Prefix + std::to_string(i);
    }
    Sql += ")";
}

// A report's condition is one condition: a second statement or a comment
// that hides the rest of the query is refused.
bool plainCondition(std::string_view Condition) {
    // The search does not look at quoting, so a condition with ";" or "--" inside a string literal
    // is refused too. An empty condition passes.
    return Condition.find(';') == std::string_view::npos && Condition.find("--") == std::string_view::npos &&
           Condition.find("/*") == std::string_view::npos;
}

} // namespace

// Answers the slot itself, so a module installs its factory by assigning to the result. The kind
// is used directly as the index: a new enumerator needs kSalaryServiceKinds raised with it, or the
// index runs past the array.
TSalaryServiceFactory& SalaryServiceFactory(TSalaryServiceKind Kind) {
    static std::array<TSalaryServiceFactory, kSalaryServiceKinds> factories;
    return factories[size_t(Kind)];
}

TTimeSheetDayWriter& OpenTimeSheetByDays() {
    static TTimeSheetDayWriter writer;
    return writer;
}

bool TSalaryTimeSheetService::SetTimeInSheet(const TTimeSheetDay& Day) {
    const TTimeSheetDayWriter& sheet = OpenTimeSheetByDays();
    // Calling an empty std::function throws, so the missing window is turned into a warning here.
    // True means that the writer was called; the writer itself reports nothing back.
    if (!sheet) {
        ShowWarning("Не найдено активной формы табеля");
        return false;
    }
    sheet(Day);
    return true;
}

TSalaryScreen& SalaryScreen() { return *screenSlot(); }

std::unique_ptr<TSalaryScreen> SetSalaryScreen(std::unique_ptr<TSalaryScreen> Screen) {
    // Moved out first: assigning straight over the slot would destroy the old screen, while the
    // caller gets it back and may install it again later.
    std::unique_ptr<TSalaryScreen> previous = std::move(screenSlot());
    screenSlot() = Screen ? std::move(Screen) : std::make_unique<TSalaryScreen>();
    return previous;
}

// Only registers the object with the shop. Services, cache and group id stay empty until
// ReadSettings runs.
TShopSalary::TShopSalary(TShop& Shop) : shop_(Shop) { shop_.ShopSalary = this; }

TShopSalary::~TShopSalary() {
    clear();
    // If another module object has registered with the same shop meanwhile, the pointer is already
    // its own and must stay.
    if (shop_.ShopSalary == this) shop_.ShopSalary = nullptr;
}

// May run repeatedly: the service slots stay in the array as null pointers, and resetting a null
// one does nothing. ReadSettings relies on this when a failed build is cleared again.
void TShopSalary::clear() {
    // Script entries go before the services behind them are destroyed, so that no published name
    // outlives its service. They are found by the owner mark that publish sets.
    if (qx::script::globalUnitExists()) qx::script::globalUnit().removeByOwner(this);
    published_.clear();
    // The later services may use the earlier ones: they go first.
    for (auto s = services_.rbegin(); s != services_.rend(); ++s) s->reset();
    SettingsCache.Clear();
    // Zero also makes GetIdSettingGroup query the database again at the next call.
    IdSettingGroup = 0;
    IsSeasonByDivision = false;
    UseOrders = 0;
    IdReportWTSheet = IdReportPA = IdReportPAList = IdReportIODoc = IdReportIODocList = 0;
}

void TShopSalary::ReadSettings(TcsCommonSetting& Settings) {
    clear();
    try {
        build(Settings);
    } catch (...) {
        // A build that fails midway may have made some services and filled part of the cache. They
        // are dropped, so the object is left empty rather than half loaded; the BuildScope has
        // already restored the group while the exception left build.
        clear();
        throw;
    }
}

void TShopSalary::build(TcsCommonSetting& Settings) {
    if (GetIdSettingGroup() <= 0) return;
    // Opened only after the lookup, as it needs the id, and kept to the end of build, so that
    // settings read inside the factories are filed under the salary group as well.
    BuildScope scope(Settings, IdSettingGroup);
    IsSeasonByDivision = Settings.ReadBool(
        "УПРАВЛЕНИЕ ПЕРИОДАМИ", "IsSeasonByDivision", false,
        "При открытии периода обязательно вводить список подразделений, для которых рассчитывается зарплата");
    // Cached before any service is made, so a factory called below can already get it through
    // GetSettingValue.
    SettingsCache.SetString("IsSeasonByDivision", flagText(IsSeasonByDivision));
    UseOrders = Settings.ReadChoice("КАДРОВЫЕ ПРИКАЗЫ", "UseOrders",
                                    "Не используется;Приказы разрешены к использованию;Только через кадровые приказы",
                                    0, "Ведение картотеки через кадровые приказы");

    // A kind without a factory keeps the null left by clear. The factory receives this object
    // while it is still being built: only the services made before it can be reached through
    // Service.
    auto make = [this](TSalaryServiceKind Kind) {
        const TSalaryServiceFactory& factory = SalaryServiceFactory(Kind);
        if (factory) services_[size_t(Kind)] = factory(*this);
    };
    make(TSalaryServiceKind::PersonalAccounts);
    make(TSalaryServiceKind::Calculation);
    make(TSalaryServiceKind::WorkTimeSheet);
    make(TSalaryServiceKind::Seasons);
    // The personal accounts decide whether bookkeeping accounts are kept.
    if (SettingsCache.GetString("UseBuhSchet") == "1") make(TSalaryServiceKind::GenOper);
    if (UseOrders > 0) {
        make(TSalaryServiceKind::PersonalOrders);
        // The typed lookup gives null both for an empty slot and for a service of another class;
        // in either case no staff service is made.
        auto* orders = Service<TSalaryOrdersService>(TSalaryServiceKind::PersonalOrders);
        if (orders && orders->UseStaff() > 0) make(TSalaryServiceKind::Staffs);
    }

    const char* const forms = "РАЗДЕЛЫ ПЕЧАТНЫХ ФОРМ";
    IdReportIODoc = Settings.ReadTableValue(forms, "IdReportIODoc", kReportSpec, 0,
                                            "Раздел печатных форм для режима <Реестр документов на Н/У>");
    IdReportIODocList = Settings.ReadTableValue(forms, "IdReportIODocList", kReportSpec, 0,
                                                "Раздел печатных форм для режима <Документ на Н/У>");
    IdReportPA =
        Settings.ReadTableValue(forms, "IdReportPA", kReportSpec, 0, "Раздел печатных форм для режима <Лицевой счет>");
    IdReportPAList = Settings.ReadTableValue(forms, "IdReportPAList", kReportSpec, 0,
                                             "Раздел печатных форм для режима <Реестр лицевых счетов>");
    IdReportWTSheet = Settings.ReadTableValue(forms, "IdReportWTSheet", kReportSpec, 0,
                                              "Раздел печатных форм для режима <Табель рабочего времени>");
    // The organization has no field of its own and is kept only in the cache. With
    // IdTypeSprOfOwners equal to 5, the filter ends in "Id_Type=5".
    const int firm = Settings.ReadTableValue(
        "ОСНОВНАЯ НАСТРОЙКА", "IdFirmDefault",
        "TableName=CommonSpr;FieldId=Id;FieldName=Name;DefaultOrder=Name;FilterText=Status>=0 and Id_Type=" +
            std::to_string(shop_.IdTypeSprOfOwners),
        0, "Организация (по умолчанию)");
    // An id that was not chosen is cached as "0", not as an empty text, and GetSettingValue then
    // answers it without a query.
    for (const auto& [name, value] : {std::pair{"IdReportIODoc", IdReportIODoc},
                                      std::pair{"IdReportIODocList", IdReportIODocList},
                                      std::pair{"IdReportPA", IdReportPA}, std::pair{"IdReportPAList", IdReportPAList},
                                      std::pair{"IdReportWTSheet", IdReportWTSheet}, std::pair{"IdFirmDefault", firm}})
        SettingsCache.SetString(name, std::to_string(value));
    publish();
}

void TShopSalary::publish() {
    qx::script::Unit& unit = qx::script::globalUnit();
    // Entries added while the mark is set belong to this object, which is what lets clear remove
    // them with removeByOwner. If adding one throws, the BuildScope in build resets the mark.
    unit.setOwnerMark(this);
    const std::pair<const char*, TSalaryServiceKind> objects[] = {
        {"SalaryCalculation", TSalaryServiceKind::Calculation},
        {"SalaryPersonalOrder", TSalaryServiceKind::PersonalOrders},
        {"SalaryStaffOrder", TSalaryServiceKind::Staffs},
        {"SalarySeasons", TSalaryServiceKind::Seasons},
        {"SalaryGenOper", TSalaryServiceKind::GenOper},
    };
    for (const auto& [name, kind] : objects) {
        TSalaryService* service = Service(kind);
        if (!service) continue;
        // A service that keeps the default ScriptObject is still published, with nil under its
        // name.
        unit.addObject(name, service->ScriptObject());
        published_.push_back(name);
    }
    unit.setOwnerMark(nullptr);
}

// Only a found id is remembered. A failed query is logged and gives 0, so callers cannot tell it
// from a missing group, and the next call tries again.
int TShopSalary::GetIdSettingGroup() {
    if (IdSettingGroup != 0) return IdSettingGroup;
    try {
        const TSelectedRows r = SelectRows(shop_.DatabaseName(), "SELECT * FROM SettingGroup WHERE Upper(Name) = :Name",
                                           {{"Name", qx::db::Value(UpperCaseRus(SettingGroupName))}});
        IdSettingGroup = r.Empty() ? 0 : int(r.Field(0, "Id").asInt64());
    } catch (...) {
        LogSwallowedError("the salary settings group was not looked up");
        IdSettingGroup = 0;
    }
    return IdSettingGroup;
}

std::string TShopSalary::GetSettingValue(std::string_view VarName) {
    const std::string name = UpperCaseRus(VarName);
    // The test is for the key, not for a non-empty text: a setting cached as "" is answered from
    // here too.
    if (SettingsCache.IndexOfKey(name) >= 0) return SettingsCache.GetString(name);
    // Without the salary section there are no salary settings (the
    // settings outside any group are the trade core's).
    if (GetIdSettingGroup() <= 0) return {};
    const TSelectedRows r = SelectRows(
        shop_.DatabaseName(),
        "select VarType, VarValue from CommonSetting where IdSettingGroup = :IdSettingGroup and VarName = :VarName",
        {{"IdSettingGroup", qx::db::Value(GetIdSettingGroup())}, {"VarName", qx::db::Value(name)}});
    // A missing row is not cached, so a setting added later is found by the next call.
    if (r.Empty()) return {};
    const qx::db::Value& stored = r.Field(0, "VarValue");
    const std::string text = stored.isNull() ? std::string() : TrimRight(stored.asString());
    // Only rows typed skBool are normalized to "1" or "0"; a row with a null type is taken as
    // plain text.
    const std::string value =
        r.Field(0, "VarType").isNull() || r.Field(0, "VarType").asInt64() != skBool ? text : flagText(StrToBoolRus(text));
    SettingsCache.SetString(name, value);
    return value;
}

std::string TShopSalary::GetReportSettingValue(std::string_view VarName) {
    if (GetIdSettingGroup() <= 0) return {};
    const TSelectedRows r =
        SelectRows(shop_.DatabaseName(),
                   "select VarValue from ReportSetting where IdSettingGroup = :IdSettingGroup and VarName = :VarName",
                   {{"IdSettingGroup", qx::db::Value(GetIdSettingGroup())},
                    {"VarName", qx::db::Value(UpperCaseRus(VarName))}});
    if (r.Empty() || r.Rows[0][0].isNull()) return {};
    return TrimRight(r.Rows[0][0].asString());
}

// For 2 periods, 1 accrual and 1 column the filter is "(eks.IdSeason = :S0 OR eks.IdSeason = :S1)
// and ((pa.EndSum > 0 and (pa.IdInOut = :I0)) or (pa.IdSheetColumn = :C0))". Seasons must be at
// least 1.
std::string WorkerCountSql(size_t Seasons, size_t InOuts, size_t SheetColumns, std::string_view Condition) {
    std::string sql = "select distinct sl_EmployeeKart.IdEmployee\n"
                      "from sl_EmpKartBySeason eks\n"
                      "\tleft outer join sl_EmployeeKart on sl_EmployeeKart.Id=eks.IdEmployeeKart\n";
    // The accounts are joined only when a list needs them, so the alias pa exists only then. An
    // employee may have many account rows; "distinct" brings them back to one.
    if (InOuts > 0 || SheetColumns > 0) sql += "\tleft outer join sl_PersonalAccount pa on pa.IdEmpKartBySeason=eks.Id\n";
    sql += "where ";
    appendList(sql, "eks.IdSeason", "S", Seasons);
    std::string io, sh;
    if (InOuts > 0) {
        io = "(pa.EndSum > 0 and ";
        appendList(io, "pa.IdInOut", "I", InOuts);
        io += ")";
    }
    if (SheetColumns > 0) appendList(sh, "pa.IdSheetColumn", "C", SheetColumns);
    if (!io.empty() && !sh.empty()) sql += "\n  and (" + io + " or " + sh + ")";
    else if (!io.empty()) sql += "\n  and " + io;
    else if (!sh.empty()) sql += "\n  and " + sh;
    // The parentheses keep an "or" inside the condition from widening the period filter: "a or b"
    // becomes "and (a or b)".
    if (!Trim(Condition).empty()) sql += "\n  and (" + std::string(Condition) + ")";
    return sql;
}

int TShopSalary::GetWorkerCount(std::string_view SeasonList, std::string_view Condition) {
    // No salary section, no periods.
    if (GetIdSettingGroup() <= 0) return 0;
    std::string inOuts, sheets;
    // Without the settings store both lists stay empty, and the count is limited by periods and
    // Condition alone.
    if (shop_.csCommonSetting) {
        TcsCommonSetting& s = *shop_.csCommonSetting;
        BuildScope scope(s, GetIdSettingGroup());
        s.ReadTableSet("ЛИЦЕВОЙ СЧЕТ", "InOutListWorkCount", inOuts,
                       "TableName=sl_InOutList;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Name;"
                       "FilterText=Status>=0",
                       "", "Перечень Н/У для расчета численности");
        s.ReadTableSet("ЛИЦЕВОЙ СЧЕТ", "SheetListWorkCount", sheets,
                       "TableName=sl_SheetColumnList;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Name;"
                       "FilterText=Status>=0 and TypeOfSheet=0",
                       "", "Перечень колонок табеля для расчета численности");
    }
    IdList seasons;
    try {
        seasons = IdList::ParseStrict(SeasonList);
    } catch (const std::invalid_argument& e) {
        ReportError("TShopSalary", "GetWorkerCount", std::string("Список периодов: ") + e.what(), false);
        return 0;
    }
    // Must return before the query is built, because an empty period list would leave "()" in it.
    if (seasons.Empty()) return 0;
    if (!plainCondition(Condition)) {
        ReportError("TShopSalary", "GetWorkerCount",
                    "Условие отчета должно быть одним условием без \";\" и комментариев: " + std::string(Condition),
                    false);
        return 0;
    }
    const IdList io = IdList::Parse(inOuts), sh = IdList::Parse(sheets);
    const std::string sql = WorkerCountSql(seasons.Size(), io.Size(), sh.Size(), Condition);
    // A report's condition may read but never change anything.
    qx::db::Attachment& att = shop_.Connection().Attachment();
    qx::db::TransactionOptions options;
    options.readOnly = true;
    qx::db::Transaction tx(att, options);
    qx::db::Statement st(att, sql);
    // The names must match those appendList writes: "S" with index 0 fills :S0. An empty list
    // binds nothing, just as its part is left out of the query.
    auto bind = [&st](const char* Prefix, const IdList& Ids) {
        for (size_t i = 0; i < Ids.Size(); ++i)
            st.set(Prefix + std::to_string(i), qx::db::Value(Ids.Ids()[i]));
    };
    bind("S", seasons);
    bind("I", io);
    bind("C", sh);
    qx::db::Cursor c = st.open(tx);
    int count = 0;
    while (c.next()) ++count;
    c.close();
    tx.commit();
    return count;
}

bool TShopSalary::CanDeleteRecord(std::string_view TableName, int Id) {
    const std::string table(TableName);
    // The comparison is exact, so callers must pass the table name in upper case for the orders
    // service to be asked.
    if (table != "SL_PERSONALORDER" && table != "SL_POTHERORDER") return true;
    auto* orders = Service<TSalaryOrdersService>(TSalaryServiceKind::PersonalOrders);
    // Without the orders service nobody keeps order rows back.
    return !orders || orders->CanDeleteRecord(table, Id);
}

void TShopSalary::ShowWTNormContents(int IdSeason) {
    // Clears the script constant on every way out, including an exception from the window. It is
    // declared before the test below, so an id of 0 or less also clears a value set earlier.
    struct ClearSeason {
        TShop& shop;
        ~ClearSeason() { shop.ClearConst("IdSeason"); }
    } clearAfter{shop_};
    if (IdSeason <= 0) return;
    shop_.SetConst("IdSeason", Variant(IdSeason));
    SalaryScreen().ShowWTNormContents(*this, IdSeason);
}

TSalaryPrivilegeInput& SalaryPrivilegeInput() {
    static TSalaryPrivilegeInput input;
    return input;
}

void TShopSalary::ShowEmployeePrivileges(std::string_view DivisionList, std::string_view EmployeeList) {
    // The installed input replaces the screen's list entirely and gets only the two id lists, not
    // the module object.
    if (const TSalaryPrivilegeInput& input = SalaryPrivilegeInput()) input(DivisionList, EmployeeList);
    else SalaryScreen().ShowEmployeePrivileges(*this, DivisionList, EmployeeList);
}

void TShopSalary::ShowIOTableIn(const std::string& TypeIO) { SalaryScreen().ShowIOTableIn(*this, TypeIO); }

// The address of a reference, so never null; whether there is a salary section is told by
// GetIdSettingGroup.
TShopSalary* ShopSalary(TShop& Shop) { return &Shop.Service<TShopSalary>(); }
