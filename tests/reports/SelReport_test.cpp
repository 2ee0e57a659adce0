/*
 * Checks the report choice window and the functions that open it: which rows a section lists, what
 * the buttons allow, and what a choice leads to. The fixture fills ListReports with three
 * sections, saves the templates and gives the user rights to some of the rows. Some tests create
 * the window through window() and call its methods directly, without showing it. Others call a
 * function that shows it and queue the user's answer with the application's responder beforehand.
 * Message texts and open previews give the outcome.
 */
#include "reports/SelReport.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/csDialog.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Menus.h"
#include "reports/PreviewListReport.h"
#include "reports/ReportUserFunctions.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/csInsertRecord.h"
#include "users/User.h"

#include <gtest/gtest.h>

using namespace qx::report;
using namespace qx::ui;

namespace {

// Section 50 holds: a print form, two preview reports, a hidden report (hot
// key only), a closed one, one the user may not run, a dialog and a
// subsection.
class SelReportTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        // Rows differ in one reason for being left out: 54 and 61 are marked IsNotVisible, 55 and
        // 62 have Status -1, and 56, 63 and 72 are outside the user's rights.
        for (const char* sql :
             {"DELETE FROM ListReports",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (50, 0, 'Склад', '', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (51, 50, 'Акт', 'akt.frf', 1, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (52, 50, 'Остатки', 'ostatki.frf', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (53, 50, 'Продажи', 'prodazhi.frf', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status, IsNotVisible) VALUES (54, 50, 'Скрытый', 'ostatki.frf', 0, 0, 1)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (55, 50, 'Закрытый', 'ostatki.frf', 0, -1)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (56, 50, 'Чужой', 'ostatki.frf', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (57, 50, 'Диалог', 'Диалоговая форма (Id=3).frf', 4, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (58, 50, 'Подраздел', NULL, 0, 0)",
              // A section whose only reports are hidden, closed or not allowed.
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (60, 0, 'Пустой', '', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status, IsNotVisible) VALUES (61, 60, 'Скрытый', 'ostatki.frf', 0, 0, 1)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (62, 60, 'Закрытый', 'ostatki.frf', 0, -1)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (63, 60, 'Чужой', 'ostatki.frf', 0, 0)",
              // A section with one report the user may run beside one he may not.
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (70, 0, 'Один', '', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (71, 70, 'Остатки', 'ostatki.frf', 0, 0)",
              "INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (72, 70, 'Чужой', 'ostatki.frf', 0, 0)"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        // One page per template, so two reports previewed together must show two pages.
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
        // The hidden and closed rows are in the list, so their absence from the window can't be
        // put down to rights. 56, 63 and 72 are not.
        user.ReportRights.SetText(",50,51,52,53,54,55,57,58,60,61,62,70,71,");
        shop.User = &user;
        MainShop = &shop;
        // Messages are collected and answered by default. The handler points at the fixture, hence
        // its removal in TearDown.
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
    static std::vector<std::string> previews() {
        std::vector<std::string> titles;
        for (Form* f : app().forms())
            if (auto* p = dynamic_cast<TfrPreviewForm*>(f)) titles.push_back(p->Title());
        return titles;
    }
    // The names the window lists, in order.
    static std::vector<std::string> listed(TfrmSelReport& f) {
        std::vector<std::string> names;
        for (f.Rows().first(); !f.Rows().eof(); f.Rows().next()) names.push_back(f.Rows().fieldByName("Name").asString());
        f.Rows().first();
        return names;
    }
    // A failed ASSERT leaves only this helper, not the test, which goes on with the cursor
    // elsewhere.
    static void gotoRow(TfrmSelReport& f, int Id) { ASSERT_TRUE(f.Rows().locate("Id", qx::db::Value(Id))) << Id; }
    // The window asks OnAcceptReport about rights, so it is set here, before a test calls
    // SetBranch and the rows are loaded.
    TfrmSelReport* window(bool DesignRight = false) {
        auto* f = app().createForm<TfrmSelReport>("frmSelReport", DesignRight);
        f->OnAcceptReport = [this](int Id, bool Verbose) { return CheckReportRight(&user, Id, Verbose); };
        return f;
    }

    qx::test::TempDir dir;
    TUser user;
    TShop shop;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
};

// The layouts kept in a folder of the test.
struct SelReportLayoutUser : TLayoutUser {
    std::string Folder;
    int LayoutUserId() const override { return 1; }
    std::string LayoutProfilePath() const override { return Folder; }
};

TEST_F(SelReportTest, TheWindowComesBackAtTheSizeAndPlaceItWasLeft) {
    SelReportLayoutUser layoutUser;
    layoutUser.Folder = dir.path().string();
    TLayoutUser* kept = FormLayoutDefaultUser;
    // The default user is global and now points at a local object. The test uses only EXPECT, so
    // it always reaches the lines that forget this user and restore the old one.
    FormLayoutDefaultUser = &layoutUser;
    app().responder().whenShown("frmSelReport").action([](Form& w) {
        w.setBounds(40, 30, 610, 450);
    }).result(mr::Cancel);
    EXPECT_FALSE(ChooseReportInBranch(50));
    app().processMessages();  // the closed window goes, and keeps its layout
    // Starts as zeros, so if the second window never opened, the size checks would fail.
    Rect shown{};
    app().responder().whenShown("frmSelReport").action([&shown](Form& w) { shown = w.bounds(); }).result(mr::Cancel);
    EXPECT_FALSE(ChooseReportInBranch(50));
    app().processMessages();
    // Has to happen before layoutUser goes out of scope, or the layout code could keep a pointer
    // to a dead object.
    ForgetLayoutUser(&layoutUser);
    FormLayoutDefaultUser = kept;
    // Both queued answers were used, so the window really opened twice.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(shown.left, 40);
    EXPECT_EQ(shown.top, 30);
    EXPECT_EQ(shown.width, 610);
    EXPECT_EQ(shown.height, 450);
}

TEST_F(SelReportTest, ListsVisibleAllowedRowsOfTheSectionByName) {
    TfrmSelReport* f = window();
    f->SetBranch(50);
    // The dialog and the subsection are listed along with the reports; 54, 55 and 56 are not. The
    // order is that of the names, not of the ids.
    EXPECT_EQ(listed(*f), (std::vector<std::string>{"Акт", "Диалог", "Остатки", "Подраздел", "Продажи"}));
    EXPECT_EQ(f->caption(), "Список отчетов");
    // Choosing takes the row and the report variables.
    gotoRow(*f, 53);
    // Choose stores the row in the window's fields and in the report variables, so the caller can
    // read it after the window closes.
    f->Choose();
    EXPECT_EQ(f->modalResult(), mr::Ok);
    EXPECT_EQ(f->Id, 53);
    EXPECT_EQ(f->Name, "Продажи");
    EXPECT_EQ(f->fileName, "prodazhi.frf");
    EXPECT_EQ(ReportVariables().Get("IdReport").asString(), "53");
    EXPECT_EQ(ReportVariables().Get("ReportName").asString(), "Продажи");
}

TEST_F(SelReportTest, ButtonsFollowTheRowAndTheDesignMode) {
    struct Case {
        int id;
        bool designMode;
        bool ok, designer;
    };
    // A print form or a preview report keeps both buttons in either mode. A dialog or a section
    // can be opened with OK but never designed, so in design mode it has neither.
    const Case cases[] = {
        {51, false, true, true},   {51, true, true, true},   // print form
        {57, false, true, false},  {57, true, false, false},  // dialog
        {58, false, true, false},  {58, true, false, false},  // section
        {52, true, true, true},
    };
    // Opened with the design right, so that the designer button depends on the row and not on the
    // user.
    TfrmSelReport* f = window(true);
    f->SetBranch(50);
    for (const Case& c : cases) {
        f->DesignMode = c.designMode;
        gotoRow(*f, c.id);
        // Works out the buttons from the current row and DesignMode, so it comes after both are
        // set.
        f->Refreshform();
        EXPECT_EQ(f->BtnOk1->enabled(), c.ok) << c.id << " design " << c.designMode;
        EXPECT_EQ(f->btnDes->enabled(), c.designer) << c.id;
        EXPECT_EQ(f->miDesigner->enabled(), c.designer) << c.id;
        EXPECT_EQ(f->miEMail->enabled(), c.designer) << c.id;
    }
    // A disabled OK takes nothing.
    f->DesignMode = true;
    gotoRow(*f, 57);
    f->Refreshform();
    // Called directly, as a double click or a key might do, Choose still respects the disabled
    // button and leaves the window open.
    f->Choose();
    EXPECT_EQ(f->modalResult(), mr::None);
}

TEST_F(SelReportTest, WithoutTheDesignRightThereIsNoDesigner) {
    for (bool right : {false, true}) {
        TfrmSelReport* f = window(right);
        int designed = 0;
        f->OnDesign = [&](int Id, int, const std::string&) { designed = Id; };
        f->SetBranch(50);
        gotoRow(*f, 52);
        EXPECT_EQ(f->btnDes->visible(), right);
        EXPECT_EQ(f->miDesigner->visible(), right);
        EXPECT_EQ(f->miDesigner->shortCut() != 0, right);
        // The handler is called even where the button is hidden, to show that it checks the right
        // itself. With the right it passes on the row's id and closes with Cancel, so the caller
        // doesn't run the report too.
        f->btnDesClick();
        EXPECT_EQ(designed, right ? 52 : 0);
        EXPECT_EQ(f->modalResult(), right ? mr::Cancel : mr::None);
        // Each pass makes its own window and frees it before the locals its OnDesign refers to are
        // gone.
        f->free();
    }
}

TEST_F(SelReportTest, SpaceMarksOnlyPreviewRows) {
    TfrmSelReport* f = window();
    f->SetBranch(50);
    // 51 is a print form and stays unmarked, while the preview reports 52 and 53 take the mark.
    for (int id : {51, 52, 53}) {
        gotoRow(*f, id);
        KeyCode key = vk::Space;
        f->grdReports->OnKeyDown(f->grdReports, key, shift::None);
    }
    EXPECT_FALSE(f->csInsertRecord->IsMarked(51));
    EXPECT_TRUE(f->csInsertRecord->IsMarked(52));
    EXPECT_TRUE(f->csInsertRecord->IsMarked(53));
    // Arguments are the report type, the file name and the mark. For type 0 a file gives 8 when
    // marked and 9 when not; a name of blanks counts as none and gives 7. Type 4 gives 4 whatever
    // the file.
    EXPECT_EQ(TfrmSelReport::RowIconIndex(0, "ostatki.frf", true), 8);
    EXPECT_EQ(TfrmSelReport::RowIconIndex(0, "ostatki.frf", false), 9);
    EXPECT_EQ(TfrmSelReport::RowIconIndex(0, "  ", false), 7);
    EXPECT_EQ(TfrmSelReport::RowIconIndex(4, "x", false), 4);
    // OK takes the marks and clears them; the run previews both reports as one.
    gotoRow(*f, 52);
    // With marks set, the choice is the marked list and not just the current row. InsertList holds
    // the ids, each followed by a comma, and RunChosenReport reads it from the window after the
    // marks are gone.
    f->Choose();
    EXPECT_EQ(f->InsertList, "52,53,");
    EXPECT_EQ(f->csInsertRecord->GetMarkedCount(), 0);
    ASSERT_TRUE(RunChosenReport(*f));
    ASSERT_EQ(previews(), (std::vector<std::string>{"Остатки, Продажи"}));
    for (Form* w : app().forms())
        if (auto* p = dynamic_cast<TfrPreviewForm*>(w)) {
            EXPECT_EQ(p->PageCount(), 2);
        }
}

// A section is run through the choice window: with one report the user may
// run it previews that report at once, with none it says so, with several
// the user chooses.
TEST_F(SelReportTest, SectionsOfferTheirReportsForChoice) {
    // Section 70 has two reports but only 71 is allowed, so no window is shown and none needs an
    // answer.
    EXPECT_TRUE(PreviewListReport(70, {}, nullptr));
    EXPECT_EQ(previews(), (std::vector<std::string>{"Остатки"}));
    EXPECT_TRUE(boxes.empty());

    app().reset();
    // All three rows of section 60 are left out, each for its own reason, so the result is false
    // and the message names the section.
    EXPECT_FALSE(PreviewListReport(60, {}, nullptr));
    EXPECT_TRUE(previews().empty());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Отчета для ветки № 60 нет в реестре! Отчеты ветки добавляются в \"Настройка\" > \"Печатные формы\""}));

    app().reset();
    boxes.clear();
    // Queued first, because PreviewListReport doesn't return until the window is closed.
    app().responder().whenShown("frmSelReport").action([](Form& w) {
        auto& f = dynamic_cast<TfrmSelReport&>(w);
        ASSERT_TRUE(f.Rows().locate("Id", qx::db::Value(53)));
    }).key(vk::Return);
    EXPECT_TRUE(PreviewListReport(50, {}, nullptr));
    EXPECT_EQ(previews(), (std::vector<std::string>{"Продажи"}));

    // Several ids of a report request: the allowed ones are offered.
    app().reset();
    app().responder().whenShown("frmSelReport").action([](Form& w) {
        auto& f = dynamic_cast<TfrmSelReport&>(w);
        EXPECT_EQ(listed(f), (std::vector<std::string>{"Остатки", "Продажи"}));
    }).result(mr::Cancel);
    // 56 is not allowed and is dropped without a message, which leaves two reports to choose from.
    std::vector<::Variant> args{::Variant("56, 52, 53")};
    ::Variant value;
    ASSERT_TRUE(ReportUserFunction("FR_PREVIEWREPORT", args, value));
    // Cancelling opens nothing, yet the request above still counts as handled and returns true.
    EXPECT_TRUE(previews().empty());
    // The check of the listed names sits inside the queued action; no pending script means that it
    // ran.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

TEST_F(SelReportTest, TemplatesAreMailedOnlyToTheSetAddress) {
    TfrmSelReport* f = window();
    f->SetBranch(50);
    gotoRow(*f, 52);
    f->Refreshform();
    // No address set: the command is hidden and does nothing.
    EXPECT_FALSE(f->miEMail->visible());
    int sent = 0;
    std::string to, subject, text, file;
    // Stands in for the mail program: it keeps what it was given and returns true, as for a letter
    // sent.
    f->OnMailTemplate = [&](const std::string& To, const std::string& Subject, const std::string& Text,
                            const std::string& File) {
        ++sent;
        to = To, subject = Subject, text = Text, file = File;
        return true;
    };
    f->miEMailClick();
    EXPECT_EQ(sent, 0);
    f->SupportMail = "support@example.com";
    // Setting the address alone doesn't show the command; Refreshform has to follow.
    f->Refreshform();
    EXPECT_TRUE(f->miEMail->visible());
    f->miEMailClick();
    ASSERT_EQ(sent, 1);
    EXPECT_EQ(to, "support@example.com");
    EXPECT_EQ(subject, "Форма отчета: \"Остатки\"");
    // The text gives the full path, made of the ReportPath folder and the row's file name, and the
    // same file is attached.
    EXPECT_EQ(text, "Форма отчета: \"Остатки\"\n\rИмя файла отчета: \"" + (dir / "ostatki.frf").string() + "\"");
    EXPECT_EQ(file, (dir / "ostatki.frf").string());
    // The subject isn't left behind in the shared report variables, where a later letter could
    // pick it up.
    EXPECT_EQ(ReportVariables().Get("MAIL_SUBJECT").asString(), "");
    // A section or a dialog has no template to send.
    gotoRow(*f, 58);
    // Refreshform isn't called for the new row, so it is the click itself that turns the section
    // down; the count stays at 1.
    f->miEMailClick();
    EXPECT_EQ(sent, 1);
}

} // namespace
