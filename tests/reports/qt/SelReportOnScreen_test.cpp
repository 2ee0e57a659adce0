// The report choice window shown through the Qt presenter on the offscreen
// platform: rows moved through and marked key by key, the choice taken with
// Enter and the marked reports previewed as one.

#include "reports/SelReport.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/qt/QtPresenter.h"
#include "reports/ReportUserFunctions.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/grids/BDBGrid.h"
#include "users/User.h"

#include <QAbstractItemView>
#include <QWidget>

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "support/KeyStrokes.h"

using namespace qx::report;
using namespace qx::ui;
using namespace qx::ui::test;

namespace {

// Drives the report choice window by keystrokes over three small report files written for the
// test, and follows the choice up to the preview. SetUp puts section 50 with reports 51 to 53 into
// ListReports, saves a file for each report under the directory named by ReportPath, and gives the
// user the right to all of them. The test marks two rows, takes them with Enter, then hands the
// closed form to RunChosenReport and looks for the preview among the application's forms. The user
// and the shop are members that MainShop reaches by pointer, so TearDown clears it.
class SelReportOnScreen : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        // The table is emptied first, so the rows and their order in the grid depend on these
        // inserts alone. The section has no file name; the reports name the files written below.
        for (const char* sql :
             {"DELETE FROM ListReports",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (50, 0, 'Склад', '', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (51, 50, 'Акт', 'akt.frf', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (52, 50, 'Остатки', 'ostatki.frf', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (53, 50, 'Продажи', 'prodazhi.frf', 0, 0)"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        // Every file has a single page with one title memo, so the page count of a joined preview
        // tells how many reports went into it.
        for (const char* name : {"akt", "ostatki", "prodazhi"}) {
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
        // The list has a comma before and after each id, and it names the section as well as its
        // reports.
        user.ReportRights.SetText(",50,51,52,53,");
        shop.User = &user;
        MainShop = &shop;
    }
    void TearDown() override {
        MainShop = nullptr;
        app().reset();
    }
    qx::test::TempDir dir;
    TUser user;
    TShop shop;
};

TEST_F(SelReportOnScreen, RowsMarkedKeyByKeyArePreviewedAsOne) {
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto* f = app().createForm<TfrmSelReport>("frmSelReport", false);
    // The form leaves the question of rights to this callback, which answers for the fixture's
    // user.
    f->OnAcceptReport = [this](int Id, bool Verbose) { return CheckReportRight(&user, Id, Verbose); };
    f->SetBranch(50);
    f->setBounds(0, 0, 600, 400);
    f->show();
    f->grdReports->setFocus();
    ASSERT_EQ(f->activeControl(), f->grdReports);
    QWidget* window = presenter->widgetOf(*f);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Список отчетов"));
    QWidget* grid = presenter->widgetOf(*f->grdReports);
    ASSERT_TRUE(grid);
    auto* view = qobject_cast<QAbstractItemView*>(grid);
    // The presenter's widget for the grid may be the item view itself or a holder with the view
    // inside; either will do.
    if (!view) view = grid->findChild<QAbstractItemView*>();
    ASSERT_TRUE(view);
    // The three reports are rows; their section is not.
    EXPECT_EQ(view->model()->rowCount(), 3);

    // Акт, Остатки, Продажи: the second and third marked, then Enter.
    const KeyStroke down = stroke(Qt::Key_Down, vk::Down);
    const KeyStroke space = stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, " ");
    const KeyStroke enter = stroke(Qt::Key_Return, vk::Return);
    // From Акт, Down goes to Остатки. Space marks it and also moves on a row, which is why Продажи
    // is current without a second Down.
    strokeOnScreen(*presenter, *f, {down, space});
    EXPECT_EQ(f->Rows().fieldByName("Name").asString(), "Продажи");
    strokeOnScreen(*presenter, *f, {space, enter});
    EXPECT_EQ(f->modalResult(), mr::Ok);
    // The marked ids stand in the order of the rows, with a comma after each one, the last
    // included.
    EXPECT_EQ(f->InsertList, "52,53,");

    const QPixmap shot = presenter->grab(*f);
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QString::fromStdString(
                              (std::filesystem::path(QX_SCREENSHOT_DIR) / "reports_selreport.png").string()),
                          "PNG"));

    ASSERT_TRUE(RunChosenReport(*f));
    std::vector<std::string> titles;
    for (Form* w : app().forms())
        if (auto* p = dynamic_cast<TfrPreviewForm*>(w)) {
            titles.push_back(p->Title());
            // One page from each of the two marked files.
            EXPECT_EQ(p->PageCount(), 2);
            EXPECT_TRUE(presenter->widgetOf(*p));
        }
    // One title in the list means one preview window for both reports; two separate previews would
    // give two titles.
    EXPECT_EQ(titles, std::vector<std::string>{"Остатки, Продажи"});
    app().reset();
    presenter.reset();
}

} // namespace
