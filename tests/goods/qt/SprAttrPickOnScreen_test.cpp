// The attribute picker through the Qt presenter on the offscreen platform:
// the first character typed into its edit opens the attribute list modally
// from inside the key's own handling. The test's Enter cannot follow the
// typed character (that stroke returns only once the list is closed), so it
// waits in the application's posted work and is given by the list's modal
// loop once the list is on screen.

#include "goods/ShopSprPanelCode.h"
#include "references/ReferenceSettings.h"

#include "goods/GoodsFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"

#include <QLineEdit>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

class SprAttrPickOnScreen : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO SprAttr (Id, IdTypeSpr, IdParent, Name) VALUES (81, 2, 0, 'Красный')",
                 "INSERT INTO SprAttr (Id, IdTypeSpr, IdParent, Name) VALUES (82, 2, 0, 'Синий')",
                 "INSERT INTO SprAttr (Id, IdTypeSpr, IdParent, Name) VALUES (83, 3, 0, 'Сиреневый')",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        GlobalLikeSymbol = "%";
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        card = app().createForm<Form>("frmCard");
        card->setClientSize(320, 40);
        panel = card->add<TShopSprAttrPanelCode>("pnlAttr");
        panel->setBounds(8, 8, 300, 23);
        panel->SetIdTypeSpr(2);
        panel->PrepareQueries();
        card->show();
        panel->CodeEdit()->setFocus();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }

    // Runs Fn on the list once it is on screen. The list is looked for once
    // per round of posted work; a list still missing after Rounds rounds is
    // given up, and one that is open then is cancelled, so that a wrong
    // outcome fails the test instead of keeping it in the modal loop.
    void whenListShown(std::function<void(TFormSprList&)> Fn, int Rounds = 300) {
        app().post([this, Fn, Rounds] {
            TFormSprList* list = panel->ListForm();
            if (list && list->Form && list->Form->visible()) {
                ++opened;
                if (Fn) Fn(*list);
                else list->Form->setModalResult(mr::Cancel);
                return;
            }
            if (Rounds > 0) whenListShown(Fn, Rounds - 1);
        });
    }
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        qx::db::DataSet* ds = panel->ListForm()->DataSource.dataSet();
        for (ds->first(); !ds->eof(); ds->next()) out.push_back(ds->fieldByName("Name").asString());
        return out;
    }

    std::unique_ptr<qt::QtPresenter> presenter;
    Form* card = nullptr;
    TShopSprAttrPanelCode* panel = nullptr;
    int opened = 0;
};

TEST_F(SprAttrPickOnScreen, TheFirstTypedCharacterOpensTheListAndEnterTakesTheAttribute) {
    shop->Service<TReferenceSettings>().SPR_AUTO_SHOW = true;
    std::string search;
    std::vector<std::string> rows;
    whenListShown([&](TFormSprList& list) {
        search = list.Search->text();
        rows = listed();
        list.Grid->setFocus();
        strokeOnScreen(*presenter, *list.Form, {stroke(Qt::Key_Return, vk::Return)});
    });
    strokeOnScreen(*presenter, *card, typed(QString::fromUtf8("с")));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(search, "С");
    // Only the picker's own kind, narrowed by the typed character.
    EXPECT_EQ(rows, std::vector<std::string>{"Синий"});
    EXPECT_EQ(panel->IdValue(), 82);
    EXPECT_FALSE(panel->ListForm()->Form->visible());
    auto* edit = qobject_cast<QLineEdit*>(presenter->widgetOf(*panel->CodeEdit()));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QString::fromUtf8("Синий"));
}

TEST_F(SprAttrPickOnScreen, WithoutAutoShowTypingOpensNothing) {
    shop->Service<TReferenceSettings>().SPR_AUTO_SHOW = false;
    // Cancels the list should it open after all.
    whenListShown(nullptr, 20);
    strokeOnScreen(*presenter, *card, typed(QString::fromUtf8("си")));
    for (int i = 0; i < 25; ++i) app().processMessages();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(panel->IdValue(), 0);
}

} // namespace
