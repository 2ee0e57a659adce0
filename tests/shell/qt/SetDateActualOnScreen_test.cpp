// The enterprise's dates window on screen through the Qt presenter
// (offscreen platform): opened as the menu opens it, a period closing on
// another workstation moves the dates while it is open, a date retyped key
// by key and Enter for OK. A changed filter date is stored over the dates
// the closing moved; a changed date of actuality is refused and the window
// stays open with what was typed.

#include "shell/SetDateActual.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/qt/QtPresenter.h"
#include "platform/value/DateTime.h"
#include "support/CommittedElsewhere.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/KeyStrokes.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

class SetDateActualOnScreen : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        gen.DataBaseName = MainConnectionName;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        user.ProfilePath = dir.path().string();
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        shop.User = &user;
        MainShop = &shop;
    }
    void TearDown() override {
        SetMessageHandler(previousHandler);
        MainShop = nullptr;
        app().reset();
        presenter.reset();
    }
    static TDateTime date(int y, int m, int d) { return TDateTime::fromDate(y, m, d); }
    static std::string text(TDateTime d) { return FormatDateTime("dd.mm.yyyy", d); }
    static std::string stored(const char* Column) {
        return text(SelectOneValue(MainConnectionName, std::string("SELECT ") + Column + " FROM Setting").asDateTime());
    }

    std::unique_ptr<qt::QtPresenter> presenter;
    qx::test::TempDir dir;
    TGenId gen;
    TUser user;
    TShop shop;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
};

TEST_F(SetDateActualOnScreen, AClosingElsewhereWhileTheWindowIsOpenKeepsItsDatesOrRefusesOk) {
    const struct {
        const char* name;
        bool changeActual;
    } cases[] = {{"the filter date changed", false}, {"the date of actuality changed too", true}};
    ASSERT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Setting").asInt64(), 1);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Setting SET MinDate = '01.01.2024', DateActual = "
                                                    "'01.03.2024', DateFiltrDoc = '15.05.2024'"));
        shop.MinDate = date(2024, 1, 1);
        shop.DateActual = date(2024, 3, 1);
        shop.DateFiltrDoc = date(2024, 5, 15);
        boxes.clear();
        qx::db::Attachment other = db->attachAnother();
        bool onScreen = false, closedElsewhere = false, stillOpen = false;
        std::string shownActual, shownFilter;
        app().post([&] {
            auto* w = shownForm<TfrmSetDateActual>("frmSetDateActual");
            if (!w) return cancelOpenForms();
            onScreen = presenter->widgetOf(*w) != nullptr;
            // The closing on another workstation writes the new period's
            // start as the date of actuality (the filter date is later).
            closedElsewhere = qx::test::CommittedElsewhere(
                other, {"UPDATE Setting SET MinDate = '01.04.2024', DateActual = '01.04.2024', DateFiltrDoc = '15.05.2024'"});
            w->dtpDateFiltr->setFocus();
            retypeOnScreen(*presenter, *w, "20.05.2024");
            if (k.changeActual) {
                w->dtpDateActual->setFocus();
                retypeOnScreen(*presenter, *w, "15.03.2024");
            }
            strokeOnScreen(*presenter, *w, {stroke(Qt::Key_Return, vk::Return)});
            // Looked at once OK has had its answer.
            app().post([&] {
                auto* open = shownForm<TfrmSetDateActual>("frmSetDateActual");
                stillOpen = open != nullptr;
                if (!open) return;
                shownActual = open->dtpDateActual->text();
                shownFilter = open->dtpDateFiltr->text();
                cancelOpenForms();
            });
        });
        ShowSetDateActual();
        app().processMessages();
        EXPECT_TRUE(onScreen);
        EXPECT_TRUE(closedElsewhere);
        EXPECT_EQ(stillOpen, k.changeActual);
        EXPECT_EQ(stored("MinDate"), "01.04.2024");
        EXPECT_EQ(stored("DateActual"), "01.04.2024");
        EXPECT_EQ(stored("DateFiltrDoc"), k.changeActual ? "15.05.2024" : "20.05.2024");
        if (k.changeActual) {
            EXPECT_EQ(boxes, std::vector<std::string>{
                                 "Даты изменены на другой рабочей станции. Откройте окно установки дат заново"});
            EXPECT_EQ(shownActual, "15.03.2024");
            EXPECT_EQ(shownFilter, "20.05.2024");
            EXPECT_EQ(text(shop.DateActual), "01.03.2024");
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            EXPECT_EQ(text(shop.DateActual), "01.04.2024");
            EXPECT_EQ(text(shop.DateFiltrDoc), "20.05.2024");
        }
    }
}

} // namespace
