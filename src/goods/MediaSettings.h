#pragma once

// The settings of the media library (МЕДИАБИБЛИОТЕКА): the folder of its
// files and the sizes of the two scaled copies of a picture. A service of the
// business object, read with the common settings in their turn.
//
//   const TMediaSettings& s = MainShop->Service<TMediaSettings>();

#include "trade/core/ShopSettings.h"

#include <string>
#include <vector>

struct TMediaSettings {
    std::string MediaFilesPath;
    int ThumbSmallSizeWidth = 163;
    int ThumbSmallSizeHeight = 163;
    int ThumbNormalSizeWidth = 800;
    int ThumbNormalSizeHeight = 800;
    bool ThumbSmallSizeChangeName = false;
};

// The media library's settings, in the order they are read.
const std::vector<TShopSettingDefOf<TMediaSettings>>& MediaSettingTable();
// Registers the media library's part of the common settings (the module does).
void RegisterMediaSettings();
