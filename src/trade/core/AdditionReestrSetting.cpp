/*
 * Works on rows of AdditionReestrDoc: their option keys, kept as one text in SettingValues, and
 * the rights group that IdRights links to a register. A static table describes the keys, and the
 * defaults and batch changes go through TOptionLines, so a key is read and written by name. A
 * rights group is created and removed here, and its number in IdRights is what the delete check
 * looks at, so the group has to go before the register. The filter functions are separate: one
 * checks the condition text, the other turns its bracketed variables into bound parameters. Reads
 * use the main connection by name, while writes go through TShop.
 */
#include "trade/core/AdditionReestrSetting.h"

#include "core/data/CommonUtil.h"
#include "core/data/IdList.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopMakeRights.h"
#include "platform/db/FieldReaders.h"

namespace {

using qx::db::Value;
using K = TMovesOptionKind;

// A null column counts as an empty text, so the default filling can treat null and blank alike.
std::string registerText(const Value& v) { return v.isNull() ? std::string() : v.asString(); }

} // namespace

// The table is built on the first call and lives until the program ends, so pointers and
// references into it stay valid. Each entry holds the page, the key, the kind of value, the
// caption and, for an index, the choices by position: 0 is "Черновик" and 1 is "Чистовик".
const std::vector<TMovesOption>& AdditionReestrOptions() {
    static const std::vector<TMovesOption> options = {
        {"Общие", "DEFAULTSTATUS", K::Index, "Статус документа по умолчанию", {"Черновик", "Чистовик"}},
        {"Общие", "MAKEN", K::Flag, "Автоформирование номера документа"},
        {"Общие", "NDOCGENERATORFORMULA", K::Text, "Формула числового значения"},
        {"Общие", "NDOCFORMULA", K::Text, "Формула форматирования № док-та"},
        {"Интерфейс", "KONTRAGENTNAME1", K::Text, "Контрагент 1"},
        {"Интерфейс", "KONTRAGENTNAME2", K::Text, "Контрагент 2"},
        {"Интерфейс", "IDREESTRFIELDSINDOC", K::RecordId, "Реестр дополнительной информации в документе"},
        {"Интерфейс", "IDREESTRFIELDS", K::RecordId, "Реестр дополнительной информации вне документа"},
        {"Интерфейс", "ANALITICLIST", K::IdList, "Допустимые аналитики"},
        {"Интерфейс", "ANALITICCODEDEFAULT", K::Text, "Код аналитики по умолчанию"},
        {"Интерфейс", "ASKFILTRINREESTR", K::Flag, "Спрашивать фильтр при загрузке реестра документов"},
        {"Интерфейс", "INPUTBUDGETINFO", K::Flag, "Бюджетирование"},
        {"Интерфейс", "FIELDSFORSUMMINREESTR", K::Text,
         "Список полей для суммирования отмеченных записей. Разделитель  \";\""},
        {"Печатные формы", "PRINTFORMS", K::IdList, "Печатные формы"},
        {"Печатные формы", "USEONLYTHISPRINTFORMS", K::Flag,
         "Использовать в реестре только эти печатные формы  (не подменять формами вида движения)"},
        {"Допустимые корреспонденции", "CORROPER", K::IdList, "Допустимые корреспонденции"},
        {"Допустимые корреспонденции", "MODELSCALC", K::Text, "Модели калькуляции"},
        {"Допустимые корреспонденции", "CORROPERDEFAULT", K::CountPositive, "По умолчанию"},
    };
    return options;
}

// Both keys are put in upper case, so "printforms" finds "PRINTFORMS". The result points into the
// static table and must not be deleted; an unknown key gives nullptr.
const TMovesOption* FindAdditionReestrOption(std::string_view Key) {
    for (const TMovesOption& o : AdditionReestrOptions())
        if (UpperCaseRus(o.Key) == UpperCaseRus(Key)) return &o;
    return nullptr;
}

std::string AdditionReestrListSql() {
    return "SELECT AdditionReestrDoc.*\nFROM AdditionReestrDoc \nWHERE Status >=0\nORDER BY Name";
}

// A kind of movement takes precedence over the object of accounting. With IdMoves above zero the
// function ends there, even when that row is not found, and IdTypeOper is not consulted.
void FillAdditionReestrDefaults(TOptionLines& Options, int IdTypeOper, std::string_view TypeMove, int IdMoves) {
    // A text is filled only where the present one is blank and the source has something to give,
    // so a value already entered survives.
    auto fillText = [&](const char* key, const std::string& value) {
        if (Trim(Options.Read(key)).empty() && !Trim(value).empty()) Options.Set(key, Trim(value));
    };
    // For ids, zero, a negative number and text that gives no number all count as unset. With "0"
    // present and 7 in the source the key becomes "7"; with "5" present it stays "5".
    auto fillId = [&](const char* key, int value) {
        if (StrToIntSafe(Options.Read(key)) <= 0 && value > 0) Options.Set(key, std::to_string(value));
    };
    // Anything other than a lone minus sign, an empty side included, is taken as the first side.
    const bool credit = Trim(TypeMove) == "-";
    if (IdMoves > 0) {
        const TSelectedRows rows = SelectRows(MainConnectionName, "SELECT * FROM Moves WHERE Id = :Id", {{"Id", Value(IdMoves)}});
        if (!rows.Empty()) {
            fillText("PRINTFORMS", registerText(rows.Field(0, "PrintForms")));
            fillText("CORROPER", registerText(rows.Field(0, "CorrOper")));
            fillText("MODELSCALC", registerText(rows.Field(0, "ModelsCalc")));
            fillText("KONTRAGENTNAME1", registerText(rows.Field(0, "KontrAgentName1")));
            fillText("KONTRAGENTNAME2", registerText(rows.Field(0, "KontrAgentName2")));
            fillId("CORROPERDEFAULT", qx::db::intOf(rows.Field(0, "CorrOperDefault")));
            fillId("IDREESTRFIELDSINDOC", qx::db::intOf(rows.Field(0, "IdReestrFieldsInDoc")));
            fillId("IDREESTRFIELDS", qx::db::intOf(rows.Field(0, "IdReestrFields")));
        }
        return;
    }
    if (IdTypeOper <= 0) return;
    const TSelectedRows rows =
        SelectRows(MainConnectionName, "SELECT * FROM Type_oper WHERE Id = :Id", {{"Id", Value(IdTypeOper)}});
    // Only an object whose Has_row is zero passes defaults on; for the others the options stay as
    // they were.
    if (rows.Empty() || qx::db::intOf(rows.Field(0, "Has_row")) != 0) return;
    fillText("PRINTFORMS", registerText(rows.Field(0, "PrintForms")));
    fillText("CORROPER", registerText(rows.Field(0, "CorrOper")));
    fillText("MODELSCALC", registerText(rows.Field(0, "ModelsCalc")));
    fillText("KONTRAGENTNAME1", registerText(rows.Field(0, "KontrAgentName1")));
    fillText("KONTRAGENTNAME2", registerText(rows.Field(0, "KontrAgentName2")));
    fillText("ANALITICCODEDEFAULT", registerText(rows.Field(0, "CodeSprDefault")));
    // Type_oper keeps these three settings once per side. For "-" the columns read are
    // CorrOperDefault2, IdReestrFieldsInDoc2 and IdReestrFields2, otherwise those ending in 1.
    const char* n = credit ? "2" : "1";
    fillId("CORROPERDEFAULT", qx::db::intOf(rows.Field(0, std::string("CorrOperDefault") + n)));
    fillId("IDREESTRFIELDSINDOC", qx::db::intOf(rows.Field(0, std::string("IdReestrFieldsInDoc") + n)));
    fillId("IDREESTRFIELDS", qx::db::intOf(rows.Field(0, std::string("IdReestrFields") + n)));
}

// The order matters, because CreateAdditionReestrRights() adds the tasks one after another in it.
// The four extra tasks go between 4 and 17: 2, 1, 3, 4, 9, 10, 11, 16, 17 and so on.
std::vector<int> AdditionReestrRightsTasks(bool WithMoves) {
    std::vector<int> tasks = {2, 1, 3, 4};
    if (WithMoves) tasks.insert(tasks.end(), {9, 10, 11, 16});
    tasks.insert(tasks.end(), {17, 18, 5, 6, 7, 8, 14, 13});
    return tasks;
}

bool CreateAdditionReestrRights(TShop& Shop, int Id, std::string& Error) {
    const TSelectedRows rows =
        SelectRows(MainConnectionName, "SELECT Name, IdRights, IdMoves FROM AdditionReestrDoc WHERE Id = :Id",
                   {{"Id", Value(Id)}});
    // A register that does not exist gives false with Error left untouched, so a caller can't
    // count on a text being there.
    if (rows.Empty()) return false;
    const int current = qx::db::intOf(rows.Field(0, "IdRights"));
    if (current != 0) {
        Error = "Группа прав для вида движения уже создана. IdRights = " + std::to_string(current);
        return false;
    }
    const int idRights = Shop.GetFreeAdditionReestrRightsId();
    if (idRights <= 0) {
        Error = "Ошибка при попытке создать группу прав";
        return false;
    }
    // The number is stored on the register first, and the rows of the tree are added only once
    // that has worked. A failed update therefore leaves no group in the tree without an owner.
    if (!Shop.ExecSQL("UPDATE additionreestrdoc SET IdRights = :IdRights WHERE Id = :Id",
                      {{"IdRights", Value(idRights)}, {"Id", Value(Id)}})) {
        Error = "Ошибка при попытке создать группу прав";
        return false;
    }
    TShopMakeRights& rights = *Shop.ShopMakeRights();
    rights.AddTreeTaskRow(idRights, 1, Trim(registerText(rows.Field(0, "Name"))), 0, 0, 1);
    for (int task : AdditionReestrRightsTasks(qx::db::intOf(rows.Field(0, "IdMoves")) > 0))
        rights.AddTreeTaskFromTask(idRights, task, 0);
    return true;
}

void DeleteAdditionReestrRights(TShop& Shop, int Id) {
    const int idRights = qx::db::intOf(SelectOneValue(MainConnectionName, "SELECT IdRights FROM AdditionReestrDoc WHERE Id = :Id",
                                                    {{"Id", Value(Id)}}));
    // IdRights is cleared only after the tree reports the group as deleted. If that fails the link
    // stays, and CheckAdditionReestrForDelete() goes on refusing.
    if (idRights > 0 && Shop.ShopMakeRights()->DeleteTreeTaskGroup(idRights))
        Shop.ExecSQL("UPDATE additionreestrdoc SET IdRights = 0 WHERE Id = :Id", {{"Id", Value(Id)}});
}

bool CheckAdditionReestrForDelete(TShop&, int Id, std::string& Reason) {
    Reason.clear();
    // An id that is not positive is refused without a reason, so an empty Reason does not mean
    // consent; the result has to be looked at.
    if (Id <= 0) return false;
    const int idRights = qx::db::intOf(SelectOneValue(MainConnectionName, "SELECT IdRights FROM AdditionReestrDoc WHERE Id = :Id",
                                                    {{"Id", Value(Id)}}));
    if (idRights > 0) {
        Reason = "У реестра есть группа в дереве прав (IdRights = " + std::to_string(idRights) +
                 "). Сначала удалите группу прав";
        return false;
    }
    return true;
}

// It does not look at the rights group itself; CheckAdditionReestrForDelete() is the call that
// does, and it belongs before this one. Deleting an id that has no row still counts as success.
bool DeleteAdditionReestr(TShop& Shop, int Id, std::string& Error) {
    try {
        OwnTransaction t(Shop.Connection());
        qx::db::Statement del(t.att(), "DELETE FROM AdditionReestrDoc WHERE Id = :Id");
        del.set("Id", Id);
        del.execute(t.tx());
        t.commit();
        return true;
    } catch (const std::exception& e) {
        Error = "Ошибка при записи данных: <" + std::string(e.what()) + ">";
        return false;
    }
}

// Works on the stored options of each register in turn and commits once at the end, so an error in
// one register leaves the others unchanged too. True means the pass went through, not that
// something was changed.
bool ChangeAdditionReestrIdList(TShop& Shop, const std::vector<int>& Ids, std::string_view Key,
                                const std::vector<int>& Picked, bool Add, std::string& Error) {
    IdList picked;
    for (int id : Picked)
        if (id > 0) picked.Add(id);
    // With nothing valid picked or no registers given it returns false and sets no error text.
    if (picked.Empty() || Ids.empty()) return false;
    const std::string key = UpperCaseRus(Key);
    try {
        OwnTransaction t(Shop.Connection());
        qx::db::Statement read(t.att(), "SELECT SettingValues FROM AdditionReestrDoc WHERE Id = :Id");
        // Both statements are prepared once and run again for each register with new parameters.
        qx::db::Statement write(t.att(), "UPDATE AdditionReestrDoc SET SettingValues = :SettingValues WHERE Id = :Id");
        for (int id : Ids) {
            read.set("Id", id);
            qx::db::Cursor c = read.open(t.tx());
            // A register deleted in the meantime is skipped and does not fail the batch.
            if (!c.next()) continue;
            TOptionLines options(c[0].isNull() ? std::string() : c[0].asString());
            IdList list = IdList::Parse(options.ReadIdList(key));
            const IdList before = list;
            if (Add)
                list.Add(picked);
            else
                list.Remove(picked);
            // Adding ids already there, or removing ones that are absent, causes no write.
            if (list == before) continue;
            options.Set(key, list.Edged());
            write.set("SettingValues", options.Text());
            write.set("Id", id);
            write.execute(t.tx());
        }
        t.commit();
        return true;
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
}

bool CheckRegisterFilterText(TShop& Shop, std::string_view Text, std::string& Error) {
    // The filter is no entry of AdditionReestrOptions(), so a temporary option of the condition
    // kind is made just to run the same check as for the kinds of movement.
    TMovesOption filter{"Общие", "FILTERTEXT", K::Condition, "Условие фильтра"};
    return CheckMovesOptionValue(Shop, filter, Text, Error);
}

// Walks the text once and copies it, except for bracketed names outside quotes. "IdManager =
// [fr.idmanager] AND Name <> '[x]'" becomes "IdManager = :FilterVar1 AND Name <> '[x]'" with one
// parameter. The values never enter the SQL text.
TSqlCondition BindRegisterFilter(std::string_view Text,
                                 const std::function<std::optional<qx::db::Value>(const std::string& Name)>& Value) {
    TSqlCondition result;
    int n = 0;
    size_t i = 0;
    while (i < Text.size()) {
        const char ch = Text[i];
        if (ch == '\'' || ch == '"') {
            // Quoted text is copied as it stands, brackets included.
            const size_t end = Text.find(ch, i + 1);
            // A quote that is never closed takes the rest of the text with it. A doubled quote
            // inside a literal needs no special case: it ends one quoted piece and starts the
            // next.
            const size_t stop = end == std::string_view::npos ? Text.size() : end + 1;
            result.Text.append(Text.substr(i, stop - i));
            i = stop;
            continue;
        }
        if (ch == '[') {
            const size_t end = Text.find(']', i + 1);
            if (end == std::string_view::npos) throw std::invalid_argument("Нет \"]\" в условии фильтра");
            const std::string name = UpperCaseRus(Trim(Text.substr(i + 1, end - i - 1)));
            // Names reach the callback trimmed and in upper case. An empty callback makes each
            // variable unknown, and so refused.
            std::optional<qx::db::Value> v = Value ? Value(name) : std::nullopt;
            if (!v) throw std::invalid_argument("Неизвестная переменная [" + name + "] в условии фильтра");
            // The number grows with each occurrence, so a variable used twice is asked for twice
            // and gets two parameters.
            const std::string param = "FilterVar" + std::to_string(++n);
            result.Text += ":" + param;
            result.Params.push_back({param, *v});
            i = end + 1;
            continue;
        }
        result.Text += ch;
        ++i;
    }
    return result;
}
