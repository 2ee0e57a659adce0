#include "exchange/ImportSettings.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "trade/core/ShopSettingsPart.h"

namespace {

using K = TShopSettingKind;
using W = TShopSettingWhen;
using T = TShopSettingThen;
using V = TImportSettings;

// Prices are imported past the price-change documents only where they are used.
bool docPriceOn(const TShop& Shop, const TImportSettings&) { return Shop.UseDocPrice; }

void completeImportSettings(TShop& Shop, TImportSettings& s) {
    if (!Shop.UseDocPrice) s.UseDocPriceByImport = false;
    s.FieldCenaIn = Trim(s.FieldCenaIn) == "CENA" ? "CenaSeb" : "";
    if (s.ImportUseDocStatus2 && !s.ImportWithDocStatus2) {
        ShowWarning("Настройки \"Разрешено управлять стату" "c" "ом <Закрыт> при импорте документов\" и \"НЕ "
                    "Разрешено импортировать документы со статуом <Закрыт>\" противоречат друг другу");
        s.ImportWithDocStatus2 = true;
    }
}

} // namespace

const std::vector<TShopSettingDefOf<TImportSettings>>& ImportSettingTable() {
    static const std::vector<TShopSettingDefOf<TImportSettings>> table = {
        {"ИМПОРТ", "UseDocPriceByImport", K::Bool, "0", "Импорт цен без использования распоряжения на изменения цен",
         {}, &V::UseDocPriceByImport, {}, W::WhenDue, T::Keep, docPriceOn},
        {"ИМПОРТ", "ImportUseInReestr", K::Bool, "1", "Использовать пункт меню \"Импорт\" в реестрах документов", {},
         &V::ImportUseInReestr},
        {"ИМПОРТ", "ImportUseDocStatus2", K::Bool, "0", "Разрешено управлять статусом <Закрыт> при импорте документов",
         {}, &V::ImportUseDocStatus2},
        {"ИМПОРТ", "ImportWithDocStatus2", K::Bool, "0", "Разрешено импортировать документы со статусом <Закрыт>", {},
         &V::ImportWithDocStatus2},
        {"СЕБЕСТОИМОСТЬ", "FIELD_CENA_IN", K::String, "CENA", "Поле в приходных документах для расчета себестоимости",
         {}, &V::FieldCenaIn, {}, W::Always, T::Upper},
        {"СЕБЕСТОИМОСТЬ", "FieldSummaSebIn", K::String, "SUMMASEB",
         "Поле  в  приходных  документах  для  записи  суммы  себестоимости", {}, &V::FieldSummaSebIn},
        {"ИМПОРТ", "DeleteBarcodes", K::Bool, "0",
         "Удалять отсутствующие в пакете записи в таблице LabelBarcode (штрихкоды)", {}, &V::DeleteBarcodes},
        {"ИМПОРТ", "SaveDocID", K::Bool, "0", "Сохранять ID строк документа при повторном импорте", {}, &V::SaveDocID},
        {"ИМПОРТ", "SaveDocIDFromOwner", K::Bool, "0", "Сохранять оригинальный ID строк документа", {},
         &V::SaveDocIDFromOwner},
        {"ИМПОРТ", "DoCacheOfLabel", K::Bool, "1", "Кэшировать справочник товаров при импорте", {}, &V::DoCacheOfLabel},
        {"ИМПОРТ", "DoCacheOfAnyTable", K::Bool, "1", "Кэшировать дополнительные справочники при импорте", {},
         &V::DoCacheOfAnyTable},
        {"ИМПОРТ", "DoCacheOfLabelByBatch", K::Bool, "1", "Кэшировать справочник партий ТМЦ при импорте", {},
         &V::DoCacheOfLabelByBatch},
        {"ИМПОРТ", "DoCacheOfSprAttr", K::Bool, "1", "Кэшировать справочник атрибутов при импорте", {},
         &V::DoCacheOfSprAttr},
        {"ИМПОРТ", "ImportPriceWithRecalc", K::Bool, "1", "Импортировать цены с автопересчетом зависимых колонок", {},
         &V::ImportPriceWithRecalc},
        {"ИМПОРТ", "DoInsertCommonSpr", K::Bool, "1", "Добавлять аналитику, если не найдена", {},
         &V::DoInsertCommonSpr},
        {"ИМПОРТ", "DoUpdateCommonSpr", K::Bool, "0", "Обновлять запись в аналитическом справочнике", {},
         &V::DoUpdateCommonSpr},
        {"ИМПОРТ", "DocPriceInStatus1", K::Bool, "0",
         "Разрешено принимать распоряжение на изменение цен в статусе \"Утверждено\"", {}, &V::DocPriceInStatus1},
        {"ИМПОРТ", "DocPriceReWrite", K::Choice, "0",
         "Разрешено перезаписывать распоряжение на изменение цен в статусе \"Проведено\"",
         "Запрещено;Переписывать ВСЕ распоряжения;Только последнее по ID распоряжение", &V::DocPriceReWrite},
        {"ИМПОРТ", "DoInsertLabel", K::Bool, "1", "Добавлять запись в номенклатурный справочник, если не найдена", {},
         &V::DoInsertLabel},
        {"ИМПОРТ", "DoUpdateLabel", K::Bool, "0", "Обновлять запись в номенклатурном справочнике", {},
         &V::DoUpdateLabel},
        {"ИМПОРТ", "DoInsertLabelByBatch", K::Bool, "1", "Добавлять запись в справочник партий, если не найдена", {},
         &V::DoInsertLabelByBatch},
        {"ИМПОРТ", "DoUpdateLabelByBatch", K::Bool, "0", "Обновлять запись в справочнике партий", {},
         &V::DoUpdateLabelByBatch},
        {"ИМПОРТ", "ImportLetRewriteLocal", K::Bool, "0", "Разрешено переписывать документы текущего филиала", {},
         &V::ImportLetRewriteLocal},
        {"ИМПОРТ", "ImportLabelByKey", K::Choice, "1", "Импорт номенклатурного справочника по ключу",
         "Идентификатор записи (ID);Внешний код (Code);Произвольный (из файла импорта)", &V::ImportLabelByKey},
        {"ИМПОРТ", "ImportLabelByBatchByKey", K::Choice, "0", "Импорт справочника партий по ключу",
         "Идентификатор записи (ID);Произвольный (из файла импорта)", &V::ImportLabelByBatchByKey},
        {"ИМПОРТ", "ImportAllowSQL", K::Bool, "0", "Разрешено выполнять SQL-блоки файлов импорта", {},
         &V::ImportAllowSQL},
        {"ИМПОРТ", "ImportAllowScripts", K::Bool, "0", "Разрешено выполнять скрипты файлов импорта", {},
         &V::ImportAllowScripts},
        {"ИМПОРТ", "ImportTrustedBases", K::String, "",
         "Филиалы (IdOwnerBase через запятую), чьи файлы могут выполнять SQL-блоки и скрипты", {},
         &V::ImportTrustedBases},
        {"ИМПОРТ", "ImportTransportProgram", K::String, "", "Программа отправки квитанций импорта (полный путь)", {},
         &V::ImportTransportProgram},
        {"ИМПОРТ", "ReceiptDirectory", K::String, "", "Каталог для квитанций импорта", {}, &V::ReceiptDirectory},
    };
    return table;
}

void ReadImportSettings(TShop& Shop) {
    TImportSettings& values = Shop.Service<TImportSettings>();
    ReadShopSettings<TImportSettings>(Shop, values, ImportSettingTable());
    completeImportSettings(Shop, values);
}

void RegisterImportSettings() {
    RegisterShopSettings<TImportSettings>("import", "ИМПОРТ", ImportSettingTable, completeImportSettings);
}
