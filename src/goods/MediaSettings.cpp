/*
 * Ties each media library setting, by its section and key, to the TMediaSettings field that
 * receives it, and registers the table with the common settings. The defaults stand here as text
 * and again as initial values in the struct, so the two must be changed together.
 */
#include "goods/MediaSettings.h"

#include "trade/core/ShopSettingsPart.h"

namespace {

using K = TShopSettingKind;
using V = TMediaSettings;

} // namespace

const std::vector<TShopSettingDefOf<TMediaSettings>>& MediaSettingTable() {
    static const std::vector<TShopSettingDefOf<TMediaSettings>> table = {
        {"МЕДИАБИБЛИОТЕКА", "MediaFilesPath", K::String, "", "Каталог для хранения файлов библиотеки", {},
         &V::MediaFilesPath},
        {"МЕДИАБИБЛИОТЕКА", "ThumbSmallSizeWidth", K::Integer, "163", "Small изображения. Ширина", {},
         &V::ThumbSmallSizeWidth},
        {"МЕДИАБИБЛИОТЕКА", "ThumbSmallSizeHeight", K::Integer, "163", "Small изображения. Высота", {},
         &V::ThumbSmallSizeHeight},
        {"МЕДИАБИБЛИОТЕКА", "ThumbNormalSizeWidth", K::Integer, "800", "Normal изображения. Ширина", {},
         &V::ThumbNormalSizeWidth},
        {"МЕДИАБИБЛИОТЕКА", "ThumbNormalSizeHeight", K::Integer, "800", "Normal изображения. Высота", {},
         &V::ThumbNormalSizeHeight},
        {"МЕДИАБИБЛИОТЕКА", "ThumbSmallSizeChangeName", K::Bool, "0", "Small изображения. Добавлять размер в имя файла",
         {}, &V::ThumbSmallSizeChangeName},
    };
    return table;
}

// Passes the function itself; its static table is built on the first call and reused after that.
void RegisterMediaSettings() {
    RegisterShopSettings<TMediaSettings>("media library", "МЕДИАБИБЛИОТЕКА", MediaSettingTable);
}
