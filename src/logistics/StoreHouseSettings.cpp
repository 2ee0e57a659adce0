/*
 * Describes the warehouse section of the shop settings as one table, where a row ties a key and
 * its default text to a value kind, a caption, an optional lookup and an optional field of
 * TStoreHouseSettings. RegisterStoreHouseSettings hands that table to the common settings
 * machinery, which fills the struct. The rows share one condition, storeHouseOn, so the whole
 * section depends on the shop's UseStoreHouse flag. Defaults are stated twice, as text in the rows
 * and as initialisers in the struct, and the two must be changed together.
 */
#include "logistics/StoreHouseSettings.h"

#include "trade/core/ShopSettingsPart.h"

namespace {

using K = TShopSettingKind;
using W = TShopSettingWhen;
using T = TShopSettingThen;
using V = TStoreHouseSettings;

// Lookup for the rows that hold one DefineSpr id. The view points at a string literal, which lives
// for the whole run, so it cannot dangle inside the static table.
constexpr std::string_view kDefineSpr = "TableName=DefineSpr;FieldName=Name;FieldId=Id";
// Same source table, for the row of kind IdList; it differs by the added DefaultOrder=Name.
constexpr std::string_view kDefineSprList = "TableName=DefineSpr;FieldId=Id;FieldName=Name;DefaultOrder=Name";
// Shared by the five script rows. The compiler joins the two literals into one string, so the
// semicolon closing the first must stay: without it the text would read
// OrderBy=NAMEFILTERTEXT=NAME and the two entries would merge.
constexpr std::string_view kScripts =
    "TableName=LISTSCRIPTS;FieldId=Id;FieldCode=Name;FieldName=Description;CodeLength=25;OrderBy=NAME;"
    "FILTERTEXT=NAME <> ''";

// The settings parameter is unnamed because the answer depends on the shop alone; it stays in the
// signature to fit the type of the table's last slot. The flag is read at each call, not captured
// when the table is built.
bool storeHouseOn(const TShop& Shop, const TStoreHouseSettings&) { return Shop.UseStoreHouse; }

} // namespace

const std::vector<TShopSettingDefOf<TStoreHouseSettings>>& StoreHouseSettingTable() {
    // Built on the first call, so it does not depend on the order in which globals of other files
    // are initialised. CheckQuantityPack and CheckWorkerInParts leave the member slot empty, as
    // the struct has no field for them. A row with a member pointer needs a field that suits its
    // kind: Bool goes with bool, RowId with int, IdList and String with std::string, which is how
    // "2,24" stays one text.
    static const std::vector<TShopSettingDefOf<TStoreHouseSettings>> table = {
        {"ЛОГИСТИКА", "CheckQuantityPack", K::Bool, "0", "Перед формированием накладных проверить кол. мест", {}, {},
         {}, W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "CheckWorkerInParts", K::Bool, "0", "Перед формированием накладных проверить сборщика", {}, {},
         {}, W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "PrintLabelFieldPrice", K::String, "price",
         "Имя поля \"Цена\" для печати на этикетках в распоряэениях на сборку", {}, &V::PrintLabelFieldPrice, {},
         W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "StoreHouseManagerSpr", K::RowId, "9", "Справочник менеджеров", kDefineSpr,
         &V::StoreHouseManagerSpr, {}, W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "StoreHouseWorkerSpr", K::RowId, "8", "Справочник комплектовщиков", kDefineSpr,
         &V::StoreHouseWorkerSpr, {}, W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "StoreHouseCustomers", K::IdList, "2,24", "Виды грузополучателей", kDefineSprList,
         &V::StoreHouseCustomers, {}, W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "IDSCRIPTMAKEORDERS", K::RowId, "0",
         "Скрипт, выполняемый перед формированием распоряжений на сборку", kScripts, &V::IDSCRIPTMAKEORDERS, {},
         W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "IDSCRIPTMAKEINS", K::RowId, "0",
         "Скрипт, выполняемый перед формированием распоряжений на приемку", kScripts, &V::IDSCRIPTMAKEINS, {},
         W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "IDSCRIPTMAKEDOCS", K::RowId, "0", "Скрипт, выполняемый перед формированием накладных", kScripts,
         &V::IDSCRIPTMAKEDOCS, {}, W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "IDSCRIPTEDITORDERS", K::RowId, "0",
         "Скрипт, выполняемый перед редактированием распоряжений на отгрузку", kScripts, &V::IDSCRIPTEDITORDERS, {},
         W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "IDSCRIPTMAKEDOCINS", K::RowId, "0",
         "Скрипт, выполняемый перед формированием приходных накладных", kScripts, &V::IDSCRIPTMAKEDOCINS, {},
         W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "IsInputSupervisorInParts", K::Bool, "0", "Вводить контроллера в сборочных частях", {},
         &V::IsInputSupervisorInParts, {}, W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "IsInputDeltainRows", K::Bool, "0",
         "Вводить дефектное количество (не найдено, брак, отказ клиента) в строках ", {}, &V::IsInputDeltainRows, {},
         W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "LabelCodeFiledNameIn", K::String, "CODE",
         "Имя поле для столбца \"Код товара\" в распоряжении на приемку", {}, &V::LabelCodeFiledNameIn, {},
         W::WhenDue, T::Upper, storeHouseOn},
        {"ЛОГИСТИКА", "LabelCodeFiledNameOut", K::String, "CODE",
         "Имя поле для столбца \"Код товара\" в распоряжении на сборку", {}, &V::LabelCodeFiledNameOut, {},
         W::WhenDue, T::Upper, storeHouseOn},
        {"ЛОГИСТИКА", "IsInputMakeDocMove", K::Bool, "0", "Вводить \"Переместить товар\" в строках ", {},
         &V::IsInputMakeDocMove, {}, W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "IsShowPrintedDocs", K::Bool, "0", "Выводить поле \"Распечатан пакет документов\" в рееестре",
         {}, &V::IsShowPrintedDocs, {}, W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "MakeIndividualOrder", K::Bool, "0",
         "Формировать отдельное распоряжение на отгрузку по каждому счету", {}, &V::MakeIndividualOrder, {},
         W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "PROCEDURE_MAKEORDER", K::String, "STOREHOUSE_MAKEORDER",
         "Наименование процедуры для создания распоряжений на сборку ", {}, &V::PROCEDURE_MAKEORDER, {},
         W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "PROCEDURE_MAKEORDER_BYIN", K::String, "STOREHOUSE_MAKEORDER_BYIN",
         "Наименование процедуры для создания распоряжений на сборку по приходу", {}, &V::PROCEDURE_MAKEORDER_BYIN, {},
         W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "PROCEDURE_MakeDoc", K::String, "STOREHOUSE_MAKEDOC",
         "Наименование процедуры для создания документов по распоряжению", {}, &V::PROCEDURE_MakeDoc, {},
         W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "PROCEDURE_MAKEIN", K::String, "STOREHOUSE_MAKEINCOMING",
         "Наименование процедуры для создания распоряжений на приемку", {}, &V::PROCEDURE_MAKEIN, {},
         W::WhenDue, T::Keep, storeHouseOn},
        {"ЛОГИСТИКА", "PROCEDURE_MAKEDOCIN", K::String, "STOREHOUSE_MAKEDOCIN",
         "Наименование процедуры для создания документов прихода по распоряжению", {}, &V::PROCEDURE_MAKEDOCIN, {},
         W::WhenDue, T::Keep, storeHouseOn},
    };
    return table;
}

void RegisterStoreHouseSettings() {
    // The table is passed as a function, not as its result, so this line does not itself build it.
    // The section text repeats the first slot of every row and has to stay equal to it.
    RegisterShopSettings<TStoreHouseSettings>("warehouse logistics", "ЛОГИСТИКА", StoreHouseSettingTable);
}
