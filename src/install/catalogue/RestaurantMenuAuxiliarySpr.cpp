// The references that hang on the restaurant's menu (units, dish sets,
// write-off rules, kinds of menu, bookable services), the locker module's
// keys, lockers and their guest accounts, and the benefits of a guest
// account with the dishes a benefit makes mandatory.

#include "install/RestaurantSprCreating.h"
#include "references/ReferenceCatalogue.h"
#include "references/SystemAnyTables.h"

#include "core/data/StrProc.h"

#include <stdexcept>
#include <string>

namespace {

// Joins a fixed block of the price list with a block of benefits put together at run time, and
// registers the result with a set of hooks. The text reaches the hooks by name: a P row names a
// step, "if=" a condition, "{@...}" in a caption a value, and "@" in a list of choices a list of
// lines. A name spelt differently in the text and in hooks() no longer meets its hook. The
// conditions, the value and the lines read the settings when they are called, so the text itself
// stays the same whatever the settings say.
const char* const kPrice = R"CAT(
# The units of measure are the built-in entry, written as the built-in run
# writes it whatever the marks; the menu itself closes the key.
K|17|RestaurantPrice|Ресторан. Прейскурант|marks
P|before|LOYALTYEDLIST
P|after|MENUDISHES
T|Restaurant_PriceSets|{@TITLE}. Наборы блюд|IdPrice||RSTPRDSETS||1|builder|hide pi=IdPrice
B|1|IdPriceSet|3|9|Id Набора|no|hidden|||||||
B|2|KindPrice|10|20|Вид блюда|100|req||||;Первое;Второе;Десерт;Напиток;Доп|||
B|3|IdPrice|2||Блюдо|350|||3,Restaurant_Price||;Первое;Второе;Десерт;Напиток;Доп|||
# A rule added from a dish card takes that dish and hides its field; a rule
# added from the menu of rules chooses its dish.
T|Restaurant_PriceLabels|{@TITLE}. Правила списания|IdLabel||RSTPRDLBS||1|builder|
X|OnActivateScript|begin
X|OnActivateScript| Ed.Enabled := False;
X|OnActivateScript| isWeight.Enabled := False;
X|OnActivateScript| // Если новая запись
X|OnActivateScript| if Form.IsNewRecord then
X|OnActivateScript|   begin
X|OnActivateScript|    if ISEXISTCONST('IdRestaurant_Price') then
X|OnActivateScript|      begin
X|OnActivateScript|      IdPrice.Id := GetConst('IdRestaurant_Price');
X|OnActivateScript|      IdPrice.Visible := False;
X|OnActivateScript|      IdPrice.Label.Visible := False;
X|OnActivateScript|      end;
X|OnActivateScript|    end;
X|OnActivateScript|end;
B|1|IdPrice|2||Блюдо|no|||3,Restaurant_Price|||||
B|2|DATEBEGIN|4||Действует с |80|req|||||||
B|3|IDLABEL|2||ГП/ПФ/Сырье|300|req||4,0|||||
S|begin
S|  Ed.Code := IdLabel.DataSet.Ed;
S|end
B|4|EdLabel|18|5|Единица изм.|40|hidden virtual|||||IdLabel|ed|
B|5|Ed|2|5|Единица изм.|no|virtual||3,EdList|||IdLabel|ed|
S|begin
S|  isWeight.Checked := Ed.DataSet.isWeight;
S|end;
B|6|isWeight|9||Весовой|no|virtual||3,EdList|||||
B|7|KOEF|3|10.3|Коэффициент  перерасчета|80|req|||||||
B|8|ISNOTMANUFACT|9||Без производства|60||Списывать готовый продукт а не ингридиенты из его калькуляции||||||
B|9|IdDevision|2||Подразделение|150||Списывать готовый продукт а не ингридиенты из его калькуляции|3,Restaurant_Devisions|||||
T|Restaurant_PriceMenus|{@TITLE}. Виды меню|NAME||RSTPMNS||1|builder|
B|1|NORDER|3|8|Порядок сортировки|60||||||||
B|2|NAME|0|50|Наименование|200|req uniq|||||||
T|Restaurant_Resources|Ресторан. Прейскурант. Услуги|NAME||RSTRSRS||1|builder|
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|NORDER|3|8|Порядок сортировки|60||||||||
B|3|NAME|0|100|Наименование|200|req uniq|||||||
B|4|IdPrice|2||Номенклатура из прейскуранта|350|req||3,Restaurant_Price|||||
B|5|PriceForKind|10|15|Цена установлена за|90|req|||0|шт.;мин.;час|||
B|6|PriceForValue|3|3|Единиц|40||||1||||
B|7|isPower|9|3|Управлять электропитанием|40||||||||
S|    begin
S|      PowerPort.Visible := isPower.Checked;
S|      PowerPort.Label.Visible := isPower.Checked;
S|    end;
B|8|PowerPort|3|3|Номер устройства|40|req|||||||
# A key belongs to one locker only where keys are bound to lockers.
T|Restaurant_CABINETCARDS|Ресторан. Справочники. Шкафчики. Ключи (карты)|CODE||RSTCABCARDS||1|builder|
B|1|CARDDATA|0|50|Информация|150|req|||||||
B|2|CODE|0|50|Код карты|no:150|req hidden|||||||
B|3|IDCABINET|2||Шкафчик|100|uniq if=LOYALTYCARDBYCABINETS||3,Restaurant_CABINETS|||||
B|3|IDCABINET|2||Шкафчик|no:100|hidden if=!LOYALTYCARDBYCABINETS||3,Restaurant_CABINETS|||||
T|Restaurant_Cabinets|Ресторан. Справочники. Шкафчики|NAME||RSTCABNTS||1|builder|
B|1|NAME|0|100|Наименование|400|uniq subst|||[Number] [Area] [IdDevision]||||
B|2|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|3|Area|10|10|Зона|30|req||||@LOYALTYAREAS|||
B|4|Number|3|4|Номер|30|req|||||||
B|5|IdState|10|15|Состояние|90|req||||Ремонт;Свободен;Занят;|||
B|6|IdResource|2||Услуга|no:150|req hidden||3,Restaurant_Resources||Ремонт;Свободен;Занят;|||
T|Restaurant_accountcabinets|Ресторан. Гостевые счета. Шкафчики|DATEBEGIN||RSTACCABNS||1|builder|
B|1|IdAccount|2||Гостевой счет|50|req||3,RSTACCOUNTS|||||
B|2|IdAccountResource|2||Услуга гостевого счета|50|req||3,RSTARSRS|||||
B|3|IdCabinetCard|2||Ключ (Карта)|50|req||3,Restaurant_CabinetCards|||||
B|4|IdCabinet|2||Шкафчик|50|req||3,Restaurant_Cabinets|||||
B|5|DATEBEGIN|19||Время создания|100||||||||
)CAT";

// The benefits: the fitness discount has a field of its own only where the
// settings ask for it, and the fields after it are numbered on from it.
const char* const kBenefitsHead = R"CAT(
K|16|RestaurantBenefits|Ресторан. Справочник Привилегии|marks
# The mandatory dishes are written whatever the marks, so that the benefit's
# list of them always has its definition.
T|Restaurant_MandatoryDishs|{@TITLE}. Обязательные блюда|IdPrice||RSTMANDDISH||1|builder|hide both pi=IDPRICE
B|1|IdBenefit|3|10|Привилегия|no|req hidden|||||||
B|2|IdPrice|2||Блюдо|350|req||3,Restaurant_Price|||||
# Only objects of accounting of the accounts 44 and 20 close an account as a write-off.
T|Restaurant_Benefits|{@TITLE}|NAME||RSTBNFITS||2|builder|
X|OnActivateScript|begin
X|OnActivateScript|  IdTypeOper.FilterText := '((Code like ''44%'') or (Code like ''20%''))';
X|OnActivateScript|end
B|1|NAME|0|30|Наименование|200|req uniq|||||||
B|2|WithoutTip|9||Без чаевых|26||||||||
S|begin
S|  PercentTip.Visible := not WithoutTip.Checked;
S|  PercentTip.Label.Visible := not WithoutTip.Checked;
S|end
B|3|PercentTip|3|5.1|Обслуживание %|70||Если больше нуля, то он будет использоваться в расчете суммы счета а не параметр из справочника подразделений||||||
B|4|PercentDiscount|3|-5.1|Скидка %|70||-||||||
B|5|PERCENTDISCOUNTFITNES|3|-5.1|Скидка для {@LOYALTYFITNESSNAME} %|70|if=LOYALTYSEPARATEDISCOUNT|-||||||
)CAT";

// The fields after the fitness discount, "{N}" their number without it.
const char* const kBenefitsTail = R"CAT(
B|{N}|MAXLIMIT|3|-10.2|Лимит по счету|80|{IF}|-||||||
B|{N}|ISDEFAULT|9||По умолчанию|60|uniq {IF}|-||||||
B|{N}|FREEGUESTQUANTITY|3|2|Количество гостей без оплаты|80|{IF}|Указывается сколько гостей можно провести без входной платы по этой привилегии||||||
B|{N}|ISSHOWINCASH|9||Показывать в кассе|60|{IF}|Указывается сколько гостей можно провести без входной платы по этой привилегии||||||
B|{N}|ISPAYMENTBYBALANCE|9||Проводить все платежи через баланс|60|{IF}|Указывается сколько гостей можно провести без входной платы по этой привилегии||||||
B|{N}|IsDiscarding|9||Закрывать счет списанием блюд|80|uniq {IF}|Если "Да", то счет закрывается "На списание"||||||
B|{N}|IdTypeOper|2||Объект учета для документа списания|200|req {IF}|Если "Да", то счет закрывается "На списание"|2,~Объекты учета|||||
S|begin
S|  IdSpr.FilterText := '(id_type = '+IntToStr(IdTypeOper.DataSet.TYPE_SPR)+')';
S|  IdSpr.Visible :=  (IdTypeOper.DataSet.TYPE_SPR > 0); 
S|  IdSpr.Label.Visible :=  (IdTypeOper.DataSet.TYPE_SPR > 0); 
S|end
B|{N}|IdSpr|2||Статья затрат для документа списания|200|req {IF}|Если "Да", то счет закрывается "На списание"|2,~Аналитический справочник|||||
B|{N}|MandatoryDishs|12||Обязательные блюда|70|virtual page=2 {IF}|Если "Да", то счет закрывается "На списание"|3,RSTMANDDISH|||Id|IdBenefit|
)CAT";

// The tail twice: numbered from 6 with the fitness discount, from 5 without.
std::string benefits() {
    // The head goes first because the tail has no T row of its own: its fields continue
    // Restaurant_Benefits, the last table the head opens.
    std::string out = kBenefitsHead;
    // Both variants go into the text, under opposite conditions, so the choice between them waits
    // until the condition is asked. Each field name of the tail therefore stands twice in the
    // text, and a change to a tail row reaches both copies.
    for (const bool separate : {true, false}) {
        // The fitness discount holds number 5 under the same condition. With it the nine tail
        // fields run from 6 (MAXLIMIT) to 14 (MandatoryDishs), without it from 5 to 13, so neither
        // variant leaves a gap or uses a number twice.
        int n = separate ? 6 : 5;
        const std::string tail = kBenefitsTail;
        size_t from = 0;
        while (from < tail.size()) {
            size_t end = tail.find('\n', from);
            if (end == std::string::npos) end = tail.size();
            std::string line = tail.substr(from, end - from);
            from = end + 1;
            // The raw string begins with a line break, so the first line cut out is empty; it is
            // dropped here and takes no number.
            if (line.empty()) continue;
            // The number moves on only at a row that has the mark. The script lines under
            // IdTypeOper have none, so with the discount IdTypeOper is 12 and IdSpr is 13 despite
            // the five S lines between them.
            if (const size_t at = line.find("{N}"); at != std::string::npos) line.replace(at, 3, std::to_string(n++));
            // The position is looked up again after the number went in, as "{N}" may have shrunk
            // to one or two characters. The condition joins the other options of the field: "uniq
            // {IF}" becomes "uniq if=LOYALTYSEPARATEDISCOUNT" in the first copy and "uniq
            // if=!LOYALTYSEPARATEDISCOUNT" in the second.
            if (const size_t at = line.find("{IF}"); at != std::string::npos)
                line.replace(at, 4, separate ? "if=LOYALTYSEPARATEDISCOUNT" : "if=!LOYALTYSEPARATEDISCOUNT");
            // The line break was cut off with the split and is put back, since the rows of the
            // catalogue are told apart by it.
            out += line + "\n";
        }
    }
    return out;
}

// Ties the names used in the text to code. The lambdas capture nothing, so they stay valid after
// this function returns.
TReferenceCatalogueHooks hooks() {
    using W = TReferenceSetWork;
    TReferenceCatalogueHooks h;
    h.Steps["LOYALTYEDLIST"] = [](W& w) {
        // A refusal becomes an exception, so the step cannot end quietly without the units that
        // the fields Ed and isWeight of the write-off rules link to.
        if (!QuaxelSystemSprInsert(w, "EDLIST", false)) throw std::runtime_error("Не удалось сформировать справочник EDLIST");
    };
    // Decides between the two IDCABINET rows, which share number 3: when true the locker is shown
    // and must be unique, when false the field is hidden and has no such demand.
    h.Conditions["LOYALTYCARDBYCABINETS"] = [](W&) { return RestaurantSprCreating().IsCardByCabinets; };
    // Asked for the fitness discount itself and, plain or negated, for every field of the tail, so
    // one setting switches the whole numbering.
    h.Conditions["LOYALTYSEPARATEDISCOUNT"] = [](W&) { return RestaurantSprCreating().IsSeparateDiscount; };
    // Goes into the middle of a caption, where stray blanks would show: " Фитнес " gives "Скидка
    // для Фитнес %".
    h.Values["LOYALTYFITNESSNAME"] = [](W&) { return Trim(RestaurantSprCreating().FitnessModeName); };
    // Supplies the choices of the locker's Area field, one for each non-empty line of the setting,
    // in the order they were typed.
    h.Lines["LOYALTYAREAS"] = [](W&) {
        std::vector<std::string> areas;
        const std::string& text = RestaurantSprCreating().SwimmingPoolAreas;
        size_t from = 0;
        // With "<=" an empty text still makes one pass, which adds nothing and moves past the end;
        // the result is then an empty list.
        while (from <= text.size()) {
            // Either character ends a line, so all the usual line endings work. In "A\r\nB" the
            // first cut gives "A", the next starts and ends at 2 and gives nothing, and the last
            // gives "B".
            size_t end = text.find_first_of("\r\n", from);
            if (end == std::string::npos) end = text.size();
            // Drops blank lines and the empty piece inside a "\r\n" pair. A line of spaces is
            // kept, and blanks around a name stay part of it.
            if (end > from) areas.push_back(text.substr(from, end - from));
            from = end + 1;
        }
        return areas;
    };
    return h;
}

} // namespace

void QuaxelReferenceCataloguePart_RestaurantMenuAuxiliarySpr(TReferenceCatalogue& Catalogue) {
    // Joined on the first call and reused afterwards, which is possible because benefits() depends
    // on constants alone; anything that varies with the settings belongs in the hooks.
    static const std::string text = std::string(kPrice) + benefits();
    Catalogue.Add("RestaurantMenuAuxiliarySpr", text, hooks());
}
