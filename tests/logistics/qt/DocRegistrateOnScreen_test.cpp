// The registration station on screen through the Qt presenter (offscreen
// platform): a route sheet and its waybills typed key by key and registered
// with the button's Space; another station registers the same sheet in
// between, and this one says so in red instead of registering it again.

#include "logistics/DocRegistrate.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "trade/core/TradeCoreFixture.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

using namespace qx::ui;
using namespace qx::ui::test;
using qx::db::Value;

namespace {

// Waybills 1001 and 1002 on route sheet 50, just created.
class DocRegistrateOnScreen : public TradeCoreFixture {
protected:
    // The tables are emptied first, so the row counts read at the end are exact. Sheet 50 starts
    // in state 0 and its two rows tie it to both waybills, which gives a registration of the sheet
    // two waybills to record.
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"DeliveryDocs", "DeliveryDocRows", "Main_AddInfo", "DeliveryDocsRegistration",
                              "DeliveryDocsMessages", "Main"})
            exec(std::string("DELETE FROM ") + t);
        for (int id : {1001, 1002})
            exec("INSERT INTO Main (Id, NDoc, Status) VALUES (:Id, :N, 1)", {{"Id", Value(id)}, {"N", Value("Н" + std::to_string(id))}});
        exec("INSERT INTO DeliveryDocs (Id, IdState) VALUES (50, 0)");
        exec("INSERT INTO DeliveryDocRows (Id, IdDeliveryDocs, IdMain) VALUES (1, 50, 1001)");
        exec("INSERT INTO DeliveryDocRows (Id, IdDeliveryDocs, IdMain) VALUES (2, 50, 1002)");
        // MainShop is a plain pointer to the fixture's shop, so TearDown clears it before the
        // fixture's own teardown runs.
        MainShop = shop.get();
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
    }
    // The application is reset while the presenter still exists, and the presenter is destroyed
    // after it.
    void TearDown() override {
        app().reset();
        presenter.reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Makes a registration form that acts as the workstation Name, with its mode and user set
    // before FormShow runs. The caller ends it with free().
    TfrmDocRegistrate& station(const char* Name) {
        auto* f = app().createForm<TfrmDocRegistrate>(Name);
        f->ComputerName = Name;
        f->IdUser = 1;
        f->SetMode(1);
        f->SetByDelivery(true);
        f->FormShow();
        f->show();
        return *f;
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(DocRegistrateOnScreen, ASheetRegisteredOnAnotherStationMeanwhileIsRefusedInRed) {
    TfrmDocRegistrate& here = station("WS1");
    ASSERT_NE(presenter->widgetOf(here), nullptr);
    bool otherRegistered = false;
    // The probe runs inside the registration started on this station and acts at the step
    // "checked" alone. The second station registers the whole sheet there, so this one goes on
    // with a check that has become stale.
    here.StepProbe = [&](const char* Step) {
        if (std::string_view(Step) != "checked") return;
        TfrmDocRegistrate& there = station("WS2");
        there.edtNDocDelivery->setText("50");
        there.memNDocs->setLines({"1001", "1002"});
        otherRegistered = there.Register();
        there.free();
    };
    here.edtNDocDelivery->setFocus();
    strokeOnScreen(*presenter, here, typed("50") + stroke(Qt::Key_Tab, vk::Tab));
    here.memNDocs->setFocus();
    // Return splits the memo into two lines, the same list the other station gets through
    // setLines.
    strokeOnScreen(*presenter, here, typed("1001") + stroke(Qt::Key_Return, vk::Return) + typed("1002"));
    app().processMessages();
    EXPECT_EQ(here.edtNDocDelivery->text(), "50");
    here.Button1->setFocus();
    strokeOnScreen(*presenter, here, {stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, " ")});
    app().processMessages();
    EXPECT_TRUE(otherRegistered);
    EXPECT_NE(here.lblError->caption().find("Этот путевой лист в состоянии"), std::string::npos) << here.lblError->caption();
    // Two waybills give two rows, and those are the other station's. The refused registration has
    // added none, and the sheet stays in state 1.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DeliveryDocsRegistration").asInt64(), 2);
    EXPECT_EQ(value("SELECT IdState FROM DeliveryDocs WHERE Id = 50").asInt64(), 1);
    here.free();
}

} // namespace
