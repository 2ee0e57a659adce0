// One-time upgrade tasks. The upgrade scripts of a new version leave key
// words in SpecialNotes; at the next full start the task of every key word
// runs and its key word is removed when the work is done. A task whose work
// could not be done (the question was answered no, a procedure is missing,
// a subsystem is not installed) keeps its key word and runs again at the
// next start.

#include "trade/core/Shop.h"
#include "trade/core/OptionLines.h"
#include "trade/core/ShopColumns.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/SqlText.h"
#include "trade/core/ShopScreen.h"

#include <charconv>
#include <set>

using namespace shopcolumns;

namespace {

using Params = std::vector<std::pair<std::string, qx::db::Value>>;

// How the restatement finds the text shown for the current value.
enum class TRestatedText {
    ChoiceItem,        // the item of the choices at the value
    ChoiceItemUpTo3,   // the item at the smaller of the value and 3
    UseItem,           // always "Использовать"
    MovesName,         // the name of the kind of movement
    TypeOperName,      // the name of the object of accounting
    DefineSprName,     // the name of the analytic reference
    NotRead,           // the value is not read; the text is empty
};

// A setting whose description a task writes anew: its kind, caption and
// choices (or table spec), and the default it is created with when missing.
struct TRestatedSetting {
    const char* Task;
    const char* Section;
    const char* VarName;
    int VarType;
    const char* VarNote;
    const char* VarInfo;
    int Default;
    TRestatedText Text;
    const char* CreateCaption = nullptr;  // when created; VarNote when null
    const char* ReadChoices = nullptr;    // read against these; VarInfo when null
    bool CrSeparated = false;             // items apart by CR only, nothing after the last
    int TShopSettingValues::*DefaultMember = nullptr;
};

constexpr const char* kMovesIn = "TableName=Moves;FieldId=Id;FieldName=Name;OrderBy=Nomer;FilterText=TypeMove='+'";
constexpr const char* kMovesOut = "TableName=Moves;FieldId=Id;FieldName=Name;OrderBy=Nomer;FilterText=TypeMove='-'";
constexpr const char* kTypeOper = "TableName=Type_oper;FieldId=Id;FieldName=Name";
constexpr const char* kMovesActive = "TableName=Moves;FieldId=Id;FieldName=Name;OrderBy=Nomer;FilterText=Status>=0";
constexpr const char* kUniqueChoices =
    "Не уникален;Предупреждение;Уникален-Обязателен для ввода;Уникален-Может быть пуст";

using T = TRestatedText;
const TRestatedSetting kRestated[] = {
    {"COMMONSETTING2305", "ОСНОВНАЯ_НАСТРОЙКА", "REDKOL", 6, "Красные остатки", "Разрешены;Предупреждение;Запрет", 0,
     T::ChoiceItem},
    {"COMMONSETTING2305", "КАРТОТЕКА", "CENAINKART", 6, "Цена в картотеке",
     "Учетная цена;Цена последнего прихода;Не заполнять;Цена из прайса", 0, T::ChoiceItemUpTo3},
    {"COMMONSETTING2305", "НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "TYPE_DATASET", 6, "Метод отображения справочника на экране",
     "TcsTable;TcsQuery", 0, T::ChoiceItem, "Отображение справочника на экране"},
    {"COMMONSETTING2305", "НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "MAKE_LABEL_CODE", 6, "Способ формирования локального кода",
     "Не формировать;Таблица;GenID", 1, T::ChoiceItem},
    {"COMMONSETTING2305", "ШТРИХКОД", "UNIQUE", 6, "Уникальность", "Не уникален;Предупреждение;Запрет", 0,
     T::ChoiceItem, nullptr, kUniqueChoices},
    {"COMMONSETTING061009", "ШТРИХКОД", "UNIQUE", 6, "Уникальность", kUniqueChoices, 0, T::ChoiceItem},
    {"COMMONSETTING2405", "ПЕРЕСОРТИЦА", "IDMOVESIN", 7, "Вид движение для оприходования ТМЦ", kMovesIn, 0,
     T::MovesName},
    {"COMMONSETTING2405", "ПЕРЕСОРТИЦА", "IDMOVESOUT", 7, "Вид движение для списания ТМЦ", kMovesOut, 0, T::MovesName},
    {"COMMONSETTING2405", "ПЕРЕСОРТИЦА", "IDOPERIN", 7, "Объект учета для оприходования ТМЦ", kTypeOper, 0,
     T::TypeOperName},
    {"COMMONSETTING2405", "ПЕРЕСОРТИЦА", "IDOPEROUT", 7, "Объект учета для списания ТМЦ", kTypeOper, 0,
     T::TypeOperName},
    {"COMMONSETTING2405", "КАРТОТЕКА", "IDSPRIN", 7, "Справочник 'Поставщики' для ввода начальных остатков",
     "TableName=DefineSpr;FieldName=Name;FieldId=Id", 0, T::DefineSprName, nullptr, nullptr, false,
     &TShopSettingValues::IdSprIn},
    {"COMMONSETTING2405", "РЕВИЗИЯ", "ID_MOVES_IN", 7, "Вид движения документов оприходования ТМЦ", kMovesIn, 0,
     T::MovesName},
    {"COMMONSETTING2405", "РЕВИЗИЯ", "ID_MOVES_OUT", 7, "Вид движения документов списания ТМЦ", kMovesOut, 0,
     T::MovesName},
    {"COMMONSETTING2405", "РЕВИЗИЯ", "ID_OPER_IN", 7, "Объект учета документов оприходования ТМЦ", kTypeOper, 0,
     T::TypeOperName},
    {"COMMONSETTING2405", "РЕВИЗИЯ", "ID_OPER_OUT", 7, "Объект учета документов списания ТМЦ", kTypeOper, 0,
     T::TypeOperName},
    // The choices of CENAINCENNICPRINT go on with the names of the price columns.
    {"CENAINCENNICPRINT", "ПЕЧАТЬ_ЦЕННИКОВ", "CENAINCENNICPRINT", 6, "Показывать цену: ",
     "Учетная цена;Цена последнего прихода;Не заполнять", 0, T::ChoiceItem, "Показывать цену"},
    {"USEBARCODE_20112001", "ШТРИХКОД", "USEBARCODE", 6, "Использование штрих-кода", "Не использовать;Использовать", 1,
     T::UseItem},
    {"PLATBANK_15122001", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "IDOPERS", 8, "Перечень объектов учета <Банк>",
     "TableName=Type_oper;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code", 0, T::NotRead, nullptr,
     nullptr, true},
    {"COMMONSETTING1612", "ПРОИЗВОДСТВО", "IDTYPEOPERCOSTING", 7, "Объект учета <Затраты>",
     "TableName=Type_oper;FieldId=Id;FieldCode=Code;FieldName=Name;FilterText=(Status>=0) and (Type_spr>0)", 0,
     T::TypeOperName},
    {"COMMONSETTING1612", "ПРОИЗВОДСТВО", "IDMOVESOUTFACTORY", 7, "Вид движения <Списание в производство>",
     kMovesActive, 0, T::MovesName},
    {"COMMONSETTING1612", "ПРОИЗВОДСТВО", "IDMOVESINFACTORY", 8, "Виды движения <Приход из производства>",
     kMovesActive, 0, T::NotRead},
};

// Choices and table specs are stored one item a line.
std::string storedInfo(std::string_view Items, bool CrSeparated) {
    const std::vector<std::string> items = SplitText(Items, ';');
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (CrSeparated) text += (i ? "\r" : "") + items[i];
        else text += items[i] + "\r\n";
    }
    return text;
}

std::string itemAt(std::string_view Items, int Index) {
    const std::vector<std::string> items = SplitText(Items, ';');
    return Index >= 0 && Index < static_cast<int>(items.size()) ? items[static_cast<size_t>(Index)] : std::string();
}

// An integer of a text; nothing when the text is not one.
std::optional<int64_t> versionIntegerOf(std::string_view Text) {
    const std::string t = Trim(Text);
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

// The kinds of movement whose quick input the menu pages call for: a menu
// code 1NNN1 names the kind with rights id NNN (its first three digits), a
// code 1NNNN2 the one with its first four digits.
int rightsIdOfMenuCode(int64_t Code) {
    const std::string digits = std::to_string(Code);
    switch (digits.back()) {
    case '1': return std::stoi(digits.substr(0, 3));
    case '2': return std::stoi(digits.substr(0, 4));
    default: return 0;
    }
}

class TNewVersionTasks {
public:
    TNewVersionTasks(TShop& Shop, TShopWait& Wait) : shop_(Shop), wait_(Wait), conn_(Shop.Connection()) {}

    // Runs the task of a key word; false when its key word is to stay.
    // Key words of no task are left alone (nullopt).
    std::optional<bool> Run(const std::string& Key);

private:
    TcsCommonSetting& settings() {
        if (!shop_.csCommonSetting) throw std::logic_error("Нет хранилища общих параметров");
        return *shop_.csCommonSetting;
    }
    void restate(const char* Task, std::string_view ExtraChoices = {});
    void restate(const TRestatedSetting& S, std::string_view ExtraChoices);
    bool resortSection();
    bool priceLists();
    bool procedureCheck();
    bool useKKM();
    bool useKKM2();
    bool anyTables();
    bool systemReports();
    bool quickInput();
    bool secondPrice();
    bool run(const std::function<bool()>& Work) { return Work && Work(); }
    int readUseKKM(int Default) {
        return settings().ReadChoice("ОБОРУДОВАНИЕ", "UseKKM", "Не использовать;Использовать", Default,
                                     "Связь с ККМ");
    }
    TSelectedRows rows(const std::string& Sql, const Params& P = {}) {
        TcsViewQuery q;
        q.SetSQLConnection(&conn_);
        q.SetSQL(Sql);
        q.SetParams(P);
        return OpenRows(q);
    }
    void reloadSettingsCache() {
        if (settings().CacheLoaded) settings().LoadCache();
    }

    TShop& shop_;
    TShopWait& wait_;
    TqxSqlConnection& conn_;
};

void TNewVersionTasks::restate(const char* Task, std::string_view ExtraChoices) {
    wait_.ShowMessage("Восстановление значений списка для CommonSetting");
    for (const TRestatedSetting& s : kRestated)
        if (std::string_view(s.Task) == Task) restate(s, ExtraChoices);
}

void TNewVersionTasks::restate(const TRestatedSetting& S, std::string_view ExtraChoices) {
    const std::string choices = std::string(S.VarInfo) + std::string(ExtraChoices);
    const std::string caption = S.CreateCaption ? S.CreateCaption : S.VarNote;
    const int def = S.DefaultMember ? shop_.*S.DefaultMember : S.Default;
    std::string text;
    if (S.Text != T::NotRead) {
        const int value = S.VarType == 7 ? settings().ReadTableValue(S.Section, S.VarName, choices, def, caption)
                                         : settings().ReadChoice(S.Section, S.VarName,
                                                                 S.ReadChoices ? S.ReadChoices : choices, def, caption);
        switch (S.Text) {
        case T::ChoiceItem: text = itemAt(choices, value); break;
        case T::ChoiceItemUpTo3: text = itemAt(choices, std::min(value, 3)); break;
        case T::UseItem: text = "Использовать"; break;
        case T::MovesName:
            if (value > 0) {
                Moves m;
                shop_.ReadMoves(value, m);
                text = m.Name;
            }
            break;
        case T::TypeOperName:
            if (value > 0) {
                Opers o;
                shop_.ReadOpers(value, o);
                text = Trim(o.Name);
            }
            break;
        case T::DefineSprName:
            text = TrimRight(asText(SelectOneValue(conn_.Name(), "SELECT Name FROM DefineSpr WHERE Id = :Id",
                                                   {{"Id", qx::db::Value(value)}})));
            break;
        case T::NotRead: break;
        }
    }
    shop_.ExecSQL("UPDATE CommonSetting SET VarInfo = :VarInfo, VarNote = :VarNote, \n"
                  " VarText = :VarText, VarType = :VarType \nWHERE Section = :Section AND VarName = :VarName",
                  {{"VarInfo", qx::db::Value(storedInfo(choices, S.CrSeparated))},
                   {"VarNote", qx::db::Value(S.VarNote)},
                   {"VarText", qx::db::Value(text)},
                   {"VarType", qx::db::Value(S.VarType)},
                   {"Section", qx::db::Value(UpperCaseRus(S.Section))},
                   {"VarName", qx::db::Value(UpperCaseRus(S.VarName))}});
}

bool TNewVersionTasks::resortSection() {
    ShowInfo("Внимание !!! Сейчас будет запущен режим заполнения поля 'IDTYPESECTION' в базе 'RESORTHEADER'");
    const TSelectedRows r = rows("SELECT * FROM Type_oper WHERE has_row = 1 and IdShop = :CodeShop ORDER BY Code",
                                 {{"CodeShop", qx::db::Value(shop_.CodeShop)}});
    const int section = r.Empty() ? 0 : asInt(r.Field(0, "Id"));
    wait_.ShowMessage("Заполнение поля 'IDTYPESECTION' в базе 'RESORTHEADER'");
    if (shop_.ExecSQL("UPDATE ResortHeader SET IdTypeSection = :IdTypeSection WHERE  IdTypeSection = 0 OR "
                      "IdTypeSection IS NULL",
                      {{"IdTypeSection", qx::db::Value(section)}}))
        return true;
    wait_.HideMessage();
    ShowError("Ошибка при выполнении запроса");
    return false;
}

bool TNewVersionTasks::priceLists() {
    const std::string pattern = "ПРАЙС" + shop_.LikeSymbol;
    const std::string select = "SELECT * FROM CommonSetting WHERE Section LIKE :Section \n"
                               " AND VarName = :VarName AND VarType = :VarType";
    // The currency of a price column was a code; it becomes the id of the currency.
    const TSelectedRows currencies = rows(select, {{"Section", qx::db::Value(pattern)},
                                                   {"VarName", qx::db::Value("CURRENCY")},
                                                   {"VarType", qx::db::Value(1)}});
    for (size_t i = 0; i < currencies.Rows.size(); ++i) {
        const std::string code = asText(currencies.Field(i, "VarValue"));
        if (IsEmptyStr(code)) continue;
        const int id = asInt(SelectOneValue(conn_.Name(), "SELECT Id FROM CurrencyList WHERE Code = :Code",
                                            {{"Code", qx::db::Value(code)}}));
        settings().ReadTableValue(asText(currencies.Field(i, "Section")), "IDCURRENCY",
                                  "TableName=CurrencyList;FieldId=Id;FieldCode=Code;FieldName=Name", id, "Прайс");
    }
    // The rounding of a price column was a number of digits; it becomes a choice.
    const std::string rounding = "До целых;До десятых;До сотых;До тысячных;До 0.0001;До 0.00001";
    const TSelectedRows rounds = rows(select, {{"Section", qx::db::Value(pattern)},
                                               {"VarName", qx::db::Value("ROUND")},
                                               {"VarType", qx::db::Value(2)}});
    for (size_t i = 0; i < rounds.Rows.size(); ++i) {
        int value = static_cast<int>(versionIntegerOf(asText(rounds.Field(i, "VarValue"))).value_or(0));
        if (value < 0 || value > 5) value = 2;
        shop_.ExecSQL("UPDATE CommonSetting SET VarInfo = :VarInfo, VarNote = :VarNote, \n"
                      " VarText = :VarText, VarType = :VarType, VarValue = :VarValue \n"
                      "WHERE Section = :Section AND VarName = :VarName",
                      {{"VarInfo", qx::db::Value(storedInfo(rounding, false))},
                       {"VarNote", rounds.Field(i, "VarNote")},
                       {"VarText", qx::db::Value(itemAt(rounding, value))},
                       {"VarType", qx::db::Value(6)},
                       {"VarValue", qx::db::Value(std::to_string(value))},
                       {"Section", rounds.Field(i, "Section")},
                       {"VarName", rounds.Field(i, "VarName")}});
    }
    reloadSettingsCache();
    return true;
}

bool TNewVersionTasks::procedureCheck() {
    // The card index is then kept by a stored procedure that the upgrade
    // scripts cannot always add.
    const int64_t count = SelectOneValue(conn_.Name(),
                                         "select Count(*) as Cnt from rdb$procedures \n"
                                         "where  rdb$procedure_name = :ProcName",
                                         {{"ProcName", qx::db::Value("CHECKKOLTEKINKARTBYDOC")}})
                              .asInt64();
    if (count == 1) return true;
    ShowInfo("Для правильной работы настройки 'Использовать хранимые процедуры' \rнеобходимо добавить в базу "
             "процедуру 'CHECKKOLTEKINKARTBYDOC'. \rТекст процедуры находится в файле StoredProc.IB ( в каталоге "
             "Upgrade)");
    return false;
}

bool TNewVersionTasks::useKKM() {
    const int64_t ports = SelectOneValue(conn_.Name(),
                                         "SELECT COUNT(*) FROM CommonSetting WHERE Section LIKE :Section AND "
                                         "VarName = :VarName AND VarValue = :VarValue",
                                         {{"Section", qx::db::Value("ККМ_%")},
                                          {"VarName", qx::db::Value("NPORT")},
                                          {"VarValue", qx::db::Value("1")}})
                              .asInt64();
    if (ports > 0) shop_.UseKKM = readUseKKM(1) > 0;
    CommonQuery(conn_.Name(), "UPDATE CommonSetting SET VarValue = :VarValue WHERE Section = :Section AND VarName = "
                              ":VarName",
                {{"VarValue", qx::db::Value("1")},
                 {"Section", qx::db::Value("ОБОРУДОВАНИЕ")},
                 {"VarName", qx::db::Value("USEKKM")}});
    reloadSettingsCache();
    return true;
}

bool TNewVersionTasks::useKKM2() {
    shop_.UseKKM = readUseKKM(1) > 0;
    CommonQuery(conn_.Name(), "DELETE FROM CommonSetting WHERE Section = :Section AND VarName = :VarName",
                {{"Section", qx::db::Value("ОБОРУДОВАНИЕ")}, {"VarName", qx::db::Value("USEKKM")}});
    reloadSettingsCache();
    // Created anew, with the current value as its default.
    readUseKKM(shop_.UseKKM ? 1 : 0);
    return true;
}

bool TNewVersionTasks::anyTables() {
    wait_.ShowMessage("Обработка произвольных справочников");
    const TSelectedRows defs = rows("SELECT * FROM definesprinanytable WHERE IsVirtual=0 or IsVirtual is null ");
    for (size_t i = 0; i < defs.Rows.size(); ++i) {
        try {
            const std::string table = CheckedTableName(conn_, asText(defs.Field(i, "TableName")));
            std::set<std::string> columns;
            for (const TCatalogueField& f : CatalogueFields(conn_, UpperCaseRus(Trim(asText(defs.Field(i, "TableName"))))))
                columns.insert(f.Name);
            for (const auto& [name, column] : std::initializer_list<std::pair<const char*, const char*>>{
                     {"STATUS", "Status Integer"}, {"RECORDCOLOR", "RecordColor VarChar(20)"},
                     {"RECORDFONT", "RecordFont VarChar(20)"}})
                if (!columns.count(name)) shop_.ExecSQL("ALTER TABLE " + table + " ADD " + column);
            shop_.ClearFieldLengthCache(table);
        } catch (...) {
            // A table that cannot be examined is left as it is.
        }
    }
    return true;
}

bool TNewVersionTasks::systemReports() {
    wait_.ShowMessage("Обработка системных отчетов");
    TGenId& gen = shop_.idGenerator();
    // A new row of the list of reports: zero in every numeric field it does not name.
    auto append = [&](int parent, const std::string& name, const std::string& fileName) {
        TcsQuery q;
        q.SetDatabaseName(conn_.Name());
        q.AutoApplyUpdatesOnPost = true;
        q.SetSqlText("SELECT * FROM ListReports WHERE Id = :Id");
        q.ParamByName("Id")->set(qx::db::Value(-1));
        q.open();
        q.append();
        for (int i = 0; i < q.fieldCount(); ++i)
            if (qx::db::isNumericType(q.field(i).type())) q.field(i).setAsInteger(0);
        const int id = gen.NextId("ListReports");
        q["Id"].setAsInteger(id);
        q["Parent"].setAsInteger(parent);
        q["Name"].setAsString(name);
        q["FileName"].setAsString(fileName);
        q.Post();
        q.close();
        return id;
    };
    const TSelectedRows folder = rows("select * from ListReports where \nUpper(Name) = :ReportName \n"
                                      "AND Parent = 0 and FileName = '' ",
                                      {{"ReportName", qx::db::Value("СИСТЕМНЫЕ ОТЧЕТЫ")}});
    const int parent = folder.Empty() ? append(0, "Системные отчеты", "") : asInt(folder.Field(0, "ID"));
    for (const char* file : {"Экспорт настройки полей (СИСТЕМНЫЙ).frf", "Импорт настройки полей (СИСТЕМНЫЙ).frf",
                             "Импорт модели калькуляции (СИСТЕМНЫЙ).frf", "Экспорт модели калькуляции (СИСТЕМНЫЙ).frf"}) {
        const std::string fileName = file;
        if (rows("select * from ListReports where Parent= :Parent and \nUpper(FileName) = :FileName",
                 {{"Parent", qx::db::Value(parent)}, {"FileName", qx::db::Value(UpperCaseRus(fileName))}})
                .Empty())
            append(parent, fileName.substr(0, fileName.size() - 4), fileName);
    }
    return true;
}

bool TNewVersionTasks::quickInput() {
    wait_.ShowMessage("Проставление настройки \"Использовать быстрый ввод документов\"");
    std::set<int64_t> codes;
    const TSelectedRows pages = rows("SELECT * FROM USERSSHEETSETTING");
    for (size_t i = 0; i < pages.Rows.size(); ++i)
        for (const std::string& entry : SplitText(asText(pages.Field(i, "SheetMenu")), ';')) {
            const size_t comma = entry.find(',');
            if (comma == std::string::npos) continue;
            const std::optional<int64_t> code = versionIntegerOf(SubStr(entry.substr(comma + 1), 1, 20));
            if (code && *code >= 10001 && *code <= 19999) codes.insert(*code);
        }
    for (int64_t code : codes) {
        const int rightsId = rightsIdOfMenuCode(code);
        if (rightsId <= 0) continue;
        TcsQuery q;
        q.SetDatabaseName(conn_.Name());
        q.AutoApplyUpdatesOnPost = true;
        q.SetSqlText("SELECT Id, SettingValues FROM Moves WHERE IdRights = :IdRights");
        q.ParamByName("IdRights")->set(qx::db::Value(rightsId));
        q.open();
        if (q.isEmpty()) continue;
        q.edit();
        TOptionLines options(q["SettingValues"].asString());
        options.SetFlag("USEQUICKINPUT", true);
        q["SettingValues"].setAsString(options.Text());
        q.Post();
        q.close();
    }
    return true;
}

bool TNewVersionTasks::secondPrice() {
    // The second price of a kind was one of three kinds or a price column
    // (3 + its number); it becomes a kind (5 for the old kind 3) with the
    // column apart.
    shop_.ExecSQL("UPDATE Moves SET \n"
                  " NPriceCena2 = CASE WHEN TypeCena2 >= 4 THEN TypeCena2 - 3 ELSE NPriceCena2 END, \n"
                  " TypeCena2New = CASE WHEN TypeCena2 = 3 THEN 5 WHEN TypeCena2 < 4 THEN TypeCena2 ELSE 3 END \n"
                  "WHERE UseCena2 = 1 and Status >= 0",
                  {});
    return true;
}

std::optional<bool> TNewVersionTasks::Run(const std::string& Key) {
    TTradeCoreServices& services = TradeCoreServices();
    const std::string systemSpr = "Восстановление описания системных справочников";
    if (Key == "SPRCONSTRAINTS") {
        shop_.RebuildSprConstraints();
        return true;
    }
    if (Key == "RECALCEMPTYIDROWINSEB") {
        if (!services.RecalcEmptyIdRow) return false;
        if (!AskQuestion("Первый запуск новой версии",
                         "При установке новой версии необходимо провести восстановление IdRow в таблице CalcSum0 \rЗапустить ? \rВнимание !!! Время выполнения этой процедуры зависит от размера базы и может доходить до нескольких часов."))
            return false;
        services.RecalcEmptyIdRow();
        return true;
    }
    if (Key == "PLATBANK") {
        ShowInfo("Внимание !!! Не забудьте скопировать новую форму платежного поручения и \rпроверить настройку "
                 "'Объекты учета БАНК' в Общих параметрах системы");
        return true;
    }
    if (Key == "RESORTSECTION") return resortSection();
    if (Key == "COMMONSETTING2305" || Key == "COMMONSETTING061009" || Key == "COMMONSETTING2405" ||
        Key == "USEBARCODE_20112001" || Key == "PLATBANK_15122001" || Key == "COMMONSETTING1612") {
        restate(Key.c_str());
        return true;
    }
    if (Key == "COMMONSETTING3006") return priceLists();
    if (Key == "CURRENTSALDOV") {
        std::string protocol;
        shop_.CheckCurrentSaldo(false, protocol);
        return true;
    }
    if (Key == "CENAINCENNICPRINT") {
        std::string names;
        for (const std::string& name : shop_.PriceNames) names += ";" + name;
        restate("CENAINCENNICPRINT", names);
        return true;
    }
    if (Key == "CHECKKOLTEKINKARTBYDOC") return shop_.UseSTPForUpdateKart ? procedureCheck() : false;
    if (Key == "QUAXELSYSTEMSPR") {
        wait_.ShowMessage(systemSpr);
        if (!services.RestoreSystemSprDescriptions) return false;
        services.RestoreSystemSprDescriptions();
        return true;
    }
    if (Key == "COMMONSETTING_USEKKM") return useKKM();
    if (Key == "COMMONSETTING_USEKKM2") return useKKM2();
    if (Key == "ANYTABLE13112002") return anyTables();
    if (Key == "SYSTEMREPORTS09122002") return systemReports();
    if (Key == "SHOPS22122002") {
        wait_.ShowMessage(systemSpr);
        if (!services.InstallShopsSprDescription) return false;
        services.InstallShopsSprDescription();
        return true;
    }
    if (Key == "COMMONSPRRULESNDS") {
        wait_.ShowMessage(systemSpr);
        if (!services.InstallShopsSprDescription || !services.InstallNdsRulesSprDescription) return false;
        services.InstallShopsSprDescription();
        services.InstallNdsRulesSprDescription();
        shop_.CheckFieldsSetting(true, false);
        return true;
    }
    if (Key == "USERSCONFIGURATIONS") {
        wait_.ShowMessage(systemSpr);
        if (!services.InstallUsersConfigurationsSprDescription) return false;
        services.InstallUsersConfigurationsSprDescription();
        return true;
    }
    if (Key == "QUAXELSYSTEMSPR_0710" || Key == "SYSTEMSPR31032006") {
        wait_.ShowMessage(systemSpr);
        if (!services.RestoreSystemSprDescriptions) return false;
        services.RestoreSystemSprDescriptions();
        shop_.CheckFieldsSetting(true, Key == "SYSTEMSPR31032006");
        return true;
    }
    if (Key == "MOVES_QUICKINPUT") return quickInput();
    if (Key == "TYPECENA2_04122006") return secondPrice();
    return std::nullopt;
}

} // namespace

bool TShop::DeleteSpecialNote(std::string_view Note) {
    return ExecSQL("DELETE FROM SpecialNotes WHERE Notes = :Notes", {{"Notes", qx::db::Value(std::string(Note))}});
}

void TShop::RunNewVersionTasks() {
    const auto readNotes = [&] {
        TcsViewQuery q;
        q.SetSQLConnection(&Connection());
        q.SetSQL("SELECT * FROM SpecialNotes");
        return OpenRows(q);
    };
    if (readNotes().Empty()) return;
    // Two workstations started together would run one task twice at once
    // (and add what it adds twice): the one that claims the run does them,
    // the other leaves them to it. The notes are read again under the claim:
    // a run that ended meanwhile has taken away what it did.
    std::string holder;
    TDateTime since;
    if (!ClaimProcess(kNewVersionTasksProcess, holder, since)) {
        WriteKPMLog("Задачи новой версии выполняются на другом компьютере: " + holder);
        return;
    }
    struct Release {
        TShop& Shop;
        ~Release() { Shop.ReleaseProcess(kNewVersionTasksProcess); }
    } release{*this};
    const TSelectedRows notes = readNotes();
    const std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
    TNewVersionTasks tasks(*this, *wait);
    std::string key;
    try {
        for (size_t i = 0; i < notes.Rows.size(); ++i) {
            const std::string stored = asText(notes.Field(i, "Notes"));
            key = UpperCaseRus(Trim(stored));
            if (tasks.Run(key).value_or(false)) DeleteSpecialNote(stored);
        }
    } catch (...) {
        wait->HideMessage();
        ShowError("Ошибка при обработке базы <Специальных отметок>. Раздел " + key + ": " + GetErrorText());
    }
    wait->HideMessage();
}
