// The loyalty clients, the rules that change a client's benefit by the sum
// of purchases, and the personal accounts: all of them and four views by the
// kind of account. An older client layout is moved to the current one once.

#include "install/RestaurantSprCreating.h"
#include "references/ReferenceCatalogue.h"
#include "references/ReferenceCatalogueWriter.h"

#include <string>

namespace {

const char* const kClients = R"CAT(
K|10|RestaurantVipCustomers|Ресторан. Справочник Лицевые счета|marks
P|before|LOYALTYVIPLAYOUT
# The client's numbers are those the card pages were laid out by.
T|VipCustomer|Система лояльности. Клиенты|NAME||VIPC|#0|4|builder|
X|OnActivateScript|begin
X|OnActivateScript| SUMPURCHASES.Enabled := False;
X|OnActivateScript| DATECREATION.Enabled := False;
X|OnActivateScript| Form.Page2.TabVisible := False;
X|OnActivateScript|end
B|1|DATECREATION|19||Дата создания|90||||||||
B|7|DATEBIRTH|4||Дата рождения|90||||||||
B|8|ADDRESS|0|200|Адрес|290||||||||
B|9|PHONE|0|50|Телефон|150||||||||
B|10|EMAIL|0|50|E-Mail|150||||||||
B|14|ISNOTSENDSMS|9|0|Не рассылать SMS|40|req|||||||
B|15|ISNOTSENDSMSBONUS|9|0|Не рассылать SMS о бонусах|40|if=LOYALTYUSEBONUS|||||||
B|15|ISNOTSENDSMSBONUS|9|0|Не рассылать SMS о бонусах|no:40|hidden if=!LOYALTYUSEBONUS|||||||
B|13|ISNOTSENDEMAIL|9|0|Не рассылать E-mail|40|req|||||||
B|15|YEARBIRTH|3|4|Год рождения|50|req hidden|||||||
B|15|MONTHBIRTH|3|4|Месяц рождения|50|req hidden|||||||
B|15|DAYBIRTH|3|2|День рождения|50|req hidden|||||||
B|20|INFO|7||Информация|no|hidden page=3|||||||
B|21|VERIFYCODE|0|10|Код верификации|no:40|hidden page=3|||||||
T|Restaurant_VipBenefitRules|Ресторан. Справочник Лицевые счета. Система скидок от суммы покупок|IDBenefit||RSTBNFTTRUL||1|builder|both pi=IdBenefit
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|summapurchases|3|10.2|Сумма покупок от|90||||||||
B|3|IdBenefit|2|10.2|Привилегия|250|req||3,Restaurant_Benefits|||||
)CAT";

// The four fields every account definition has.
const char* const kAccountHead = R"CAT(
B|1|KindOfCustomer|10|15|Вид|80|req|||0|Постоянный клиент;Лицевой счет гостя;Лицевой счет сотрудника;Лицевой счет;Подарочный сертификат|||
B|2|CODE|0|15|Код|80|req uniq|||||||
B|4|IdCard|2|15|Номер карты|150|uniq||3;Restaurant_Cards|||||
B|5|NAME|0|30|Название|140|req|||||||
)CAT";

// The rest of the fields of all but the delivery's employees. A friend's
// account is the main account definition, named by its alias.
const char* const kAccountTail = R"CAT(
B|6|IDVIPINFO|2|30|Анкетные данные|140|||3,VipCustomer|||||
B|7|IdBenefit|2|30|Привилегия|100|req||3,Restaurant_Benefits|||||
B|8|isUseBalance|9||Разрешены расчеты по балансу|60||||||||
S|begin
S|  MAXLIMIT.Visible := isUseBalance.Checked;
S|  MAXLIMIT.Label.Visible := isUseBalance.Checked;
S|  isResetBalance.Visible := isUseBalance.Checked;
S|  isResetBalance.Label.Visible := isUseBalance.Checked;
S|end
B|9|MAXLIMIT|3|-10.2|Лимит по балансу|80||||||||
B|10|isResetBalance|9||Обнулять баланс после закрытия счета|60||||||||
B|11|SALDO|3|12.2|Сальдо (Долг)|80|hidden|||||||
B|12|isBenefitByRules|9||Привилегия зависит отсуммы покупок|60||Привилегия будет автоматически изменятся по правилам, основанным на сумме покупок||||||
B|13|summabonus|3|10.2|Сумма бонусов|80|hidden if=LOYALTYUSEBONUS|||||||
B|13|summabonus|3|10.2|Сумма бонусов|no:80|hidden if=!LOYALTYUSEBONUS|||||||
B|14|IDFRIEND|2||Счет друга|120|if=LOYALTYFRIENDCARD||3,RSTVIPCUST|||||
B|14|IDFRIEND|2||Счет друга|no:120|hidden if=!LOYALTYFRIENDCARD||3,RSTVIPCUST|||||
B|15|summapurchases|3|12.2|Сумма покупок|80|hidden|||||||
B|16|summapurchases0|3|12.2|Сумма покупок на начало|no:80|hidden|||||||
B|17|DATECHANGE|19||Дата изменения|120|hidden page=0|||||||
B|18|PHOTO|8||Фото|no|page=2|Рекомедуемый размер изображения 360x330 px||||||
)CAT";

const char* const kCodeLine = "    CODE.TEXT := PADL(IntToStr(GetIdValue('NDOC_RSTVIPCUST_CODE')),5,'0');";
const char* const kCardFilterLine =
    "  IDCARD.FilterText :=  '(not exists (select * from restaurant_waiters w where w.idcard = RESTAURANT_CARDS.id)  and "
    "not exists (select * from restaurant_vipcustomers v where v.idcard = RESTAURANT_CARDS.id and v.id <> "
    "'+IntToStr(Form.IdRecord)+'))';";

struct View {
    int Variant;
    const char* Title;
    const char* Alias;
};
const View kViews[] = {{-1, "Ресторан. Справочник Лицевые счета", "RSTVIPCUST"},
                       {0, "Ресторан. Справочник Постоянные клиенты", "RSTVIPCUST0"},
                       {1, "Ресторан. Справочник Лицевые счета клиентов", "RSTVIPCUST1"},
                       {2, "Ресторан. Справочник Лицевые счета сотрудников", "RSTVIPCUST2"},
                       {3, "Ресторан. Справочник сотрудников для доставки", "RSTVIPCUST3"}};

// The activation script of a view: a new account's starting values and
// kind, and the cards no one else holds.
std::vector<std::string> viewScript(int V) {
    std::vector<std::string> s{"begin"};
    if (V == -1) {
        s.insert(s.end(), {" if (FORM.ISNEWRECORD = 1) then", "  begin", "    SUMMAPURCHASES.VALUE := 0;", kCodeLine,
                           "    SALDO.VALUE := 0;", "  end;", kCardFilterLine});
    } else if (V == 3) {
        s.insert(s.end(), {"  KINDOFCUSTOMER.Enabled := False;", "  if (FORM.ISNEWRECORD = 1) then", "  begin", kCodeLine,
                           "    CODE.ENABLED := False;", "    KINDOFCUSTOMER.ITEMINDEX := 2;", "  end;"});
    } else {
        s.insert(s.end(), {"  KINDOFCUSTOMER.Enabled := False;", "  if (FORM.ISNEWRECORD = 1) then", "  begin",
                           "    SUMMAPURCHASES.VALUE := 0;", kCodeLine, "    SALDO.VALUE := 0;",
                           "    KINDOFCUSTOMER.ITEMINDEX := " + std::to_string(V) + ";"});
        if (V == 1 || V == 2) s.push_back("    isUseBalance.Checked := True;");
        s.push_back("  end;");
        if (V == 0 || V == 1) s.push_back(kCardFilterLine);
    }
    s.push_back("end");
    return s;
}

std::string catalogue() {
    std::string out = kClients;
    for (const View& v : kViews) {
        const std::string filter = v.Variant < 0 ? std::string() : " filter=LOYALTYVIPVIEW" + std::to_string(v.Variant);
        out += std::string("T|Restaurant_VipCustomers|") + v.Title + "|NAME|" + (v.Variant < 0 ? "CODE" : "") + "|" +
               v.Alias + "||2|builder|" + filter + "\n";
        for (const std::string& l : viewScript(v.Variant)) out += "X|OnActivateScript|" + l + "\n";
        out += std::string(kAccountHead).substr(1);
        if (v.Variant != 3) out += std::string(kAccountTail).substr(1);
    }
    return out;
}

// The older layout (before the accounts named their client) loses four
// fields and its script, once: afterwards some definition has IDVIPINFO.
void moveOldLayout(TReferenceSetWork& W) {
    // The definition first (found by its table's index); the field rows are
    // looked through only where there is one, and up to the first found.
    const int64_t id = W.Count("SELECT FIRST 1 Id FROM DefineSprInAnyTable WHERE TableName = 'VIPCUSTOMER' ORDER BY Id");
    if (id <= 0) return;
    // The clients' and the accounts' own definitions have it once they are
    // written: their field rows are looked at first, along the indexes; the
    // whole field table only when none of theirs has it.
    if (W.Count("select first 1 1 from DefineSprInAnyTable d where d.TableName in ('VIPCUSTOMER', "
                "'RESTAURANT_VIPCUSTOMERS') and exists (select * from DefineSprFields f where f.IdTypeSpr = d.Id and "
                "f.TableName = 'ANYTABLE' and f.FieldName = 'IDVIPINFO')") > 0)
        return;
    if (W.Count("select first 1 1 from definesprfields where fieldname = 'IDVIPINFO' and Tablename = 'ANYTABLE'") > 0) return;
    const TSqlParamValues p{{"I", qx::db::Value(id)}};
    for (const char* f : {"DISCOUNT", "CODE", "FIXEDPERCENT", "SALESBYFILIAL"})
        W.Exec(std::string("update definesprfields set ISVISIBLE = 0, ShowInReestr = 0, Status = -1 where IDTYPESPR = :I "
                           "and Tablename = 'ANYTABLE' and FieldName = '") + f + "'",
               p);
    W.Exec("Update DefineSprInAnyTable set ONACTIVATESCRIPT = null where id = :I", p);
}

TReferenceCatalogueHooks hooks() {
    using W = TReferenceSetWork;
    TReferenceCatalogueHooks h;
    h.Steps["LOYALTYVIPLAYOUT"] = moveOldLayout;
    h.Conditions["LOYALTYUSEBONUS"] = [](W&) { return RestaurantSprCreating().IsUseBonus; };
    h.Conditions["LOYALTYFRIENDCARD"] = [](W&) {
        return RestaurantSprCreating().IsUseBonus && RestaurantSprCreating().IsUseFriendCard;
    };
    h.Values["LOYALTYVIPVIEW0"] = [](W&) { return std::string("(KINDOFCUSTOMER = 0)"); };
    h.Values["LOYALTYVIPVIEW1"] = [](W&) { return std::string("(KINDOFCUSTOMER = 1)"); };
    h.Values["LOYALTYVIPVIEW2"] = [](W&) { return std::string("(KINDOFCUSTOMER = 2)"); };
    h.Values["LOYALTYVIPVIEW3"] = [](W&) { return std::string("(KINDOFCUSTOMER in (2))"); };
    return h;
}

} // namespace

void QuaxelReferenceCataloguePart_RestaurantVipCustomersSpr(TReferenceCatalogue& Catalogue) {
    static const std::string text = catalogue();
    Catalogue.Add("RestaurantVipCustomersSpr", text, hooks());
}
