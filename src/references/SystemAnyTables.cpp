/*
 * Writes the definitions of the built-in tables, held in a text catalogue, into the database,
 * along with pick lists, generators, indexes, tables and columns they need. The catalogue is built
 * once and shared, and its hooks look up the ids that differ between databases. A Writer carries
 * one run: it writes a table's definition row, then its fields, with special work for some tables
 * before and after the fields. QuaxelSystemSprInsert handles one named table and
 * CreateSystemAnyTables the standard set; InstallSystemAnyTables offers both to the trade core as
 * services.
 */
#include "references/SystemAnyTables.h"
#include "references/Characteristics.h"

#include "references/ReferenceCatalogueWriter.h"
#include "references/ShopAnyTableSprInfo.h"
#include "references/AnyTableRecords.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csDBQuery.h"
#include "platform/os/NameValue.h"
#include "trade/core/Shop.h"
#include "core/data/qxSqlConnection.h"
#include "platform/os/TextCase.h"
#include "platform/db/SqlText.h"
#include "trade/core/TradeCoreHooks.h"
#include "users/UserAdmin.h"

#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <stdexcept>

// The declaration has to stay outside the unnamed namespace. Inside it, the name would mean a
// separate function local to this source file, and the catalogue text would not be found at
// linking.
const char* SystemAnyTablesCatalogue();

namespace {

bool hasFlag(const std::string& Flags, std::string_view Flag) { return CatalogueHasFlag(Flags, Flag); }

int64_t countOf(TReferenceSetWork& W, const std::string& Sql, const TSqlParamValues& Params = {}) { return W.Count(Sql, Params); }

// Adds one pick list with Status 0 and an empty FieldCode1, under an id taken from the generator.
// A failed insert throws, so a caller that wants to go on has to catch it, as Writer::before does
// for the menu pages.
void insertView(TReferenceSetWork& W, const char* Name, const char* FieldId, const char* FieldName, const char* FieldCode,
                int CodeLength, const char* Table, const char* Order, int IsQuery = 1, const char* Filter = "") {
    const TSqlParamValues p = {{"Id", qx::db::Value(W.Gen().NextId("DefineAnySpr"))},
                               {"Name", qx::db::Value(std::string(Name))},
                               {"FieldId", qx::db::Value(std::string(FieldId))},
                               {"FieldName", qx::db::Value(std::string(FieldName))},
                               {"FieldCode", qx::db::Value(std::string(FieldCode))},
                               {"CodeLength", qx::db::Value(CodeLength)},
                               {"TableName", qx::db::Value(std::string(Table))},
                               {"DefaultOrder", qx::db::Value(std::string(Order))},
                               {"IsQuery", qx::db::Value(IsQuery)},
                               {"FilterText", qx::db::Value(std::string(Filter))}};
    if (!CommonQuery(W.Db(),
                     "INSERT INTO DefineAnySpr (Id, Name, FieldId, FieldName, FieldCode, FieldCode1, CodeLength, "
                     "TableName, DefaultOrder, IsQuery, FilterText, Status) VALUES (:Id, :Name, :FieldId, "
                     ":FieldName, :FieldCode, '', :CodeLength, :TableName, :DefaultOrder, :IsQuery, :FilterText, 0)",
                     p))
        throw std::runtime_error(std::string("Не добавлено описание справочника ") + Name);
}

// The list is known by the beginning of its name in upper case, so one with words added after it
// still counts. With Create false nothing is written. After an insert the search runs again, so
// the caller gets the id by the same rule that the next run will use.
int usersViewId(TReferenceSetWork& W, bool Create) {
    const auto find = [&] {
        return static_cast<int>(countOf(W, "SELECT ID FROM DefineAnySpr WHERE Upper(Name) Like :N ORDER BY Id",
                                        {{"N", qx::db::Value(std::string("ВСЕ ПОЛЬЗОВАТЕЛИ СИСТЕМЫ%"))}}));
    };
    if (find() > 0 || !Create) return find();
    insertView(W, "Все пользователи системы", "Id", "UserName", "Id", 6, "USERS", "UserName", 1,
               "(isGroup=0) or (IsGroup is null)");
    return find();
}

// The first live, unfiltered pick list over the objects of accounting; a
// list with a filter would hide some of them from the documents' pairs.
int typeOpersViewId(TReferenceSetWork& W) {
    // A null Status counts as live and a null filter as empty. A list that is switched off or
    // filtered is passed over, and a plain one is added beside it.
    const auto find = [&] {
        return static_cast<int>(countOf(W, "SELECT ID FROM DefineAnySpr WHERE Upper(TableName) = 'TYPE_OPER' AND "
                                           "COALESCE(Status, 0) >= 0 AND COALESCE(FilterText, '') = '' ORDER BY Id"));
    };
    if (find() > 0) return find();
    insertView(W, "Объекты учета", "Id", "Name", "Code", 50, "TYPE_OPER", "Code", 1, "");
    return find();
}

// Status is not part of this search, so a list that was switched off is found as well and no
// second one is added.
int anyTablesViewId(TReferenceSetWork& W) {
    const auto find = [&] {
        return static_cast<int>(
            countOf(W, "SELECT ID FROM DefineAnySpr WHERE UPPER(TABLENAME) = 'DEFINESPRINANYTABLE' ORDER BY Id"));
    };
    if (find() > 0) return find();
    insertView(W, "Дополнительные справочники", "Id", "NAME", "Id", 7, "DEFINESPRINANYTABLE", "NAME", 1, "");
    return find();
}

// The managers' kind: the setting of warehouse logistics, else a kind named like managers.
int managersKind(TReferenceSetWork& W) {
    // A setting of 0 or less means that no kind was chosen, and the search by name follows.
    // Min(id) settles it when several kinds have the word in their names.
    if (W.Shop.csCommonSetting) {
        const int id =
            W.Shop.csCommonSetting->ReadInteger("СКЛАДСКАЯ_ЛОГИСТИКА", "StoreHouseManagerSpr", 0, "Справочник менеджеров");
        if (id > 0) return id;
    }
    return static_cast<int>(countOf(W, "select Min(id) from definespr where upper(name) like :N",
                                    {{"N", qx::db::Value(std::string("%МЕНЕДЖЕР%"))}}));
}

// Turns an id into the text of a link: 12 gives "12", while 0 or a negative number gives an empty
// text. Thus a failed lookup never becomes a reference to id 0.
std::string idText(int64_t Id) { return Id > 0 ? std::to_string(Id) : std::string(); }

// What the built-in tables name that only the database knows.
TReferenceCatalogueHooks builtInHooks() {
    using W = TReferenceSetWork;
    TReferenceCatalogueHooks h;
    // The lookups run when a name is asked for, not here. USERS and TYPEOPERS only search, whereas
    // USERSMADE, ANYTABLES and TYPEOPERSMADE add the pick list when it is missing. The name used
    // in the catalogue therefore decides whether resolving a value may also write to DefineAnySpr.
    h.Values = {
        {"OWNERS", [](W& w) { return idText(w.Shop.IdTypeSprOfOwners); }},
        {"USERS", [](W& w) { return idText(usersViewId(w, false)); }},
        {"USERSMADE", [](W& w) { return idText(usersViewId(w, true)); }},
        {"ANYTABLES", [](W& w) { return idText(anyTablesViewId(w)); }},
        {"TYPEOPERSMADE", [](W& w) { return idText(typeOpersViewId(w)); }},
        {"FIRSTKIND", [](W& w) { return idText(countOf(w, "select Min(Id) from DefineSpr")); }},
        {"EMPLOYEES",
         [](W& w) {
             return idText(countOf(w, "select Min(Id) from DefineSpr where Upper(Name) = :N",
                                   {{"N", qx::db::Value(std::string("СОТРУДНИКИ"))}}));
         }},
        {"MANAGERS", [](W& w) { return idText(managersKind(w)); }},
        {"MOVES", [](W& w) { return idText(countOf(w, "select Min(Id) from DefineAnySpr where Upper(TableName) = 'MOVES'")); }},
        {"BUHPLANSCHET",
         [](W& w) { return idText(countOf(w, "select Min(Id) from DefineAnySpr where Upper(TableName) = 'BUHPLANSCHET'")); }},
        {"TYPEOPERS",
         [](W& w) {
             return idText(countOf(w, "select Min(Id) from DefineAnySpr where Upper(TableName) = 'TYPE_OPER' and "
                                      "coalesce(FilterText,'') = ''"));
         }},
        // An id of another database is never written in: without the object the line is left out.
        {"TYPEOPER710", [](W& w) { return idText(countOf(w, "select Min(id) from type_oper where code = '710'")); }},
    };
    h.Lines = {{"PRICES", [](W& w) {
                    std::vector<std::string> items{""};
                    // An empty item comes first, so the price names start at position 1: names A
                    // and B give an empty line, A, B.
                    for (const std::string& n : w.Shop.PriceNames) items.push_back(n);
                    return items;
                }}};
    return h;
}

const TReferenceCatalogue& builtInCatalogue() {
    // The catalogue is built at the first use and then stays unchanged, so the table pointers
    // handed out by findTable remain valid. It can serve any business object because the hooks
    // receive the work of the current run as an argument.
    static const TReferenceCatalogue catalogue = [] {
        TReferenceCatalogue c;
        c.Add("SystemAnyTablesCatalogue", SystemAnyTablesCatalogue(), builtInHooks());
        c.Build();
        return c;
    }();
    return catalogue;
}

// The work of one catalogue run on one business object.
class Writer {
public:
    explicit Writer(TShop& Shop) : shop_(Shop), work_(Shop, builtInCatalogue()), db_(Shop.DatabaseName()) {
        // Failures are shown as they come and the run goes on.
        work_.RaiseFieldErrors = false;
        work_.EmptyUnresolvedLinks = true;
    }

    TReferenceSetWork& work() { return work_; }
    TGenId& gen() { return work_.Gen(); }
    int64_t count(const std::string& Sql, const TSqlParamValues& Params = {}) { return work_.Count(Sql, Params); }
    bool tableExists(const std::string& Table) { return work_.TableExists(Table); }
    // The leading :: is needed: the member hides the free function of the same name, and without
    // it the call would look no further than this class.
    int usersViewId(bool Create = false) { return ::usersViewId(work_, Create); }

    // Suits a table whose references are already there. Tables that refer to each other go through
    // createAll, which writes all the definition rows before any fields.
    bool createTable(const TRefSetTable& T) {
        const int id = writeTablePart(T);
        return id > 0 && writeFields(T, id);
    }

    // The definition row alone; its id, 0 when it failed.
    int writeTablePart(const TRefSetTable& T) { return WriteCatalogueTablePart(work_, T); }

    // The fields of a written definition; false when a registration failed.
    bool writeFields(const TRefSetTable& T, int id) {
        // The work before and after is done even when a field fails to register. It also runs
        // again on each later call for the table, so whatever is added to it must bear repeating.
        before(T, id);
        const bool ok = WriteCatalogueFields(work_, T, id);
        after(T, id);
        // Builder failures are reported by the builder and do not stop the run.
        return T.Builder || ok;
    }

    // Work a table needs before its fields are written.
    void before(const TRefSetTable& T, int Id) {
        // Options are words parted by spaces, so a value after gen= or idx= cannot hold a space
        // itself. Words with other beginnings are ignored here; flags such as "virtual" are read
        // elsewhere.
        for (const std::string& o : SplitText(T.Options, ' ')) {
            // Generators and indexes only when the catalogue lacks them; a failure (the table
            // is not there yet) is left for the next run.
            if (o.starts_with("gen=")) {
                const std::string g = o.substr(4);
                if (count("select count(*) from rdb$generators where rdb$generators.rdb$generator_name = :G",
                          {{"G", qx::db::Value(g)}}) == 0)
                    runQuietly("CREATE GENERATOR " + g);
            } else if (o.starts_with("idx=")) {
                // The three parts are index, table and columns: "idx=IX1:DOCS:IDSHOP" becomes
                // CREATE INDEX IX1 ON DOCS (IDSHOP). Any other number of parts is passed over, and
                // so is an index whose table does not exist yet.
                const std::vector<std::string> p = SplitText(o.substr(4), ':');
                if (p.size() == 3 && tableExists(p[1]) &&
                    count("select count(*) from rdb$indices where rdb$indices.rdb$index_name = :I",
                          {{"I", qx::db::Value(p[0])}}) == 0)
                    runQuietly("CREATE INDEX " + p[0] + " ON " + p[1] + " (" + p[2] + ")");
            }
        }
        if (T.Table == "KKM_LIST") {
            // Only the system fields are opened; fields the administrator added stay as they are.
            fieldsOf(Id, "UPDATE DefineSprFields SET IsVisible = 1, Status = 0 WHERE IdTypeSpr = :I AND TableName = "
                         "'ANYTABLE' AND FieldName IN ('NAME', 'NOMERKKM', 'IDSUBJECT', 'KINDKKM', 'FIELDLABELNAME', "
                         "'PRINTLABELNAME', 'PRINTKOLINCHECK', 'ASKCHANGE', 'WRITEINFOTODOC', 'COUNTTITLEROW', "
                         "'TITLETEXT', 'COUNTFOOTROW', 'FOOTTEXT', 'COUNTTITLEROWB', 'TITLETEXTB', 'COUNTFOOTROWB', "
                         "'FOOTTEXTB') AND "
                         "(IsVisible <> 1 OR Status <> 0 OR IsVisible IS NULL OR Status IS NULL)");
        } else if (T.Table == "KKM_SHIFTS") {
            if (count("select count(*) from rdb$generators where rdb$generators.rdb$generator_name = 'KKM_SHIFTS'") == 0)
                CommonQuery(db_, "CREATE GENERATOR KKM_SHIFTS");
        } else if (T.Table == "KKM_PAYLIST") {
            // The pick list is added before the table's fields are written, so a field that refers
            // to it can find it in the same run. Only a live list counts: one with a negative
            // Status does not stop a new one from being added.
            if (count("SELECT COUNT(*) FROM DefineAnySpr WHERE Upper(TableName) = 'LISTSCRIPTS' AND Status >= 0") == 0)
                insertView(work_, "Список скриптов", "Id", "Description", "Name", 50, "LISTSCRIPTS", "Name");
        } else if (T.Table == "USERSCONFIGURATIONS") {
            if (count("SELECT COUNT(*) FROM DefineAnySpr WHERE TableName = 'USERSSHEETSETTING'") == 0) {
                // insertView throws when the row is not added. Caught here, the failure is
                // reported and the fields of the table are still written.
                try {
                    insertView(work_, "Страницы меню", "Id", "Name", "Name", 50, "USERSSHEETSETTING", "Nomer");
                } catch (...) {
                    ReportError("", "QuaxelSystemSprInsert_UsersConfigurations",
                                "Добавление описания справочника: Страницы меню", true);
                }
            }
        }
    }

    // The error text is dropped on purpose. The callers look in the system tables again on each
    // run, so a generator or an index that could not be made is tried again next time.
    void runQuietly(const std::string& Sql) {
        std::string error;
        shop_.ExecSQLWithError(Sql, error);
    }

    // A statement on the field rows of one definition (:I), by the writers'
    // statements, so that what they keep of the other definitions stays; a
    // failure is left unsaid, as a quiet statement's is.
    void fieldsOf(int Id, const std::string& Sql) {
        TqxSqlConnection& conn = ConnectionByName(db_);
        try {
            TShopAnyTableStatements::For(conn).ExecuteOnFields(conn, Id, Sql, {{"I", qx::db::Value(Id)}});
        } catch (...) {
            LogSwallowedError("a statement on the fields of a built-in table's definition");
        }
    }

    // Work a table needs after its fields are written.
    void after(const TRefSetTable& T, int Id) {
        // The rest concerns the shops' definition alone. It compares the stored script and layout
        // with what is needed and posts only a difference, so a repeated run leaves the row
        // untouched.
        if (T.Table != "SHOPS") return;
        TcsQuery q;
        q.SetDatabaseName(db_);
        q.AutoApplyUpdatesOnPost = true;
        q.SetSqlText("SELECT * FROM DefineSprInAnyTable WHERE Id = :Id");
        q.ParamByName("Id")->set(qx::db::Value(Id));
        q.open();
        if (q.isEmpty()) return;
        bool changed = false;
        std::vector<std::string> script =
            q["OnActivateScript"].isNull() ? std::vector<std::string>{} : TextToLines(q["OnActivateScript"].asString());
        if (UpperCaseRus(LinesToText(script)).find("PRINTFORMS.FILTERTEXT") == std::string::npos) {
            // A script of at most one line gets its own begin and end. An empty one becomes begin,
            // the filter line, end; a single line x becomes begin, the filter line, x, end. A
            // longer script is taken to open with begin on its first line, since the filter goes
            // in second place.
            if (script.size() <= 1) {
                script.insert(script.begin(), "begin");
                script.push_back("end");
            }
            script.insert(script.begin() + 1, "PrintForms.FilterText:='Parent=7';");
            changed = true;
        }
        std::vector<std::string> layout =
            q["InterfaceValues"].isNull() ? std::vector<std::string>{} : TextToLines(q["InterfaceValues"].asString());
        bool paged = false;
        // The page count is raised but never lowered: "PAGECOUNT=2" and a bare "PAGECOUNT" become
        // "PAGECOUNT=3", while "PAGECOUNT=5" stays. If there is no such line at all, one is added
        // after the loop.
        for (std::string& l : layout)
            if (qx::os::nameMatches(l, "PAGECOUNT", {.requireEquals = false, .trimName = true})) {
                paged = true;
                if (const qx::os::NameValue nv = qx::os::splitNameValue(l); !nv.hasEquals || toIntSafe(std::string(nv.value)) < 3) {
                    l = "PAGECOUNT=3";
                    changed = true;
                }
            }
        if (!paged) {
            layout.push_back("PAGECOUNT=3");
            changed = true;
        }
        if (changed) {
            q.edit();
            q["OnActivateScript"].setAsString(LinesToText(script));
            q["InterfaceValues"].setAsString(LinesToText(layout));
            q.Post();
        }
        q.close();
        // Moves the field to page 2, which is why the layout above needs pages 0 to 2. The test
        // for page 0 makes this happen once: a field that already stands on another page is left
        // there with its type.
        fieldsOf(Id, "UPDATE DefineSprFields SET PageNumber = 2, FieldType = 11 WHERE PageNumber = 0 AND TableName = "
                     "'ANYTABLE' AND IdTypeSpr = :I AND FieldName = 'LABELCATEGORIES'");
    }

    // The default sections of business analysis and a row per object of
    // accounting, once the physical table exists; its generators at once.
    void initBusinessAnalysisData() {
        // The generators do not depend on the tables and are made even when the method returns
        // below. The inserts into BA_TYPEOPERS take their ids from the generator of that name.
        for (const char* g : {"BA_ENTITIES", "BA_TYPEOPERS"})
            if (count("select count(*) from rdb$generators where rdb$generators.rdb$generator_name = :G",
                      {{"G", qx::db::Value(std::string(g))}}) == 0)
                CommonQuery(db_, std::string("CREATE GENERATOR ") + g);
        // Without both tables there is nothing to fill, and the default rows are left to a later
        // run.
        if (!tableExists("BA_ENTITIES") || !tableExists("BA_TYPEOPERS")) return;
        static const std::pair<const char*, int> kSections[] = {
            {"Поставщики", 1},  {"Покупатели", 1},     {"Наличные", 0},
            {"Безналичные", 0}, {"Товар (Запасы)", 0}, {"Расчеты с персоналом ", 0},
            {"Деньги в пути", 0}, {"Заемные средства", 0}, {"Прочие дебеторы/кредиторы", 1},
            {"Налоги", 1},      {"Фонды (ФОТ)", 1},    {"Основные средства и НМА", 1},
            {"Амортизация ОС", 1}};
        // The section's number is its id and its place in the list plus one, and kRules refers to
        // these numbers. A new section needs the loop's limit raised with it. An id that exists is
        // skipped, so a renamed section keeps its name.
        for (int n = 1; n <= 13; ++n)
            if (count("select count(*) from BA_ENTITIES where id = :N", {{"N", qx::db::Value(n)}}) == 0)
                CommonQuery(db_,
                            "INSERT INTO BA_ENTITIES (ID, NAME, ISDetailed, ISstock, Status) VALUES (:N, :Name, :D, 0, 0)",
                            {{"N", qx::db::Value(n)},
                             {"Name", qx::db::Value(std::string(kSections[n - 1].first))},
                             {"D", qx::db::Value(kSections[n - 1].second)}});
        // The first condition an object meets decides its section.
        static const std::pair<const char*, int> kRules[] = {
            {"HAS_ROW = 0 and code like '60%'", 1}, {"HAS_ROW = 0 and code like '62%'", 2},
            {"HAS_ROW = 0 and code like '50%'", 3}, {"HAS_ROW = 0 and code like '51%'", 4},
            {"HAS_ROW = 0 and code like '01%'", 12}, {"HAS_ROW = 0 and code like '02%'", 13},
            {"HAS_ROW = 1", 5},
            {"HAS_ROW = 0 and (code like '70%' or code like '73%')", 6}, {"HAS_ROW = 0 and code like '57%'", 7},
            {"HAS_ROW = 0 and (code like '66%' or code like '67%')", 8},
            {"HAS_ROW = 0 and (code like '66%' or code like '76%')", 9},
            {"HAS_ROW = 0 and (code like '66%' or code like '68%')", 10},
            {"HAS_ROW = 0 and (code like '66%' or code like '69%')", 11}, {"HAS_ROW = 0", 0}};
        // The order of the rules matters, because "not exists" shuts out an object that already
        // has a row. Code 66.1 with HAS_ROW = 0 gets section 8, so the rules for 9, 10 and 11 no
        // longer take it although they name 66 too. The last rule puts the remaining objects with
        // HAS_ROW = 0 into section 0. Only section 5 keeps the object's shop; the others store 0.
        for (const auto& [condition, section] : kRules)
            CommonQuery(db_,
                        std::string("INSERT INTO BA_TYPEOPERS (ID, IDTYPEOPER, IDEntity, IDSHOP, Status) select "
                                    "gen_id(BA_TYPEOPERS,1), id, :Section, ") +
                            (section == 5 ? "coalesce(idshop, 0)" : "0") + ", 0 from Type_Oper where status = 0 and " +
                            condition + " and not exists (select id from BA_TYPEOPERS b where b.idtypeoper = Type_Oper.id)",
                        {{"Section", qx::db::Value(section)}});
    }

    // Text that is no number, or is too big for an int, gives 0, which the page count check treats
    // as too few pages.
    static int toIntSafe(const std::string& s) {
        try {
            return std::stoi(Trim(s));
        } catch (...) {
            return 0;
        }
    }

private:
    TShop& shop_;
    TReferenceSetWork work_;
    std::string db_;
};

// The first group: each runs only while all before it succeeded.
const char* const kFirstGroup[] = {
    "ZATRAT",      "TAXSLIST",   "LABELTAXS",     "COMMONSPR_NDSRULES", "FILIALLIST",        "SHOPS", "DEFINEDOCWITHSUMMASEB",
    "CALCSUM0PERIOD", "EXPENSESDOCROWS", "EXPENSESDOCS",
    "DEFINESPRATTR", "DEFINEANYSPR", "BUHPLAN",   "BUHBOOKS",           "CURRENCYLIST",      "LABELSKIDKA",
    "DISCOUNTLIST", "ROUNDSCHEME", "SETTINGGROUP", "GRUPMOVES",         "USERSCONFIGURATIONS", "KKM_LIST",
    "KKM_SHIFTS",  "KKM_OPERATIONS", "TYPE_OPER", "KKM_PAYLIST",        "KKM_PAYLISTBYSTATIONS",
    "SKIDKASCALEBYDOCSUM", "SKIDKASCALEBYDOCLIST", "COMMONVARIABLES", "MEDIAFILES", "MEDIAFILERELATIONS",
    "PRETENSIONDECISIONS", "PRETENSIONS", "PRETENSIONROWS"};
// The second group: run whatever the first gave.
const char* const kSecondGroup[] = {
    "EXTRANET_REPORTDIALOGPARAMS", "EXTRANET_REPORTDIALOGS", "EXTRANET_USERS", "EXTRANET_REPORTGROUPS",
    "EXTRANET_REPORTS", "EXTRANET_MODULES", "EXTRANET_ENTITIES", "EXTRANET_USERALLOWREPORTS",
    "EXTRANET_USERALLOWTASKS", "EXTRANET_USERTASKS", "EXTRANET_USERTASKFUNCTIONS", "EXTRANET_USERBYGROUPS",
    "EXTRANET_USERGROUPS", "BA_ENTITIES", "BA_TYPEOPERS", "KKM_CASHER", "MAINADDDOC", "EDLIST", "OFFWORKDAYS", "KARTRESERVES",
    "SCHEDULEDEVENTS", "SMSSCHEDULES", "SMSQUEUE", "DEFINEENUMERATORMV", "DEFINEENUMERATORGVD",
    "DEFINEENUMERATOROUDT", "DEFINEENUMERATOROUKT", "DEFINEENUMERATORSJ", "DEFINEENUMERATOR", "ALCOHOLPARTIESLOGS",
    "ALCOHOLVENDORS", "ALCOHOLCLASSIFIER", "ALCOHOLLABELCODES", "ALCOHOLPARTIES", "HOLIDAYS", "BUHFORMS",
    "BUHFORMSVERSION", "BUHFORMSSETTING", "BUHRECVIZITS", "PREVIEWREPORTLIST", "REPORTPRINTACTION"};

// Tables of one family refer to each other: every definition row is
// written before the fields, so that a reference to a later table is found
// on the first run too.
bool createAll(Writer& W, const std::vector<const TRefSetTable*>& Tables, bool StopAtFailure) {
    // Holds the id of each table at the same position as in Tables; the second loop relies on that
    // to pair them.
    std::vector<int> ids;
    bool ok = true;
    for (const TRefSetTable* t : Tables) {
        const int id = W.writeTablePart(*t);
        if (id <= 0) {
            // When stopping, the loop ends before the failed id is stored. If the third of five
            // tables fails, ids holds two entries and these two still get their fields. Without
            // stopping, the failed id is stored as well, which keeps the positions in step, and
            // the second loop skips it.
            ok = false;
            if (StopAtFailure) break;
        }
        ids.push_back(id);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] <= 0) continue;
        if (!W.writeFields(*Tables[i], ids[i])) {
            ok = false;
            if (StopAtFailure) break;
        }
    }
    return ok;
}

// Gives null for a name that the catalogue does not have.
const TRefSetTable* findTable(std::string_view Name) { return builtInCatalogue().FindTable(Name); }

} // namespace

// Makes sure that a table has a system definition and returns its id, or 0 after a reported
// failure. For an existing definition only the caption and the setting group are brought up to
// date; the code and name fields and the page count are used for a new one alone.
int InsertTableInfo(TShop& Shop, std::string_view Caption, std::string_view TableName, std::string_view CodeField,
                    std::string_view NameField, int PageCount, int IdSettingGroup) {
    try {
        const std::string db = Shop.Connection().Name();
        TcsQuery q;
        q.SetDatabaseName(db);
        q.AutoApplyUpdatesOnPost = true;
        q.SetSqlText("SELECT * FROM DefineSprInAnyTable WHERE TableName = :TableName ORDER BY Id");
        // The name is searched and stored in upper case, so a second call finds the row whatever
        // case the caller uses.
        q.ParamByName("TableName")->set(qx::db::Value(UpperCaseRus(TableName)));
        q.open();
        if (q.isEmpty()) {
            TGenId own;
            // Stands in when the business object has no generator of its own. It lives to the end
            // of this block, so the reference below stays valid while the id is taken.
            own.DataBaseName = db;
            TGenId& gen = Shop.GenId ? *Shop.GenId : own;
            q.append();
            // The flags are written as 0 rather than left null, so that later comparisons with 0
            // see them. Status 0 makes the definition live for the queries here that ask for
            // Status >= 0.
            for (const char* c : {"IsVirtual", "HideInMenu", "IsRestrictAdd", "IsRestrictEdit", "IsRestrictDelete",
                                  "UsePacketInput", "PIUseSpace", "PIUseSecondSpace", "Status"})
                q[c].setAsInteger(0);
            q["Id"].setAsInteger(gen.NextId("DefineSprInAnyTable"));
            q["IsSystem"].setAsInteger(1);
            q["TableName"].setAsString(UpperCaseRus(TableName));
            q["Name"].setAsString(Caption);
            q["FieldName"].setAsString(UpperCaseRus(NameField));
            q["FieldCode"].setAsString(UpperCaseRus(CodeField));
            q["IdSettingGroup"].setAsInteger(IdSettingGroup);
            q["ImportDoInsertRecord"].setAsInteger(1);
            q["ImportDoUpdateRecord"].setAsInteger(1);
            if (PageCount > 0) q["InterfaceValues"].setAsString("PAGECOUNT=" + std::to_string(PageCount));
            q.Post();
            // A link to this table looked up in vain before is looked up again.
            TShopAnyTableStatements::WroteDefinition(UpperCaseRus(TableName), "");
        } else {
            // A group of 0 means that the caller names none, and the stored one is kept. With
            // group 4 stored, passing 0 changes nothing and passing 6 writes 6. Nothing is posted
            // when both values already agree.
            const bool group = IdSettingGroup > 0 && q["IdSettingGroup"].asInteger() != IdSettingGroup;
            const bool caption = (q["Name"].isNull() ? std::string() : q["Name"].asString()) != Caption;
            if (group || caption) {
                q.edit();
                if (group) q["IdSettingGroup"].setAsInteger(IdSettingGroup);
                if (caption) q["Name"].setAsString(Caption);
                q.Post();
            }
        }
        // Read before the query is closed, while it still stands on the row found or just added.
        const int id = q["Id"].asInteger();
        q.close();
        return id;
    } catch (...) {
        ReportError("", "InsertTableInfo", std::string(TableName), false);
        return 0;
    }
}

// The names come in the order of the catalogue, and they include tables outside the two groups,
// such as SPR_HISTORY.
std::vector<std::string> SystemAnyTableNames() {
    std::vector<std::string> names;
    for (const TRefSetTable& t : builtInCatalogue().Tables()) names.push_back(t.Table);
    return names;
}

namespace {

// A table made on the spot gets its rows' table too: the list opens on it at
// once, without the whole schema check of the full set.
bool makeMissingTable(TShop& Shop, const std::string& Table) {
    // A table without any columns in the database catalogue counts as missing. Its definition must
    // be written by then, because the CREATE statement is built from the definition's id; without
    // one the result is false.
    if (!CatalogueFields(Shop.Connection(), Table).empty()) return true;
    const int id = GetAnyTableIdTypeSpr(Table);
    if (id <= 0) return false;
    std::vector<std::string> lines;
    Shop.BuildCreateTableSQL(lines, "ANYTABLE", id, false, Table);
    std::string sql;
    for (const std::string& l : lines) sql += l + "\n";
    std::string error;
    if (Shop.ExecSQLWithError(sql, error)) return true;
    WriteErrorLog("QuaxelSystemSprInsert " + Table + ": " + error);
    return false;
}

// The columns a table's definition names that the table lacks, added.
bool addMissingColumns(TShop& Shop, const std::string& Table) {
    const int id = GetAnyTableIdTypeSpr(Table);
    if (id <= 0) return false;
    TqxSqlConnection& conn = Shop.Connection();
    // Names from both sides are put in upper case before they are compared, so a column is not
    // added twice because of its spelling.
    std::set<std::string> have;
    for (const TCatalogueField& f : CatalogueFields(conn, Table)) have.insert(qx::os::upperLatin(f.Name));
    const TSelectedRows fields =
        SelectRows(conn.Name(),
                   "SELECT FieldName, FieldType, FieldLength, IsUnique, Is_Always FROM DefineSprFields WHERE "
                   "IdTypeSpr = :I AND TableName = 'ANYTABLE' AND Status >= 0 AND (IsVirtual = 0 OR IsVirtual IS "
                   "NULL) AND COALESCE(AdditionTableName, '') = ''",
                   {{"I", qx::db::Value(id)}});
    bool added = false;
    for (const auto& row : fields.Rows) {
        const std::string name = qx::os::upperLatin(Trim(row[0].isNull() ? std::string() : row[0].asString()));
        const int type = row[1].isNull() ? 0 : int(row[1].asInt64());
        // Passed over are nameless fields, columns the table already has, types 12 and 13, and
        // names that are not plain identifiers. The last test matters because the name becomes
        // part of the statement's text and cannot be bound as a parameter.
        if (name.empty() || have.count(name) || type == 12 || type == 13 || !qx::db::isPlainIdentifier(name)) continue;
        std::string sqlType;
        TShop::GetFieldSQLType(type, RemoveChars(row[2].isNull() ? std::string() : row[2].asString(), "-"), sqlType,
                               row[3].isNull() ? 0 : int(row[3].asInt64()), row[4].isNull() ? 0 : int(row[4].asInt64()));
        // A type without an SQL counterpart has no column to add, and the loop goes on with the
        // next field.
        if (sqlType.empty()) continue;
        const int dialect = conn.Attachment().dialect();
        std::string error;
        if (!Shop.ExecSQLWithError("ALTER TABLE " + qx::db::sqlIdentifier(Table, dialect) + " ADD " +
                                       qx::db::sqlIdentifier(name, dialect) + " " + sqlType,
                                   error)) {
            WriteErrorLog("QuaxelSystemSprInsert " + Table + "." + name + ": " + error);
            return false;
        }
        added = true;
    }
    if (added) Shop.ClearFieldLengthCache(Table);
    return true;
}

} // namespace

bool QuaxelSystemSprInsert(TShop& Shop, std::string_view TableName) {
    const TRefSetTable* t = findTable(TableName);
    if (!t) return false;
    Writer w(Shop);
    // A reference into a table of the catalogue needs that table first.
    if (t->Table == "BUHBOOKS" && !w.createTable(*findTable("BUHPLAN"))) return false;
    // This table needs the other one complete, its definition and its rows' table, whereas for
    // BUHBOOKS above the definition of BUHPLAN is enough.
    if (t->Table == "SKIDKASCALEBYDOCLIST" &&
        (!w.createTable(*findTable("SKIDKASCALEBYDOCSUM")) || !makeMissingTable(Shop, "SKIDKASCALEBYDOCSUM")))
        return false;
    // Both facts have to be taken before createTable, which writes the definition and would make
    // existed true every time. Together they tell the cases apart: a table older than its
    // definition gets missing columns, and any new definition that is neither hidden nor virtual
    // leads to a rebuilt rights tree.
    const bool existed = GetAnyTableIdTypeSpr(t->Table) > 0;
    const bool tableThere = !CatalogueFields(Shop.Connection(), t->Table).empty();
    if (!w.createTable(*t)) return false;
    // A virtual table gets its definition only, with no table for its rows.
    if (!hasFlag(t->Options, "virtual") && !makeMissingTable(Shop, t->Table)) return false;
    // A table the schema made before its definition (the costs) gets the
    // columns the definition names.
    if (!existed && tableThere && !addMissingColumns(Shop, t->Table)) return false;
    // A table made on the spot (the units a goods card asks for) is a section
    // from now on: the rights tree takes it in at once, and with it the
    // administrator, so that its lists offer to add records.
    if (!existed && !hasFlag(t->Options, "hide") && !hasFlag(t->Options, "virtual")) RebuildRightsTree();
    return true;
}

bool QuaxelSystemSprInsert(TReferenceSetWork& Work, std::string_view TableName, bool WithMarks) {
    const TRefSetTable* t = findTable(TableName);
    if (!t) return false;
    Writer w(Work.Shop);
    TReferenceSetWork& own = w.work();
    // With marks, the run takes over the caller's permissions to insert and update and does not
    // empty links it cannot resolve. Otherwise the Writer's own settings hold. The handling of
    // field errors follows the caller in both cases.
    if (WithMarks) {
        own.CanInsert = Work.CanInsert;
        own.CanUpdate = Work.CanUpdate;
        own.EmptyUnresolvedLinks = false;
    }
    own.RaiseFieldErrors = Work.RaiseFieldErrors;
    const int id = w.writeTablePart(*t);
    // No id is not always a failure. If the run may not insert, or the definition exists already,
    // the table counts as done without its fields being written.
    const bool ok = id > 0 ? w.writeFields(*t, id) : !own.CanInsert || GetAnyTableIdTypeSpr(t->Table) > 0;
    // Links of the built-in catalogue: the caller's second pass cannot look them up itself.
    if (own.UnresolvedLink || !own.UnresolvedRefs.empty()) Work.UnresolvedLink = true;
    return ok;
}

std::function<void(TShop& Shop)>& DocChainDefinitionsHook() {
    // The hook is empty until someone assigns to the returned reference, and CreateSystemAnyTables
    // then skips the step. As a local static it is made at the first call, so it can be set at any
    // time during start-up.
    static std::function<void(TShop& Shop)> hook;
    return hook;
}

bool CreateSystemAnyTables(TShop& Shop, bool ShowResult) {
    auto definitions = [&Shop] {
        return SelectOneValue(Shop.DatabaseName(), "SELECT COUNT(*) FROM DefineSprInAnyTable", {}).asInt64();
    };
    const int64_t before = definitions();
    Writer w(Shop);
    std::vector<const TRefSetTable*> first, second;
    // createAll uses the pointers without testing them, so each name in the two groups must have
    // its table in the catalogue.
    for (const char* name : kFirstGroup) first.push_back(findTable(name));
    for (const char* name : kSecondGroup) second.push_back(findTable(name));
    // The users' pick list the cashiers' list makes is named by the register
    // shifts of the first group too: made first, a second run changes nothing.
    w.usersViewId(true);
    // Only the first group decides the result. The second runs even after a failure in the first,
    // goes on past its own failures, and does not change ok.
    const bool ok = createAll(w, first, true);
    createAll(w, second, false);
    w.initBusinessAnalysisData();
    const std::vector<std::string> findings = Shop.CheckFieldsSettingLines(true);
    if (ShowResult) {
        // What was made first, then what the structure check found.
        const int64_t added = std::max<int64_t>(0, definitions() - before);
        // The number of new ones is the growth of the definitions' table during the run. The
        // groups hold 76 tables, so 3 added rows are shown as 76 in all, 3 new and 73 already
        // there.
        const std::string made = "Сформированы записи системных справочников: " +
                                 std::to_string(first.size() + second.size()) + " (новых: " + std::to_string(added) +
                                 ", уже были: " + std::to_string(int64_t(first.size() + second.size()) - added) + ").";
        if (findings.empty()) {
            ShowInfo(made + "\rПроверка структуры справочников: ошибок не найдено.");
        } else {
            std::vector<std::string> lines{made, "Диагностика настройки справочников (соответствие типов и наличие "
                                                 "полей в таблицах):"};
            lines.insert(lines.end(), findings.begin(), findings.end());
            ShowInfoMemo(lines, "Формирование записей по системным справочникам");
        }
    }
    if (Shop.ShopDocChain && DocChainDefinitionsHook()) DocChainDefinitionsHook()(Shop);
    // The history of merged references is kept only while its protocol is on.
    if (Shop.csCommonSetting &&
        Shop.csCommonSetting->ReadBool("ПРОТОКОЛЫ", "DOPROTOKOLABELUNION", false,
                                       "Вести протокол объединения номенклатуры")) {
        // This definition is written after the structure check above, so the check runs once more
        // to take it in. It is skipped when the definition could not be written.
        if (w.createTable(*findTable("SPR_HISTORY"))) Shop.CheckFieldsSetting(true, false);
    }
    return ok;
}

void InstallSystemAnyTables() {
    TTradeCoreServices& s = TradeCoreServices();
    s.RestoreSystemSprDescriptions = [] {
        // MainShop is tested when a service is called, not when it is installed. The services may
        // therefore be set up before a business object is open; until then they return false.
        if (!MainShop) return false;
        // The characteristics' tables are one more step of the standard set;
        // the catalogue's schema check then makes what their definitions need.
        InstallPropertyTables(*MainShop, false);
        return CreateSystemAnyTables(*MainShop, false);
    };
    s.InstallShopsSprDescription = [] { return MainShop && QuaxelSystemSprInsert(*MainShop, "SHOPS"); };
    s.InstallSystemSpr = [](const std::string& Table) { return MainShop && QuaxelSystemSprInsert(*MainShop, Table); };
    s.InstallNdsRulesSprDescription = [] { return MainShop && QuaxelSystemSprInsert(*MainShop, "COMMONSPR_NDSRULES"); };
    s.InstallUsersConfigurationsSprDescription = [] {
        return MainShop && QuaxelSystemSprInsert(*MainShop, "USERSCONFIGURATIONS");
    };
}
