// The days and hours of one personal-account entry, driven headless: the
// day values in and out, the totals the values must reach, the colours of
// the schedule's days.

#include "salary/accounts/forms/PASheetByDays.h"

#include "platform/ui/Application.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/grids/DBToolBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {

TDateTime day(int Day, int Month = 3) { return TDateTime::fromDate(2024, Month, Day); }

class PASheetByDaysTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        for (const char* t : {"CommonSetting", "SettingGroup"}) exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO SettingGroup (Id, Name) VALUES (7, 'Управление персоналом')");
        settings.IdSettingGroup = 7;
        ASSERT_TRUE(settings.AddSetting("ТАБЕЛЬ РАБОЧЕГО ВРЕМЕНИ", "IsNightHours", nullptr, skBool, "Да", "x"));
        settings.IdSettingGroup = 0;
        shop->LoadSettingsAndModules();
        app().responder().clear();
        boxes.clear();
    }
    void TearDown() override {
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Shows a window set up by Setup, runs Visit on it and answers whether
    // it closed with OK; Out gets its day values.
    bool show(const std::function<void(TfrmPASheetByDays&)>& Setup,
              const std::function<void(TfrmPASheetByDays&)>& Visit, std::vector<std::string>& Out) {
        auto* w = app().createForm<TfrmPASheetByDays>("frmPASheetByDays");
        Setup(*w);
        boxes.clear();
        app().responder().whenShown("frmPASheetByDays").action([&](Form& f) {
            Visit(dynamic_cast<TfrmPASheetByDays&>(f));
        }).result(mr::Cancel);
        const bool ok = w->showModal() == mr::Ok;
        Out = w->DayValues;
        w->release();
        return ok;
    }
    static std::vector<std::string> rows(TfrmPASheetByDays& W) {
        std::vector<std::string> out;
        for (W.qDays.first(); !W.qDays.eof(); W.qDays.next()) {
            std::string line = FormatDateTime("dd.mm", W.qDays.fieldByName("Dat").asDateTime()) + " " +
                               W.qDays.fieldByName("Prim").asString();
            for (const char* f : {"NHour", "NHourNight", "NHourOutWork"})
                line += " " + W.qDays.fieldByName(f).displayText();
            out.push_back(line);
        }
        return out;
    }
};

// The lines come in as rows of their days (with the night and holiday
// hours, a text that is no number read as 0), and go out as lines of every
// day; the grid shows three hour columns.
TEST_F(PASheetByDaysTest, DayValuesMakeARoundTripWithNightLines) {
    std::vector<std::string> out;
    const bool ok = show(
        [](TfrmPASheetByDays& W) {
            W.FirstDay = day(1);
            W.LastDay = day(3);
            W.ShowNightHours = true;
            W.DayValues = {"01.03.2024=8", "N01.03.2024=2", "O02.03.2024=1,5", "02.03.2024=x", "05.03.2024=8"};
        },
        [](TfrmPASheetByDays& W) {
            EXPECT_EQ(rows(W), (std::vector<std::string>{"01.03 пятница 8 2 ", "02.03 суббота   1.5",
                                                        "03.03 воскресенье   "}));
            ASSERT_EQ(W.grd->columnCount(), 5);
            EXPECT_EQ(W.grd->column(3)->title(), "Ночных");
            EXPECT_EQ(W.grd->column(4)->title(), "Праздничных");
            // No day can be added.
            W.qDays.append();
            EXPECT_EQ(W.qDays.recordCount(), 3);
            W.qDays.last();
            W.qDays.edit();
            W.qDays.fieldByName("NHour").setAsCurrency(Currency::parse("7.25")->raw());
            W.qDays.post();
            W.BtnOk->click();
        },
        out);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, (std::vector<std::string>{"01.03.2024=8", "N01.03.2024=2", "O01.03.2024=0", "02.03.2024=0",
                                             "N02.03.2024=0", "O02.03.2024=1.5", "03.03.2024=7.25", "N03.03.2024=0",
                                             "O03.03.2024=0"}));
}

// The required totals keep the window open until they are reached; a day
// the schedule has no hours for adds no day.
TEST_F(PASheetByDaysTest, RequiredTotalsKeepTheWindowOpen) {
    const auto setHours = [](TfrmPASheetByDays& W, int Row, const char* Hours) {
        W.qDays.first();
        for (int i = 0; i < Row; ++i) W.qDays.next();
        W.qDays.edit();
        W.qDays.fieldByName("NHour").setAsCurrency(Currency::parse(Hours)->raw());
        W.qDays.post();
    };
    std::vector<std::string> out;
    EXPECT_TRUE(show(
        [](TfrmPASheetByDays& W) {
            W.FirstDay = day(4);
            W.LastDay = day(5);
            W.RequiredHours = Currency(8);
            W.DayValues = {"04.03.2024=7.5"};
        },
        [&](TfrmPASheetByDays& W) {
            W.BtnOk->click();
            EXPECT_EQ(W.modalResult(), mr::None);
            setHours(W, 0, "8");
            W.BtnOk->click();
        },
        out));
    EXPECT_EQ(boxes, std::vector<std::string>{"Время в часах должно быть: 8 (Введено: 7.5)"});
    EXPECT_EQ(out, (std::vector<std::string>{"04.03.2024=8", "05.03.2024=0"}));

    // Two days required: the 4th is a 4-hour day of the schedule, the 5th
    // has no hours in it (its schedule's hours of a day are 0).
    boxes.clear();
    EXPECT_TRUE(show(
        [](TfrmPASheetByDays& W) {
            W.FirstDay = day(4);
            W.LastDay = day(5);
            W.RequiredDays = Currency(2);
            W.CheckIdWTNorm = 3;
            W.CheckNormCache.SetString("04.03.2024", "4");
            W.CheckNormCache.SetString("3", "0");
            W.DayValues = {"04.03.2024=4", "05.03.2024=8"};
        },
        [&](TfrmPASheetByDays& W) {
            W.BtnOk->click();
            EXPECT_EQ(W.modalResult(), mr::None);
            setHours(W, 0, "8");
            W.BtnOk->click();
        },
        out));
    EXPECT_EQ(boxes, std::vector<std::string>{"Время в днях должно быть: 2 (Введено: 1)"});
}

// A range that ends before it begins has no rows and gives no lines; a
// read-only window has no OK and changes nothing.
TEST_F(PASheetByDaysTest, AnInvertedRangeAndAReadOnlyWindow) {
    std::vector<std::string> out;
    EXPECT_TRUE(show(
        [](TfrmPASheetByDays& W) {
            W.FirstDay = day(5);
            W.LastDay = day(4);
            W.DayValues = {"04.03.2024=8"};
        },
        [](TfrmPASheetByDays& W) {
            EXPECT_EQ(W.qDays.recordCount(), 0);
            W.BtnOk->click();
        },
        out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(show(
        [](TfrmPASheetByDays& W) {
            W.FirstDay = day(4);
            W.LastDay = day(4);
            W.IsReadOnly = true;
            W.DayValues = {"04.03.2024=8"};
        },
        [](TfrmPASheetByDays& W) {
            EXPECT_FALSE(W.BtnOk->visible());
            EXPECT_TRUE(W.nav->Buttons(int(nbEdit1))->Locked());
            W.qDays.edit();
            EXPECT_EQ(W.qDays.state(), qx::db::DataSetState::Browse);
        },
        out));
    EXPECT_EQ(out, std::vector<std::string>{"04.03.2024=8"});
}

// Holidays are always off; the schedule's working days are working, also
// a day off listed with hours; other days off are off.
TEST_F(PASheetByDaysTest, TheScheduleColoursTheDays) {
    auto* w = app().createForm<TfrmPASheetByDays>("frmPASheetByDays");
    w->OffDays = {"08.03.2024", "В09.03.2024", "В10.03.2024"};
    w->NormHours.SetString("08.03.2024", "8");
    w->NormHours.SetString("09.03.2024", "8");
    const Color own = 0x123456;
    EXPECT_EQ(w->DayBackground(day(8), own), Color(0x0000FF));
    EXPECT_EQ(w->DayBackground(day(9), own), Color(0xF0CAA6));
    EXPECT_EQ(w->DayBackground(day(10), own), Color(0x0000FF));
    EXPECT_EQ(w->DayBackground(day(11), own), own);
    w->release();
}

} // namespace
