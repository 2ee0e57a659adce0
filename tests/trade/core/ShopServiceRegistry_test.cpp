// The business object's services by type: made on first use with the
// object, reading their own settings group then and at every reload, and
// the rights numbers served by one of them.

#include "trade/core/ShopRightsIds.h"
#include "trade/core/ShopServiceRegistry.h"

#include "TradeCoreFixture.h"

#include <gtest/gtest.h>

namespace {

// A subsystem's service that Shop.h does not name.
struct TNotesService {
    explicit TNotesService(TShop& Shop) : shop(Shop) {}
    void ReadSettings(TcsCommonSetting& Settings) {
        ++reads;
        PageSize = Settings.ReadInteger("ЗАМЕТКИ", "PageSize", 25, "Заметок на странице");
    }
    TShop& shop;
    int reads = 0;
    int PageSize = 0;
};

struct TPlainService {
    int Value = 7;
};

class ShopServiceRegistryTest : public TradeCoreFixture {};

TEST_F(ShopServiceRegistryTest, AServiceIsMadeOnceAndReadsItsOwnSettingsGroup) {
    EXPECT_EQ(shop->Services.Find<TNotesService>(), nullptr);
    TNotesService& notes = shop->Service<TNotesService>();
    EXPECT_EQ(&notes.shop, shop.get());
    EXPECT_EQ(notes.PageSize, 25);
    EXPECT_EQ(&shop->Service<TNotesService>(), &notes);
    EXPECT_EQ(notes.reads, 1);

    settings.WriteValue("ЗАМЕТКИ", "PageSize", "40", "Заметок на странице");
    shop->Services.ReloadSettings();
    EXPECT_EQ(notes.reads, 2);
    EXPECT_EQ(notes.PageSize, 40);

    // A service without settings or owner is made by default; one owned
    // elsewhere is attached and taken back.
    EXPECT_EQ(shop->Service<TPlainService>().Value, 7);
    TPlainService outside{11};
    shop->Services.Attach(&outside);
    EXPECT_EQ(&shop->Service<TPlainService>(), &outside);
    shop->Services.Attach<TPlainService>(nullptr);
    EXPECT_EQ(shop->Services.Find<TPlainService>(), nullptr);
}

TEST_F(ShopServiceRegistryTest, RightsNumbersComeFromTheirService) {
    EXPECT_EQ(shop->Services.Find<TShopRightsIds>(), nullptr);
    const int first = shop->GetFreeTypeOperRightsId();
    ASSERT_NE(shop->Services.Find<TShopRightsIds>(), nullptr);
    EXPECT_GT(first, 200);
    // The old name and the service hand out the same sequence of claims.
    EXPECT_EQ(shop->Service<TShopRightsIds>().FreeTypeOperRightsId(), first + 1);
}

} // namespace
