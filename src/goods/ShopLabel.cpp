#include "goods/ShopLabel.h"
#include "platform/os/NameValue.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/Currency.h"
#include "core/data/IdListField.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "costing/CompositionCalculator.h"
#include "goods/GoodsHooks.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"
#include "references/AnyTableRecords.h"
#include "references/csCurrency.h"
#include "trade/core/Shop.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/base/csCalcFormula.h"

#include <optional>

TGoodsHooks& GoodsHooks() {
    static TGoodsHooks hooks;
    return hooks;
}

std::string KoltekGetText(const qx::db::Field& Field, bool DisplayText) {
    if (!DisplayText) return Field.asString();
    const double v = Field.isNull() ? 0 : Field.asFloat();
    return v == 0 ? std::string() : qx::db::formatNumber("0.####", v);
}

std::string CenaGetText(const qx::db::Field& Field, bool DisplayText) {
    if (!DisplayText) return Field.asString();
    return Field.isNull() ? std::string() : FormatMoneyOrEmpty(Currency::fromRaw(Field.asCurrency()));
}

TShopLabel::TShopLabel(std::string DatabaseName) : DatabaseName(std::move(DatabaseName)) {}

TShopLabel::~TShopLabel() = default;

TcsQuery& TShopLabel::makeQuery(std::unique_ptr<TcsQuery>& Query, const char* Sql) {
    if (!Query) {
        Query = std::make_unique<TcsQuery>();
        Query->SetDatabaseName(DatabaseName);
        Query->SetSqlText(Sql);
    }
    return *Query;
}

void TShopLabel::Init() {
    if (DatabaseName.empty()) return;
    label_.reset();
    cena_.reset();
    category_.reset();
    labelId_ = cenaShop_ = cenaLabel_ = categoryId_ = -1;
    makeQuery(label_, "SELECT * FROM Label\nWHERE id = :IdLabel");
    makeQuery(cena_, "SELECT * FROM LabelCena\nWHERE idLabel = :IdLabel AND idShop = :IdShop");
    makeQuery(category_, "SELECT * FROM LabelCategory WHERE Id = :IdCategory");
    if (Shop && Shop->csCommonSetting) ReadSettings(*Shop->csCommonSetting);
    if (!composition_) {
        composition_ = std::make_unique<TCompositionCalculator>(Shop);
        composition_->Init();
    }
}

void TShopLabel::ReadSettings(TcsCommonSetting& s) {
    const std::string_view g = "НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК";
    MakeLabelCode = s.ReadChoice(g, "MAKE_LABEL_CODE", "Не формировать;GenID", 1, "Способ формирования локального кода");
    UseEdListSpr = s.ReadBool(g, "USEEDLISTSPR", true, "Использовать справочник единиц измерения");
    AutoDiapazonNacenka = s.ReadFloat(g, "AUTO_DIAPAZON_NACENKA", 0,
                                      "Отклонение пределов наценки от средней наценки на товар");
    s.ReadString(g, "FIELDFILTERINDOCINPUT", FieldFilterInDocInput, "",
                 "Поле для фильтра справочника товаров в пакетном вводе по текущему товару");
    CheckDiapazonNacenka =
        s.ReadBool(g, "CHECK_DIAPAZON_NACENKA", false, "При пересчете цены по накладной контролировать диапазон");
    LookNacenka = s.ReadBool(g, "LOOK_NACENKA", false, "Вводить наценку в карточке товара");
    isShowGroupPanelInKart =
        s.ReadBool(g, "isShowGroupPanelInKart", false, "Показывать панель группировки в картотеке");
    isShowGroupPanelInPrice =
        s.ReadBool(g, "isShowGroupPanelInPrice", false, "Показывать панель группировки в номенклатурном справочнике");
    isShowGroupPanelInDoc = s.ReadBool(g, "isShowGroupPanelInDoc", false, "Показывать панель группировки в пакетном вводе");
    isShowGroupPanelInRev = s.ReadBool(g, "isShowGroupPanelInRev", false, "Показывать панель группировки в ревизии");
    LookCategory = s.ReadBool(g, "LOOK_CATEGORY", false, "Показывать столбец \"Категория ТМЦ\" в картотеке и пр.");
    s.ReadString(g, "DOP_LABEL_FIELD", DopLabelField, "", "Дополнительный атрибут номенклатурного справочника");
    ImageInReestr = s.ReadBool(g, "ImageInReestr", true, "Изображения. Показывать изображение ТМЦ в реестрах");
    ImageTypeInReestr = s.ReadChoice(g, "ImageTypeInReestr", "Изображение из файла;Multiimage", 0,
                                     "Изображения. Показывать изображение ТМЦ в реестрах");
    s.ReadString(g, "ImageFileFieldName", ImageFileFieldName, "CODE",
                 "Изображения. Имя поля в Label используемое в имени файла");
    ImageFileFieldName = UpperCaseRus(ImageFileFieldName);
    s.ReadString(g, "ImageFilePath", ImageFilePath, "c:\\Quaxel\\Images", "Изображения. Путь до файлов");
    s.ReadString(g, "ImageFileExt", ImageFileExt, ".jpg", "Изображения. Расширение файлов (.jpg)");
    s.ReadString(g, "WeightFieldName", WeightFieldName, "", "Поле ВЕС ТОВАРА");
    s.ReadString(g, "VolumeFieldName", VolumeFieldName, "", "Поле ОБЪЕМ ТОВАРА");
    s.ReadString(g, "LargeKoefName", LargeKoefName, "Стандарт", "Наименование атрибута 'Кол-во в пачке'");
    s.ReadString(g, "DefaultSearchString", DefaultSearchString, "", "Строка поиска по умолчанию");
    UseNetto = s.ReadBool(g, "USE_NETTO", false, "Использовать ед.изм. НЕТТО");
    UseLabelNP = s.ReadBool(g, "USE_LABELNP", true, "Использовать налог с продаж  в карточке товара");
    UseLabelNDS = s.ReadBool(g, "USE_LABELNDS", true, "Использовать НДС в карточке товара");
    UseLargeEd = s.ReadBool(g, "USE_LARGEED", false, "Использовать ед.изм. ПАЧКИ");
    UseDopSkidka = s.ReadBool(g, "USE_DOPSKIDKA", false, "Использовать типы скидок на товар ");
    ReplaceDoubleSpaces =
        s.ReadBool(g, "REPLACEDOUBLESPACES", false, "Заменять двойные пробелы на одинарные в полном наименовании");
    AutoContextSearch =
        s.ReadBool(g, "AutoContextSearch", false, "Автозапуск контекстного поиска при входе в справочник");
    s.ReadTableSet(g, "DefineSprSupplierList", DefineSprSupplierList,
                   "TableName=DefineSpr;FieldId=Id;FieldName=Name;DefaultOrder=Name", "",
                   "Справочник <Поставщики> для фильтрации номенклатуры");
    IsTaxsByPeriod = s.ReadBool(g, "IsTaxsByPeriod", false, "Ставки налогов по периодам действия");

    const std::string_view b = "ШТРИХКОД";
    BarCodeUnique = s.ReadChoice(b, "UNIQUE",
                                 "Не уникален;Предупреждение;Уникален-Обязателен для ввода;Уникален-Не Обязателен для ввода",
                                 0, "Уникальность");
    UseBarCode = s.ReadChoice(b, "UseBarCode", "Не использовать;Использовать", 1, "Использование штрих-кода") == 1;
    IsSomeBarCodeOnLabel =
        s.ReadBool(b, "IsSomeBarCodeOnLabel", false, "Вводить несколько штрих-кодов на один товар");
    s.ReadString(b, "BarCodeName", BarCodeName, "Штрих код", "Наименование поля 'Штрих-Код'");

    ShowNacenkaByEdit = s.ReadBool("ПРАЙС", "ShowNacenkaByEdit", false,
                                   "При редактировании цены показывать наценку к цене последнего прихода");

    const std::string_view p = "ПАРТИОННЫЙ_УЧЕТ";
    UseLabelPartia = s.ReadBool(p, "UseLabelPartia", false, "Используем/ нет партионный учет");
    std::string fields;
    s.ReadString(p, "FieldsToUpdate", fields, "", "Обновляемые поля при партионном учете");
    FieldsToUpdate.clear();
    std::string part;
    for (char c : UpperCaseRus(Trim(fields)) + ";") {
        if (c == ';' || c == ',') {
            if (!Trim(part).empty()) FieldsToUpdate.push_back(Trim(part));
            part.clear();
        } else {
            part += c;
        }
    }
    UpdateKoltek = s.ReadInteger(p, "UpdateKoltek", 0, "Если 1 - то списываем количество с главной карточки");
    UseKoefEd = s.ReadBool(p, "UseKoefEd", false, "Используем/ нет коэффициент пересчета карточки партии");
    PartiaCommonCena =
        s.ReadBool(p, "PartiaCommonCena", false, "Цена в прайсе общая для всех карточек партии товара");
}

TcsQuery& TShopLabel::GetLabel(int IdLabel) {
    TcsQuery& q = makeQuery(label_, "SELECT * FROM Label\nWHERE id = :IdLabel");
    q.close();
    q.ParamByName("IdLabel")->set(IdLabel);
    q.open();
    labelId_ = IdLabel;
    return q;
}

TcsQuery& TShopLabel::GetLabelCena(int IdShop, int IdLabel) {
    TcsQuery& q = makeQuery(cena_, "SELECT * FROM LabelCena\nWHERE idLabel = :IdLabel AND idShop = :IdShop");
    q.close();
    q.ParamByName("IdLabel")->set(IdLabel);
    q.ParamByName("IdShop")->set(IdShop);
    q.open();
    cenaShop_ = IdShop;
    cenaLabel_ = IdLabel;
    return q;
}

TcsQuery& TShopLabel::GetCategory(int IdCategory, bool Reread) {
    TcsQuery& q = makeQuery(category_, "SELECT * FROM LabelCategory WHERE Id = :IdCategory");
    if (Reread || IdCategory != categoryId_ || !q.active()) {
        q.close();
        q.ParamByName("IdCategory")->set(IdCategory);
        q.open();
        categoryId_ = IdCategory;
    }
    return q;
}

namespace {

qx::db::Value dateParam(TDateTime D) {
    return qx::db::Value(D);
}

} // namespace

Currency TShopLabel::GetTaxRate(int IdLabel, std::string_view TaxName, TDateTime Date) {
    const std::string tax = UpperCaseRus(Trim(TaxName));
    if (IsTaxsByPeriod) {
        const qx::db::Value v = SelectOneValue(
            DatabaseName, "select * from GETLABELTAXVALUE(:idlabel,:datedoc,:codetax)",
            {{"idlabel", qx::db::Value(IdLabel)}, {"datedoc", dateParam(Date)}, {"codetax", qx::db::Value(tax)}});
        return v.isNull() ? Currency() : Currency::fromDouble(v.asNumber());
    }
    // The item's own rate; only the two tax columns are known here.
    if (tax != "NDS" && tax != "NP") return Currency();
    const qx::db::Value v =
        SelectOneValue(DatabaseName, "select " + tax + " from label where id = :IdLabel", {{"IdLabel", qx::db::Value(IdLabel)}});
    return v.isNull() ? Currency() : Currency::fromDouble(v.asNumber());
}

bool TShopLabel::IsLabelService(int IdLabel) {
    const qx::db::Value category =
        SelectOneValue(DatabaseName, "SELECT IdCategory FROM Label WHERE Id = :IdLabel", {{"IdLabel", qx::db::Value(IdLabel)}});
    const qx::db::Value exists =
        SelectOneValue(DatabaseName, "SELECT COUNT(*) FROM Label WHERE Id = :IdLabel", {{"IdLabel", qx::db::Value(IdLabel)}});
    if (exists.asInt64() == 0) {
        ShowInfo("IsLabelService: Товар (Id = " + std::to_string(IdLabel) + ") не найден в справочнике !!!");
        return false;
    }
    TcsQuery& c = GetCategory(category.isNull() ? 0 : static_cast<int>(category.asInt64()));
    const bool service = !c.isEmpty() && c.fieldByName("IsService").asInteger() == 1;
    c.close();
    return service;
}

bool TShopLabel::IsPieceUnit(std::string_view UnitName) {
    if (!pieceUnitsRead_) {
        TReadQuery q;
        q.SetDatabaseName(DatabaseName);
        q.SetSQL("select Name from EdList where (IsWeight=0 or IsWeight is null)");
        const TSelectedRows rows = q.OpenRows();
        pieceUnits_ = ",";
        for (size_t r = 0; r < rows.Rows.size(); ++r)
            pieceUnits_ += UpperCaseRus(Trim(rows.Field(r, "NAME").asString())) + ",";
        pieceUnitsRead_ = true;
    }
    const std::string unit = UpperCaseRus(Trim(UnitName));
    return pieceUnits_.find("," + unit + ",") != std::string::npos;
}

int TShopLabel::GetGoodsRightsId(int IdTypeOper) {
    const qx::db::Value v = SelectOneValue(
        DatabaseName, "SELECT FIRST 1 TypeOper FROM TreeTask WHERE TypeOper > 30400 and TypeOper <= 30500 AND Id1 = :Id",
        {{"Id", qx::db::Value(IdTypeOper)}});
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

std::string TShopLabel::NewLocalCode() {
    if (!Shop || !Shop->GenId) return {};
    return std::to_string(Shop->GenId->NextId("LABELCODE"));
}

bool TShopLabel::SetDateSeb(int IdLabel, TDateTime Date) {
    // One statement: two workstations posting at once keep the earlier date.
    const std::vector<std::pair<std::string, qx::db::Value>> params = {{"Dat", dateParam(Date)},
                                                                       {"IdLabel", qx::db::Value(IdLabel)}};
    const std::string sql = "UPDATE Label SET DateSeb = :Dat \nWHERE Id = :IdLabel AND (DateSeb > :Dat OR DateSeb IS NULL)";
    if (Shop) return Shop->ExecSQL(sql, params);
    return CommonQuery(DatabaseName, sql, params);
}

std::string TShopLabel::GetShopCategories(int IdShop) {
    auto cached = shopCategories_.find(IdShop);
    if (cached != shopCategories_.end()) return cached->second;
    TReadQuery q;
    q.SetDatabaseName(DatabaseName);
    q.SetSQL("SELECT CommonSpr.Id, CommonSpr.LabelCategories \n\tFROM Type_oper, CommonSpr\n"
             " WHERE Type_oper.Has_Row = 1 AND Type_oper.IdShop = :IdShop AND Type_oper.Status >= 0 AND \n"
             " Type_oper.Type_spr = CommonSpr.Id_Type AND CommonSpr.Status >= 0 "
             // The list comes back in one order every time, whatever the plan.
             "ORDER BY CommonSpr.Id");
    q.SetParams({{"IdShop", qx::db::Value(IdShop)}});
    const TSelectedRows rows = q.OpenRows();
    std::string result = ",";
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        const std::string list = Trim(rows.Field(r, "LABELCATEGORIES").asString());
        if (list.empty()) {
            // One section without a list lifts the limit for the group.
            result.clear();
            break;
        }
        std::string id;
        for (char c : list + ",") {
            if (c != ',') {
                id += c;
                continue;
            }
            id = Trim(id);
            if (!id.empty() && result.find("," + id + ",") == std::string::npos) result += id + ",";
            id.clear();
        }
    }
    if (result == ",") result.clear();
    shopCategories_[IdShop] = result;
    return result;
}

std::string TShopLabel::ChooseCategories(const std::string& CheckedIds, const std::string& ExtraFilter) {
    CheckedIdsRequest r;
    r.CheckedIds = CheckedIds;
    r.DatabaseName = DatabaseName;
    r.Caption = "Перечень категорий ТМЦ";
    r.TableName = "LabelCategory";
    r.IdField = "ID";
    r.NameField = "Name";
    r.ParentField = "0";
    if (!Trim(ExtraFilter).empty()) r.Filter = " and " + ExtraFilter;
    std::string result;
    if (!ChooseCheckedIds(r, result)) return CheckedIds;
    return result;
}

double TShopLabel::CurrencyRate(int IdCurrency, TDateTime Date) {
    if (GoodsHooks().CurrencyRate)
        if (std::optional<double> rate = GoodsHooks().CurrencyRate(IdCurrency, Date)) return *rate;
    if (IdCurrency == 0) return 1.0;
    // The business object's currencies, made by the references at start.
    if (Shop && Shop->csCurrency) return Shop->csCurrency->GetRate(IdCurrency, Date);
    return 0.0;
}

void TShopLabel::FillPriceFormulaVariables(int IdShop) {
    std::vector<std::string>& list = FormulaVariablesList();
    list.clear();
    if (FormulaVariables) {
        std::vector<std::string> goods;
        FormulaVariables(goods, "LABEL");
        for (const std::string& line : goods) {
            list.push_back(qx::os::nameOf(line) + ";Номенклатурный справочник;" + qx::os::valueOf(line));
        }
    }
    const std::vector<std::string> columns = PriceColumnNames(IdShop > 0 ? IdShop : 0);
    for (size_t n = 0; n < columns.size(); ++n)
        list.push_back("LabelCena.CenaPrice" + std::to_string(n + 1) + ";Прайс;" + columns[n]);
    list.push_back("LabelCena.LastCena_P;Прайс;Цена последнего прихода");
    list.push_back("LabelCena.Cena_R;Прайс;Учетная цена");
    if (composition_) {
        for (size_t n = 0; n < columns.size(); ++n)
            list.push_back("LabelCena.CenaPrice" + std::to_string(n + 1) + ";Прайс компектующих;" + columns[n]);
        list.push_back("LabelCena.LastCena_P;Прайс компектующих;Цена последнего прихода");
        list.push_back("LabelCena.Cena_R;Прайс компектующих;Учетная цена");
    }
    // Rates of the currencies other than the base one (id 0).
    TReadQuery q;
    q.SetDatabaseName(DatabaseName);
    q.SetSQL("SELECT * FROM CurrencyList");
    const TSelectedRows rows = q.OpenRows();
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        const int64_t id = rows.Field(r, "ID").asInt64();
        if (id == 0) continue;
        list.push_back("Curs(" + std::to_string(id) + ");Курсы валют;Курс валюты: " + rows.Field(r, "NAME").asString());
    }
}

void InstallPieceUnitCacheHook() {
    AnyTableCacheHooks().ForgetPieceUnits = [] {
        if (MainShop && MainShop->ShopLabel) MainShop->ShopLabel->ForgetPieceUnits();
    };
}
