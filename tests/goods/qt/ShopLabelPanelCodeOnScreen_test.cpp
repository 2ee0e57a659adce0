// The goods code panel on screen: a code typed into it finds the item when
// the edit is left; F2 opens the goods list, where Down and Enter choose the
// next item, which the panel then shows.

#include "goods/GoodsSchema.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "support/MainConnectionDatabase.h"
#include "support/TempDir.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/GridsSchema.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// The signed-in user as window layouts see it: they are kept in its profile folder.
class ProfileUser : public TLayoutUser {
public:
    explicit ProfileUser(std::string folder) : folder_(std::move(folder)) {}
    int LayoutUserId() const override { return 1; }
    std::string LayoutProfilePath() const override { return folder_; }

private:
    std::string folder_;
};

class GoodsPanelOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        base = std::make_unique<MainConnectionDatabase>(
            std::initializer_list<std::string_view>{
                "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (1, '100', 'Кефир', 'КЕФИР', 0)",
                "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (2, '200', 'Молоко', 'МОЛОКО', 0)",
                "INSERT INTO Label (Id, Code, FullName, FullName_IND, Status) VALUES (3, '300', 'Хлеб', 'ХЛЕБ', 0)"},
            std::vector<schema::Unit>{schema::gridsSchema(), schema::goodsSchema()});
        app().reset();
        GlobalLikeSymbol = "%";
        // The list window keeps its layout in the user's profile folder.
        FormLayoutDefaultUser = &user;
        presenter = std::make_unique<qt::QtPresenter>();
        form = app().createForm<Form>("frmDocRow");
        form->setClientSize(460, 80);
        panel = form->add<TShopLabelPanelCode>("pcLabel");
        panel->setBounds(8, 8, 440, 24);
        panel->ShopLabel = &goods;
        panel->SetupForLabel();
        panel->PrepareQueries();
        auto* next = form->add<Edit>("edtKol");
        next->setBounds(8, 40, 120, 22);
        form->show();
        panel->CodeEdit()->setFocus();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        FormLayoutDefaultUser = nullptr;
        base.reset();
    }
    std::string shownName() {
        auto* shown = qobject_cast<QLineEdit*>(presenter->widgetOf(*panel->NameEdit()));
        return shown ? shown->text().toStdString() : "<no edit>";
    }

    std::unique_ptr<MainConnectionDatabase> base;
    qx::test::TempDir dir;
    ProfileUser user{dir.path().string()};
    std::unique_ptr<qt::QtPresenter> presenter;
    TShopLabel goods;
    Form* form = nullptr;
    TShopLabelPanelCode* panel = nullptr;
};

// Once the goods list is on screen, the keys go to it.
void inList(TShopLabelPanelCode* panel, qt::QtPresenter& presenter, std::vector<KeyStroke> keys) {
    app().post([panel, &presenter, keys] {
        TFormSprList* list = panel->ListForm();
        if (!list || !list->Form->visible()) {
            inList(panel, presenter, keys);
            return;
        }
        strokeOnScreen(presenter, *list->Form, keys);
    });
}

TEST_F(GoodsPanelOnScreen, ATypedCodeFindsTheItemWhenTheEditIsLeft) {
    int events = 0;
    panel->AfterUserSetCode = [&](Component*) { ++events; };
    strokeOnScreen(*presenter, *form, typed("300") + stroke(Qt::Key_Tab, vk::Tab));
    EXPECT_NE(form->activeControl(), panel->CodeEdit());
    EXPECT_EQ(panel->IdValue(), 3);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(shownName(), "Хлеб");
}

TEST_F(GoodsPanelOnScreen, F2OpensTheGoodsListWhereDownAndEnterChooseTheNextItem) {
    inList(panel, *presenter, {stroke(Qt::Key_Down, vk::Down), stroke(Qt::Key_Return, vk::Return)});
    strokeOnScreen(*presenter, *form, {stroke(Qt::Key_F2, vk::F2)});
    // The list is sorted by name: Кефир, Молоко, Хлеб.
    EXPECT_EQ(panel->IdValue(), 2);
    EXPECT_EQ(panel->CodeText(), "200");
    EXPECT_EQ(shownName(), "Молоко");
}

}  // namespace
