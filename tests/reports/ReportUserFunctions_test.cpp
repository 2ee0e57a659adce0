#include "reports/ReportUserFunctions.h"

#include "core/data/MainConnectionName.h"
#include "core/data/CommonSql.h"
#include "core/data/Module.h"
#include "core/data/ReportVariables.h"
#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "trade/core/Shop.h"
#include "users/User.h"
#include "userfields/csControlsFromBase.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace qx::report;
using qx::ui::app;

namespace {

class ReportUserFunctionsTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        for (const char* sql : {"DELETE FROM ListReports",
                                "INSERT INTO ListReports (Id, Parent, Name, FileName, Status) VALUES (900, 5, 'Остатки', "
                                "'ostatki.frf', 0)",
                                "INSERT INTO ListReports (Id, Parent, Name, FileName, Status) VALUES (901, 5, 'Продажи', "
                                "'prodazhi.frf', 0)"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        for (const char* name : {"ostatki", "prodazhi"}) {
            TfrReport r;
            TfrPage& p = r.AddPage();
            auto* b = p.Add<TfrBandView>("Title");
            b->Type = BandType::ReportTitle;
            b->SetBounds(0, 0, 500, 20);
            p.Add<TfrMemoView>("Caption")->SetBounds(0, 0, 300, 20);
            r.FindObject("Caption")->Memo = {std::string("Отчет ") + name};
            r.SaveToFile((dir / (std::string(name) + ".frf")).string());
        }
        ReportVariables().Set("ReportPath", ::Variant(dir.path().string()));
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        user.ReportRights.SetText(",900,");
        shop.User = &user;
        MainShop = &shop;
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    void TearDown() override {
        SetMessageHandler(previousHandler);
        MainShop = nullptr;
        app().reset();
    }
    // The titles of the preview windows open now.
    static std::vector<std::string> previews() {
        std::vector<std::string> titles;
        for (qx::ui::Form* f : app().forms())
            if (auto* p = dynamic_cast<TfrPreviewForm*>(f)) titles.push_back(p->Title());
        return titles;
    }

    qx::test::TempDir dir;
    TUser user;
    TShop shop;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
};

TEST_F(ReportUserFunctionsTest, RequestsPreviewAllowedReportsAndShowTheirRefusals) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> shown;  // preview titles
        std::string box;                 // the message, empty: none
    };
    const Case cases[] = {
        {"FR_PREVIEWREPORT", {"900"}, {"Остатки"}, ""},
        {"FR_PREVIEWREPORT", {"901"}, {}, "У Вас нет прав на этот отчет! (Код отчета=901)"},
        {"FR_PREVIEWREPORT", {"777"}, {}, "Отчет с кодом 777 не найден в списке отчетов"},
        // Of a list, the first report the user may run.
        {"fr_previewreport", {"901, 900"}, {"Остатки"}, ""},
        {"FR_PREVIEWREPORTBYFILENAME", {"OSTATKI.FRF", "0"}, {"Остатки"}, ""},
        {"FR_PREVIEWREPORTBYFILENAME", {"ostatki.frf", "6"}, {},
         "В списке печатных форм не найдена форма <ostatki.frf> (раздел=6)"},
        {"FR_PREVIEWREPORTBYNAME", {"остатки", "5"}, {"Остатки"}, ""},
        {"FR_PREVIEWREPORTBYNAME", {""}, {}, "Функция: FR_PREVIEWREPORTBYNAME. Не задано наименование печатной формы."},
        // A name is a value of the statement, never a part of its text.
        {"FR_PREVIEWREPORTBYNAME", {"x' OR 1=1 --"}, {}, "В списке печатных форм не найдена форма <x' OR 1=1 -->"},
        {"FR_DESIGNREPORT", {"900"}, {}, "Уточните свои права у администратора"},
    };
    for (const Case& c : cases) {
        app().reset();
        boxes.clear();
        std::vector<::Variant> args;
        for (const auto& a : c.args) args.emplace_back(a);
        ::Variant value(false);
        ASSERT_TRUE(ReportUserFunction(c.name, args, value)) << c.name;
        EXPECT_TRUE(value.toBool()) << c.name;
        EXPECT_EQ(previews(), c.shown) << c.name << " " << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box})
            << c.name << " " << (c.args.empty() ? "" : c.args[0]);
    }
    ::Variant value;
    std::vector<::Variant> none;
    EXPECT_FALSE(ReportUserFunction("FR_PRINTREPORT", none, value));
    // Nobody logged in: nothing is allowed.
    shop.User = nullptr;
    EXPECT_FALSE(CheckReportRight(nullptr, 900, false));
}

// The module wires the requests in: card scripts' report commands and the
// script functions reach them, and list windows print their grids through
// the report.
TEST_F(ReportUserFunctionsTest, CardScriptsAndScriptsReachTheRequests) {
    qx::modules::InstallModuleWindowHooks(false);
    // The unattended windows answer message boxes themselves; this test reads them.
    SetMessageHandler([this](const MessageRequest& r) {
        boxes.push_back(r.text);
        return DefaultAnswer(r);
    });
    ASSERT_TRUE(bool(CardReportCommandHook()));
    std::vector<::Variant> args{::Variant("900")};
    EXPECT_TRUE(CardReportCommandHook()("FR_PREVIEWREPORT", args).toBool());
    EXPECT_EQ(previews(), std::vector<std::string>{"Остатки"});

    app().reset();
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    qx::script::Script s;
    s.setText("begin fr_PreviewReportByFileName('prodazhi.frf'); fr_PreviewReport(900); end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_EQ(previews(), std::vector<std::string>{"Остатки"});
    EXPECT_EQ(boxes, std::vector<std::string>{"У Вас нет прав на этот отчет! (Код отчета=901)"});
}

} // namespace
