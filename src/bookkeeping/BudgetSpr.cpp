/*
 * Holds the text definitions of the budget tables and registers them as the reference set
 * BUDGETSPR, together with a step that makes a trigger on MAIN. budgetSet builds and registers the
 * set on first use and hands out the registered one afterwards. CreateBudgetSpr runs that set
 * against a shop and returns the error texts, while InstallBudgetReferenceSet offers the same run
 * as a designer command that raises those texts as one exception.
 */
#include "bookkeeping/BudgetSpr.h"

#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ReferenceSetRun.h"
#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"

#include <map>
#include <stdexcept>

namespace {

// Each definition is a reference of its own, written with both permissions.
const char* const kBudgetCatalogue = R"CAT(
O|generator|BUD_BUDGET_CODE
O|index|BUD_OPER_IDMAIN|BUD_OPER|IDMAIN
O|index|BUD_OPER_IDBUDGET|BUD_OPER|IDBUDGET
P|run|BUDOPERDATE
K|1|BUD_DEVISION|Бюджет. Справочники. Подразделения|both
T|BUD_DEVISION|{@TITLE}|NAME|CODE|||1|builder|
B|1|CODE|0|10|Код|60||||||||
B|2|NAME|0|50|Наименование|150||||||||
B|3|TYPEDEVISION|10|15|Тип подразделения|100|req|||0|Центр доходов;Центр расходов|||
K|2|BUD_BUDGET|Бюджет. Бюджеты|both
T|BUD_BUDGET|{@TITLE}|NAME|CODE|||1|builder|statusdoc
X|OnActivateScript|begin
X|OnActivateScript|  if (Form.IsNewRecord) then
X|OnActivateScript|    begin
X|OnActivateScript|      CODE.TEXT := Padl(Str(GETIDVALUE('Bud_Budget_Code')), 4, '0');
X|OnActivateScript|    end;
X|OnActivateScript|  Code.Enabled := false;
X|OnActivateScript|end;
B|1|CODE|0|10|Код|60||||||||
B|2|MONTHBUD|3|2|Месяц|50||||||||
B|3|YEARBUD|3|5|Год|50||||||||
B|4|NAME|0|50|Описание|150||||||||
K|3|BUD_ARTICLECHAPTER|Бюджет. Справочники. Разделы бюджета|both
T|BUD_ARTICLECHAPTER|{@TITLE}|NAME|CODE|||1|builder|
B|1|VID|10|15|+ Приход - Расход|50|req|||0|+;-|||
B|2|CODE|0|10|Код|60||||||||
B|3|NAME|0|50|Описание|150||||||||
K|4|BUD_ARTICLEGROUP|Бюджет. Справочники. Группы статей доходов/расходов|both
T|BUD_ARTICLEGROUP|{@TITLE}|NAME|CODE|||1|builder|
B|1|VID|10|15|+ Приход - Расход|50|req|||0|+;-|||
B|2|CODE|0|10|Код|60||||||||
B|3|NAME|0|50|Описание|150||||||||
B|4|IDCHAPTER|2||Раздел бюджета|150|req||3,BUD_ARTICLECHAPTER|||||
B|5|FORMULA|0|100|Формула|no||||||||
K|5|BUD_ARTICLE|Бюджет. Справочники. Статьи доходов/расходов|both
T|BUD_ARTICLE|{@TITLE}|NAME|CODE|||1|builder|
X|OnActivateScript|begin
X|OnActivateScript| IDGROUP.FILTERTEXT := 'status >= 0'
X|OnActivateScript|end
B|1|VID|10|15|+/-|50|req|||0|+;-|||
B|2|CODE|0|10|Код|60||||||||
B|3|NAME|0|50|Описание|150||||||||
B|4|IDGROUP|2||Группа статей|150|req||3,BUD_ARTICLEGROUP|||||
B|5|FORMULA|0|100|Формула|no||||||||
K|6|BUD_DEVISIONOWNER|Бюджет. Справочники. Владельцы бюджета|both
T|BUD_DEVISIONOWNER|{@TITLE}|NAME|CODE|||3|builder|
B|1|CODE|0|10|Код|60||||||||
B|2|NAME|0|50|Наименование|150||||||||
B|3|ATTRIBUTE|9|0|Наличие доходной части|50||||||||
B|4|FIOOWNER|0|80|ФИО ответственного лица|150||||||||
B|5|ARTICLES|11||Перечень статей бюджета|no|page=2||3,BUD_ARTICLE|||||
B|6|DEVISIONS|11||Перечень подразделений|no|page=3||3,BUD_DEVISION|||||
K|7|BUD_OPER|Бюджет. Операции|both
T|BUD_OPER|{@TITLE}|IDBUDGET||BUDOPER||1|builder|
B|1|IDMAIN|3|8|Документ|no|hidden|||||||
B|2|DATEDOC|4||Дата операции|80||||||||
B|3|IDBUDGET|2||Бюджет|150|req||3,BUD_BUDGET|||||
B|4|IdArticle|2||Статья доходов/расходов|150|req||3,BUD_ARTICLE|||||
B|5|IdDevision|2||Подразделение|150|req||3,BUD_DEVISION|||||
B|6|IDDEVISIONOWNER|2||Владелец бюджета|150|req||3,BUD_DEVISIONOWNER|||||
B|7|DESCRIPTION|0|50|Описание|150||||||||
B|8|Summa|3|13.2|Сумма|90|req|||||||
)CAT";

// A document's budget rows follow its date.
void budgetRowsFollowTheDocument(TReferenceSetWork& W) {
    // The trigger's body updates BUD_OPER, so the table has to exist before the trigger is
    // created. Raising an error here makes a missing table show up as a failed step.
    if (!W.TableExists("BUD_OPER")) throw std::runtime_error("Таблица BUD_OPER не создана");
    // An existing trigger ends the step quietly, since a second CREATE TRIGGER under the same name
    // would fail. The check goes by name alone, so a changed body does not reach a database that
    // already has the trigger.
    if (W.Count("select count(*) from rdb$triggers where rdb$triggers.rdb$trigger_name = 'MAIN_AU_BUDOPER'") > 0) return;
    // "is distinct from" also counts a change to or from NULL, which "<>" would miss. Moving
    // document 57 from 1 March to 5 March redates the rows with idmain 57, while an update that
    // leaves datedoc alone touches none. It fires on updates of MAIN, not on inserts into
    // BUD_OPER, so a new row gets its first date from whoever writes it.
    W.Exec("CREATE TRIGGER MAIN_AU_BUDOPER FOR MAIN ACTIVE AFTER UPDATE POSITION 0 AS\n"
           "begin\n"
           "  if (new.datedoc is distinct from old.datedoc) then\n"
           "    update bud_oper set bud_oper.datedoc = new.datedoc where bud_oper.idmain = new.id;\n"
           "end");
}

const TReferenceSet& budgetSet() {
    // The lookup makes repeated calls harmless: the set is built and registered only while the
    // registry has none under this name.
    if (const TReferenceSet* s = FindReferenceSet("BUDGETSPR")) return *s;
    TReferenceSet s;
    s.Process = "BUDGETSPR";
    s.Caption = "Формирование записей для бюджетирования";
    s.ProgressCaption = s.Caption;
    // The shop comes in as an argument and nothing is captured, so the registered set is tied to
    // no particular shop and the group id is looked up in the database of the shop at hand.
    s.SettingGroup = [](TShop& Shop) {
        TShopAnyTableSprInfo info(Shop.DatabaseName(), Shop.GenId);
        return info.GetSettingGroupId("Бюджетирование");
    };
    // The key has to match the name in the catalogue's "P|run|BUDOPERDATE" line.
    s.Hooks.Steps["BUDOPERDATE"] = budgetRowsFollowTheDocument;
    s.Catalogue = [](TReferenceCatalogue& C) { C.Add("BudgetSpr", kBudgetCatalogue); };
    // The local set is moved from here, so the reference returned below is taken from the registry
    // and not from s, which also ends with this call.
    RegisterReferenceSet(std::move(s));
    return *FindReferenceSet("BUDGETSPR");
}

} // namespace

std::vector<std::string> CreateBudgetSpr(TShop& Shop) {
    TReferenceSetRun run(Shop, budgetSet());
    run.Rows = TReferenceSetRun::DialogRows(run.SprList());
    // The tables and columns of the definitions, then the indexes and the trigger on them.
    run.Check = true;
    run.Run();
    return run.Errors();
}

// Registers the set at once, not at the first use of the command, and then adds the command
// itself.
void InstallBudgetReferenceSet() {
    budgetSet();
    RegisterReferenceSetInstaller({.ItemName = "itemSystemSprBudget",
                                   .Caption = "Формирование записей для бюджетирования",
                                   .AnyTableOnly = true,
                                   .Install =
                                       [](TShop& Shop) {
                                           const std::vector<std::string> errors = CreateBudgetSpr(Shop);
                                           std::string text;
                                           // The separator goes in only once there is text before
                                           // it: errors "a" and "b" give "a\r\nb", and no errors
                                           // leave the text empty, so nothing is thrown.
                                           for (const std::string& e : errors) text += (text.empty() ? "" : "\r\n") + e;
                                           if (!text.empty()) throw std::runtime_error(text);
                                       }});
}
