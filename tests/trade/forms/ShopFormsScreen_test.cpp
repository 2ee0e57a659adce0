// The trade core's screen side: headless until the forms install theirs,
// then windows for the waits and progresses of long operations, the price
// columns of the newest business object, the grids' look from the settings
// and scanned or read codes for the active window.

#include "trade/forms/ShopFormsScreen.h"

#include "trade/TradeCoreInstalled.h"
#include "core/data/ModifySettingU.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "trade/core/ShopScreen.h"
#include "trade/core/ShopSmallServices.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/base/IBarCodeEvent.h"
#include "ui/grids/BDBGrid.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CardCodeReceiver : public qx::ui::Form, public IBarCodeEvent {
public:
    using Form::Form;
    void BarCodeEvent(std::string& BarCode) override { received = BarCode; }
    std::string received = "-";
};

// Puts the headless side in for one test and the windows back after it.
struct HeadlessShopScreen {
    HeadlessShopScreen() { SetShopScreen(nullptr); }
    ~HeadlessShopScreen() { InstallShopFormsScreen(); }
};

TEST(ShopFormsScreen, WithoutTheFormsNothingIsShownAndTheProgressOnlyCounts) {
    qx::ui::app().reset();
    const HeadlessShopScreen headless;
    TShop shop;
    auto* form = qx::ui::app().createForm<CardCodeReceiver>("frmReceiver");
    form->show();
    OnCardReaderRead(shop, "0A1B");
    EXPECT_EQ(form->received, "-");  // no window hears of the code
    ShopScreen().Wait()->ShowMessage("Проверка записи");
    const std::unique_ptr<TShopProgress> progress = ShopScreen().Progress({.Caption = "Проверка"});
    progress->SetMaxValue(3);
    progress->SetPosition(2);
    EXPECT_EQ(progress->Position(), 2);
    EXPECT_EQ(progress->MaxValue(), 3);
    EXPECT_EQ(qx::ui::app().forms().size(), 1u);  // only the receiver
    EXPECT_TRUE(PriceColumnNames(0).empty());
    form->close();
    qx::ui::app().reset();
}

TEST(ShopFormsScreen, AReadCardCodeIsTakenLikeAScannedOneWithoutBlanks) {
    qx::ui::app().reset();
    TShop shop;
    auto* form = qx::ui::app().createForm<CardCodeReceiver>("frmReceiver");
    form->show();
    OnCardReaderRead(shop, "  0A1B2C3D \r\n");
    EXPECT_EQ(form->received, "0A1B2C3D");
    form->close();
    qx::ui::app().reset();
}

class ShopFormsScreenTest : public TradeCoreFixture {};

TEST_F(ShopFormsScreenTest, TheSettingsGiveTheGridsTheirRecordFontsAndTheNewestShopNamesThePrices) {
    ASSERT_TRUE(settings.AddSetting("ИНТЕРФЕЙС", "UseRecordFont", nullptr, skBool, "Да", "test"));
    GridUseRecordFont = false;
    shop->LoadSettingsAndModules();
    EXPECT_TRUE(GridUseRecordFont);  // the classic grids paint record fonts
    GridUseRecordFont = false;

    const std::vector<std::string> names = PriceColumnNames(0);
    ASSERT_EQ(int(names.size()), shop->NPrice);
    if (!names.empty()) {
        EXPECT_EQ(names[0], shop->GetPriceColumnName(1));
    }
    shop.reset();  // the shop that named them goes: no columns are left
    EXPECT_TRUE(PriceColumnNames(0).empty());
    makeShop();
}

TEST(ShopFormsScreen, LongOperationsShowTheirWaitAndProgressWindows) {
    qx::ui::app().reset();
    {
        const std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
        wait->ShowMessage("Проверка записи");
        const std::unique_ptr<TShopProgress> progress =
            ShopScreen().Progress({.Caption = "Проверка текущего сальдо", .Msg = "Обработано %D из %D"});
        progress->SetMaxValue(4);
        progress->SetPosition(1);
        std::vector<std::string> shown;
        for (qx::ui::Form* f : qx::ui::app().openForms()) shown.push_back(f->caption());
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Проверка текущего сальдо"), shown.end());
        progress->Close();
        for (qx::ui::Form* f : qx::ui::app().openForms()) EXPECT_NE(f->caption(), "Проверка текущего сальдо");
    }
    qx::ui::app().reset();
}

} // namespace
