// The dish calculations with the goods cards' weight and nutrition fields,
// the production references (finished and semi-finished products, kinds of
// menu, kinds of processing and their losses, the production calculations),
// the calculation items with the weight fields of the production
// references, and the units' coefficients.

#include "install/RestaurantSprCreating.h"
#include "references/ReferenceCatalogue.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ShopAnyTableSprInfo.h"

#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The weight scripts of the calculation items. G is the gross weight
// (KOEF, or WEIGHT in the production calculations), C the net weight, N
// the weight after cooking; L and H are the cold and hot losses in percent.
// A value is written only where its rounding differs, so that a value
// typed by hand is not replaced by one computed back from it.
std::string netFromGross(const std::string& G) {
    return "  if Anyround(CLEARWEIGHT.VALUE, 0) <> Anyround(" + G + ".VALUE*(100-PERCENTLOSSES.VALUE)/100, 0) then\n"
           "    CLEARWEIGHT.VALUE := " + G + ".VALUE*(100-PERCENTLOSSES.VALUE)/100;\n";
}
std::string outFromNet() {
    return "  if Anyround(NETTO.VALUE, 0) <> Anyround(CLEARWEIGHT.VALUE*(100-PERCENTCOOKING.VALUE)/100, 0) then\n"
           "    NETTO.VALUE := CLEARWEIGHT.VALUE*(100-PERCENTCOOKING.VALUE)/100;\n";
}
std::string coldLosses(const std::string& G) {
    return "  if (" + G + ".VALUE > 0) then\n"
           "    if Anyround(PERCENTLOSSES.VALUE, 1) <> Anyround((" + G + ".VALUE-CLEARWEIGHT.VALUE)/" + G + ".VALUE*100, 1) then\n"
           "      PERCENTLOSSES.VALUE := (" + G + ".VALUE-CLEARWEIGHT.VALUE)/" + G + ".VALUE*100;\n";
}
std::string hotLosses() {
    return "  if (CLEARWEIGHT.VALUE > 0) then\n"
           "    if Anyround(PERCENTCOOKING.VALUE, 1) <> Anyround((CLEARWEIGHT.VALUE-NETTO.VALUE)/CLEARWEIGHT.VALUE*100, 1) then\n"
           "      PERCENTCOOKING.VALUE := (CLEARWEIGHT.VALUE-NETTO.VALUE)/CLEARWEIGHT.VALUE*100;\n";
}
std::string block(const std::string& Body) { return "begin\n" + Body + "end\n"; }
// The lines as change-script lines of the catalogue.
std::string script(const std::string& Text) {
    std::string out;
    for (const std::string& l : SplitText(Text, '\n'))
        if (!l.empty()) out += "S|" + l + "\n";
    return out;
}
std::string scriptG(const std::string& G) { return script(block(netFromGross(G) + outFromNet())); }
std::string scriptC(const std::string& G) { return script(block(outFromNet() + coldLosses(G) + hotLosses())); }
std::string scriptN() { return script(block(hotLosses())); }
// The losses of the chosen processing for this product (its own row before
// the general one of product 0) fill the percentages still at 0.
std::string scriptP(const std::string& Label) {
    std::string s;
    for (const char* column : {"PERCENTLOSSES", "PERCENTCOOKING"})
        s += std::string("  ") + (column[7] == 'L' ? "PL" : "PC") + " := SQLSelect('select " + column +
             " from MF_PROCESSINGLOSS where Idprocess=' + IntToStr(IDPROCESS.ID) + \n"
             "  ' and Idlabel in (0,' + IntToStr(" + Label + ".ID)+ ') order by IdLabel desc'); \n";
    s += "if ((PL <>0) and (PERCENTLOSSES.VALUE = 0)) then \n"
         "   PERCENTLOSSES.VALUE := PL;\n"
         "if ((PC <>0) and (PERCENTCOOKING.VALUE = 0)) then \n"
         "   PERCENTCOOKING.VALUE := PC;\n";
    return script(block(s));
}
std::string scriptV1() {
    return script(block("  if CLEARWEIGHT.Value = 0 then CLEARWEIGHT.Value := WEIGHT.Value;\n"
                        "  if Netto.Value = 0 then Netto.Value := CLEARWEIGHT.Value;\n"));
}
std::string scriptV3() {
    return script(block("  begin\n" + coldLosses("WEIGHT") + "  end;\n  begin\n" + hotLosses() + "  end;\n"));
}

// The Netto button: the sum of the net weights of the calculation's ingredient rows
// the card holds, unsaved ones included (the card's own sum of a column of
// its lines, in place of a query object over its local table).
std::string nettoButton() {
    return "S|begin\n"
           "S|  Netto.Value := CALCULATION.GETSUM.NETTO;\n"
           "S|end\n";
}

// A calculation added from a dish card takes that dish and hides its
// field; one added from the list of calculations chooses its dish.
const char* const kCalcs = R"CAT(
K|21|RestaurantCalcs|Ресторан. Калькуляции блюд|marks
P|before|CALCSGOODSCARDS
T|Restaurant_Calcs|{@TITLE}|NAME||RSTCALC||3|builder|
X|OnActivateScript|begin
X|OnActivateScript| // Если новая запись
X|OnActivateScript| if Form.IsNewRecord then
X|OnActivateScript|   begin
X|OnActivateScript|    if ISEXISTCONST('IdRestaurant_Price') then 
X|OnActivateScript|      begin
X|OnActivateScript|      IdPrice.Id := GetConst('IdRestaurant_Price'); 
X|OnActivateScript|      IdPrice.Visible := False; 
X|OnActivateScript|      IdPrice.Label.Visible := False; 
X|OnActivateScript|      end;
X|OnActivateScript|    end
X|OnActivateScript| else 
X|OnActivateScript|   // Делаем активной вторую страницу
X|OnActivateScript|   if FORM.ISVIEW then
X|OnActivateScript|     T := FORM.PAGE2.SETFOCUS;
X|OnActivateScript|   // Меняем ширину кнопки
X|OnActivateScript|   btnCalcNetto.Width := 150;
X|OnActivateScript|end;
B|1|IdPrice|2||Блюдо|yes|||3,Restaurant_Price|||||
B|2|Output|0|30|Выход|100||||||||
B|3|DATEBEGIN|4||Действует с |100|req|||||||
B|4|IdDevision|2||Подразделение|150|||3,Restaurant_Devisions|||||
B|5|PriceSeb|3|10.3|Себестоимость|50||||||||
B|6|NAME|0|80|Наименование|200|req subst|||[IdPrice], с [DATEBEGIN]||||
B|7|btnCalcNetto|13||   Расчет "Нетто"   |no|virtual subst|||||||
{NETTO_RSTCALCITES}B|8|Netto|3|10.3|Нетто|50|subst|||||||
B|9|Fats|3|10.3|Жиров|50|subst|||||||
B|10|Proteins|3|10.3|Белки|50|subst|||||||
B|11|Carbohydrates|3|10.3|Углеводы|50|subst|||||||
B|12|Calories|3|10.3|Калорийность|50|subst|||||||
B|13|CALCULATION|12||Спецификация|no:50|subst page=2||3,RSTCALCITES|||Id|IdCalc|
B|14|DESCRIPTION|7||Рецепт|no:50|subst page=3|||||||
M|obsolete|DESCTIPTION
T|LABEL|Производство. Справочник ГП и ПФ|NAME||MFLABELS||3|builder|hide virtual readonly
B|1|CODE|0|15|Код|yes|uniq virtual|||||||
B|2|NAME|0|200|Наименование|400||||||||
B|3|ED|0|5|Ед. изм.|40||||||||
T|MF_MENUKINDS|Производство. Выиды меню для плана производства|NAME||MFMNKNDS||1|builder|
B|1|NAME|0|50|Наименование|200|req uniq|||||||
T|MF_PROCESSES|Производство. Справочник Виды обработки|NAME||MF_PROCS||1|builder|
B|1|NAME|0|50|Наименование|200|req uniq|||||||
T|MF_PROCESSINGLOSS|Производство. Справочник Потери при обработке|IDLABEL||MF_PROCLOS||1|builder|
B|1|IDPROCESS|2||Вид обработки|300|req||3,MF_PROCESSES|||||
B|2|IDLABEL|2||ГП/ПФ/Сырье|300|||4,0|||||
B|3|PERCENTLOSSES|3|8.1|Потери веса холодн.(%)|80|pi|||||||
B|4|PERCENTCOOKING|3|-8.1|Потери веса горяч.(%)|80|pi|||||||
B|5|PERCENTFAT|3|7.1|Потери жиров (%)|80|pi|||||||
B|6|PERCENTPROTEINS|3|7.1|Потери белков (%)|80|pi|||||||
B|7|PERCENTCarbohydrates|3|7.1|Потерь углеводов (%)|80|pi|||||||
B|8|PERCENTCalories|3|7.1|Потери калорий (%)|80|pi|||||||
B|9|PERCENTVITAMINA|3|7.1|Потери витаминов A(%)|80|pi|||||||
B|10|PERCENTVITAMINB1|3|7.1|Потери витаминов B1(%)|80|pi|||||||
B|11|PERCENTVITAMINC|3|7.1|Потери витаминов C(%)|80|pi|||||||
B|12|PERCENTVITAMINE|3|7.1|Потери витаминов E(%)|80|pi|||||||
B|13|PERCENTMCA|3|7.1|Потери минералов Ca(%)|80|pi|||||||
B|14|PERCENTMMA|3|7.1|Потери минералов Ma(%)|80|pi|||||||
B|15|PERCENTMFE|3|7.1|Потери минералов Fe (%)|80|pi|||||||
B|16|PERCENTMFO|3|7.1|Потери минералов Fo(%)|80|pi|||||||
T|MF_CALCULATION|Производство. Справочник Калькуляций на ГП и ПФ|NAME||MF_C||3|builder|
X|OnActivateScript|begin
X|OnActivateScript| FORM.PAGE1.Caption := 'Заголовок';
X|OnActivateScript| // Если новая запись
X|OnActivateScript|   // Делаем активной вторую страницу
X|OnActivateScript|   if FORM.ISVIEW then
X|OnActivateScript|     T := FORM.PAGE2.SETFOCUS;
X|OnActivateScript|   // Меняем ширину кнопки
X|OnActivateScript|   btnCalcNetto.Width := 150;
X|OnActivateScript|end;
B|1|NAME|0|100|Наименование|200|req subst|||[IDLABEL], с [DATEBEGIN]||||
B|2|IDLABEL|2||ГП или ПФ|200|||4,0|||||
B|3|Output|0|30|Выход|no:100|hidden|||||||
B|4|DATEBEGIN|4||Действует с |100|req|||||||
B|5|outcome|3|10.3|Выход продукта (кг/л/шт)|70|req|||1||||
B|6|PriceSeb|3|10.3|Себестоимость|50||||||||
B|7|btnCalcNetto|13||   Расчет "Нетто"   |no|virtual|||||||
{NETTO_MF_LC}B|8|Netto|3|10.3|Нетто|50||||||||
B|9|Fats|3|10.3|Жиров|50||||||||
B|10|Proteins|3|10.3|Белки|50||||||||
B|11|Carbohydrates|3|10.3|Углеводы|50||||||||
B|12|Calories|3|10.3|Калорийность|50||||||||
B|13|CALCULATION|12||Спецификация|no:50|page=2||3,MF_LABELCALCULATION|||Id|IDCALCUlation|
B|14|DESCRIPTION|7||Рецепт|no:50|page=3|||||||
B|15|IdDevision|2||Подразделение|no:150|hidden page=3||3,Restaurant_Devisions|||||
B|16|KINDMENU|10||Вид меню (комбинат питания)|no:150|hidden page=3|||Плановое|Плановое\rКорректировка|||
T|MF_CALCULATION|Производство. Справочник Калькуляций на ГП и ПФ (для ввода в карточке)|DATEBEGIN||MF_C_INLABEL||3|builder|
X|OnActivateScript|begin
X|OnActivateScript| FORM.PAGE1.Caption := 'Заголовок';
X|OnActivateScript|   // Делаем активной вторую страницу
X|OnActivateScript|   if FORM.ISVIEW then
X|OnActivateScript|     T := FORM.PAGE2.SETFOCUS;
X|OnActivateScript|end;
B|10|DESCRIPTION|7||Рецепт|no|page=3|||||||
P|after|CALCSINLABELCAPTION
)CAT";

// The calculation items: a view to look up where an ingredient goes and
// the hidden main definition the calculations' ingredient list shows. The
// weight fields the production references get are written by the key's
// last step from its templates ("+" marks the main definition's group).
const char* const kItems = R"CAT(
K|22|RestaurantCalcItems|Ресторан. Калькуляции блюд. Состав|marks
P|before|CALCSHOTELALIASES
T|Restaurant_CalcItems|{@TITLE}. Для просмотра использования ингредиентов|IdCALC||RSTCALCITEM||1|builder|pi=IDLABEL
{ITEMS_SCRIPT}B|1|IDCALC|2|0|Калькуляция|300|req||3,RSTCALC|||||
{ITEMS_FIELDS}T|Restaurant_CalcItems|{@TITLE}|IdCALC||RSTCALCITES||1|builder|hide pi=IDLABEL
M|alias|RSTCALCITEMS
{ITEMS_SCRIPT}B|1|IDCALC|3|10|Калькуляция|no|hidden|||||||
{ITEMS_FIELDS}T|MF_C_INLABEL|-|||||1|builder|template
B|4|outcome|3|10.3|Выход продукта (кг/л/шт)|70|req pi|Вес для штучного (текст для отчетных форм)||1||||
T|MF_LABELCALCULATION|-|||||1|builder|template
B|10|ISNOTMANUFACT|9||Без производства|60|pi|Списывать готовый продукт а не ингридиенты из его калькуляции||||||
{MENU_FIELDS:MF_CFIXED}{MENU_FIELDS:MF_CPLAN}{MENU_FIELDS:MF_CFACT}T|MF_LABELCALCULATION|+|||||1|builder|template
B|4|IDPROCESS|2||Вид обработки|300|pi||3,MF_PROCESSES|||||
{P_IDLABELPRODUCT}B|5|WEIGHT|3|10.1|Брутто Вес(гр.)/ Объем(мл.)/ Кол(шт.)|80|pi|{WEIGHT_HINT}||||||
{G_WEIGHT}B|6|PERCENTLOSSES|3|8.1|Процент потерь холодн.(%)|80|pi|{WEIGHT_HINT}||||||
{G_WEIGHT}B|7|CLEARWEIGHT|3|10.1|Нетто Вес(гр.)/ Объем(мл.)/ Кол (шт.)|80|pi|{WEIGHT_HINT}||||||
{C_WEIGHT}B|8|PERCENTCOOKING|3|-8.1|Процент потерь горяч.(%)|80|pi|{WEIGHT_HINT}||||||
{G_WEIGHT}B|9|NETTO|3|10.1|Выход Вес(гр.)/ Объем(мл.)/ Кол (шт.)|80|pi|{WEIGHT_HINT}||||||
{N}B|10|ISNOTMANUFACT|9||Без производства|60|pi|Списывать готовый продукт а не ингридиенты из его калькуляции||||||
B|11|PRIM|0|100|Комментарий|200|pi|Списывать готовый продукт а не ингридиенты из его калькуляции||||||
B|12|WEIGHTNETTOSTR|0|10|Вес для штучного (текст)|no:50|pi|Вес для штучного (текст для отчетных форм)||||||
T|MF_LCVIEW|+|||||1|builder|template
B|3|WEIGHT|3|10.1|Брутто Вес(гр.)/ Объем(мл.)/ Кол(шт.)|80|pi|{WEIGHT_HINT}||||||
{V1}B|4|PERCENTLOSSES|3|7.1|Процент потерь холодн.(%)|80|pi|{WEIGHT_HINT}||||||
{V2}B|5|CLEARWEIGHT|3|10.1|Нетто Вес(гр.)/ Объем(мл.)/ Кол (шт.)|80|pi|{WEIGHT_HINT}||||||
{V3}B|6|PERCENTCOOKING|3|7.1|Процент потерь горяч.(%)|80|pi|{WEIGHT_HINT}||||||
{V4}B|7|NETTO|3|10.1|Выход Вес(гр.)/ Объем(мл.)/ Кол (шт.)|80|pi|{WEIGHT_HINT}||||||
{N}B|7|PRIM|0|100|Комментарий|200|pi|{WEIGHT_HINT}||||||
B|8|WEIGHTNETTOSTR|0|10|Вес для штучного (текст)|no:50|pi|Вес для штучного (текст для отчетных форм)||||||
P|after|CALCSADDEDFIELDS
K|23|RestaurantKoefForCalcs|Ресторан. Коэффициенты пересчета единиц измерения|marks
T|Restaurant_KoefForCalcs|{@TITLE}|ED||RSTKOEFFORCALCS||1|builder|
B|1|ED|0|5|Ед. измерения|100|req uniq|||||||
B|2|KOEF|3|12.1|Коэффициент|100|req|||||||
)CAT";

// The fields 2 to 11 of both item definitions.
std::string itemFields() {
    return "B|2|IDLABEL|2||Продукт|350|req||4,0|||||\n"
           "B|3|IDPROCESS|2||Вид обработки|300|||3,MF_PROCESSES|||||\n" + scriptP("IDLABEL") +
           "B|4|KOEF|3|10.1|Брутто Вес(гр.)/ Объем(мл.)/ Кол(шт.)|80|req pi|{WEIGHT_HINT}||||||\n" + scriptG("KOEF") +
           "B|5|PERCENTLOSSES|3|8.1|Процент потерь холодн.(%)|80|pi|||||||\n" + scriptG("KOEF") +
           "B|6|CLEARWEIGHT|3|10.1|Нетто Вес(гр.)/ Объем(мл.)/ Кол (шт.)|80|pi|||||||\n" + scriptC("KOEF") +
           "B|7|PERCENTCOOKING|3|-8.1|Процент потерь горяч.(%)|80|pi|||||||\n" + scriptG("KOEF") +
           "B|8|NETTO|3|10.1|Нетто Вес (гр.) /Объем (мл.)|80|pi|||||||\n" + scriptN() +
           "B|9|ISNOTMANUFACT|9||Без производства|60|pi|Списывать готовый продукт а не ингридиенты из его калькуляции||||||\n"
           "B|10|PRIM|0|100|Комментарий|200|pi|Списывать готовый продукт а не ингридиенты из его калькуляции||||||\n"
           "B|11|WEIGHTNETTOSTR|0|10|Вес для штучного (текст)|no:50|pi|Вес для штучного (текст для отчетных форм)||||||\n";
}

std::string replaced(std::string Text, const std::string& What, const std::string& With) {
    for (size_t at = Text.find(What); at != std::string::npos; at = Text.find(What, at + With.size()))
        Text.replace(at, What.size(), With);
    return Text;
}

std::string catalogue() {
    std::string c = std::string(kCalcs) + kItems;
    c = replaced(c, "{NETTO_RSTCALCITES}", nettoButton());
    c = replaced(c, "{NETTO_MF_LC}", nettoButton());
    c = replaced(c, "{ITEMS_SCRIPT}",
                 "X|OnActivateScript|begin\nX|OnActivateScript|  IdLabel.FilterText := '( IdCategory in (38,40,3))';\n"
                 "X|OnActivateScript|end;\n");
    c = replaced(c, "{ITEMS_FIELDS}", itemFields());
    for (const char* menu : {"MF_CFIXED", "MF_CPLAN", "MF_CFACT"})
        c = replaced(c, std::string("{MENU_FIELDS:") + menu + "}",
                     std::string("T|") + menu + "|-|||||1|builder|template\n"
                     "B|0|IdDevision|2||Подразделение|no:150|req pi hidden||3,Restaurant_Devisions|||||\n"
                     "B|1|cyclenumber|3|9|Номер цикла|80|req pi|||||||\n");
    c = replaced(c, "{P_IDLABELPRODUCT}", scriptP("IDLABELPRODUCT"));
    c = replaced(c, "{G_WEIGHT}", scriptG("WEIGHT"));
    c = replaced(c, "{C_WEIGHT}", scriptC("WEIGHT"));
    c = replaced(c, "{N}", scriptN());
    c = replaced(c, "{V1}", scriptV1());
    c = replaced(c, "{V2}", script(block(netFromGross("WEIGHT"))));
    c = replaced(c, "{V3}", scriptV3());
    c = replaced(c, "{V4}", script(block(outFromNet())));
    c = replaced(c, "{WEIGHT_HINT}", "В расчете на 1 кг./л. весового или 1 шт. штучного ПФ или ГП.");
    return c;
}

// The goods cards' fields of the categories of products, semi-finished and
// finished products, written whatever the marks.
struct GoodsField {
    int Nomer;
    const char* Name;
    int Type;
    const char* Length;
    int Width;
    const char* Caption;
    const char* Hint;
    int Page;
};
const GoodsField kGoodsFields[] = {
    {99, "WEIGHTNETTO", 3, "10.1", 50, "Вес для штучного (гр.)", "Вес для штучного (используется для расчета веса)", 1},
    {100, "WEIGHTNETTOSTR", 0, "10", 50, "Вес для штучного (текст для печати)", "Вес для штучного (текст вида 150/30 для печатных форм)", 1},
    {101, "Fats", 3, "10.3", 50, "Жиры г", "На 100 гр. или шт.", 2},
    {102, "Proteins", 3, "10.3", 50, "Белки г", "На 100 гр. или шт.", 2},
    {103, "Carbohydrates", 3, "10.3", 50, "Углеводы г", "На 100 гр. или шт.", 2},
    {104, "Calories", 3, "10.3", 50, "Энерг. ценность ккал", "На 100 гр. или шт.", 2},
    {105, "VitaminC", 3, "10.3", 50, "Витамин С мг", "На 100 гр. или шт.", 2},
    {106, "VitaminB1", 3, "10.3", 50, "Витамин B1 мг", "На 100 гр. или шт.", 2},
    {107, "VitaminA", 3, "10.3", 50, "Витамин A мг", "На 100 гр. или шт.", 2},
    {108, "VitaminE", 3, "10.3", 50, "Витамин E мг", "На 100 гр. или шт.", 2},
    {109, "MCa", 3, "10.3", 50, "Кальций мг", "На 100 гр. или шт.", 2},
    {110, "MFo", 3, "10.3", 50, "Фосфор мг", "На 100 гр. или шт.", 2},
    {111, "MFe", 3, "10.3", 50, "Железо мг", "На 100 гр. или шт.", 2},
    {112, "MMa", 3, "10.3", 50, "Магний мг", "На 100 гр. или шт.", 2},
};

void goodsCards(TReferenceSetWork& W) {
    const TSelectedRows categories = W.Select("select id from labelcategory where id in (3,38,40)");
    TShopAnyTableSprInfo info(W.Db(), &W.Gen());
    info.Clear();
    info.RaiseErrors = W.RaiseFieldErrors;
    info.AllowInsert = info.AllowUpdate = true;
    info.SetTableName("LABEL");
    for (const auto& row : categories.Rows) {
        const int category = int(row[0].asInt64());
        info.SetIdTypeSpr(category, "LABEL");
        auto write = [&](int Nomer, const char* Name, int Type, const std::string& Length, int Width, const char* Caption,
                         const char* Hint, int Page, bool Virtual) {
            info.Nomer = Nomer;
            info.SetFieldName(Name);
            info.FieldType = Type;
            info.FieldLength = Length;
            info.WidthInReestr = Width;
            info.FieldNote = Caption;
            info.FieldHint = Hint;
            info.PageNumber = Page;
            info.IsVirtual = Virtual ? 1 : 0;
            info.IsVisible = 1;
            if (!info.WriteField() && W.RaiseFieldErrors)
                throw std::runtime_error(std::string("Поле <") + Name + "> карточки товара не записано");
        };
        // Only the categories whose goods are cooked carry the technological card.
        if (category == 3 || category == 40)
            write(50, "PROPS", 22, "", 0, "Технологическая информация", "", 4, true);
        for (const GoodsField& f : kGoodsFields)
            write(f.Nomer, f.Name, f.Type, f.Length, f.Width, f.Caption, f.Hint, f.Page, false);
    }
}

// The ingredients field of the calculations entered from a goods card
// (written by the production module) takes its caption here.
void inLabelCaption(TReferenceSetWork& W) {
    const int id = W.FindIdTypeSpr("MF_C_INLABEL");
    if (id <= 0) return;
    const std::string field = " and Tablename = 'ANYTABLE' and FieldName = 'CALCULATION'";
    // A caption already right is left alone, so that a rerun reports nothing.
    if (W.Count("select count(*) from definesprfields where IDTYPESPR = " + std::to_string(id) + field +
                " and FIELDNOTE is distinct from 'Спецификация'") == 0)
        return;
    W.Exec("update definesprfields set FIELDNOTE = 'Спецификация' where IDTYPESPR = " + std::to_string(id) + field);
    ++TShopAnyTableSprInfo::UpdatedFields;
}

// Older aliases of three of the hotel's definitions.
void hotelAliases(TReferenceSetWork& W) {
    const char* const moves[][3] = {{"HOTEL_ACCOUNTPAYMENTS", "HSACTPMNTS", "HSAPMNS"},
                                    {"HOTEL_ACCOUNTPLANPAYMENTS", "HSACCPPMNS", "HSAPPMS"},
                                    {"HOTEL_ACCOUNTEXTENS", "HSACCEXTNS", "HSAEXTNS"}};
    for (const auto& m : moves) {
        const TSqlParamValues p{{"T", qx::db::Value(std::string(m[0]))},
                                {"Old", qx::db::Value(std::string(m[1]))},
                                {"New", qx::db::Value(std::string(m[2]))}};
        // The old alias is upper-case: a row that has it has it upper-cased
        // too, which finds the rows along the aliases' index.
        const char* where = " where Upper(AliasName) = :Old and Upper(Tablename) = :T and AliasName = :Old";
        if (W.Count(std::string("select count(*) from DefineSprInAnyTable") + where, {p[0], p[1]}) == 0) continue;
        W.Exec(std::string("update DefineSprInAnyTable set AliasName = :New") + where, p);
        ++TShopAnyTableSprInfo::UpdatedTables;
    }
}

// The weight fields of the production references that this database has,
// in the order of the templates.
void addedFields(TReferenceSetWork& W) {
    if (!W.Key) return;
    for (const TRefSetTable& t : W.Key->Tables) {
        if (!CatalogueHasFlag(t.Options, "template")) continue;
        const int id = W.FindIdTypeSpr(t.Table);
        if (id > 0 && !WriteCatalogueFields(W, t, id) && W.RaiseFieldErrors)
            throw std::runtime_error("Справочник <" + t.Table + ">: поля не записаны");
    }
}

TReferenceCatalogueHooks hooks() {
    TReferenceCatalogueHooks h;
    h.Steps["CALCSGOODSCARDS"] = goodsCards;
    h.Steps["CALCSINLABELCAPTION"] = inLabelCaption;
    h.Steps["CALCSHOTELALIASES"] = hotelAliases;
    h.Steps["CALCSADDEDFIELDS"] = addedFields;
    return h;
}

} // namespace

void QuaxelReferenceCataloguePart_RestaurantCalcsSpr(TReferenceCatalogue& Catalogue) {
    static const std::string text = catalogue();
    Catalogue.Add("RestaurantCalcsSpr", text, hooks());
}
