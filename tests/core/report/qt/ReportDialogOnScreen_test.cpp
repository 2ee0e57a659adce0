// A report with two dialog pages shown through the Qt presenter on the
// offscreen platform: each page's window comes up in turn and takes what is
// typed key by key, the first still waiting to be freed when the second
// opens; both values reach the prepared report.

#include "core/report/Report.h"
#include "core/report/ReportDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/qt/QtPresenter.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>

#include "support/KeyStrokes.h"

using namespace qx::report;
namespace ui = qx::ui;
using ui::test::stroke;
using ui::test::strokeOnScreen;
using ui::test::typed;

namespace {

std::string twoDialogTemplate() {
    TfrReport r;
    const struct {
        const char* caption;
        const char* edit;
    } pages[] = {{"Период", "edtPeriod"}, {"Склад", "edtStore"}};
    for (const auto& pg : pages) {
        TfrPage& d = r.AddPage();
        d.Type = PageType::Dialog;
        d.Caption = pg.caption;
        d.Width = 240;
        d.Height = 90;
        d.Add<TfrEditControl>(pg.edit)->SetBounds(8, 8, 200, 22);
        auto* ok = d.Add<TfrButtonControl>(std::string("btnOk") + pg.edit);
        ok->Caption = "OK";
        ok->ModalResult = 1;
        ok->SetBounds(120, 50, 80, 25);
    }
    TfrPage& p = r.AddPage();
    auto* b = p.Add<TfrBandView>("Title");
    b->Type = BandType::ReportTitle;
    b->SetBounds(0, 0, 500, 20);
    p.Add<TfrMemoView>("Caption")->SetBounds(0, 0, 480, 20);
    r.FindObject("Caption")->SetMemoText("[edtPeriod.Text] / [edtStore.Text]");
    return r.SaveToString();
}

} // namespace

TEST(ReportDialogOnScreen, TwoDialogPagesAreTypedIntoInTurn) {
    ui::app().reset();
    auto presenter = std::make_unique<ui::qt::QtPresenter>();
    TfrReport report;
    report.LoadFromString(twoDialogTemplate(), "two_dialogs.frf");

    const QString answers[] = {QStringLiteral("март"), QStringLiteral("Склад 2")};
    std::vector<QString> titles;
    ui::Form* last = nullptr;
    int waits = 0;
    std::function<void()> visit = [&] {
        ui::Form* f = ui::app().activeForm();
        // The next page's window is not up yet: look again once the loop has run.
        if (!f || f == last || f->caption().empty()) {
            if (++waits < 1000) QTimer::singleShot(0, visit);
            return;
        }
        last = f;
        QWidget* window = presenter->widgetOf(*f);
        ASSERT_TRUE(window);
        titles.push_back(window->windowTitle());
        const size_t n = titles.size() - 1;
        if (n >= std::size(answers)) {
            f->setModalResult(ui::mr::Cancel);
            return;
        }
        strokeOnScreen(*presenter, *f, typed(answers[n]) + stroke(Qt::Key_Return, ui::vk::Return));
        if (n + 1 < std::size(answers)) QTimer::singleShot(0, visit);
    };
    QTimer::singleShot(0, visit);
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Период"), QStringLiteral("Склад")}));
    ASSERT_EQ(report.Prepared.PageCount(), 1);
    std::string caption;
    for (const auto& o : report.Prepared.Pages.at(0).objects)
        if (o.name == "Caption") caption = o.text;
    EXPECT_EQ(caption, "март / Склад 2");
    ui::app().reset();
    presenter.reset();
}
