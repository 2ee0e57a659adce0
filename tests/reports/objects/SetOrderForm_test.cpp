/*
 * Runs the tab order form through the designer's tool table and checks the order of the page's
 * objects while the form is open and after it closes. A test scripts the responder first and then
 * runs the tool, because the form is shown and closed within that call. What the script sees is
 * copied to local variables and compared afterwards. The tests also cover the dialog shown when
 * the report is prepared, a report page, and a dialog page without focusable controls.
 */
#include "reports/objects/SetOrderForm.h"

#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "core/report/ReportDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/ListControls.h"

#include <gtest/gtest.h>

using namespace qx::report;
using namespace qx::ui;

namespace {

// Lists the whole page, labels and data objects included, so it also shows where the objects the
// form leaves out end up.
std::vector<std::string> order(const TfrPage& page) {
    std::vector<std::string> names;
    for (const auto& o : page.Objects()) names.push_back(o->Name);
    return names;
}

// The designer's tool as the designer runs it: by its entry in the tool table.
void runTool(TfrDesigner& designer) {
    // The tool is found by its caption and the first match is run; when none matches, the test
    // fails here instead of passing without a form.
    for (const TfrTool& t : frTools())
        if (t.CaptionText() == "Порядок перехода фокуса") return t.Run(designer);
    FAIL() << "the tab order tool is not registered";
}

class SetOrderFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        // This runs before each test, so the tool can be registered again; runTool does not mind,
        // as it stops at the first match.
        frRegisterTool({"59106", "RS_SETORDER", TSetOrderForm::Execute});
    }
    void TearDown() override { app().reset(); }

    // A dialog page: an edit, its label, a second edit and a data object.
    TfrReport report;
    // Builds the page on the first call and returns page 0 of the report after that, so a loop may
    // call it again without adding pages.
    TfrPage& page() {
        if (report.PageCount()) return report.Page(0);
        TfrPage& d = report.AddPage();
        d.Type = PageType::Dialog;
        d.Add<TfrEditControl>("edtA");
        d.Add<TfrLabelControl>("lblB");
        d.Add<TfrEditControl>("edtC");
        d.Add<TfrMemoView>("Data1");
        return d;
    }
};

TEST_F(SetOrderFormTest, MovesReorderThePageAtOnceAndCancelPutsTheOrderBack) {
    using Order = std::vector<std::string>;
    const Order designed = {"edtA", "lblB", "edtC", "Data1"};
    // A row gives the moves, the order they must produce at once, the way the form closes, and the
    // order and Modified flag left behind. Rows that select nothing still move edtA, so the first
    // item has to be selected when the form opens. Cancel restores the order but leaves Modified
    // set, while a move that changes nothing leaves it clear.
    const struct {
        const char* name;
        std::function<void(TSetOrderForm&)> moves;
        Order whileOpen;  // the page's order right after the moves
        ModalResult close;
        Order after;
        bool modified;
    } rows[] = {
        // A control moved down past a label leaves the label before both.
        {"down, OK", [](TSetOrderForm& f) { f.DownBitBtn->click(); }, {"lblB", "edtC", "edtA", "Data1"}, mr::Ok,
         {"lblB", "edtC", "edtA", "Data1"}, true},
        {"up, Cancel",
         [](TSetOrderForm& f) {
             // The list holds edtA and edtC, so index 1 is edtC. Moving it up puts it directly
             // before edtA, which pushes the label behind both.
             f.OrderListBox->setItemIndex(1);
             f.UpBitBtn->click();
         },
         {"edtC", "edtA", "lblB", "Data1"}, mr::Cancel, designed, true},
        {"up on the first, OK", [](TSetOrderForm& f) { f.UpBitBtn->click(); }, designed, mr::Ok, designed, false},
        {"dropped below the last item, OK", [](TSetOrderForm& f) { f.MoveSelectedTo(-1); },
         {"lblB", "edtC", "edtA", "Data1"}, mr::Ok, {"lblB", "edtC", "edtA", "Data1"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TfrPage& d = page();
        // The page is shared by the rows and an earlier row may have left it reordered, so the
        // starting order is set again.
        d.Reorder({d.FindObject("edtA"), d.FindObject("lblB"), d.FindObject("edtC"), d.FindObject("Data1")});
        // A new designer for each row, so that a Modified flag from the row before cannot carry
        // over.
        TfrDesigner designer(report);
        designer.Page = &d;
        Order items, whileOpen;
        app().responder().whenShown("SetOrderForm").action([&](Form& f) {
            auto& form = dynamic_cast<TSetOrderForm&>(f);
            EXPECT_EQ(form.caption(), "Редактировать порядок перехода фокуса");
            // Labels and data objects take no focus: they are not listed.
            items = form.OrderListBox->items();
            row.moves(form);
            // Read while the form is still open, which proves that the page changes with the move
            // and not on OK.
            whileOpen = order(d);
        }).result(row.close);
        runTool(designer);
        EXPECT_EQ(items, (Order{"edtA", "edtC"}));
        EXPECT_EQ(whileOpen, row.whileOpen);
        EXPECT_EQ(order(d), row.after);
        EXPECT_EQ(designer.Modified, row.modified);
        app().processMessages();
    }
    // A script left over would mean that a form was expected but never shown.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

TEST_F(SetOrderFormTest, TheDialogsTabOrderFollowsTheNewOrder) {
    TfrPage& d = page();
    auto* ok = d.Add<TfrButtonControl>("btnOk");
    ok->ModalResult = 1;
    {
        // The designer lives only in this block and is gone before the report is prepared.
        TfrDesigner designer(report);
        designer.Page = &d;
        app().responder().whenShown("SetOrderForm").action([](Form& f) {
            dynamic_cast<TSetOrderForm&>(f).DownBitBtn->click();
        }).result(mr::Ok);
        runTool(designer);
    }
    std::vector<std::string> tabs;
    // Preparing the report shows the dialog page as a form, so the script has to be in place
    // first. The form's child order is taken as the tab order.
    app().responder().whenShown("frDialogForm").action([&tabs](Form& f) {
        for (Control* c : f.children()) tabs.push_back(c->name());
    }).result(mr::Ok);
    ASSERT_TRUE(report.PrepareReport());
    // Moving edtA down puts it behind edtC. The label keeps its place among the children, and the
    // memo Data1 is absent because it makes no control on the form.
    EXPECT_EQ(tabs, (std::vector<std::string>{"lblB", "edtC", "edtA", "btnOk"}));
}

TEST_F(SetOrderFormTest, OnAReportPageTheToolOnlyWarnsAndWithoutControlsItListsNone) {
    TfrPage& p = report.AddPage();
    p.Type = PageType::Report;
    TfrDesigner designer(report);
    designer.Page = &p;
    app().responder().answerBox(mr::Ok);
    runTool(designer);
    // One entry in the log: the warning came up and nothing else did. Fatal, since the next line
    // reads entry 0.
    ASSERT_EQ(app().responder().log().size(), 1u);
    EXPECT_NE(app().responder().log()[0].find("может работать только \n в режиме диалоговой формы (ptDialog)."),
              std::string::npos);

    TfrPage& d = report.AddPage();
    d.Type = PageType::Dialog;
    d.Add<TfrLabelControl>("lblA");
    d.Add<TfrMemoView>("Data1");
    designer.Page = &d;
    app().responder().whenShown("SetOrderForm").action([](Form& f) {
        auto& form = dynamic_cast<TSetOrderForm&>(f);
        // The placeholder is a list item with no object behind it, so both move buttons have to be
        // disabled.
        EXPECT_EQ(form.OrderListBox->items(), std::vector<std::string>{"(None)"});
        EXPECT_FALSE(form.UpBitBtn->enabled());
        EXPECT_FALSE(form.DownBitBtn->enabled());
    }).result(mr::Ok);
    runTool(designer);
    // The same designer served both runs, so neither the warning nor the empty list may mark the
    // report as changed.
    EXPECT_FALSE(designer.Modified);
}

} // namespace
