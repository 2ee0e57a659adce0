#include "bookkeeping/BudgetSpr.h"

#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"

#include <map>
#include <stdexcept>

namespace {

// A field of a budget table: type (0 text, 2 reference, 3 number, 4 date,
// 9 flag, 10 list of values, 11 several references), length, caption, list
// width (0: not listed), whether it is required, the table it refers to,
// its list of values and default, its card page and whether the card
// shows it.
struct BudgetField {
    const char* Name;
    int Type;
    const char* Length;
    const char* Caption;
    int ListWidth = 0;
    bool Required = false;
    const char* Ref = "";
    const char* ListValues = "";
    const char* Default = "";
    int Page = 1;
    bool Visible = true;
};

struct BudgetTable {
    const char* Table;
    const char* Alias;
    const char* Caption;
    const char* CodeField;
    const char* NameField;
    int Pages;
    std::vector<std::string> OnActivate;
    std::vector<BudgetField> Fields;
};

constexpr const char* kIncomeExpense = "+\r\n-";

// In the order they are written: a reference names a table written before.
const std::vector<BudgetTable>& budgetTables() {
    using F = BudgetField;
    static const std::vector<BudgetTable> tables = {
        {"BUD_DEVISION", "", "Бюджет. Справочники. Подразделения", "CODE", "NAME", 1, {},
         {F{"CODE", 0, "10", "Код", 60}, F{"NAME", 0, "50", "Наименование", 150},
          F{"TYPEDEVISION", 10, "15", "Тип подразделения", 100, true, "", "Центр доходов\r\nЦентр расходов", "0"}}},
        {"BUD_BUDGET", "", "Бюджет. Бюджеты", "CODE", "NAME", 1,
         {"begin", "  if (Form.IsNewRecord) then", "    begin",
          "      CODE.TEXT := Padl(Str(GETIDVALUE('Bud_Budget_Code')), 4, '0');", "    end;",
          "  Code.Enabled := false;", "end;"},
         {F{"CODE", 0, "10", "Код", 60}, F{"MONTHBUD", 3, "2", "Месяц", 50}, F{"YEARBUD", 3, "5", "Год", 50},
          F{"NAME", 0, "50", "Описание", 150}}},
        {"BUD_ARTICLECHAPTER", "", "Бюджет. Справочники. Разделы бюджета", "CODE", "NAME", 1, {},
         {F{"VID", 10, "15", "+ Приход - Расход", 50, true, "", kIncomeExpense, "0"}, F{"CODE", 0, "10", "Код", 60},
          F{"NAME", 0, "50", "Описание", 150}}},
        {"BUD_ARTICLEGROUP", "", "Бюджет. Справочники. Группы статей доходов/расходов", "CODE", "NAME", 1, {},
         {F{"VID", 10, "15", "+ Приход - Расход", 50, true, "", kIncomeExpense, "0"}, F{"CODE", 0, "10", "Код", 60},
          F{"NAME", 0, "50", "Описание", 150}, F{"IDCHAPTER", 2, "", "Раздел бюджета", 150, true, "BUD_ARTICLECHAPTER"},
          F{"FORMULA", 0, "100", "Формула"}}},
        {"BUD_ARTICLE", "", "Бюджет. Справочники. Статьи доходов/расходов", "CODE", "NAME", 1,
         {"begin", " IDGROUP.FILTERTEXT := 'status >= 0'", "end"},
         {F{"VID", 10, "15", "+/-", 50, true, "", kIncomeExpense, "0"}, F{"CODE", 0, "10", "Код", 60},
          F{"NAME", 0, "50", "Описание", 150}, F{"IDGROUP", 2, "", "Группа статей", 150, true, "BUD_ARTICLEGROUP"},
          F{"FORMULA", 0, "100", "Формула"}}},
        {"BUD_DEVISIONOWNER", "", "Бюджет. Справочники. Владельцы бюджета", "CODE", "NAME", 3, {},
         {F{"CODE", 0, "10", "Код", 60}, F{"NAME", 0, "50", "Наименование", 150},
          F{"ATTRIBUTE", 9, "0", "Наличие доходной части", 50}, F{"FIOOWNER", 0, "80", "ФИО ответственного лица", 150},
          F{"ARTICLES", 11, "", "Перечень статей бюджета", 0, false, "BUD_ARTICLE", "", "", 2},
          F{"DEVISIONS", 11, "", "Перечень подразделений", 0, false, "BUD_DEVISION", "", "", 3}}},
        {"BUD_OPER", "BUDOPER", "Бюджет. Операции", "", "IDBUDGET", 1, {},
         {F{"IDMAIN", 3, "8", "Документ", 0, false, "", "", "", 1, false}, F{"DATEDOC", 4, "", "Дата операции", 80},
          F{"IDBUDGET", 2, "", "Бюджет", 150, true, "BUD_BUDGET"},
          F{"IdArticle", 2, "", "Статья доходов/расходов", 150, true, "BUD_ARTICLE"},
          F{"IdDevision", 2, "", "Подразделение", 150, true, "BUD_DEVISION"},
          F{"IDDEVISIONOWNER", 2, "", "Владелец бюджета", 150, true, "BUD_DEVISIONOWNER"},
          F{"DESCRIPTION", 0, "50", "Описание", 150}, F{"Summa", 3, "13.2", "Сумма", 90, true}}},
    };
    return tables;
}

int64_t countOf(const std::string& Sql, const TSqlParamValues& Params = {}) {
    const qx::db::Value v = SelectOneValue(MainConnectionName, Sql, Params);
    return v.isNull() ? 0 : v.asInt64();
}

// Runs a statement of the installer; its failure is noted and the
// installer goes on with its next part.
void run(std::vector<std::string>& Errors, const std::string& What, const std::string& Sql,
         const TSqlParamValues& Params = {}) {
    try {
        ExecStatement(MainConnectionName, Sql, Params);
    } catch (const std::exception& e) {
        Errors.push_back(What + ": " + e.what());
    }
}

void writeDefinitions(TShop& Shop, std::vector<std::string>& Errors) {
    std::map<std::string, int> ids;
    int group = 0;
    {
        TShopAnyTableSprInfo info(Shop.DatabaseName(), Shop.GenId);
        group = info.GetSettingGroupId("Бюджетирование");
    }
    for (const BudgetTable& t : budgetTables()) {
        TShopAnyTableSprInfo info(Shop.DatabaseName(), Shop.GenId);
        info.Clear();
        info.AllowInsert = info.AllowUpdate = true;
        info.Name = t.Caption;
        info.SetTableName(t.Table);
        if (*t.Alias) info.SetAliasName(t.Alias);
        if (*t.CodeField) info.SetFieldCode(t.CodeField);
        info.SetFieldName(t.NameField);
        info.PageCount = t.Pages;
        info.IdSettingGroup = group;
        info.HideInMenu = 0;
        info.OnActivateScript = t.OnActivate;
        int id = 0;
        try {
            id = info.WriteTable();
        } catch (const std::exception& e) {
            Errors.push_back(std::string("Справочник <") + t.Caption + ">: " + e.what());
        }
        if (id <= 0) continue;
        ids[t.Table] = id;
        // Budget periods are opened and closed as documents are.
        if (std::string_view(t.Table) == "BUD_BUDGET")
            run(Errors, t.Caption,
                "Update DefineSprInAnyTable set ISSTATUSASDOCUMENT = 1 where id = :Id and "
                "coalesce(ISSTATUSASDOCUMENT, 0) <> 1",
                {{"Id", qx::db::Value(id)}});
        info.Clear();
        info.AllowInsert = info.AllowUpdate = true;
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id);
        int nomer = 0;
        for (const BudgetField& f : t.Fields) {
            info.Nomer = ++nomer;
            info.PageNumber = f.Page;
            info.SetFieldName(f.Name);
            info.FieldType = f.Type;
            info.FieldLength = f.Length;
            info.FieldNote = f.Caption;
            info.ListValues = f.ListValues;
            info.DefaultValue = f.Default;
            info.ShowInReestr = f.ListWidth > 0 ? 1 : 0;
            info.WidthInReestr = f.ListWidth;
            info.Is_Always = f.Required ? 1 : 0;
            info.IsVisible = f.Visible ? 1 : 0;
            info.FieldSpr.clear();
            if (*f.Ref) {
                const auto target = ids.find(f.Ref);
                if (target == ids.end()) {
                    Errors.push_back(std::string("Поле <") + f.Name + ">: нет справочника " + f.Ref);
                    continue;
                }
                info.FieldSpr = "3," + std::to_string(target->second);
            }
            if (!info.WriteField())
                Errors.push_back(std::string("Поле <") + f.Name + "> справочника <" + t.Caption + "> не записано");
        }
    }
}

} // namespace

std::vector<std::string> CreateBudgetSpr(TShop& Shop) {
    std::vector<std::string> errors;
    // Budget periods carry document statuses: the definitions' column.
    if (countOf("select count(*) from rdb$relation_fields where rdb$relation_name = 'DEFINESPRINANYTABLE' and "
                "rdb$field_name = 'ISSTATUSASDOCUMENT'") == 0)
        run(errors, "ISSTATUSASDOCUMENT", "ALTER TABLE DefineSprInAnyTable ADD ISSTATUSASDOCUMENT INTEGER DEFAULT 0");
    writeDefinitions(Shop, errors);
    Shop.CheckFieldsSetting(true, false);

    // The generator of the codes of new budget periods (the period card's script).
    if (countOf("select count(*) from rdb$generators where rdb$generator_name = 'BUD_BUDGET_CODE'") == 0)
        run(errors, "BUD_BUDGET_CODE", "CREATE GENERATOR BUD_BUDGET_CODE");
    if (countOf("select count(*) from rdb$relations where rdb$relation_name = 'BUD_OPER'") == 0) {
        errors.push_back("Таблица BUD_OPER не создана");
        return errors;
    }
    for (const char* index : {"BUD_OPER_IDMAIN", "BUD_OPER_IDBUDGET"})
        if (countOf("select count(*) from rdb$indices where rdb$indices.rdb$index_name = :N",
                    {{"N", qx::db::Value(std::string(index))}}) == 0)
            run(errors, index,
                std::string("CREATE INDEX ") + index + " ON BUD_OPER (" +
                    (std::string_view(index) == "BUD_OPER_IDMAIN" ? "IDMAIN" : "IDBUDGET") + ")");
    // A document's budget rows follow its date.
    if (countOf("select count(*) from rdb$triggers where rdb$triggers.rdb$trigger_name = 'MAIN_AU_BUDOPER'") == 0)
        run(errors, "MAIN_AU_BUDOPER",
            "CREATE TRIGGER MAIN_AU_BUDOPER FOR MAIN ACTIVE AFTER UPDATE POSITION 0 AS\n"
            "begin\n"
            "  if (new.datedoc is distinct from old.datedoc) then\n"
            "    update bud_oper set bud_oper.datedoc = new.datedoc where bud_oper.idmain = new.id;\n"
            "end");
    return errors;
}

void InstallBudgetReferenceSet() {
    RegisterReferenceSetInstaller({.ItemName = "itemSystemSprBudget",
                                   .Caption = "Формирование записей для бюджетирования",
                                   .AnyTableOnly = true,
                                   .Install =
                                       [](TShop& Shop) {
                                           const std::vector<std::string> errors = CreateBudgetSpr(Shop);
                                           std::string text;
                                           for (const std::string& e : errors) text += (text.empty() ? "" : "\r\n") + e;
                                           if (!text.empty()) throw std::runtime_error(text);
                                       }});
}
