// The menu (the dishes, goods and services the restaurant sells), which
// closes the key of the menu's references, and the price lists with one
// price per dish.

#include "install/RestaurantSprCreating.h"
#include "references/ReferenceCatalogue.h"
#include "references/ReferenceCatalogueWriter.h"
#include "trade/core/Shop.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"

#include <stdexcept>
#include <string>

namespace {

// Written by the menu key's last step: its numbers move up by one where the
// short name is not used (RestaurantMenuDishes()).
const char* const kMenu = R"CAT(
T|Restaurant_Price|{@TITLE}|FULLNAME||RSTPICE||10|builder|
X|OnActivateScript|begin
X|OnActivateScript|FORM.PAGE8.CAPTION := 'Состав';
X|OnActivateScript|FORM.PAGE10.CAPTION := 'Набор блюд';
X|OnActivateScript|if SQLSelect('select count(id) from restaurant_prices r where r.isPrimary = 1') = 0 then 
X|OnActivateScript|  begin
X|OnActivateScript|   PRICE.VISIBLE := False;
X|OnActivateScript|   PRICE.Label.VISIBLE := False;
X|OnActivateScript|  end;
X|OnActivateScript| SetConst('IdRestaurant_Price',Form.IdRecord); 
X|OnActivateScript| Photo.FileName := fr.IMAGE_PATH +'\RestaurantPrice\'+IntToStr(Form.IdRecord)+'.jpg';
X|OnActivateScript|  // Если штучное блюдо
X|OnActivateScript| if (not Form.IsFiltr) then 
X|OnActivateScript| if ((EdVolume.CODE <> '') and (EdVolume.DataSet.isWeight = 0)) then 
X|OnActivateScript|    begin 
X|OnActivateScript|      if (not Form.IsView) then 
X|OnActivateScript|       DEFAULTQUANTITY.Value := 1;
X|OnActivateScript|      DEFAULTQUANTITY.Enabled := False;
X|OnActivateScript|    end 
X|OnActivateScript|  else 
X|OnActivateScript|     DEFAULTQUANTITY.Enabled := True;
X|OnActivateScript|end;
X|OnCheckErrorScript|begin
X|OnCheckErrorScript|if (not ISMODIFICATOR.CHECKED) then
X|OnCheckErrorScript|   begin
X|OnCheckErrorScript|     if Trim(StrTran(',',SERVICES.LISTID,'')) = '' then 
X|OnCheckErrorScript|       begin
X|OnCheckErrorScript|         FORM.ERRORCONTROL := 'SERVICES';
X|OnCheckErrorScript|         FORM.ERRORCONTROLMESSAGE := 'Укажите сервисы для блюда';
X|OnCheckErrorScript|       end;
X|OnCheckErrorScript|   end;
X|OnCheckErrorScript|end;
X|OnWriteDataScript|begin
X|OnWriteDataScript|  ClearConst('IdRestaurant_Price'); 
X|OnWriteDataScript| if (not Form.IsFiltr) then 
X|OnWriteDataScript|     if  (PRINTMARK.ITEMINDEX = -1) then  
X|OnWriteDataScript|         PRINTMARK.ITEMINDEX := 0;
X|OnWriteDataScript|end;
B|1|FULLNAME|0|100|Наименование|400|uniq subst if=MENUSHORTNAME|||[IDSHORTNAME] [NAME]||||
B|1|FULLNAME|0|100|Наименование|400|uniq subst if=!MENUSHORTNAME|||[NAME]||||
B|2|CODE|0|13|Код|no:60|hidden|||||||
B|3|NORDER|3|8|Порядок сортировки|60||||||||
B|4|IdMenu|2||Вид меню|100|req if=MENUKINDOFMENU||3,Restaurant_PriceMenus|||||
B|4|IdMenu|2||Вид меню|100|hidden if=!MENUKINDOFMENU||3,Restaurant_PriceMenus|||||
B|5|IdGroup|2||Группа|100|req||3,Restaurant_PriceGroups|||||
B|6|IdSubGroup|2||Подгруппа|100|||3,Restaurant_PriceSubGroups|||||
B|7|IdShortName|2||Краткое название|no|req if=MENUSHORTNAME||0,{@MENUSHORTNAMEATTRIBUTE}|||||
B|8|NAME|0|100|Название|no:400||||||||
B|9|Output|0|30|Выход|100||||||||
B|10|cookingtime|3|9|Время приготовления блюда (мин.)|no:60||||||||
B|11|EdVolume|1|5|Единица изм. объема/веса|40|req|Важно! Единица измерения определяет как продается блюдо поштучно или по весу/объему|3,EdList|шт||||
S|begin
S|  // Если штучное блюдо
S| if (not Form.IsFiltr) then 
S|  if ((EdVolume.CODE <> '') and (EdVolume.DataSet.isWeight = 0)) then 
S|    begin 
S|      if (not Form.IsView) then 
S|        DEFAULTQUANTITY.Value := 1;
S|      DEFAULTQUANTITY.Enabled := False;
S|    end 
S|   else 
S|      DEFAULTQUANTITY.Enabled := True;
S|end;
B|12|DEFAULTQUANTITY|3|10|Объем/вес блюда|40|req|Поле "Объем/вес блюда" определяет количество единиц объема для которого задана цена||||||
B|13|PRICE|3|10.2|Цена (руб)|60|if=MENUPRIMARYPRICELIST|||||||
B|13|PRICE|3|10.2|Цена (руб)|no:60|if=!MENUPRIMARYPRICELIST|||||||
B|14|ISFIXEDPRICE|9||Фиксированная цена|100|req|||||||
B|15|ISINPUTPRICE|9||Ввод цены|30||"Да" - Разрешает ручной ввод цены в заказах||||||
B|16|WithoutTip|9||Без чаевых|26||"Да" - Разрешает ручной ввод цены в заказах||||||
B|17|ISADMISSIONFEE|9||Входная плата|50||||||||
B|18|ISNOTRETURNADVANCE|9||Невозвратный аванс|50||||||||
B|19|IdPromo|2||Акция|150|||3,Restaurant_Promos|||||
B|20|ISSERVICE|9||Услуга|30||"Да" - Признак услуги||||||
B|21|ISMODIFICATOR|9||Модификатор (да/нет)|30||||||||
B|22|ISSET|9||Набор блюд (да/нет)|30||||||||
S|begin
S|  Form.Page10.TabVisible := ISSET.Checked;
S|end
B|23|KindInputPrim|10|30|Вводить примечание в заказах|no|if=MENUPRIMINORDER||||Нет\rВводить примечание\rВводить 2 строки примечания|||
B|23|KindInputPrim|10|30|Вводить примечание в заказах|no|hidden if=!MENUPRIMINORDER||||Нет\rВводить примечание\rВводить 2 строки примечания|||
B|24|ISDISH|9||Сложное блюдо|30||"Да"-Использовать калькуляцию для блюда, "Нет"-Использовать "быструю калькуляцию"||||||
S|begin
S|//  IDLABEL.Visible := not ISDISH.Checked;
S|//  IDLABEL.Label.Visible := not ISDISH.Checked;
S|//  KOEF.Visible := not ISDISH.Checked;
S|//  KOEF.Label.Visible := not ISDISH.Checked; 
S|  Form.Page2.TabVisible := ISDISH.Checked;
S|  Form.Page3.TabVisible := not ISDISH.Checked;
S|end
B|25|IDLABEL|2||ГП, ПФ, продукт|no:300|hidden||4,0|||||
B|26|KOEF|3|10.3|Коэффициент  перерасчета|no:80|hidden|||||||
B|27|CALCULATION|12||Калькуляция|no:80|page=2||3,Restaurant_Calcs|||Id|IdPrice|
B|28|LABELS|12||Правила списания|no:80|page=3||3,Restaurant_PriceLabels|||Id|IdPrice|
B|29|ServiceS|11||Сервисы/ Места отпуска|no:80|page=4||3,Restaurant_Services|||||
B|30|Modificators|11||Модификаторы|no:80|page=5||3,Restaurant_Price|||||
B|31|DESCRIPTION|7||Описание|no:80|page=6|||||||
B|32|PHOTO|15||Фото|no:80|virtual page=7|||||||
B|33|ISHIDEINPRINT|9||Скрывать при печати меню|30|page=0|||||||
B|34|BOTTLEVOLUME|3|10.3|Объем бутылки для меню|no:80|page=0|||||||
B|35|ISORDEREDDISH|9||Используется для заказных блюд|60|page=0|||||||
S|begin
S|  IDORDEREDDISH.Visible := ISORDEREDDISH.Checked;
S|  IDORDEREDDISH.Label.Visible := ISORDEREDDISH.Checked;
S|  if (ISORDEREDDISH.Checked) then
S|      PRINTMARK.ItemIndex := 0
S|end
B|36|IDORDEREDDISH|2||Блюдо для продажи|no:350|req page=0||3,Restaurant_Price|||||
B|37|PRINTMARK|10|28|Печать марки|100|page=0|||Печатать марку|Печатать марку\rПечатать марку подтверждения\rНе печатать|||
B|38|ISPRESENTCALCS|10|15|Калькуляция|40|hidden page=0||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|39|Fats|3|10.3|Жиры г|no:50|page=8||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|40|Proteins|3|10.3|Белки г|no:50|page=8||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|41|Carbohydrates|3|10.3|Углеводы г|no:50|page=8||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|42|Calories|3|10.3|Энерг. ценность ккал|no:50|page=8||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|43|VitaminC|3|10.3|Витамин С мг|no:50|page=8||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|44|VitaminB1|3|10.3|Витамин B1 мг|no:50|page=8||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|45|VitaminA|3|10.3|Витамин A мг|no:50|page=8||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|46|VitaminE|3|10.3|Витамин E мг|no:50|page=8||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|47|MCa|3|10.3|Кальций мг|no:50|page=8||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|48|MFo|3|10.3|Фосфор мг|no:50|page=8||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|49|MFe|3|10.3|Железо мг|no:50|page=8||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|50|MMa|3|10.3|Магний мг|no:50|page=8||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|50|PROPS|22||Технологическая информация|no|virtual page=9||||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|||
B|51|SETSROWS|12|||no|page=10||3,Restaurant_PriceSets||Нет\rКалькуляция\rПравило списания\rКалькуляция + Правило|Id|IdPriceSet|
M|obsolete|KINDOCCUPATION
M|obsolete|ISNEEDHEALFCERT
M|obsolete|TIMERATE
M|obsolete|ISNOTPRINTINCHECK
M|flag|ISHIDECLOSED
)CAT";

// The rows are written whatever the marks, so that a price list always
// has their definition. A row takes its dish's price when it is new or its
// dish is changed; a row opened again keeps the price typed into it.
const char* const kPrices = R"CAT(
K|18|RestaurantPrices|Ресторан. Прейскуранты|marks
T|Restaurant_PricesRows|{@TITLE}. Строки|IdPrice||RSTPRICESRW||1|builder|hide both pi=IDPRICE
X|OnActivateScript|begin
X|OnActivateScript|  if Form.IsNewRecord then
X|OnActivateScript|    Price.Value := IdPrice.DataSet.Price;
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript| { if (not Form.IsView) then
X|OnChangeFocusScript|    begin
X|OnChangeFocusScript|       Price.Value := IdPrice.DataSet.Price;
X|OnChangeFocusScript|    end; }
X|OnChangeFocusScript|end
B|1|IdPrices|3|10|Прейскурант|no|hidden|||||||
B|2|IdPrice|2||Блюдо|450|req||3,Restaurant_Price|||||
S|begin
S|  if (not Form.IsView) and (not Form.IsFiltr) then
S|    if SQLSelect('select count(*) from Restaurant_PricesRows where Id = ' + IntToStr(Form.IdRecord) + ' and IdPrice = ' + IntToStr(IdPrice.Id)) = 0 then
S|      Price.Value := IdPrice.DataSet.Price;
S|end
B|3|IDPRICE_DEFAULT|18||Объем/вес блюда|90|hidden virtual|||||IDPRICE|DEFAULTQUANTITY|
B|4|IDPRICE_EDVOLUME|18||Единица изм. объема/веса|90|hidden virtual|||||IDPRICE|EDVOLUME|
B|5|Price|3|13.2|Цена|70||||||||
T|Restaurant_Prices|{@TITLE}|NAME||RSTPICES||2|builder|
B|1|NAME|0|50|Наименование|250|req uniq|||||||
B|2|ISPRIMARY|9||Основной|20|uniq|При изменении цен в этом прейскуранте они будут попадать в справочник блюд, при изменении цен в справочнике блюд они будут изменятся в прейскуранте||||||
B|3|ISFULL|9||Включать в прайс все позиции из меню|20|uniq|Все новые позиции из справочника блюд будут попадать в этот прейскурант||||||
B|4|Rows|12||Блюда|no|page=2||3,Restaurant_PricesRows|||Id|IdPrices|
B|5|DATECHANGE|19||Дата изменения|120|hidden page=0|||||||
)CAT";

// The dish card's opening script names its photo after the user's report
// variable IMAGE_PATH; a fresh enterprise gets it as a global variable
// holding the goods' picture folder, which the user may change.
void definePictureFolder(TReferenceSetWork& W) {
    // Without the variables' table there is nowhere to keep the folder, so nothing is done, not
    // even for the running session. This is not an error: writeMenu() goes on and writes the menu
    // all the same.
    if (!W.TableExists("COMMONVARIABLES")) return;
    std::string folder;
    // The order by Id settles which row counts when the name occurs more than once: with
    // IMAGE_PATH in rows 4 and 9, row 4 gives the folder and row 9 is never looked at.
    const TSelectedRows rows = W.Select("SELECT VarName, VarValue FROM CommonVariables ORDER BY Id");
    bool defined = false;
    // The names are compared trimmed and upper-cased, so a variable typed as " Image_Path " is
    // recognised and no second one is added beside it. A row with a NULL name is passed over.
    for (const auto& row : rows.Rows)
        if (!row[0].isNull() && UpperCaseRus(Trim(row[0].asString())) == "IMAGE_PATH") {
            // Whether the variable exists is kept apart from its value. A row whose value is NULL
            // or empty still counts as defined, so a folder the user has cleared stays cleared and
            // is not replaced by the default.
            defined = true;
            folder = row[1].isNull() ? std::string() : row[1].asString();
            break;
        }
    // Only a missing variable is created here; an existing row is never updated. That is what lets
    // the user's own folder survive a repeated run.
    if (!defined) {
        // The settings object may be absent. In that case folder is still the empty string from
        // its declaration, and the fallback after this call supplies the path.
        if (W.Shop.csCommonSetting)
            W.Shop.csCommonSetting->ReadString("НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "ImageFilePath", folder, "c:\\Quaxel\\Images",
                                               "Изображения. Путь до файлов");
        // This catches both the absent settings object and a setting that holds nothing but
        // blanks. A blank folder would make the card look for its photos under "\RestaurantPrice\"
        // with no folder in front.
        if (Trim(folder).empty()) folder = "c:\\Quaxel\\Images";
        // The name is stored just as the search above spells it, so the next run finds this row
        // and adds no other. The card's script appends its own part to the value: with the default
        // folder, the dish with record 15 shows c:\Quaxel\Images\RestaurantPrice\15.jpg. The value
        // therefore needs no trailing backslash.
        W.Exec("INSERT INTO CommonVariables (Id, VarName, VarValue, VarNote) VALUES (:Id, 'IMAGE_PATH', :V, :N)",
               {{"Id", qx::db::Value(W.Gen().NextId("CommonVariables"))},
                {"V", qx::db::Value(folder)},
                {"N", qx::db::Value(std::string("Папка рисунков (фото блюд: RestaurantPrice\\<код записи>.jpg)"))}});
    }
    // The variables were loaded at login: the open cards see it at once.
    if (!ReportVariables().Exists("IMAGE_PATH")) ReportVariables().Set("IMAGE_PATH", Variant(folder));
}

// The menu as the settings of the run number it: without the short name
// the fields after it take its number and those after (the technological
// information keeps 50 whatever they are).
void writeMenu(TReferenceSetWork& W) {
    // The definition is looked up before anything is written, so a catalogue without the menu
    // stops the step with neither the attribute nor the picture variable created.
    const TRefSetTable* menu = W.Catalogue.FindTable("Restaurant_Price");
    if (!menu) throw std::logic_error("Каталог справочников: нет таблицы Restaurant_Price");
    // The renumbering below works on a copy. The catalogue's own definition keeps the numbers of
    // the text, so a second run in the same process starts from them again; changed in place, NAME
    // would go from 8 to 7 and then to 6.
    TRefSetTable t = *menu;
    // The short name must be filled: without its attribute reference the
    // field would have nothing to choose from and no dish could be saved.
    if (RestaurantSprCreating().IsUseShortName) {
        // The attribute must be there before the table is written, because the link of IdShortName
        // is built from its Id through the MENUSHORTNAMEATTRIBUTE value in hooks().
        TRefSetRow attribute;
        attribute.What = TRefSetRow::Kind::Attribute;
        // This is the name that the lookup in hooks() searches for in upper case. The two
        // spellings must be changed together: if they differ, the lookup finds no row and answers
        // 0, and the short name field is left without its reference.
        attribute.Columns = {"Краткое название товара"};
        EnsureCatalogueRow(W, attribute);
    }
    // Done whether or not the short name is used, since the card's script reads the folder in both
    // cases. It comes before the menu is written, so an error here leaves the menu's definition
    // untouched.
    definePictureFolder(W);
    // Number 7 belongs to IdShortName, which is left out when the short name is not used, and the
    // fields after it close the gap: NAME goes from 8 to 7, EdVolume from 11 to 10 and MMa from 50
    // to 49. PROPS shares number 50 with MMa and has to be excluded by name, while SETSROWS at 51
    // lies outside the range. Both variants of a field described twice move together, as PRICE
    // does from 13 to 12. A field added to the text between 8 and 50 is shifted too, so these
    // bounds must be checked when the list changes.
    if (!RestaurantSprCreating().IsUseShortName)
        for (TRefSetField& f : t.Fields)
            if (f.Nomer >= 8 && f.Nomer <= 50 && UpperCaseRus(f.Name) != "PROPS") --f.Nomer;
    WriteCatalogueTable(W, t);
}

// Connects the names used in the catalogue text with code: Conditions answer its if= marks, Values
// fill its {@...} placeholders and Steps are actions run by name. The names are plain strings that
// the compiler cannot check, so one renamed in the text must be renamed here as well. The lambdas
// capture nothing and read RestaurantSprCreating() when called, so they follow the settings of the
// run and not those at registration.
TReferenceCatalogueHooks hooks() {
    using W = TReferenceSetWork;
    TReferenceCatalogueHooks h;
    // FULLNAME is described twice under number 1 with opposite conditions, so just one of the two
    // applies: the name is put together from [IDSHORTNAME] [NAME], or from [NAME] alone. The same
    // condition keeps or drops IdShortName. writeMenu() has to test the same flag for its
    // renumbering; otherwise NAME could move to 7 while IdShortName still holds it.
    h.Conditions["MENUSHORTNAME"] = [](W&) { return RestaurantSprCreating().IsUseShortName; };
    // Both variants of IdMenu have number 4 and the same link. The setting only decides between a
    // required field and a hidden one, so no other number has to move.
    h.Conditions["MENUKINDOFMENU"] = [](W&) { return RestaurantSprCreating().IsUseKindOfMenu; };
    // KindInputPrim works like IdMenu: two rows with one number, shown or hidden, and the field
    // itself is there in both cases.
    h.Conditions["MENUPRIMINORDER"] = [](W&) { return RestaurantSprCreating().IsUsePrimInOrder; };
    // Until the price lists' table exists no list can be primary.
    h.Conditions["MENUPRIMARYPRICELIST"] = [](W& w) {
        // The order of the two tests matters: the count would fail on a table that does not exist,
        // and && keeps it from being run. The answer goes into the definition at the moment it is
        // written, whereas the dish card's script asks the same count again when it opens and
        // hides PRICE if it is 0.
        return w.TableExists("RESTAURANT_PRICES") &&
               w.Count("select count(id) from restaurant_prices r where r.isPrimary = 1") != 0;
    };
    // The attribute reference of the goods' short names (0 without one).
    h.Values["MENUSHORTNAMEATTRIBUTE"] = [](W& w) {
        // Compared here: the column's collation may not upper-case Cyrillic.
        for (const auto& row : w.Select("select Id, Name from DefineSprAttr order by Id").Rows)
            if (!row[1].isNull() && UpperCaseRus(Trim(row[1].asString())) == "КРАТКОЕ НАЗВАНИЕ ТОВАРА")
                return std::to_string(row[0].asInt64());
        // Both returns must have the same type, because the lambda's return type is deduced; a
        // bare "0" would not compile beside std::to_string(). When several attributes bear the
        // name, the one with the lowest Id has already been returned above.
        return std::string("0");
    };
    // The menu is written by a step, not as an ordinary table of a key, because its numbers depend
    // on a setting and its attribute and picture folder have to be prepared first. A plain write
    // of the table would skip all three.
    h.Steps["MENUDISHES"] = writeMenu;
    return h;
}

} // namespace

// Stands outside the unnamed namespace so that other source files can link to it; everything else
// here is private to this one. It only registers text and hooks: no table is written until the
// step runs.
void QuaxelReferenceCataloguePart_RestaurantMenuSpr(TReferenceCatalogue& Catalogue) {
    // kMenu has to come first. It has no K line of its own, and after kPrices its table would
    // stand below the K line of RestaurantPrices and be taken for one of that key's. The
    // conversion to std::string is needed because two character pointers cannot be added. Both
    // texts begin and end with a line break, so the last row of one cannot run into the first row
    // of the other.
    Catalogue.Add("RestaurantMenuSpr", std::string(kMenu) + kPrices, hooks());
}
