#include "install/HotelSprCreating.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ProcessReestrCommand.h"
#include "core/data/ReadQuery.h"
#include "core/data/Schema.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "equipment/KKMModelNames.h"
#include "install/RestaurantSprCreating.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopMakeRights.h"
#include "users/UserAdmin.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

// The hotel catalogue's parts (HotelCatalogue*.cpp).
void HotelCataloguePart_Settings(TReferenceCatalogue& Catalogue);
void HotelCataloguePart_Accounts(TReferenceCatalogue& Catalogue);

namespace {

using V = qx::db::Value;

// What a run notes besides the definitions: extensions skipped, guarded
// statements that failed, tasks added. Each line once.
std::vector<std::string>& notes() {
    static std::vector<std::string> n;
    return n;
}

void note(const std::string& Line) {
    if (std::find(notes().begin(), notes().end(), Line) == notes().end()) notes().push_back(Line);
}

std::string stepTitle(const TReferenceSetWork& W) { return W.Key ? W.Key->Title : std::string(); }

std::string text(const V& Value) { return Value.isNull() ? std::string() : Value.asString(); }

// Every row of a read of numbers and names, the values as they are, by a
// statement kept prepared (a select list of its own needs no new statement
// once the schema changed).
std::vector<std::vector<V>> rowsOf(TReferenceSetWork& W, const std::string& Sql, const TSqlParamValues& Params = {}) {
    return W.Statements().Rows(ConnectionByName(W.Db()), Sql, Params);
}

// Two values the same as texts (both none, or the same text): numbers and
// texts compared as they are, the rest by their texts.
bool sameText(const V& A, const V& B) {
    if (A.isNull() || B.isNull()) return A.isNull() == B.isNull();
    if (const auto* a = A.asInt())
        if (const auto* b = B.asInt()) return *a == *b;
    if (const auto* a = A.asText())
        if (const auto* b = B.asText()) return *a == *b;
    return A.asString() == B.asString();
}

// The writers' count of statements (TShopAnyTableStatements::Writes) when
// the references' tasks were last written, kept with the work's remembered
// look-ups (so that a step taken back forgets it); no definition is named so.
constexpr const char* kReferenceTasksWritten = "reference tasks written";

// The settings group of the hotel, made with its id when missing; the
// generator stays above it.
void ensureHotelGroup(TReferenceSetWork& W) {
    // The group and the generator's value read together by a statement kept
    // prepared (the run's own draws prepare theirs once it draws one); the
    // group's insert, of its own id, leaves the generator as it is.
    const auto rows = rowsOf(W, "select (select count(*) from SettingGroup where Id = :Id), gen_id(SettingGroup, 0) from rdb$database",
                             {{"Id", V(kHotelSettingGroup)}});
    auto number = [&](size_t I) { return rows.empty() || rows[0][I].isNull() ? int64_t(0) : rows[0][I].asInt64(); };
    if (number(0) == 0)
        ExecInstallerRows(W, "INSERT INTO SettingGroup (Id, Name) VALUES (:Id, :Name)",
                          {{"Id", V(kHotelSettingGroup)}, {"Name", V(std::string("Отель"))}});
    const int64_t current = number(1);
    if (current < kHotelSettingGroup) W.Gen().GetNextId("SettingGroup", int(kHotelSettingGroup - current));
}

// The key's extensions: its template tables, each written under the
// definition the database already has; one that a database of another
// version lacks is skipped without a word (its fields belong to it).
void writeExtensions(TReferenceSetWork& W) {
    if (!W.Key) return;
    for (const TRefSetTable& t : W.Key->Tables) {
        if (!CatalogueHasFlag(t.Options, "template")) continue;
        const int id = W.FindIdTypeSpr(t.Table);
        if (id <= 0) continue;
        if (!WriteCatalogueFields(W, t, id) && W.RaiseFieldErrors)
            throw std::runtime_error("Справочник <" + t.Table + ">: поля не записаны");
    }
}

void sellers(TReferenceSetWork& W) {
    const char* where = " FROM DefineSprInAnyTable WHERE TableName = 'HOTEL_SELLERS' AND (COALESCE(FieldName, '') <> 'NAME' "
                        "OR COALESCE(FieldCode, '') <> 'CODE')";
    if (W.Count(std::string("SELECT COUNT(*)") + where) == 0) return;
    W.Exec("UPDATE DefineSprInAnyTable SET FieldName = 'NAME', FieldCode = 'CODE' WHERE TableName = 'HOTEL_SELLERS'");
    ++TShopAnyTableSprInfo::UpdatedTables;
}

// The columns of a table the steps look at, by name as the catalogue keeps
// them (trailing blanks cut), read once for each table while this program
// changes no schema: another program's changes are seen at the next
// connect, as with every catalogue the program keeps.
const std::set<std::string>& tableColumns(TReferenceSetWork& W, const std::string& Table) {
    struct Known {
        std::string Db;
        uint64_t Connect = 0, Schema = 0;
        std::map<std::string, std::set<std::string>> Columns;
    };
    static Known known;
    TqxSqlConnection& conn = ConnectionByName(W.Db());
    const uint64_t schema = qx::db::Attachment::schemaGeneration();
    if (known.Db != W.Db() || known.Connect != conn.ConnectGeneration() || known.Schema != schema)
        known = Known{W.Db(), conn.ConnectGeneration(), schema, {}};
    const auto at = known.Columns.find(Table);
    if (at != known.Columns.end()) return at->second;
    std::set<std::string> columns;
    for (const auto& row :
         W.Statements().Rows(conn, "select rdb$field_name from rdb$relation_fields where rdb$relation_name = :T", {{"T", V(Table)}})) {
        std::string name = text(row[0]);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        columns.insert(std::move(name));
    }
    return known.Columns.emplace(Table, std::move(columns)).first->second;
}

bool columnExists(TReferenceSetWork& W, const std::string& Table, const std::string& Column) {
    return tableColumns(W, Table).count(Column) > 0;
}

// A statement of a step that changes a definition row only when it would
// change something (a run that finds everything done writes nothing).
void changeWhere(TReferenceSetWork& W, const std::string& Table, const std::string& Set, const std::string& Where,
                 const TSqlParamValues& Params, int& Counter) {
    if (W.Count("select count(*) from " + Table + " where " + Where, Params) == 0) return;
    W.Exec("update " + Table + " set " + Set + " where " + Where, Params);
    ++Counter;
}

// The season types' priority where none was given, for the rate lookups.
void seasonPriority(TReferenceSetWork& W) {
    if (!columnExists(W, "HOTEL_SEASONTYPES", "PRIORITY")) return;
    if (W.Count("select count(*) from HOTEL_SEASONTYPES where priority is null") > 0)
        W.Exec("update HOTEL_SEASONTYPES set priority = 0 where priority is null");
}

// The definitions of an older layout, their fields first.
void oldDefinitions(TReferenceSetWork& W) {
    for (const char* t : {"HOTEL_PERSONCREDENTIALS", "HOTEL_ACCOUNTSBYIDS", "HOTEL_AUTHORIZATIONCC"}) {
        const int id = W.FindIdTypeSpr(t);
        if (id <= 0) continue;
        W.Exec("delete from DefineSprFields where TableName = 'ANYTABLE' and IdTypeSpr = :I", {{"I", V(id)}});
        W.Exec("delete from DefineSprInAnyTable where Id = :I", {{"I", V(id)}});
        W.Forget();
        ++TShopAnyTableSprInfo::UpdatedTables;
    }
}

// The periods' bounds are dates with time, their season type hidden; the
// season types take their caption and lose their colour.
void periods(TReferenceSetWork& W) {
    int& changed = TShopAnyTableSprInfo::UpdatedFields;
    if (const int id = W.FindIdTypeSpr("HOTEL_PERIODS"); id > 0) {
        for (const char* f : {"DATEBEGIN", "DATEEND"})
            changeWhere(W, "DefineSprFields", "FieldType = 19",
                        "FieldName = :F and TableName = 'ANYTABLE' and IdTypeSpr = :I and coalesce(FieldType, 0) <> 19",
                        {{"F", V(std::string(f))}, {"I", V(id)}}, changed);
        changeWhere(W, "DefineSprFields", "IsVisible = 0",
                    "FieldName = 'IDSEASONTYPE' and TableName = 'ANYTABLE' and IdTypeSpr = :I and IsVisible = 1",
                    {{"I", V(id)}}, changed);
    }
    if (const int id = W.FindIdTypeSpr("HOTEL_SEASONTYPES"); id > 0)
        changeWhere(W, "DefineSprInAnyTable", "Name = :N", "Id = :I and coalesce(Name, '') <> :N",
                    {{"N", V(std::string("Отель. Сезоны"))}, {"I", V(id)}}, TShopAnyTableSprInfo::UpdatedTables);
}

// The hotel services' link to the extra services takes its new name in
// both definition tables (the column itself is renamed after the steps).
void hotelServices(TReferenceSetWork& W) {
    const int id = W.FindIdTypeSpr("HOTEL_HOTELSERVICES");
    if (id <= 0) return;
    const TSqlParamValues p{{"I", V(id)}};
    // A definition that has both rows keeps them: two rows of one name would break its card.
    if (W.Count("select count(*) from DefineSprFields where FieldName = 'IDEXTENSERVICE' and TableName = 'ANYTABLE' and "
                "IdTypeSpr = :I",
                p) == 0)
        changeWhere(W, "DefineSprFields", "FieldName = 'IDEXTENSERVICE'",
                    "FieldName = 'IDEXTSVCS' and TableName = 'ANYTABLE' and IdTypeSpr = :I", p,
                    TShopAnyTableSprInfo::UpdatedFields);
    changeWhere(W, "DefineSprInAnyTable", "FieldName = 'IDEXTENSERVICE'",
                "TableName = 'HOTEL_HOTELSERVICES' and coalesce(FieldName, '') <> 'IDEXTENSERVICE'", {},
                TShopAnyTableSprInfo::UpdatedTables);
}

// The groups' list keeps no column wider than 150, then the log follows them.
void groupsLog(TReferenceSetWork& W) {
    const int id = W.FindIdTypeSpr("HSGRP");
    if (id <= 0) return;
    changeWhere(W, "DefineSprFields", "WidthInReestr = 150", "WidthInReestr > 200 and TableName = 'ANYTABLE' and IdTypeSpr = :I",
                {{"I", V(id)}}, TShopAnyTableSprInfo::UpdatedFields);
    CopyFieldsToLogSpr(W, id, W.FindIdTypeSpr("HSLOGGRP"));
}

// The accounts' definition: its rate plan's place, its code field, its log.
void accounts(TReferenceSetWork& W) {
    const int id = W.FindIdTypeSpr("HOTEL_ACCOUNTS");
    if (id <= 0) return;
    changeWhere(W, "DefineSprFields", "Nomer = 15",
                "TableName = 'ANYTABLE' and FieldName = 'IDRATEPLAN' and IdTypeSpr = :I and coalesce(Nomer, 0) <> 15",
                {{"I", V(id)}}, TShopAnyTableSprInfo::UpdatedFields);
    changeWhere(W, "DefineSprInAnyTable", "FieldCode = 'ACCOUNTNUMBER'",
                "Upper(TableName) = 'HOTEL_ACCOUNTS' and coalesce(FieldCode, '') <> 'ACCOUNTNUMBER'", {},
                TShopAnyTableSprInfo::UpdatedTables);
    CopyFieldsToLogSpr(W, id, W.FindIdTypeSpr("HSLOGACCNT"));
}

// Rows an older installer wrote under a table's own name with no
// definition: no card ever read them.
void orphanFields(TReferenceSetWork& W) {
    for (const auto& [table, field] : {std::pair<const char*, const char*>{"HOTEL_ACCOUNTEXTENS", "IDGROUP"},
                                       {"HOTEL_AIMS", "AIMTYPE"}}) {
        const TSqlParamValues p{{"T", V(std::string(table))}, {"F", V(std::string(field))}};
        // No definition: a zero or empty owner, each branch along the owner's index.
        const char* where = " from DefineSprFields where ((IdTypeSpr = 0 and TableName = :T) or (IdTypeSpr is null and "
                            "TableName = :T)) and FieldName = :F";
        if (W.Count(std::string("select count(*)") + where, p) == 0) continue;
        W.Exec(std::string("delete") + where, p);
        ++TShopAnyTableSprInfo::UpdatedFields;
    }
}

// An older on-line booking definition moves onto the new table in place,
// keeping its id and fields (unless the new one is there already).
void onlineBookingMove(TReferenceSetWork& W) {
    if (W.Count("select count(*) from DefineSprInAnyTable where Upper(TableName) = 'HOTEL_ONLINEBOOKINGS'") == 0) return;
    if (W.Count("select count(*) from DefineSprInAnyTable where TableName = 'HOTEL_OBHOTELS' or Upper(AliasName) = "
                "'HSOBHTLS'") > 0)
        return;
    W.Exec("update DefineSprInAnyTable set TableName = 'HOTEL_OBHOTELS', AliasName = 'HSOBHTLS' where Upper(TableName) = "
           "'HOTEL_ONLINEBOOKINGS'");
    W.Forget();
    ++TShopAnyTableSprInfo::UpdatedTables;
}

// Whether the table's BOOKINGCODE column exists as an integer (it keeps
// its integer field then; a new column is text).
bool integerBookingCode(TReferenceSetWork& W, const std::string& Table) {
    return W.Count("select count(*) from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                   "where r.rdb$relation_name = :T and r.rdb$field_name = 'BOOKINGCODE' and f.rdb$field_type in (7, 8, 16)",
                   {{"T", V(Table)}}) > 0;
}

// A step whose fields ask the settings flags many times reads them all at
// once, the first time one is asked for, and keeps them while it lasts: the
// step (its number) that marked them in the work's remembered look-ups, so
// that a step taken back forgets them with the rest; the next step and the
// same step's next pass read them again.
constexpr const char* kFlagsStep = "hotel flags: step";
constexpr const char* kFlagsRead = "hotel flags: read";
const std::string kFlagPrefix = "hotel flag: ";

void markStepFlags(TReferenceSetWork& W) {
    W.Found.erase(kFlagsRead);
    for (const char* f : kHotelFlags) W.Found.erase(kFlagPrefix + f);
    if (W.Key) W.Found[kFlagsStep] = W.Key->No;
}

void readStepFlags(TReferenceSetWork& W) {
    std::vector<std::string> present;
    for (const char* f : kHotelFlags) {
        if (columnExists(W, "HOTEL_SETTINGS", f)) present.emplace_back(f);
        else W.Found[kFlagPrefix + f] = int(THotelFlag::Missing);
    }
    if (!present.empty()) {
        std::string list;
        for (const std::string& f : present) list += (list.empty() ? "" : ", ") + f;
        const auto rows = W.Statements().Rows(ConnectionByName(W.Db()), "select first 1 " + list + " from hotel_settings");
        // No row or none is off, as a read of one flag finds it.
        for (size_t i = 0; i < present.size(); ++i) {
            const bool on = !rows.empty() && i < rows.front().size() && !rows.front()[i].isNull() &&
                            rows.front()[i].asInt64() == 1;
            W.Found[kFlagPrefix + present[i]] = int(on ? THotelFlag::On : THotelFlag::Off);
        }
    }
    W.Found[kFlagsRead] = 1;
}

TReferenceCatalogueHooks hotelHooks() {
    using W = TReferenceSetWork;
    TReferenceCatalogueHooks h;
    h.Steps["HOTELRESOURCES"] = [](W& w) { CreateRestaurantResourcesSpr(w); };
    h.Steps["HOTELEXTENSIONS"] = writeExtensions;
    h.Steps["HOTELSETTLEMENT"] = [](W& w) {
        std::vector<std::string> lines;
        MoveHotelSettlementDefinitions(w, lines);
        for (const std::string& l : lines) note(stepTitle(w) + ": " + l);
    };
    h.Steps["HOTELUSERTASKS"] = [](W& w) {
        w.Once("HOTELUSERTASKTABLES", [&] { EnsureHotelUserTaskTables(w.Shop); });
        WriteHotelUserTasks(w);
    };
    h.Steps["HOTELSELLERS"] = sellers;
    h.Steps["HOTELREFERENCETASKS"] = [](W& w) {
        // Nothing written since the tasks' own step wrote them (no definition
        // and no task since): they are all there.
        if (const auto at = w.Missing.find(kReferenceTasksWritten);
            at != w.Missing.end() && at->second == TShopAnyTableStatements::Writes())
            return;
        w.Once("HOTELUSERTASKTABLES", [&] { EnsureHotelUserTaskTables(w.Shop); });
        WriteHotelReferenceTasks(w);
    };
    h.Steps["HOTELSEASONPRIORITY"] = seasonPriority;
    h.Steps["HOTELFLAGS"] = markStepFlags;
    h.Steps["HOTELOLDDEFINITIONS"] = oldDefinitions;
    h.Steps["HOTELPERIODS"] = [](W& w) {
        try {
            periods(w);
        } catch (const std::exception& e) {
            note(stepTitle(w) + ": периоды и сезоны не исправлены: " + e.what());
        }
    };
    h.Steps["HOTELSERVICES"] = [](W& w) {
        try {
            hotelServices(w);
        } catch (const std::exception& e) {
            note(stepTitle(w) + ": услуги гостиницы не исправлены: " + e.what());
        }
    };
    h.Steps["HOTELGROUPSLOG"] = groupsLog;
    h.Steps["HOTELACCOUNTS"] = accounts;
    h.Steps["HOTELORPHANFIELDS"] = orphanFields;
    h.Steps["HOTELOBHOTELSMOVE"] = onlineBookingMove;
    h.Values["HOTELOWNERS"] = [](W& w) { return std::to_string(w.Shop.IdTypeSprOfOwners); };
    for (const char* t : {"HOTEL_ROOMTYPES", "HOTEL_RATEPLANS", "HOTEL_PACKAGES"}) {
        const std::string table = t;
        h.Conditions["HOTELINTBOOKINGCODE_" + table] = [table](W& w) { return integerBookingCode(w, table); };
    }
    // The fields after the manager's take its number when it is left out.
    auto on = [](W& w, const char* Flag) { return HotelSettingFlag(w, Flag) == THotelFlag::On; };
    for (const auto& [name, flag] : {std::pair<std::string, const char*>{"CHILD2", "ISINPUTCHILD2"}, {"RATE", "ISUSESPECIALRATE"}}) {
        const char* f = flag;
        h.Conditions["HOTELMANAGER" + name + "ON"] = [on, f](W& w) { return on(w, "ISINPUTMANAGER") && on(w, f); };
        h.Conditions["HOTELMANAGER" + name + "OFF"] = [on, f](W& w) { return on(w, "ISINPUTMANAGER") && !on(w, f); };
        h.Conditions["HOTELNOMANAGER" + name + "ON"] = [on, f](W& w) { return !on(w, "ISINPUTMANAGER") && on(w, f); };
        h.Conditions["HOTELNOMANAGER" + name + "OFF"] = [on, f](W& w) { return !on(w, "ISINPUTMANAGER") && !on(w, f); };
    }
    h.Values["HOTELOWNERSFILTER"] = [](W& w) { return "(ID_TYPE= " + std::to_string(w.Shop.IdTypeSprOfOwners) + ")"; };
    // The workstations' models: each followed by a carriage return.
    h.Values["HOTELKKMMODELS"] = [](W&) {
        std::string t;
        const std::vector<std::string>& names = KKMModelNames();
        for (size_t i = 0; i < 7 && i < names.size(); ++i) t += names[i] + "\r";
        return t;
    };
    for (const char* f : kHotelFlags) {
        const std::string column = f;
        h.Conditions["HOTELON_" + column] = [column](W& w) { return HotelSettingFlag(w, column) == THotelFlag::On; };
        h.Conditions["HOTELOFF_" + column] = [column](W& w) { return HotelSettingFlag(w, column) == THotelFlag::Off; };
        h.Conditions["HOTELNOCOLUMN_" + column] = [column](W& w) {
            return HotelSettingFlag(w, column) == THotelFlag::Missing;
        };
        h.Conditions["HOTELNOTON_" + column] = [column](W& w) { return HotelSettingFlag(w, column) != THotelFlag::On; };
    }
    return h;
}

// The schema objects and column changes the steps' tables need, each
// behind its own look into the catalogue, made after every step; a failure
// is named in the result and the next one made. Objects of a table the
// database does not have are not made.
void hotelSchema(TShop& Shop, std::vector<std::string>& Report) {
    TqxSqlConnection& conn = Shop.Connection();
    // Each look into the catalogue by a statement kept prepared, all in one
    // transaction: the run looks every time, and finds everything there on
    // every run but the first. What is missing is made after the looks, each
    // statement committed on its own; none of them changes what another looks at.
    std::vector<std::pair<std::string, std::string>> missing;
    OwnGlobalTransaction looks(conn);
    auto count = [&](const std::string& Sql, const TSqlParamValues& P) {
        const V v = TShopAnyTableStatements::For(conn).Select(conn, Sql, P);
        return v.isNull() ? int64_t(0) : v.asInt64();
    };
    static const char* const kGenerator = "select count(*) from rdb$generators where rdb$generator_name = 'HOTEL_BUHDOCS'";
    static const char* const kShortGuid =
        "select count(*) from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
        "where r.rdb$relation_name = 'HOTEL_CLEANTASKS' and r.rdb$field_name = 'GUIDCLEANTASK' and "
        "f.rdb$field_type in (14, 37) and coalesce(f.rdb$character_length, f.rdb$field_length) < 38";
    static const char* const kGroupDomain = "select count(*) as cnt from rdb$relation_fields r where rdb$field_source = 'CHAR10' and "
                                            "r.rdb$field_name = 'GROUPNUMBER' and r.rdb$relation_name = 'HOTEL_GROUPS'";
    struct Index {
        const char* Name;
        const char* Table;
        const char* Columns;
    };
    static const Index kIndexes[] = {{"HOTEL_BUHDOCS_IDACCOUNT", "HOTEL_BUHDOCS", "IDACCOUNT"},
                                     {"HOTEL_BUHDOCS_IDMAIN", "HOTEL_BUHDOCS", "IDMAIN"},
                                     {"HOTEL_BUHDOCS_IDGROUP", "HOTEL_BUHDOCS", "IDGROUP"},
                                     {"HOTEL_EVENTS_IDGROUP", "HOTEL_EVENTS", "IDGROUP"},
                                     {"HOTEL_ACCOUNTEXTENS_GR", "HOTEL_ACCOUNTEXTENS", "IDGROUP"},
                                     {"HOTEL_ACCOUNTPAYMENTS_GR", "HOTEL_ACCOUNTPAYMENTS", "IDGROUP"},
                                     {"HOTEL_OBRATEMATRIX_IDX1", "HOTEL_OBRATEMATRIX", "IDRATEPLAN, IDHOTEL, DATEDOC"},
                                     {"HOTEL_OBCHANNELHOTELS_IDHOTEL", "HOTEL_OBCHANNELHOTELS", "IDHOTEL, IDRATEPLAN"},
                                     {"HOTEL_OBCHANNELHOTELS_IDCHANNEL", "HOTEL_OBCHANNELHOTELS", "IDCHANNEL"}};
    // The tables, columns and indexes looked at, read at once first: when
    // they show nothing missing (every run but the first) that is the
    // answer; otherwise every object is looked at again by its own count
    // before anything is made.
    struct Known {
        std::set<std::string> Tables, Columns, Indexes;
        // The generator's count, the short cleaning task GUIDs', the group numbers' on their domain.
        int64_t Generator = 0, ShortGuid = 0, GroupDomain = 0;
    };
    std::optional<Known> known;
    auto tableExists = [&](const std::string& T) {
        if (known) return known->Tables.count(T) > 0;
        return count("select count(*) from rdb$relations where rdb$relation_name = :T", {{"T", V(T)}}) > 0;
    };
    auto column = [&](const std::string& T, const std::string& C) {
        if (known) return known->Columns.count(T + "." + C) > 0;
        return count("select count(*) from rdb$relation_fields where rdb$relation_name = :T and rdb$field_name = :C",
                     {{"T", V(T)}, {"C", V(C)}}) > 0;
    };
    auto indexExists = [&](const std::string& N) {
        if (known) return known->Indexes.count(N) > 0;
        return count("select count(*) from rdb$indices where rdb$index_name = :N", {{"N", V(N)}}) > 0;
    };
    auto run = [&](const std::string& Name, const std::string& Sql) { missing.emplace_back(Name, Sql); };
    auto look = [&] {
        missing.clear();
        if ((known ? known->Generator : count(kGenerator, {})) == 0) run("HOTEL_BUHDOCS", "CREATE GENERATOR HOTEL_BUHDOCS");
        for (const Index& i : kIndexes) {
            if (!tableExists(i.Table)) continue;
            // A table laid out without one of the columns (the payments' group
            // comes only with the older layout's extension) gets no index over
            // it, rather than a failed statement on every run.
            bool columns = true;
            for (const std::string& c : SplitText(i.Columns, ','))
                if (!column(i.Table, Trim(c))) columns = false;
            if (!columns) continue;
            if (indexExists(i.Name)) continue;
            run(i.Name, std::string("CREATE INDEX ") + i.Name + " ON " + i.Table + " (" + i.Columns + ")");
        }
        // The cleaning tasks' package GUID holds a whole GUID with its braces.
        if ((known ? known->ShortGuid : count(kShortGuid, {})) > 0)
            run("HOTEL_CLEANTASKS.GUIDCLEANTASK", "ALTER TABLE HOTEL_CLEANTASKS ALTER GUIDCLEANTASK TYPE VARCHAR(38)");
        // The group number on its domain, changed as Firebird changes a column's type.
        if (column("HOTEL_GROUPS", "GROUPNUMBER") && (known ? known->GroupDomain : count(kGroupDomain, {})) == 0)
            run("HOTEL_GROUPS.GROUPNUMBER", "ALTER TABLE HOTEL_GROUPS ALTER COLUMN GROUPNUMBER TYPE CHAR10");
        if (column("HOTEL_HOTELSERVICES", "IDEXTSVCS") && !column("HOTEL_HOTELSERVICES", "IDEXTENSERVICE"))
            run("HOTEL_HOTELSERVICES.IDEXTSVCS", "ALTER TABLE HOTEL_HOTELSERVICES ALTER IDEXTSVCS TO IDEXTENSERVICE");
    };
    {
        // The names are this function's own.
        std::set<std::string> tables{"HOTEL_GROUPS", "HOTEL_HOTELSERVICES"}, columns{"GROUPNUMBER", "IDEXTSVCS", "IDEXTENSERVICE"};
        std::string indexes;
        for (const Index& i : kIndexes) {
            tables.insert(i.Table);
            for (const std::string& c : SplitText(i.Columns, ',')) columns.insert(Trim(c));
            indexes += std::string(indexes.empty() ? "'" : ", '") + i.Name + "'";
        }
        auto list = [](const std::set<std::string>& Names) {
            std::string l;
            for (const std::string& n : Names) l += (l.empty() ? "'" : ", '") + n + "'";
            return l;
        };
        TShopAnyTableStatements& st = TShopAnyTableStatements::For(conn);
        Known k;
        // The tables, the columns (by table) and the indexes by one statement, each row marked with its kind.
        for (const auto& row : st.Rows(conn, "select 1, rdb$relation_name, rdb$relation_name from rdb$relations where "
                                             "rdb$relation_name in (" +
                                                 list(tables) +
                                                 ") union all select 2, rdb$relation_name, rdb$field_name from "
                                                 "rdb$relation_fields where rdb$relation_name in (" +
                                                 list(tables) + ") and rdb$field_name in (" + list(columns) +
                                                 ") union all select 3, rdb$index_name, rdb$index_name from rdb$indices "
                                                 "where rdb$index_name in (" +
                                                 indexes + ")")) {
            const int64_t kind = row[0].isNull() ? 0 : row[0].asInt64();
            if (kind == 1) k.Tables.insert(Trim(text(row[1])));
            else if (kind == 2) k.Columns.insert(Trim(text(row[1])) + "." + Trim(text(row[2])));
            else if (kind == 3) k.Indexes.insert(Trim(text(row[1])));
        }
        static const std::string kCounts = std::string("select (") + kGenerator + "), (" + kShortGuid + "), (" + kGroupDomain +
                                           ") from rdb$database";
        for (const auto& row : st.Rows(conn, kCounts)) {
            auto number = [&](size_t I) { return row[I].isNull() ? int64_t(0) : row[I].asInt64(); };
            k.Generator = number(0);
            k.ShortGuid = number(1);
            k.GroupDomain = number(2);
        }
        known = std::move(k);
    }
    look();
    if (!missing.empty()) {
        known.reset();
        look();
    }
    looks.commit();
    for (const auto& [name, sql] : missing) {
        std::string error;
        if (!Shop.ExecSQLWithError(sql, error)) Report.push_back("Ошибка: " + name + ": " + error);
    }
}

bool hotelDatabase(TShop& Shop) {
    const V v = SelectOneValue(Shop.DatabaseName(),
                               "select count(*) from rdb$relations where rdb$relation_name = 'HOTEL_HOTELS'");
    return !v.isNull() && v.asInt64() > 0;
}

} // namespace

// ---------------------------------------------------------------------------

THotelFlag HotelSettingFlag(TReferenceSetWork& W, const std::string& Column) {
    const std::string c = UpperCaseRus(Trim(Column));
    // The column comes from the catalogue's closed list, never from outside.
    if (std::find_if(std::begin(kHotelFlags), std::end(kHotelFlags), [&](const char* f) { return c == f; }) ==
        std::end(kHotelFlags))
        throw std::logic_error("Нет настройки гостиницы " + Column);
    // Within a step that reads them once (see readStepFlags), as its
    // transaction saw them the first time one was asked for.
    if (W.Key) {
        const auto step = W.Found.find(kFlagsStep);
        if (step != W.Found.end() && step->second == W.Key->No) {
            if (!W.Found.count(kFlagsRead)) readStepFlags(W);
            const auto at = W.Found.find(kFlagPrefix + c);
            if (at != W.Found.end()) return THotelFlag(at->second);
        }
    }
    if (!columnExists(W, "HOTEL_SETTINGS", c)) return THotelFlag::Missing;
    // Else read at each use, by a statement kept prepared; no row or none is off.
    return W.Count("select first 1 " + c + " from hotel_settings") == 1 ? THotelFlag::On : THotelFlag::Off;
}

namespace {

// A new field row's id, from the block the writers of the connection share.
int fieldId(TReferenceSetWork& W) {
    return W.Statements().NextId(ConnectionByName(W.Db()), W.Gen(), "DefineSprFields", 32);
}

} // namespace

void CopyFieldsToLogSpr(TReferenceSetWork& W, int SourceId, int LogId) {
    if (SourceId <= 0 || LogId <= 0) return;
    TqxSqlConnection& conn = ConnectionByName(W.Db());
    TShopAnyTableStatements& statements = W.Statements();
    // Every column of the field table, as the writers know it, read by a
    // statement that stays prepared from run to run (short texts of its text
    // blobs within the rows).
    std::vector<std::string> columns;
    for (const auto& [name, kind] : statements.Columns(conn, "DEFINESPRFIELDS")) columns.push_back(name);
    auto fieldRows = [&](int Id) {
        return TSelectedRows{columns, statements.WholeRows(conn, "DEFINESPRFIELDS",
                                                           "WHERE TableName = 'ANYTABLE' AND IdTypeSpr = :I ORDER BY Id",
                                                           {{"I", V(Id)}})};
    };
    // The statements below change the log's field rows only: what the
    // writers keep of the other definitions' rows stays.
    auto writeLog = [&](const std::string& Sql, const TSqlParamValues& Params) {
        statements.ExecuteOnFields(conn, LogId, Sql, Params);
    };
    // The log's rows, read once, by field name (the first by Id): both
    // definitions' rows have the same columns.
    TSelectedRows log;
    std::map<std::string, std::vector<V>> logRows;
    auto readLog = [&] {
        log = fieldRows(LogId);
        logRows.clear();
        const int name = log.IndexOf("FIELDNAME");
        if (name < 0 && !log.Rows.empty()) throw std::out_of_range("FIELDNAME");
        for (const auto& row : log.Rows) logRows.emplace(text(row[size_t(name)]), row);
    };
    readLog();
    // The source's rows are others than the log's: the log's additions below
    // do not change them (a definition that is its own log reads them again).
    // A log with no rows yet (a fresh install) takes every source row as it
    // is stored: unless two of them share a name or one has a name of the
    // log's own fields, their ids and names are all the copy needs.
    TSelectedRows source;
    bool whole = true;
    if (SourceId != LogId && log.Rows.empty()) {
        source = TSelectedRows{{"ID", "FIELDNAME"},
                               statements.Rows(conn,
                                               "select ID, FIELDNAME from definesprfields where tablename = 'ANYTABLE' "
                                               "and IDTYPESPR = :I order by Id",
                                               {{"I", V(SourceId)}})};
        std::set<std::string> names;
        whole = false;
        for (const auto& row : source.Rows) {
            const std::string f = text(row[1]);
            if (!names.insert(f).second || f == "ACTIONID" || f == "ACTIONDATE") {
                whole = true;
                break;
            }
        }
    }
    if (whole) source = fieldRows(SourceId);
    const int nameAt = source.IndexOf("FIELDNAME");
    if (nameAt < 0 && !source.Rows.empty()) throw std::out_of_range("FIELDNAME");
    bool added = false;
    struct Own {
        const char* Field;
        int Type;
        const char* List;
        const char* Note;
    };
    for (const Own& o : {Own{"ACTIONID", 10, " \rИзменение\rДобавление\rУдаление", "Операция"},
                         Own{"ACTIONDATE", 19, nullptr, "Дата изменения"}}) {
        if (logRows.count(o.Field)) continue;
        added = true;
        writeLog("INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, FieldType, FieldLength, ListValues, "
                 "WidthInReestr, ShowInReestr, Nomer, Status, FieldNote, PageNumber) VALUES (:Id, :I, 'ANYTABLE', :F, :T, '', "
                 ":L, 120, 1, 0, 0, :N, 1)",
                 {{"Id", V(fieldId(W))},
                  {"I", V(LogId)},
                  {"F", V(std::string(o.Field))},
                  {"T", V(o.Type)},
                  {"L", o.List ? V(std::string(o.List)) : V()},
                  {"N", V(std::string(o.Note))}});
        ++TShopAnyTableSprInfo::InsertedFields;
    }
    // The rows just added are read back only when a source field of their
    // name is to be compared with them (a source of its own log's fields
    // aside, no source has them).
    if (added && (SourceId == LogId || std::any_of(source.Rows.begin(), source.Rows.end(), [&](const std::vector<V>& Row) {
                      const std::string f = text(Row[size_t(nameAt)]);
                      return f == "ACTIONID" || f == "ACTIONDATE";
                  })))
        readLog();
    if (added && SourceId == LogId) source = fieldRows(SourceId);
    // The columns are the table's own (the writers' names), so they may stand in the statement.
    std::vector<size_t> copied, ownColumns;
    for (size_t c = 0; c < columns.size(); ++c) {
        const std::string name = UpperCaseRus(columns[c]);
        (name != "ID" && name != "IDTYPESPR" ? copied : ownColumns).push_back(c);
    }
    // Each copied column's place among the log's and its parameter's name,
    // found once; the insert of a missing row is the same for every row: the
    // source's row copied as it is stored, under the log's new id.
    std::vector<int> logAt(columns.size(), -1);
    std::vector<std::string> param(columns.size());
    std::string insertSql;
    {
        std::string names = "Id, IdTypeSpr", values = "CAST(:Id AS INTEGER), CAST(:I AS INTEGER)";
        for (size_t c : copied) {
            logAt[c] = log.IndexOf(columns[c]);
            param[c] = "P" + std::to_string(c);
            names += ", " + columns[c];
            values += ", " + columns[c];
        }
        insertSql = "INSERT INTO DefineSprFields (" + names + ") SELECT " + values + " FROM DefineSprFields WHERE Id = :S";
    }
    const int sourceIdAt = source.IndexOf("ID");
    for (size_t r = 0; r < source.Rows.size(); ++r) {
        const std::vector<V>& row = source.Rows[r];
        const std::string field = text(row[size_t(nameAt)]);
        const auto target = logRows.find(field);
        if (target == logRows.end()) {
            if (sourceIdAt < 0 || row[size_t(sourceIdAt)].isNull()) throw std::out_of_range("ID");
            const V id(fieldId(W));
            writeLog(insertSql, {{"Id", id}, {"I", V(LogId)}, {"S", row[size_t(sourceIdAt)]}});
            ++TShopAnyTableSprInfo::InsertedFields;
            // What a later row of the same field compares with (the names of
            // rows read by name and id alone are each other's).
            if (!whole) continue;
            std::vector<V> inserted = row;
            for (size_t c : ownColumns) inserted[c] = UpperCaseRus(columns[c]) == "ID" ? id : V(LogId);
            logRows.emplace(field, std::move(inserted));
            continue;
        }
        // A row that already has the source's values is left as it is.
        bool differs = false;
        for (size_t c : copied) {
            const int t = logAt[c];
            if (!sameText(t >= 0 ? target->second[size_t(t)] : V(), row[c])) {
                differs = true;
                break;
            }
        }
        if (!differs) continue;
        TSqlParamValues p;
        p.reserve(copied.size() + 1);
        for (size_t c : copied) p.push_back({param[c], row[c]});
        std::string set;
        for (size_t c : copied) set += (set.empty() ? "" : ", ") + columns[c] + " = :" + param[c];
        const int idAt = log.IndexOf("ID");
        p.push_back({"Id", idAt >= 0 ? target->second[size_t(idAt)] : V()});
        writeLog("UPDATE DefineSprFields SET " + set + " WHERE Id = :Id", p);
        ++TShopAnyTableSprInfo::UpdatedFields;
        for (size_t c : copied) target->second[c] = row[c];
    }
}

namespace {

schema::Unit hotelTaskUnit() {
    schema::Unit u;
    u.name = "module_install";
    u.tables.push_back({"HOTEL_USERTASKS",
                        {{"ID", "INTEGER NOT NULL"},
                         {"TASKNAME", "VARCHAR(250)"},
                         {"IDMODULE", "INTEGER"},
                         {"CODE", "INTEGER"},
                         {"NAME", "VARCHAR(200)"},
                         {"STATUS", "INTEGER DEFAULT 0"}},
                        "ID"});
    u.tables.push_back({"HOTEL_USERTASKFUNCTIONS",
                        {{"ID", "INTEGER NOT NULL"},
                         {"IDOWNER", "INTEGER DEFAULT 0"},
                         {"IDINOWNER", "INTEGER DEFAULT 0"},
                         {"STATUS", "INTEGER DEFAULT 0"},
                         {"NAME", "VARCHAR(200)"},
                         {"CODE", "INTEGER"},
                         {"IDTASK", "INTEGER"},
                         {"FUNCTIONNAME", "VARCHAR(500)"}},
                        "ID"});
    u.generators.push_back({"HOTEL_USERTASKS", "HOTEL_USERTASKS"});
    u.generators.push_back({"HOTEL_USERTASKFUNCTIONS", "HOTEL_USERTASKFUNCTIONS"});
    // The installers find a task by its module and code, a function by its
    // task and code, once for each task and function they keep.
    u.indexes.push_back({"HOTEL_USERTASKS_CODE", "HOTEL_USERTASKS", "IDMODULE, CODE", false});
    u.indexes.push_back({"HOTEL_USERTASKFUNCTIONS_TASK", "HOTEL_USERTASKFUNCTIONS", "IDTASK, CODE", false});
    return u;
}

} // namespace

void EnsureHotelUserTaskTables(TShop& Shop) {
    TqxSqlConnection* conn = FindConnection(Shop.DatabaseName());
    if (!conn) throw std::runtime_error("Нет соединения с базой данных " + Shop.DatabaseName());
    const schema::Unit u = hotelTaskUnit();
    // A database that has them all (every run but the first) is told so by
    // one statement kept prepared; otherwise the schema check looks at each
    // object and makes what is missing.
    static const std::optional<schema::PresenceLookUp> lookUp = schema::presenceLookUp({u});
    if (lookUp) {
        const V found = TShopAnyTableStatements::For(*conn).Select(*conn, lookUp->sql, {});
        if (!found.isNull() && found.asInt64() == lookUp->expected) return;
    }
    schema::ensureSchema(conn->Attachment(), {u});
}

namespace {

class HotelTasks {
public:
    explicit HotelTasks(TReferenceSetWork& W) : w_(W), rows_(W) {}

    // A front-desk task's id by code; made when missing (with the fixed id
    // when one is asked for and free).
    int64_t Task(int Code, const std::string& Name, int FixedId = 0) {
        if (rows_.HasTask(1, Code)) return rows_.Task(1, Code);
        const bool fixed =
            FixedId > 0 && w_.Count("select count(*) from HOTEL_USERTASKS where ID = :Id", {{"Id", V(FixedId)}}) == 0;
        const int64_t id = fixed ? FixedId : w_.Count("select gen_id(HOTEL_USERTASKS, 1) from rdb$database");
        ExecInstallerRows(w_, "INSERT INTO HOTEL_USERTASKS (ID, TASKNAME, IDMODULE, CODE, NAME, STATUS) VALUES (:Id, :TaskName, 1, :C, "
                              ":Name, 0)",
                          {{"Id", V(id)}, {"TaskName", V("ФронтДеск. " + Name)}, {"C", V(Code)}, {"Name", V(Name)}});
        // The generator goes past a fixed id, so that no later task takes it.
        if (fixed) {
            TGenId& gen = w_.Gen();
            const int current = gen.CurrentId("HOTEL_USERTASKS");
            if (current < FixedId) gen.GetNextId("HOTEL_USERTASKS", FixedId - current);
        }
        ++Added;
        return rows_.AddedTask(1, Code, id, !fixed);
    }
    int64_t Existing(int Code) { return rows_.Task(1, Code); }
    // The task of that id is the front desk's task of the name (the hotel
    // application makes it).
    bool TaskOfId(int64_t Id, const std::string& TaskName) {
        return w_.Count("select count(*) from HOTEL_USERTASKS where ID = :Id and IDMODULE = 1 and TASKNAME = :N",
                        {{"Id", V(Id)}, {"N", V(TaskName)}}) > 0;
    }
    void Function(int64_t Task, int Code, const std::string& Name, const std::string& FunctionName) {
        if (Task <= 0) return;
        // Every task named here is the front desk's: its functions come with its tasks.
        rows_.ReadTasks(1);
        if (rows_.HasFunction(Task, Code)) return;
        ExecInstallerRows(w_, "INSERT INTO HOTEL_USERTASKFUNCTIONS (ID, IDOWNER, IDINOWNER, STATUS, NAME, CODE, IDTASK, FUNCTIONNAME) "
                              "VALUES (gen_id(HOTEL_USERTASKFUNCTIONS, 1), 0, 0, 0, :Name, :F, :T, :FunctionName)",
                          {{"Name", V(Name)}, {"F", V(Code)}, {"T", V(Task)}, {"FunctionName", V(FunctionName)}});
        rows_.AddedFunction(Task, Code);
        ++Added;
    }
    void Basic(int Code, const std::string& Name) {
        Added += AddHotelUserTask(w_, rows_, 1, Code, Name, false, false, false, false);
    }
    // The references' task of a definition, as the caller read it.
    void KnownReference(int Id, std::optional<int64_t> Task) { rows_.KnownTask(3, Id, Task); }
    // A task of the references (module 3) per definition.
    void Reference(int Id, const std::string& Name, bool Merge, bool RestrictDelete, bool RestrictAdd, bool RestrictEdit,
                   std::optional<int64_t> NewId = std::nullopt) {
        Added += AddHotelUserTask(w_, rows_, 3, Id, Name, Merge, RestrictDelete, RestrictAdd, RestrictEdit, NewId);
    }
    int Added = 0;

private:
    TReferenceSetWork& w_;
    THotelTaskRows rows_;
};

const char* const kMergeAliases[] = {"HSKA", "HSTA", "HSFRM", "HSPRSNS", "RSTVIPCUST"};

} // namespace

void WriteHotelUserTasks(TReferenceSetWork& W) {
    HotelTasks t(W);
    const std::string guest = "ФронтДеск. Гостевые счета. ";
    // The functions of the tasks 1 and 13 go to those ids; a database
    // without such a task gets none (a function of no task).
    if (t.TaskOfId(1, "ФронтДеск. Гостевые счета")) {
        t.Function(1, 7, "Просмотр начислений пакета", guest + "Просмотр начислений пакета");
        t.Function(1, 26, "Изменение плана проживания", guest + "Изменение плана проживания");
    }
    if (t.TaskOfId(13, "ФронтДеск. Гостевые счета. Архив"))
        t.Function(13, 7, "Просмотр начислений пакета", "ФронтДеск. Гостевые счета. Архив. Просмотр начислений пакета");
    t.Function(t.Task(14, "Настройка системы. FastScript"), 2, "Отладка", "ФронтДеск. Настройка системы. FastScript. Отладка");
    t.Function(t.Task(25, "Электронные замки. Протоколы", 250), 1, "Просмотр",
               "ФронтДеск. Электронные замки. Протоколы. Просмотр");
    t.Function(t.Task(26, "Информация о ключе"), 1, "Просмотр", "ФронтДеск. Информация о ключе. Просмотр");
    t.Task(27, "Точки продаж");
    t.Basic(27, "Точки продаж");
    t.Basic(30, "Операции КА");
    t.Basic(31, "Операции ТА");
    t.Basic(8, "Тарифы");
    t.Function(t.Task(28, "Продажи"), 1, "Вход в режим", "ФронтДеск. Продажи. Вход в режим");
    const int64_t findings = t.Task(29, "Находки");
    for (const auto& [code, name] : {std::pair<int, const char*>{1, "Вход в режим"}, {2, "Редактирование"}, {4, "Удаление"}})
        t.Function(findings, code, name, std::string("ФронтДеск. Находки. ") + name);
    t.Function(t.Existing(1), 21, "Выбор лицевого счета из справочника", guest + "Выбор лицевого счета из справочника");
    t.Basic(32, "Группы");
    t.Basic(33, "Резервирование");
    t.Basic(34, "Резервирование. Справочники");
    const int64_t online = t.Task(35, "On-Line бронирование");
    for (const auto& [code, name] : {std::pair<int, const char*>{22, "Экспорт данных на сервер"},
                                     {23, "Импорт заявок с сервера"},
                                     {3, "Редактирование тарифов"}})
        t.Function(online, code, name, std::string("ФронтДеск. On-Line бронирование. ") + name);
    t.Basic(36, "Счета постоянных гостей");
    t.Basic(37, "Задание на уборку (внеплановое)");
    t.Function(t.Existing(21), 27, "Трансфер начислений", "ФронтДеск. Операции по гостевым счетам. Трансфер начислений");
    const int64_t accounts = t.Existing(1);
    for (const auto& [code, name] : {std::pair<int, const char*>{28, "Автотрансфер плательщика"},
                                     {29, "Автотрансфер начислений"},
                                     {30, "Специальные условия тарифа"},
                                     {31, "Изменение атрибута \"Подселение\""}})
        t.Function(accounts, code, name, guest + name);
    t.Function(t.Existing(32), 30, "Специальные условия тарифа", "ФронтДеск. Группы. Специальные условия тарифа");
    if (t.Added > 0) note(stepTitle(W) + ": добавлено задач и функций: " + std::to_string(t.Added));
    WriteHotelReferenceTasks(W);
}

void WriteHotelReferenceTasks(TReferenceSetWork& W) {
    HotelTasks t(W);

    // One task of the references per hotel definition without one (its
    // code is the definition's id among the tasks of module 3).
    // Each with its task (the first by Id; none when it has none), so that
    // the references' tasks need not be read. The group is asked before the
    // tasks: most definitions are of other groups.
    const std::vector<std::vector<V>> defs = rowsOf(
        W,
        "select d.id, d.AliasName, d.name, d.isrestrictedit, d.isrestrictadd, d.ISRESTRICTDELETE, (select min(u.id) from "
        "hotel_usertasks u where u.code = d.id and u.idmodule = 3) from definesprinanytable d "
        "where ((d.idsettinggroup = 11) and coalesce(d.hideinmenu, 0) = 0 "
        "and not exists (select * from hotel_usertasks u where u.code = d.id and u.idmodule = 3)) "
        "or d.Aliasname = 'HSKA' or d.Aliasname = 'HSTA' or d.Aliasname = 'HSFRM' or d.Aliasname = 'HSPRSNS' "
        "or d.Aliasname = 'RSTVIPCUST' order by d.id");
    // The ids of the tasks to add drawn from their generator at once, in
    // the order of the definitions, as one draw each would give them.
    const int64_t toAdd = std::count_if(defs.begin(), defs.end(), [](const std::vector<V>& Row) { return Row[6].isNull(); });
    int64_t nextId =
        toAdd > 0 ? W.Count("select gen_id(HOTEL_USERTASKS, " + std::to_string(toAdd) + ") from rdb$database") - toAdd + 1 : 0;
    for (const auto& row : defs) {
        const int id = int(row[0].asInt64());
        t.KnownReference(id, row[6].isNull() ? std::nullopt : std::optional<int64_t>(row[6].asInt64()));
        const std::optional<int64_t> newId = row[6].isNull() ? std::optional<int64_t>(nextId++) : std::nullopt;
        const std::string alias = Trim(text(row[1]));
        auto flag = [&](size_t i) { return !row[i].isNull() && row[i].asInt64() != 0; };
        const bool restrictEdit = flag(3), restrictAdd = flag(4), restrictDelete = flag(5);
        const bool merge = !restrictEdit && !restrictDelete &&
                           std::find(std::begin(kMergeAliases), std::end(kMergeAliases), alias) != std::end(kMergeAliases);
        t.Reference(id, text(row[2]), merge, restrictDelete, restrictAdd, restrictEdit, newId);
    }
    if (t.Added > 0) note("Добавлено задач справочников и их функций: " + std::to_string(t.Added));
    W.Missing[kReferenceTasksWritten] = TShopAnyTableStatements::Writes();
}

void MoveHotelSettlementDefinitions(TReferenceSetWork& W, std::vector<std::string>& Notes) {
    try {
        if (columnExists(W, "HOTEL_SETTINGS", "KINDKAACCOUNTING")) {
            // By a statement kept prepared, as the data set reads it (made
            // again once the schema changed: the column may have come back).
            const TSelectedRows modes = W.Select("select KINDKAACCOUNTING from HOTEL_SETTINGS");
            const V mode = modes.Rows.empty() || modes.Rows.front().empty() ? V() : modes.Rows.front().front();
            auto move = [&](const char* Alias, const std::string& Table, const V& Filter) {
                // The names the writers keep for the run show a definition of
                // the alias missing (no alias upper-cases to it) without a
                // look through every definition.
                const std::optional<int> kept = W.Statements().KeptDefinition(ConnectionByName(W.Db()), Alias);
                if (kept && *kept == 0) return;
                const std::vector<std::vector<V>> rows =
                    rowsOf(W, "select Id, TableName, FilterText from DefineSprInAnyTable where AliasName = :A",
                           {{"A", V(std::string(Alias))}});
                for (size_t r = 0; r < rows.size(); ++r) {
                    const bool tableOk = Trim(text(rows[r][1])) == Table;
                    const bool filterOk = Filter.isNull() || text(rows[r][2]) == Filter.asString();
                    if (tableOk && filterOk) continue;
                    if (Filter.isNull())
                        W.Exec("update DefineSprInAnyTable set TableName = :T where Id = :Id",
                               {{"T", V(Table)}, {"Id", rows[r][0]}});
                    else
                        W.Exec("update DefineSprInAnyTable set TableName = :T, FilterText = :F where Id = :Id",
                               {{"T", V(Table)}, {"F", Filter}, {"Id", rows[r][0]}});
                    ++TShopAnyTableSprInfo::UpdatedTables;
                    // Its table is another now: what the work found by table name is looked up again.
                    W.Forget();
                }
            };
            if (!mode.isNull() && mode.asInt64() == 0) {
                move("HSKA", "HOTEL_KA", V());
                move("HSTA", "HOTEL_TA", V());
            } else if (!mode.isNull()) {
                // The reference type of the object of accounting chosen for
                // the counterparts (0 when none is, or the column is missing).
                auto typeOf = [&](const char* Column) -> int64_t {
                    if (!columnExists(W, "HOTEL_SETTINGS", Column)) return 0;
                    const V v = SelectOneValue(W.Db(), std::string("select t.TYPE_SPR from HOTEL_SETTINGS h left outer join "
                                                                   "type_oper t on t.id = h.") +
                                                           Column);
                    return v.isNull() ? 0 : v.asInt64();
                };
                move("HSKA", "COMMONSPR", V("id_type=" + std::to_string(typeOf("IDTYPEKA"))));
                move("HSTA", "COMMONSPR", V("id_type=" + std::to_string(typeOf("IDTYPETA"))));
            }
        }
    } catch (const std::exception& e) {
        Notes.push_back(std::string("способ ведения расчетов не перенесен: ") + e.what());
    }
    for (const char* alias : {"HSTA", "HSKA"}) {
        const int id = W.FindIdTypeSpr(alias);
        if (id <= 0) continue;
        // The definition's field rows by name (listed, visible), read once and
        // kept as the statements below change them: a look per field and
        // change costs more than the read.
        std::map<std::string, std::vector<std::pair<V, V>>> fields;
        for (const auto& row : rowsOf(W,
                                      "select FieldName, ShowInReestr, IsVisible from DefineSprFields where TableName = "
                                      "'ANYTABLE' and IdTypeSpr = :I",
                                      {{"I", V(id)}}))
            if (!row[0].isNull()) fields[TrimRight(row[0].asString())].emplace_back(row[1], row[2]);
        auto has = [&](const char* Field) { return fields.count(Field) > 0; };
        for (const char* f : {"IDCITY", "ISACTIVE", "IDCURRENCY", "IDTAX", "IDKA", "IDFIRM", "COMMENT", "DATEANUL", "LOGINANUL"}) {
            if (!has(f)) continue;
            W.Exec("delete from DefineSprFields where TableName = 'ANYTABLE' and FieldName = :F and IdTypeSpr = :I",
                   {{"I", V(id)}, {"F", V(std::string(f))}});
            fields.erase(f);
            ++TShopAnyTableSprInfo::UpdatedFields;
        }
        auto rename = [&](const char* From, const char* To) {
            // A definition that has both keeps them: a second row of one name would break its card.
            if (!has(From) || has(To)) return;
            W.Exec("update DefineSprFields set FieldName = :To where TableName = 'ANYTABLE' and IdTypeSpr = :I and "
                   "FieldName = :From",
                   {{"I", V(id)}, {"From", V(std::string(From))}, {"To", V(std::string(To))}});
            fields[To] = std::move(fields[From]);
            fields.erase(From);
            ++TShopAnyTableSprInfo::UpdatedFields;
        };
        auto listedHidden = [&](const char* Field) {
            const auto rows = fields.find(Field);
            if (rows == fields.end()) return;
            // Listed (ShowInReestr 1) and hidden (IsVisible 0), a missing value taken as 0 and 1.
            auto done = [](const std::pair<V, V>& r) {
                return (r.first.isNull() ? 0 : r.first.asInt64()) == 1 && (r.second.isNull() ? 1 : r.second.asInt64()) == 0;
            };
            if (std::all_of(rows->second.begin(), rows->second.end(), done)) return;
            W.Exec("update DefineSprFields set ShowInReestr = 1, IsVisible = 0 where TableName = 'ANYTABLE' and "
                   "IdTypeSpr = :I and FieldName = :F",
                   {{"I", V(id)}, {"F", V(std::string(Field))}});
            for (auto& r : rows->second) r = {V(1), V(0)};
            ++TShopAnyTableSprInfo::UpdatedFields;
        };
        for (const char* f : {"DATECREATE", "LOGINCREATE", "DATECHANGE", "LOGINCHANGE"}) listedHidden(f);
        if (std::string(alias) == "HSKA") rename("LIMIT", "MAXLIMIT");
        rename("BALANCE", "CURRENTSALDO");
        listedHidden("CURRENTSALDO");
    }
}

// ---------------------------------------------------------------------------

TReferenceSet HotelReferenceSet() {
    TReferenceSet s;
    s.Process = kHotelProcess;
    s.Caption = "Формирование системных справочников гостиницы";
    s.ProgressCaption = "Формирование системных справочников гостиницы";
    s.DialogCaption = s.ProgressCaption;
    s.SettingGroup = [](TShop&) { return kHotelSettingGroup; };
    s.Prepare = [](TReferenceSetWork& W) {
        notes().clear();
        ensureHotelGroup(W);
        // The steps' links and look-ups ask for some ninety definitions by
        // name: the names of all are read at once.
        W.Statements().WantDefinitions();
    };
    s.Finish = [](TShop& Shop, bool Changed, std::vector<std::string>& Report) {
        Report.insert(Report.end(), notes().begin(), notes().end());
        hotelSchema(Shop, Report);
        // The new references get their sections, and the administrator who
        // keeps every right gets them.
        if (!Changed) return;
        // The tree as it was: nothing of a run but this rebuild writes it, so
        // it is read here, by the runs that changed something, not by every run.
        TShopMakeRights* rights = Shop.ShopMakeRights();
        const TShopMakeRights::TTreeNodes before = rights ? rights->TreeNodes() : TShopMakeRights::TTreeNodes{};
        if (RebuildRightsTree() && rights) rights->GrantNewNodesToAdministrator(before);
    };
    s.Hooks = hotelHooks();
    s.Catalogue = [](TReferenceCatalogue& C) {
        HotelCataloguePart_Settings(C);
        HotelCataloguePart_Accounts(C);
    };
    return s;
}

TReferenceSetRun HotelReferenceSetRun(TShop& Shop) {
    const TReferenceSet* set = FindReferenceSet(kHotelProcess);
    if (!set) throw std::runtime_error("Набор справочников <" + std::string(kHotelProcess) + "> не подключен");
    TReferenceSetRun run(Shop, *set);
    // Every step, in the order of the numbers.
    for (const TRefSetKey& k : ReferenceSetCatalogue(*set).Keys()) run.Rows.push_back({k.Key, k.Title, true, true});
    return run;
}

qx::modules::Process HotelReferenceSetProcess() {
    using namespace qx::modules;
    RegisterReferenceSet(HotelReferenceSet());
    Process p;
    p.Name = kHotelProcess;
    p.Caption = "Формирование системных справочников гостиницы";
    p.RightCode = 394;
    // Each step is a transaction of its own.
    p.Kind = ProcessKind::Own;
    p.Help = {"Н-р: quaxel " + std::string(kHotelProcess)};
    p.Run = [](ProcessContext& C) {
        TReferenceSetRun run = HotelReferenceSetRun(C.Shop);
        RunReferenceSetInProcess(run, C);
    };
    std::string caption;
    for (const TReferenceSetItem& i : KnownReferenceSetItems())
        if (i.ItemName == kHotelItemName) caption = i.Caption;
    RegisterReferenceSetInstaller({.ItemName = kHotelItemName,
                                   .Caption = caption,
                                   .AnyTableOnly = true,
                                   .Usable = hotelDatabase,
                                   .Install = [](TShop& Shop) {
                                       const Process* process = FindProcess(kHotelProcess);
                                       if (!process) return;
                                       std::string error;
                                       if (!RunProcessByHook(*process, ProcessValues{}, Shop, error)) ShowError(error);
                                   },
                                   .UnusableReason = "в базе нет таблицы HOTEL_HOTELS"});
    return p;
}
