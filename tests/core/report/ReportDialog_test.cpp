/*
 * Shows dialog pages as forms during PrepareReport and checks how the user's entries change the
 * prepared report. A test builds a report in code or loads it from template text, queues scripts
 * on the application's responder for the form frDialogForm, and then prepares it; the scripts play
 * the user while the form is open. They have to be queued before PrepareReport, because the forms
 * open and close inside that call. The outcome is read from the prepared object named Caption,
 * whose text expressions refer to dialog controls by name. The application object is shared
 * between tests, so the fixture resets it.
 */
#include "core/report/ReportDialog.h"

#include "core/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"

#include <gtest/gtest.h>

using namespace qx::report;
using namespace qx::ui;

namespace {

// A report whose dialog page asks a period text, a kind and a flag; the
// report page prints what was entered.
std::unique_ptr<TfrReport> periodReport() {
    auto r = std::make_unique<TfrReport>();
    TfrPage& d = r->AddPage();
    d.Type = PageType::Dialog;
    d.Caption = "Параметры отчета";
    d.Width = 300;
    d.Height = 160;
    auto* l = d.Add<TfrLabelControl>("lblFrom");
    l->Caption = "Период:";
    l->SetBounds(8, 10, 60, 18);
    auto* e = d.Add<TfrEditControl>("edtFrom");
    e->SetBounds(70, 8, 120, 22);
    // The memo text is the edit's starting value: the form opens with it, and it is still there
    // after a cancelled run.
    e->SetMemoText("01.01.2026");
    auto* kind = d.Add<TfrComboBoxControl>("cbKind");
    kind->SetBounds(70, 36, 120, 22);
    // The memo lines serve as the items and ItemIndex counts them from zero, so 0 gives Приход and
    // 1 gives Расход.
    kind->Memo = {"Приход", "Расход"};
    kind->ItemIndex = 0;
    auto* all = d.Add<TfrCheckBoxControl>("chkAll");
    all->Caption = "Все склады";
    all->SetBounds(70, 64, 120, 20);
    auto* ok = d.Add<TfrButtonControl>("btnOk");
    ok->Caption = "OK";
    // The result decides the run: closing with 1 lets the report be prepared, closing with 2 makes
    // PrepareReport return false.
    ok->ModalResult = 1;
    ok->SetBounds(120, 120, 80, 25);
    auto* cancel = d.Add<TfrButtonControl>("btnCancel");
    cancel->Caption = "Отмена";
    cancel->ModalResult = 2;
    cancel->SetBounds(210, 120, 80, 25);

    TfrPage& p = r->AddPage();
    auto* b = p.Add<TfrBandView>("Title");
    b->Type = BandType::ReportTitle;
    b->SetBounds(0, 0, 500, 20);
    p.Add<TfrMemoView>("Caption")->SetBounds(0, 0, 480, 20);
    // Expressions reach a dialog control by object name and property, and a flag prints as True or
    // False. With nothing changed on the form the line reads "01.01.2026 Приход False".
    r->FindObject("Caption")->SetMemoText("[edtFrom.Text] [cbKind.Text] [chkAll.Checked]");
    return r;
}

std::string captionText(const TfrReport& r) {
    // Only the first prepared page is searched. at(0) throws when there are no pages, so callers
    // first assert that PrepareReport succeeded; a page without a Caption object gives an empty
    // string.
    for (const auto& o : r.Prepared.Pages.at(0).objects)
        if (o.name == "Caption") return o.text;
    return {};
}

class ReportDialogTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps a script left over from a test that stopped early from
    // answering a form of the next one.
    void SetUp() override { app().reset(); }
    void TearDown() override { app().reset(); }
};

TEST_F(ReportDialogTest, DialogPageIsAFormBeforeTheReportAndItsValuesReachTheMemos) {
    auto r = periodReport();
    std::vector<std::string> order;
    // The action runs inside PrepareReport, while the locals it captures by reference still exist.
    // Return is sent after the action, so the entries are made before the form closes.
    app().responder().whenShown("frDialogForm").action([&](Form& f) {
        EXPECT_EQ(f.caption(), "Параметры отчета");
        EXPECT_EQ(f.width(), 300);
        for (Component* c : f.components())
            if (auto* ctl = dynamic_cast<Control*>(c)) order.push_back(ctl->name());
        auto* e = dynamic_cast<Edit*>(f.findComponent("edtFrom"));
        // ASSERT in a lambda leaves only the lambda; the test itself goes on to the checks after
        // PrepareReport.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(), "01.01.2026");
        EXPECT_EQ(e->left(), 70);
        // Date, kind and flag are all moved off their designed values, so the expected caption can
        // come only from the form and not from the template.
        e->setText("01.03.2026");
        dynamic_cast<ComboBox*>(f.findComponent("cbKind"))->setItemIndex(1);
        dynamic_cast<CheckBox*>(f.findComponent("chkAll"))->setChecked(true);
        // The OK button is the form's default one.
        EXPECT_TRUE(dynamic_cast<Button*>(f.findComponent("btnOk"))->isDefault());
    }).key(vk::Return);
    ASSERT_TRUE(r->PrepareReport());
    // The controls stand on the form in the page's order (the tab order).
    EXPECT_EQ(order, (std::vector<std::string>{"lblFrom", "edtFrom", "cbKind", "chkAll", "btnOk", "btnCancel"}));
    EXPECT_EQ(captionText(*r), "01.03.2026 Расход True");
    // Zero pending scripts proves the form was shown and the script used, so its checks were not
    // skipped unnoticed.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

TEST_F(ReportDialogTest, CancelledDialogCancelsTheReport) {
    auto r = periodReport();
    app().responder().whenShown("frDialogForm").key(vk::Escape);
    EXPECT_FALSE(r->PrepareReport());
    // captionText can't be used at this point: with no prepared pages its at(0) would throw.
    EXPECT_EQ(r->Prepared.PageCount(), 0);
    // What was typed before cancelling is not taken.
    EXPECT_EQ(r->FindObject("edtFrom")->MemoText(), "01.01.2026");
    // The program's own handler replaces the form.
    r->OnDialog = [](TfrPage& page) { return page.Caption == "Параметры отчета"; };
    ASSERT_TRUE(r->PrepareReport());
    EXPECT_EQ(captionText(*r), "01.01.2026 Приход False");
}

TEST_F(ReportDialogTest, DialogControlsKeepTheirPropertiesInTheTemplate) {
    auto r = periodReport();
    auto* all = dynamic_cast<TfrCheckBoxControl*>(r->FindObject("chkAll"));
    all->Checked = true;
    all->Enabled = false;
    TfrReport loaded;
    loaded.LoadFromString(r->SaveToString(), "period.frf");
    // Equal texts show that loading loses nothing that saving wrote. A property never written
    // would slip through this comparison, hence the single checks that follow.
    EXPECT_EQ(loaded.SaveToString(), r->SaveToString());
    ASSERT_EQ(loaded.Page(0).Type, PageType::Dialog);
    auto* button = dynamic_cast<TfrButtonControl*>(loaded.FindObject("btnCancel"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->ModalResult, 2);
    Variant v;
    // Text isn't set anywhere on the combo box; it follows from the items and ItemIndex 0.
    ASSERT_TRUE(loaded.FindObject("cbKind")->GetProperty("Text", v));
    EXPECT_EQ(v.toString(), "Приход");
    ASSERT_TRUE(loaded.FindObject("chkAll")->GetProperty("Enabled", v));
    EXPECT_FALSE(v.toBool());
    // A disabled control's value is taken as it stands.
    app().responder().whenShown("frDialogForm").key(vk::Return);
    ASSERT_TRUE(loaded.PrepareReport());
    EXPECT_EQ(captionText(loaded), "01.01.2026 Приход True");
}

TEST_F(ReportDialogTest, MemoRadioListAndDateControlsTakeWhatWasEntered) {
    TfrReport r;
    TfrPage& d = r.AddPage();
    d.Type = PageType::Dialog;
    d.Caption = "Отбор";
    auto* note = d.Add<TfrMemoControl>("memNote");
    note->SetBounds(8, 8, 200, 40);
    note->Memo = {"строка"};
    for (const char* name : {"rbAll", "rbOne"}) {
        auto* rb = d.Add<TfrRadioButtonControl>(name);
        rb->Caption = name;
        rb->SetBounds(8, 52, 100, 20);
    }
    dynamic_cast<TfrRadioButtonControl*>(r.FindObject("rbAll"))->Checked = true;
    auto* list = d.Add<TfrListBoxControl>("lbStore");
    list->SetBounds(8, 80, 120, 60);
    list->Memo = {"Склад 1", "Склад 2", "Склад 3"};
    auto* date = d.Add<TfrDateEditControl>("deFrom");
    date->SetBounds(140, 80, 100, 22);
    date->SetMemoText("01.01.2026");
    auto* ok = d.Add<TfrButtonControl>("btnOk");
    ok->ModalResult = 1;
    ok->SetBounds(8, 150, 80, 25);
    TfrPage& p = r.AddPage();
    auto* b = p.Add<TfrBandView>("Title");
    b->Type = BandType::ReportTitle;
    b->SetBounds(0, 0, 500, 20);
    p.Add<TfrMemoView>("Caption")->SetBounds(0, 0, 480, 20);
    // The bars keep the four values apart, so an empty one would show as two bars side by side.
    r.FindObject("Caption")->SetMemoText("[lbStore.Text]|[deFrom.Date]|[rbAll.Checked]|[rbOne.Checked]");

    // The template keeps the new classes.
    TfrReport loaded;
    // This copy serves the template check alone; the dialog run further down uses r.
    loaded.LoadFromString(r.SaveToString(), "filter.frf");
    EXPECT_EQ(loaded.SaveToString(), r.SaveToString());
    ASSERT_NE(dynamic_cast<TfrDateEditControl*>(loaded.FindObject("deFrom")), nullptr);

    app().responder().whenShown("frDialogForm").action([](Form& f) {
        auto* m = dynamic_cast<Memo*>(f.findComponent("memNote"));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->lines(), std::vector<std::string>{"строка"});
        m->setLines({"первая", "вторая"});
        dynamic_cast<ListBox*>(f.findComponent("lbStore"))->setItemIndex(2);
        dynamic_cast<DateTimeEdit*>(f.findComponent("deFrom"))->setText("15.03.2026");
        // On the form each radio button is a RadioGroup of its own, where index 0 means chosen and
        // -1 not chosen. Both are set explicitly, turning the designed choice of rbAll into rbOne.
        dynamic_cast<RadioGroup*>(f.findComponent("rbOne"))->setItemIndex(0);
        dynamic_cast<RadioGroup*>(f.findComponent("rbAll"))->setItemIndex(-1);
        // The memo takes Enter as a new line: OK is pressed from the button.
        dynamic_cast<Control*>(f.findComponent("btnOk"))->setFocus();
    }).key(vk::Return);
    ASSERT_TRUE(r.PrepareReport());
    EXPECT_EQ(captionText(r), "Склад 3|15.03.2026|False|True");
    // After the run every object is back as it was designed.
    EXPECT_EQ(r.FindObject("memNote")->Memo, std::vector<std::string>{"строка"});
}

// A report that asks its period on one dialog page and its store on a
// second: both windows are shown in turn, the first still waiting to be
// freed when the second opens.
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
        // Neither edit gets a starting text, so what a script types is the whole value.
        auto* e = d.Add<TfrEditControl>(pg.edit);
        e->SetBounds(8, 8, 200, 22);
        // Appending the edit's name keeps the buttons of the two pages apart: btnOkedtPeriod and
        // btnOkedtStore.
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
    r.FindObject("Caption")->SetMemoText("[edtPeriod.Text] [edtStore.Text]");
    return r.SaveToString();
}

TEST_F(ReportDialogTest, TwoDialogPagesAreShownInTurnAndBothValuesReachTheReport) {
    TfrReport r;
    r.LoadFromString(twoDialogTemplate(), "two_dialogs.frf");
    std::vector<std::string> captions;
    // Both scripts wait for the same form name and are used in the order queued, so "март" goes to
    // the first window and "Склад 2" to the second.
    for (const char* typed : {"март", "Склад 2"})
        app().responder().whenShown("frDialogForm").action([&captions](Form& f) {
            captions.push_back(f.caption());
        }).type(typed).key(vk::Return);
    ASSERT_TRUE(r.PrepareReport());
    EXPECT_EQ(captions, (std::vector<std::string>{"Период", "Склад"}));
    EXPECT_EQ(captionText(r), "март Склад 2");
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // Once the windows are freed the report asks again, from the start.
    app().processMessages();
    app().responder().whenShown("frDialogForm").type("апрель").key(vk::Return);
    // Accepting the first dialog isn't enough: cancelling the second one cancels the whole report.
    app().responder().whenShown("frDialogForm").result(mr::Cancel);
    EXPECT_FALSE(r.PrepareReport());
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

TEST_F(ReportDialogTest, PageAndClickScriptsChangeTheControlsOnTheForm) {
    auto r = periodReport();
    TfrPage& d = r->Page(0);
    // On showing, the period starts at the first of March; ticking "all"
    // chooses the second kind and locks the period.
    d.Script = {"edtFrom.Text := '01.03.2026';"};
    // A control's script runs when it is clicked, and it may change other controls of the form.
    r->FindObject("chkAll")->Script = {"if chkAll.Checked then", "begin", "  cbKind.ItemIndex := 1;",
                                        "  edtFrom.Enabled := False;", "end;"};
    TfrReport loaded;
    loaded.LoadFromString(r->SaveToString(), "period.frf");
    EXPECT_EQ(loaded.Page(0).Script, d.Script);
    app().responder().whenShown("frDialogForm").action([](Form& f) {
        auto* e = dynamic_cast<Edit*>(f.findComponent("edtFrom"));
        // The page script has already run when the action starts, so the designed 01.01.2026 is
        // gone.
        EXPECT_EQ(e->text(), "01.03.2026");
        // Setting the flag from code runs the click script at once, so its effects can be checked
        // while the form is still open.
        dynamic_cast<CheckBox*>(f.findComponent("chkAll"))->setChecked(true);
        EXPECT_EQ(dynamic_cast<ComboBox*>(f.findComponent("cbKind"))->itemIndex(), 1);
        EXPECT_FALSE(e->enabled());
    }).key(vk::Return);
    ASSERT_TRUE(loaded.PrepareReport());
    // The edit was disabled by the script, yet its text still reaches the report.
    EXPECT_EQ(captionText(loaded), "01.03.2026 Расход True");

    // A failing click script is told on the form; the dialog goes on.
    app().processMessages();
    auto failing = periodReport();
    failing->FindObject("chkAll")->Script = {"NoSuchObject.Text := 1;"};
    // The script error comes up in a message box. Its answer has to be queued beforehand, as the
    // box opens in the middle of the dialog.
    app().responder().answerBox(mr::Ok);
    app().responder().whenShown("frDialogForm").action([](Form& f) {
        dynamic_cast<CheckBox*>(f.findComponent("chkAll"))->setChecked(true);
    }).key(vk::Return);
    EXPECT_TRUE(failing->PrepareReport());
    ASSERT_FALSE(app().responder().log().empty());
    bool told = false;
    // Only the control's name is looked for, so the message may be reworded as long as it says
    // whose script failed.
    for (const auto& line : app().responder().log()) told = told || line.find("chkAll") != std::string::npos;
    EXPECT_TRUE(told);
}

} // namespace
