// TShop::LoadSettingsAndModules, the import settings and the price lists.

#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/DeadLockMessage.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/ScriptTimeLimits.h"
#include "users/User.h"
#include "trade/core/ShopScreen.h"

#include <algorithm>
#include <set>

namespace {

// Turns the stored settings into members of TShop, and keeps one settings record per price list
// section. LoadSettingsAndModules walks the sections in a fixed order, and later steps lean on
// members filled by earlier ones. A value passes from the settings store through ReadShopSetting,
// which works out its default, and then readSetting puts it into the member the table names.
// Subsystems hang their own reads on the same walk through named turns, and parts whose turn never
// came are run near the end. Price lists are cached in priceLists_ by section, and the current one
// is also copied into the TShop object itself.
const std::string kStars = "******************";

using SettingValue = TShopSettingRead;

// Tidies a text value after it is read. Empty text stays empty in every case, so a setting left
// blank does not become a lone comma, slash or semicolon.
std::string applyThen(TShopSettingThen then, std::string v) {
    switch (then) {
    case TShopSettingThen::Keep: break;
    case TShopSettingThen::Trim: v = Trim(v); break;
    case TShopSettingThen::CommaWrap:
        if (!v.empty()) {
            // "1,2" becomes ",1,2,", while ",1,2," is left alone: each end is tested by itself, so
            // no comma is doubled.
            if (v.front() != ',') v = "," + v;
            if (v.back() != ',') v += ",";
        }
        break;
    case TShopSettingThen::TrailingBackslash:
        // Either kind of slash at the end is accepted as it is; when there is none, a forward
        // slash is added, so "C:\out" becomes "C:\out/".
        if (!v.empty() && v.back() != '/' && v.back() != '\\') v += "/";
        break;
    case TShopSettingThen::TrailingSemicolon:
        if (!v.empty() && v.back() != ';') v += ";";
        break;
    case TShopSettingThen::Upper: v = UpperCaseRus(v); break;
    }
    return v;
}

// The value of a column of the old settings row, when the row has the column.
std::optional<qx::db::Value> settingRowValue(TShop& shop, std::string_view column) {
    // A missing column, an empty row, a null and a failure to read all give the same empty result,
    // so callers simply go on to their next default.
    try {
        TcsViewQuery& row = shop.GetSettingRow();
        qx::db::Field* f = row.findField(column);
        if (!f || row.eof() || f->isNull()) return std::nullopt;
        return f->value();
    } catch (...) {
        // Silent on purpose of the flow: LoadSettingsAndModules opens the row once before the
        // sections and logs a failure there, instead of once for each setting that has a column.
        return std::nullopt;
    }
}

} // namespace

// The default is settled in steps: the table's Default, replaced by defaultText when given,
// replaced in turn by the old settings row when its column holds a value. The result is only a
// default handed to the settings store. An empty section or info means the table's own.
TShopSettingRead ReadShopSetting(TShop& shop, const TShopSettingSpec& d, std::string_view section,
                                 std::string_view info, const std::string* defaultText) {
    TcsCommonSetting& s = *shop.csCommonSetting;
    const std::string sec(section.empty() ? d.Section : section);
    const std::string inf(info.empty() ? d.Info : info);
    std::string def = defaultText ? *defaultText : std::string(d.Default);
    if (!d.SettingColumn.empty()) {
        if (auto v = settingRowValue(shop, d.SettingColumn)) {
            try {
                // Bool defaults travel as "1" or "0" because the Bool read below compares the text
                // with "1"; a row value of 5 therefore becomes "1".
                def = d.Kind == TShopSettingKind::Bool ? (v->asInt64() != 0 ? "1" : "0") : v->asString();
            } catch (...) {
                LogSwallowedError("the setting " + std::string(d.SettingColumn) + " keeps its default");
            }
        }
    }
    SettingValue r;
    switch (d.Kind) {
    // Only the exact text "1" counts as true here, so a default written as "true" in the table
    // would read as false.
    case TShopSettingKind::Bool: r.b = s.ReadBool(sec, d.Key, def == "1", d.Caption); break;
    case TShopSettingKind::String: s.ReadString(sec, d.Key, r.text, def, d.Caption); break;
    case TShopSettingKind::Password: s.ReadPassword(sec, d.Key, r.text, def, d.Caption); break;
    case TShopSettingKind::Integer: r.n = s.ReadInteger(sec, d.Key, StrToIntSafe(def), d.Caption); break;
    case TShopSettingKind::Money: r.money = s.ReadCurrency(sec, d.Key, StrToMoney(def), d.Caption); break;
    case TShopSettingKind::Date: r.date = s.ReadDate(sec, d.Key, StrToDateSafe(def), d.Caption); break;
    case TShopSettingKind::Choice: r.n = s.ReadChoice(sec, d.Key, inf, StrToIntSafe(def), d.Caption); break;
    case TShopSettingKind::RowId: r.n = s.ReadTableValue(sec, d.Key, inf, StrToIntSafe(def), d.Caption); break;
    case TShopSettingKind::IdList: s.ReadTableSet(sec, d.Key, r.text, inf, def, d.Caption); break;
    // This kind takes no default: ReadMemo is not given def. The lines are joined with a break
    // between them and none at the end, so "a" and "b" give "a\r\nb".
    case TShopSettingKind::Lines: {
        std::vector<std::string> lines;
        s.ReadMemo(sec, d.Key, lines, d.Caption);
        for (size_t i = 0; i < lines.size(); ++i) r.text += (i ? "\r\n" : "") + lines[i];
        break;
    }
    }
    // Safe to run for the numeric kinds too, since their text is empty and empty text comes back
    // unchanged.
    r.text = applyThen(d.Then, r.text);
    return r;
}

namespace {

// Reads one setting of the trade core (its section, choices or table spec
// may be given anew) and puts it into the member the table names.
SettingValue readSetting(TShop& shop, const TShopSettingDef& d, std::string_view section = {},
                         std::string_view info = {}, std::optional<std::string> defaultText = {}) {
    // A null pointer, not an empty string, stands for "no default given"; an empty string passed
    // by the caller is a real default and replaces the table's.
    const SettingValue r =
        ReadShopSetting(shop, ShopSettingSpec(d), section, info, defaultText ? &*defaultText : nullptr);
    PutShopSetting<TShopSettingValues>(shop, d.Held, r);
    return r;
}

// Finds a table entry for the settings that are read by name. A name that is not in the table
// throws, so a misspelt key shows up as an error rather than as a member left unset.
const TShopSettingDef& def(std::string_view section, std::string_view key) {
    const TShopSettingDef* d = FindShopSetting(section, key);
    if (!d) throw std::logic_error("no setting " + std::string(section) + "/" + std::string(key));
    return *d;
}

// Tells whether readSection reads the setting in its turn. Conditions look at members of the shop,
// so whatever they depend on has to be read earlier. Settings marked Separately are skipped here
// and need a call of readSetting of their own; WhenDue without a Due function counts as not due.
bool due(const TShop& shop, const TShopSettingDef& d) {
    switch (d.When) {
    case TShopSettingWhen::Always: return true;
    case TShopSettingWhen::WhenDocPrice: return shop.UseDocPrice;
    case TShopSettingWhen::Separately: return false;
    case TShopSettingWhen::WhenDue: return d.Due && d.Due(shop, shop);
    }
    return false;
}

// The turns of one load, so that the parts whose turn it does not know are
// read after the others.
using LoadTurns = std::set<std::string, std::less<>>;

// The parts of the subsystems that are read in a turn.
void readParts(TShop& shop, LoadTurns& turns, std::string_view turn) {
    // The turn is noted even when no part is waiting for it, because the last step of the load
    // runs the parts whose turn is not in this set.
    turns.emplace(turn);
    for (const TShopSettingsPart& part : ShopSettingsParts())
        if (part.Turn == turn && part.Read) part.Read(shop);
}

// The settings of a section that are read in its turn, in the table's order,
// each after the subsystems' parts that come before it, then the subsystems'
// parts of the turn.
void readSection(TShop& shop, LoadTurns& turns, std::string_view section) {
    for (const TShopSettingDef& d : ShopSettingTable()) {
        if (d.Section != section) continue;
        // The turn of a single setting is "section/key". It comes before the test of due, so parts
        // run even if the setting itself is skipped, and they can still change the members that
        // test looks at.
        readParts(shop, turns, std::string(section) + "/" + std::string(d.Key));
        if (due(shop, d)) readSetting(shop, d);
    }
    readParts(shop, turns, section);
}

// Takes a date from the old settings row. The fallback is returned both when the row has no value
// and when the value cannot be turned into a date; only the second case is logged.
TDateTime settingRowDate(TShop& shop, std::string_view column, TDateTime fallback) {
    if (auto v = settingRowValue(shop, column)) {
        try {
            return v->asDateTime();
        } catch (...) {
            LogSwallowedError("the setting " + std::string(column) + " keeps its default");
        }
    }
    return fallback;
}

// The group a price list's section belongs to ("ПРАЙС_IDSHOP7": 7); the
// common section "ПРАЙС" is the main group's.
int priceListShop(const std::string& Section, int MainShopId) {
    const std::string prefix = "ПРАЙС_IDSHOP";
    // Only a match at position 0 counts, so any section that does not begin with the prefix is
    // taken as the main group's.
    if (Section.rfind(prefix, 0) != 0) return MainShopId;
    return StrToIntSafe(Section.substr(prefix.size()));
}

} // namespace

// ---------------------------------------------------------------------------
// Script constants

void TShop::SetConst(std::string_view Name, const Variant& Value) {
    // The value lives in the global variables, while constants_ keeps just the upper-cased name;
    // DeleteConst folds the name the same way, so both must keep using the same conversion.
    GlobalVariables().Set(Name, Value);
    constants_.insert(UpperCaseAnsi(Name));
}

Variant TShop::GetConst(std::string_view Name) const { return GlobalVariables().Get(Name); }

bool TShop::DeleteConst(std::string_view Name) {
    // The name is forgotten first, even if the variable no longer exists. The result tells only
    // whether there was a variable to remove.
    constants_.erase(UpperCaseAnsi(Name));
    if (!GlobalVariables().Exists(Name)) return false;
    GlobalVariables().Remove(Name);
    return true;
}

void TShop::ClearConst() {
    // Clears the global variables as a whole, not just the names listed in constants_.
    GlobalVariables().Clear();
    constants_.clear();
}

// An override, when set, wins over the date passed in, and the lower bound applies to both. With
// MinDate 01.01.2020 a date of 05.03.2019 becomes 01.01.2020.
void TShop::SetDateActual(TDateTime Date) {
    if (!DateActualOverride.isEmptyDate()) Date = DateActualOverride;
    DateActual = Date < MinDate ? MinDate : Date;
}

// ---------------------------------------------------------------------------
// Common settings

void TShop::LoadSettingsAndModules() {
    // A settings object supplied from outside is used and not owned. Otherwise one is made here,
    // and csCommonSetting points into ownSettings_, which must outlive its use. A second load
    // finds the pointer set and keeps the same object.
    if (!csCommonSetting) {
        ownSettings_ = std::make_unique<TcsCommonSetting>();
        ownSettings_->DatabaseName = databaseName_;
        ownSettings_->GenId = GenId;
        csCommonSetting = ownSettings_.get();
    }
    TcsCommonSetting& s = *csCommonSetting;
    TqxSqlConnection& conn = Connection();
    // Replaces the query object on every load, so a pointer to the previous query must not be kept
    // across a reload.
    auto makeQuery = [&](std::unique_ptr<TcsViewQuery>& q, const std::string& sql) {
        q = std::make_unique<TcsViewQuery>();
        q->SetSQLConnection(&conn);
        q->SetSQL(sql);
        // Each is looked up record by record: the statement stays prepared
        // between the look-ups.
        q->Prepare();
    };
    makeQuery(ShopsQuery, "select * from SHOPS where id = :Id");
    makeQuery(CommonSprQuery, "SELECT * FROM CommonSpr WHERE id = :id");
    makeQuery(AnyTableInfoQuery,
              "SELECT DefineSprInAnyTable.*, \n"
              "(select DefineSprFields.FieldLength from DefineSprFields where TableName = 'ANYTABLE' AND \n"
              "  IdTypeSpr = DefineSprInAnyTable.Id AND FieldName = DefineSprInAnyTable.FieldName) as NameLength,\n"
              "(select DefineSprFields.FieldLength from DefineSprFields where TableName = 'ANYTABLE' AND \n"
              "  IdTypeSpr = DefineSprInAnyTable.Id AND FieldName = DefineSprInAnyTable.FieldCode) as CodeLength\n"
              "FROM DefineSprInAnyTable WHERE DefineSprInAnyTable.Id = :IdTypeSpr");

    ReadDeadLockSettings([&](std::string_view section, std::string_view name, int defaultValue,
                             std::string_view caption) { return s.ReadInteger(section, name, defaultValue, caption); });
    ReadScriptTimeLimits([&](std::string_view section, std::string_view name, int defaultValue,
                             std::string_view caption) { return s.ReadInteger(section, name, defaultValue, caption); });
    // A failure here does not stop the load: settings with a column in this row fall back to their
    // other defaults.
    try {
        GetSettingRow();
    } catch (...) {
        LogSwallowedError("the row of the settings table");
    }

    LoadTurns turns;
    // Set before the section is read, which may replace it; the global copy is taken afterwards so
    // that it gets the final value.
    LikeSymbol = "%";
    readSection(*this, turns, "ОСНОВНАЯ_НАСТРОЙКА");
    GlobalLikeSymbol = LikeSymbol;

    readSection(*this, turns, "ИНТЕРФЕЙС");
    // The windows take their look from the interface settings (the grids'
    // record fonts).
    ShopScreen().SettingsRead(*this);
    // Here the member's present value serves as the default in place of the table's.
    readSetting(*this, def("ИНТЕРФЕЙС", "UseGridSetting"), {}, {}, UseGridSetting ? "1" : "0");
    if (!readSetting(*this, def("ИНТЕРФЕЙС", "isMovesKartByRights")).b)
        MovesKartAllowed = User && User->HasRight(81, 328);
    else
        MovesKartAllowed = true;

    readSection(*this, turns, "ДОСТАВКА");
    readSection(*this, turns, "ПРАЙС");
    // Read again, the price lists read before take the changed settings in
    // place (a window holding one sees its new columns), and the main list
    // is copied anew.
    for (auto& [section, list] : priceLists_) list = loadPriceList(priceListShop(section, CodeShop), section);
    // ReadPriceSetting returns at once when the wanted section is already the current one. Without
    // emptying PriceSection a reload would leave the shop's own copy with the old prices'
    // settings.
    PriceSection.clear();
    ReadPriceSetting(CodeShop);

    readSection(*this, turns, "КАРТОТЕКА");
    // Needs NPrice, so it must follow the price list. With 4 columns the values up to 6 are kept,
    // and 7 or more falls back to 2.
    if (CenaInKart >= NPrice + 3) CenaInKart = 2;

    // The table holds only the beginning of this setting's table spec; the type number is known at
    // run time and is appended here.
    readSetting(*this, def("РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_PRINTCHECKBYIDSUBJECT"), {},
                std::string(def("РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_PRINTCHECKBYIDSUBJECT").Info) +
                    std::to_string(IdTypeSprOfOwners));
    readSection(*this, turns, "РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ");
    // A name already present is kept, so a reload goes on with the same log file. User number 0
    // stands in the name when there is no User yet.
    if (KPM_WriteLogs && KPMLogFileName.empty())
        KPMLogFileName = LogDir + "KPM_PROTOCOLS_" + std::to_string(User ? User->UserId : 0) + "_" +
                         FormatDateTime("ddmmyyyy_hhnnss", TDateTime::now()) + ".txt";

    readSection(*this, turns, "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ");
    readSection(*this, turns, "РЕВИЗИЯ");
    readSection(*this, turns, "ДОГОВОРА");
    readSection(*this, turns, "ЛОГИСТИКА");
    readSection(*this, turns, "НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК");
    readSection(*this, turns, "СЕБЕСТОИМОСТЬ");
    readSection(*this, turns, "СПРАВОЧНИКИ");
    readSection(*this, turns, "SMS");
    readSection(*this, turns, "SMTP");
    readSection(*this, turns, "FTP");
    // Scripts get the server and the login; the password stays with the
    // functions that upload.
    SetConst("FTP_SERVER", FTP_SERVER);
    SetConst("FTP_LOGIN", FTP_LOGIN);

    readSection(*this, turns, "РЕЕСТРЫ_ДОКУМЕНТОВ");
    readSection(*this, turns, "ЭКСПЕДИЦИЯ");
    readSection(*this, turns, "ОБОРУДОВАНИЕ");
    // Two conditions must hold: the common setting is not 0, and this computer has a port number
    // above 0 in a section of its own. For a computer named KASSA1 that section is "ККМ_KASSA1".
    if (readSetting(*this, def("ОБОРУДОВАНИЕ", "UseKKM")).n == 0) {
        UseKKM = false;
    } else {
        try {
            const std::string machine = User ? User->GetComputerName() : ComputerName;
            UseKKM = readSetting(*this, def("ККМ_", "NPort"), "ККМ_" + machine).n > 0;
        } catch (...) {
            // A failure to learn the name or the port switches the device off for this session and
            // lets the load go on.
            UseKKM = false;
        }
    }
    SetDateActual(settingRowDate(*this, "DateActual", DateActual));
    DateFiltrDoc = settingRowDate(*this, "DateFiltrDoc", DateFiltrDoc);

    readSection(*this, turns, "МЕДИАБИБЛИОТЕКА");
    MinDate = settingRowDate(*this, "MinDate", MinDate);
    if (auto v = settingRowValue(*this, "GridFont")) GridFont = TrimRight(v->asString());
    // Both flags are set back first so that a reload does not keep an earlier mode. Then 1 gives
    // check on and still allowed, 2 gives check on and not allowed, and other values leave check
    // off and allowed.
    RedKolCheck = false;
    RedKolAllowed = true;
    switch (readSetting(*this, def("ОСНОВНАЯ_НАСТРОЙКА", "RedKol")).n) {
    case 1: RedKolCheck = true; break;
    case 2:
        RedKolCheck = true;
        RedKolAllowed = false;
        break;
    default: break;
    }
    readSection(*this, turns, "ДОКУМЕНТ");

    readSection(*this, turns, "ПЕЧАТЬ_ЦЕННИКОВ");
    readSection(*this, turns, "МЕСТА_ХРАНЕНИЯ");
    readSection(*this, turns, "ЗАКАЗ");

    KreditorSaldoKoef = readSetting(*this, def("АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ", "KreditorSaldoKoef")).b ? -1 : 1;
    readSection(*this, turns, "АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ");
    {
        TcsViewQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL("SELECT * FROM ImpExpSet");
        const TSelectedRows rows = OpenRows(q);
        // Only the first row counts; an empty table gives 0.
        IdOwnerBase = rows.Empty() ? 0 : static_cast<int>(rows.Field(0, "IdOwner").asInt64());
    }
    // Runs just the subsystems' parts of this turn; settings of the table itself are not read by
    // this call.
    readParts(*this, turns, "ИМПОРТ");

    readSection(*this, turns, "ПЕРЕОЦЕНКА");
    readSection(*this, turns, "ПЕЧАТНЫЕ ФОРМЫ");
    readSection(*this, turns, "БЮДЖЕТИРОВАНИЕ");
    readSection(*this, turns, "ПРОТОКОЛЫ");

    // Objects of accounting that keep stock, and the stock object of each group.
    treeTaskCache_.clear();
    // Emptied first, because the loop below appends and a reload would otherwise list each object
    // twice.
    StockTypeOpers.clear();
    {
        TcsViewQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL("SELECT Id, IdShop FROM Type_Oper WHERE Has_Row = 1");
        const TSelectedRows rows = OpenRows(q);
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            const int64_t id = rows.Field(i, "Id").asInt64();
            // A row with Id 12 and IdShop 3 sets the report variable IdSclad3 to 12 and adds "12"
            // to StockTypeOpers.
            ReportVariables().Set("IdSclad" + std::to_string(rows.Field(i, "IdShop").asInt64()), id);
            StockTypeOpers.push_back(std::to_string(id));
        }
    }
    HasShopsKindCena0 =
        SelectOneValue(conn.Name(), "SELECT Count(*) as cnt FROM Shops WHERE KindCena = 0").asInt64() >= 1;

    // Until this point User may be null, which is why the steps above test it. The object made
    // here belongs to ownUser_, and User merely points to it; a User supplied from outside is left
    // as it is.
    if (!User) {
        ownUser_ = std::make_unique<TUser>();
        ownUser_->DataBaseName = databaseName_;
        ownUser_->TableName = "Users";
        ownUser_->WriteAction = true;
        ownUser_->ShowUserName = true;
        ownUser_->WriteConnectLog = true;
        User = ownUser_.get();
    }

    readSetting(*this, def("ДОКУМЕНТ", "MovesForUseDocCheck"));
    readSetting(*this, def("ДОКУМЕНТ", "MovesForUseScannerAccept"));

    // The module objects of the subsystems that exist.
    if (TradeCoreHooks().MakeDocuments) Documents();
    // Both the pointer and the owned object are dropped, so nothing of an earlier load is left
    // when Relation() is called.
    csRelation = nullptr;
    ownRelation_.reset();
    if (TradeCoreHooks().MakeRelation) Relation();

    // A LabelFullNameLength of 0 means the length could not be found. The variable is set back to
    // 0 before the second look-up so that the first result cannot leak into it; MaxPrimLength
    // changes only when its field is found.
    int length = 0;
    LabelFullNameLength = GetFieldLength("LABEL", "FULLName", length) ? length : 0;
    length = 0;
    if (User && GetFieldLength("DocAction", "Prim", length)) User->MaxPrimLength = length;

    // The group number is state of the shared settings object and affects the reads that follow.
    // It is put back to 0 on both ways out, since otherwise later reads would go on in group 10.
    s.IdSettingGroup = 10;
    try {
        readSetting(*this, def("КАЛЬКУЛЯЦИИ", "MFCALCPRICEPROCEDURE"));
        readSetting(*this, def("КАЛЬКУЛЯЦИИ", "MFCALCPRICEFIELDNAME"));
    } catch (...) {
        s.IdSettingGroup = 0;
        throw;
    }
    s.IdSettingGroup = 0;
    // Catches the parts tied to a turn that did not occur, for instance a section not read above.
    // They run before the settings row is closed, so they can still take defaults from it.
    for (const TShopSettingsPart& part : ShopSettingsParts())
        if (!turns.contains(part.Turn) && part.Read) part.Read(*this);
    CloseSettingRow();
    // The services read their own settings groups again.
    Services.ReloadSettings();
}

// ---------------------------------------------------------------------------
// Price lists

void TShop::ReadPriceSetting(int IdShop) {
    // Makes a group's list the current one. Only the TPriceListSetting part of the shop is
    // overwritten; that part includes PriceSection, which is what the comparison above the copy
    // relies on next time. A group number below 1 changes nothing.
    if (IdShop < 1) return;
    const std::string section = PriceListSection(IdShop, PriceByIdShop);
    if (section == PriceSection) return;
    static_cast<TPriceListSetting&>(*this) = PriceSetting(IdShop);
}

// Returns a group's list without making it current, loading it on first use. Groups that resolve
// to the same section share one entry. For a number below 1 the result is the shop's own current
// list, which changes with ReadPriceSetting.
const TPriceListSetting& TShop::PriceSetting(int IdShop) {
    if (IdShop < 1) return *this;
    const std::string section = PriceListSection(IdShop, PriceByIdShop);
    auto it = priceLists_.find(section);
    // The list is loaded before anything is inserted, so if loading throws, no half-filled entry
    // stays in the cache.
    if (it == priceLists_.end()) it = priceLists_.emplace(section, loadPriceList(IdShop, section)).first;
    return it->second;
}

TPriceListSetting TShop::loadPriceList(int IdShop, const std::string& Section) {
    TcsCommonSetting& s = *csCommonSetting;
    TPriceListSetting p;
    int columns = 0;
    if (auto v = settingRowValue(*this, "NPrice")) {
        try {
            columns = static_cast<int>(v->asInt64());
        } catch (...) {
            LogSwallowedError("the setting NPrice keeps its default");
        }
    }
    // SettingAdded is a flag the settings object raises when a read had to create the setting. It
    // has to be cleared right before the read it is to tell about.
    s.SettingAdded = false;
    p.NPrice = s.ReadInteger(Section, "NPrice", columns, "Количество колонок в прайсе");
    // The list is made now: its columns are the defaults, nobody added one.
    const bool listMadeNow = s.SettingAdded;
    // The fallback of 2 holds for this list in memory; it is noted in the error log and not
    // written back to the setting here.
    if (p.NPrice == 0) {
        WriteErrorLog(kStars + NowToStr());
        WriteErrorLog("");
        WriteErrorLog("TShop");
        WriteErrorLog("\tReadPriceSetting(" + std::to_string(IdShop) + ")");
        WriteErrorLog("Для Прайса  = " + std::to_string(IdShop) + " в ОПС не задано количество колонок в прайсе");
        p.NPrice = 2;
    }
    bool created = false;
    std::string joined;
    // Columns are numbered from 1 while the vectors start at 0: column 3 of "ПРАЙС" is read from
    // the section "ПРАЙС_3" and lies at index 2. Each pass must append to every vector, or the
    // indexes drift apart.
    for (int i = 1; i <= p.NPrice; ++i) {
        const std::string column = Section + "_" + std::to_string(i);
        std::string name;
        // Cleared for each column, because the reads of rounding, currency and formula in the
        // previous pass may have raised it; only a newly created name marks a new column.
        s.SettingAdded = false;
        s.ReadString(column, "Name", name, "Прайс_" + std::to_string(i), "Наименование");
        if (s.SettingAdded) created = true;
        p.PriceNames.push_back(name);
        p.PriceRounds.push_back(std::to_string(s.ReadInteger(column, "Round", 2, "Округление цены")));
        p.PriceRoundSchemes.push_back(std::to_string(s.ReadTableValue(
            column, "IDROUNDSCHEME", "TableName=roundscheme\nFieldId=Id\nFieldCode=NAME\nFieldName=Name", 0,
            "Схема округления")));
        std::vector<std::string> formula;
        s.ReadFormula(column, "Formula", formula, "", "Формула расчета");
        p.PriceFormulas.emplace_back(std::to_string(i), std::move(formula));
        p.PriceCurrencies.push_back(std::to_string(s.ReadTableValue(
            column, "IDCURRENCY", "TableName=CurrencyList\nFieldId=Id\nFieldCode=Code\nFieldName=Name", 0, "Валюта")));
        joined += name + ";";
    }
    // One new column is enough to check them all. When the whole list was made just now, missing
    // fields are added without asking.
    if (created) addMissingPriceColumns(p.NPrice, !listMadeNow);
    // A price list read anew may have columns another workstation added:
    // the price tables' columns are read again too.
    tableFields_.erase("LABELCENA");
    tableFields_.erase("DOCPRICEROW");
    // "Не использовать" takes choice 0, so the choice number equals the column number: with names
    // A and B the choices are 0 none, 1 A, 2 B.
    p.NPriceBasic = p.NPrice < 1 ? 0
                                 : s.ReadChoice(Section, "NPriceBasic", "Не использовать;" + joined, 0,
                                                "Базовая колонка прайса");
    // Possible after the number of columns was lowered, for example basic column 5 with 3 columns
    // left. The user is told, and the value stays as read.
    if (p.NPriceBasic > 0 && p.NPrice < p.NPriceBasic)
        ShowInfo("Проверьте настройку <Базовая колонка прайса> (\"Настройка\" > \"Общие параметры системы\" > раздел \"" +
                 Section + "\")");
    p.PriceSection = Section;
    return p;
}

// Goes through columns 1 to Count and adds the fields that are missing, so running it again with
// the same count adds nothing. With Ask false no question is shown.
void TShop::addMissingPriceColumns(int Count, bool Ask) {
    TqxSqlConnection& conn = Connection();
    // Column names are made of numbers only; each column is added in a
    // transaction of its own after the question was answered yes. Yes is the
    // default: a column was just added to the price list in the settings,
    // and without its field the list could neither show nor keep its prices.
    auto offer = [&](const std::string& table, const std::string& tableCaption, const std::string& prefix,
                     const std::string& columnWord, int i) {
        const std::string column = prefix + std::to_string(i);
        // Names are compared in upper case on both sides, so "CenaPrice3" matches a catalogue
        // entry "CENAPRICE3".
        bool present = false;
        for (const TCatalogueField& f : CatalogueFields(conn, UpperCaseRus(table)))
            if (f.Name == UpperCaseRus(column)) present = true;
        if (present) return;
        const std::string text = "Добавлена новая колонка прайса: " + std::to_string(i) + ". \rДобавить поле \"" +
                                 columnWord + std::to_string(i) + "\" в таблицу \"" + tableCaption + "\" ?";
        // Answer 1 is the first button, yes. Any other result skips this column only, and the next
        // one is still offered.
        if (Ask && AnyDialog("Новая колонка в прайсе", text, "!Да(bkOk),Нет(bkCancel)") != 1) return;
        const std::string sql = "ALTER TABLE " + table + " ADD " + column + " nMoney";
        std::string error;
        // A failed statement is shown and the remaining columns are still tried. After a success
        // the cached field lengths of the table are dropped, as they do not know the new field.
        if (!CommonQueryErr(conn.Name(), sql, error))
            ShowError("Ошибка при выполнении запроса: <" + sql + ">");
        else
            ClearFieldLengthCache(table);
    };
    for (int i = 1; i <= Count; ++i) offer("LabelCena", "LABELCENA", "CenaPrice", "CENAPRICE", i);
    // The document price table is touched only when UseDocPrice is on, so that setting has to be
    // loaded before the price lists. It takes two fields for each column, the price and the old
    // price.
    if (!UseDocPrice) return;
    for (int i = 1; i <= Count; ++i) {
        offer("DocPriceRow", "DOCPRICEROW", "CenaPrice", "CENAPRICE", i);
        offer("DocPriceRow", "DOCPRICEROW", "OldCenaPrice", "OLDCENAPRICE", i);
    }
}
