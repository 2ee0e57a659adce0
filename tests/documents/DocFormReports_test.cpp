// What print forms see of the open document and the print commands of the
// document form: the report variables of a viewed, an edited and a new
// document, the marked rows, a kind without print forms, and a print form
// previewed from the rows popup over the rows.

#include "ReestrCommandsFixture.h"

#include "core/data/ReportVariables.h"
#include "documents/csDocument.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "platform/ui/Menus.h"
#include "goods/ShopSprPanelCode.h"
#include "ui/grids/FormSpr.h"
#include "reports/PreviewListReport.h"
#include "reports/ReportDesigner.h"
#include "core/report/ReportDesignerModel.h"
#include "support/TempDir.h"
#include "ui/grids/DBToolBar.h"
#include "ui/base/FormLayout.h"

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Each test runs against a fresh temporary folder that serves as the shop's TempDir, the "DBTEMP"
// local database and the form's profile path. The Moves row with Id 1 lives in the main database,
// so what SetUp writes there is undone in TearDown.
class DocFormReportsTest : public ReestrCommandsFixture {
protected:
    // The Moves row is written before makeShop, so the shop is built over the changed kind.
    // TempDir and MainShop follow, because they need the shop object to exist.
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        exec("UPDATE Moves SET IdRights = 7, CorrOper = '3' WHERE Id = 1");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        // A rights line is a number, "=" and a list of codes. The 7 in front is the IdRights just
        // given to the kind, so these codes apply to its documents.
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        // The shared form outlives a single test. It is freed first so that the next call creates
        // a new one, whose layout profile then goes to this test's folder.
        FreeSharedDocForm();
        SharedDocForm()->FormLayout->ProfilePath = temp.path().string();
    }
    // The order runs backwards from SetUp: the form goes while its database is still registered,
    // and "DBTEMP" is unregistered before the object behind that raw pointer is destroyed.
    // Deleting row 61 does nothing in tests that never inserted it.
    void TearDown() override {
        FreeSharedDocForm();
        exec("UPDATE Moves SET IdRights = NULL, CorrOper = NULL, PrintFormsInDoc = NULL WHERE Id = 1");
        exec("DELETE FROM ListReports WHERE Id = 61");
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    // Opens the register and gives it a real way to open documents. The result is null when the
    // register could not be opened, so callers check it before use.
    TfrmReestr* reportsRegister(int Kind = 1) {
        TfrmReestr* w = open(Kind, {1, 2, 3, 4, 13, 14});
        if (!w) return w;
        shop->ReadOpers(1, w->Oper);
        // The lambda reads shop through this at the moment of the call, but holds the register by
        // raw pointer: the register must live as long as the command can be clicked.
        w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        return w;
    }
    // The kind's print form "doc.frf" (row 61 of ListReports): the number of
    // the document in its title, a line per row of the document.
    void writeRowsPrintForm() {
        // ListReports stores a bare file name. The path variable points to the temporary folder,
        // where the template is saved below.
        ReportVariables().Set("ReportPath", temp.path().string());
        qx::report::TfrReport t;
        qx::report::TfrPage& p = t.AddPage();
        auto* title = p.Add<qx::report::TfrBandView>("Title");
        title->Type = qx::report::BandType::ReportTitle;
        title->SetBounds(0, 0, p.Width, 20);
        // The design test finds this memo by the name "Number" and expects its left edge to start
        // at 40, so name and position are part of that test.
        auto* number = p.Add<qx::report::TfrMemoView>("Number");
        number->SetBounds(40, 0, 400, 20);
        number->SetMemoText("Накладная N [ndoc]");
        auto* band = p.Add<qx::report::TfrBandView>("Data");
        band->Type = qx::report::BandType::MasterData;
        band->DataSetName = "Rows";
        band->SetBounds(0, 30, p.Width, 20);
        // The memo lies at top 30, inside the data band that spans 30 to 50, so it is printed once
        // per row of "Rows".
        auto* row = p.Add<qx::report::TfrMemoView>("Row");
        row->SetBounds(40, 30, 400, 20);
        row->SetMemoText("Товар [Code]");
        t.SaveToFile((temp.path() / "doc.frf").string());
        exec("INSERT INTO ListReports (Id, Parent, Name, FileName, HotKey) VALUES (61, 0, 'Накладная', 'doc.frf', 'Ctrl+F5')");
        // Ties the kind to the report by its ListReports Id. The same 61 appears in the menu
        // item's name and in the user's report rights.
        exec("UPDATE Moves SET PrintFormsInDoc = '61' WHERE Id = 1");
    }
    static int reportInt(const char* Name) { return int(ReportVariables().Get(Name).asIntOr()); }
    static std::string reportText(const char* Name) { return ReportVariables().Get(Name).asString(); }
    // Declared before local, so the folder is created first and removed last, after the database
    // that keeps its files there.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// Viewing writes no header and tells print forms the rows are read-only;
// editing hands the local table and the marked rows ("a,b,c,").
TEST_F(DocFormReportsTest, ViewingAndEditingTellPrintFormsWhereTheRowsAre) {
    // addDoc brings one row of its own. With the two inserted here the document has three, which
    // is the number of commas expected at the end.
    addDoc(101, 1);
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (1012, 101, 100, 1, 5)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (1013, 101, 100, 3, 5)");
    TfrmReestr* w = reportsRegister();
    ASSERT_NE(w, nullptr);
    // Starting values that no correct run produces: if the form never opens, the checks below fail
    // instead of passing on defaults.
    int readOnly = -1, idDoc = -1;
    std::string tableLocal = "x", prim = "x";
    // The action is registered before the command, because the command returns only after the form
    // has been closed with Cancel. What the form knows must therefore be copied out inside the
    // action.
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // No print form is set for the kind here, so the click ends in the message checked below.
        // The report variables are filled all the same.
        f.OnPreviewReportClick("");
        readOnly = reportInt("frDocReadOnly");
        tableLocal = reportText("TableLocal");
        idDoc = reportInt("IdDoc");
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(101));
    w->Commands->itemEnterClick();
    EXPECT_EQ(readOnly, 1);
    EXPECT_EQ(tableLocal, "");
    EXPECT_EQ(idDoc, 101);
    // It names the kind, the page and which of its two lists.
    EXPECT_EQ(boxes.back(), "Не настроен список печатных форм: \"Настройка\" > \"Виды движения\" > \"" +
                                Trim(w->Move.Name) +
                                "\" > страница \"Печатные формы\" > список \"В открытом документе\" (список \"В "
                                "реестре документов\" - для кнопок реестра); сами формы добавляются в \"Настройка\" > "
                                "\"Печатные формы\"");

    std::string marked, table;
    int editReadOnly = -1;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        qx::db::LocalTable& t = *f.Document->LocalTable();
        std::string expected;
        // Marks the rows one by one and builds the expected list in the same walk, so the order of
        // ids must match the table's order. A row has to be in edit state before a field is set
        // and posted.
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t["Ins"].setAsString("1");
            t.post();
            expected += std::to_string(t["IdRow"].asInteger()) + ",";
        }
        // The text is typed into the note's editor and not saved, so print forms must see the
        // header as it stands on the screen.
        f.pnlPrim->CodeEdit()->setText("для печати");
        f.OnPreviewReportClick("");
        marked = ReportVariables().Get("InsertRecordList").asString();
        EXPECT_EQ(marked, expected);
        table = reportText("TableLocal");
        EXPECT_EQ(table, f.Document->LocalTableName);
        editReadOnly = reportInt("frDocReadOnly");
        prim = reportText("prim");
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(101));
    w->Commands->OnBtnEditClick();
    EXPECT_EQ(std::count(marked.begin(), marked.end(), ','), 3);
    EXPECT_EQ(marked.back(), ',');
    EXPECT_FALSE(table.empty());
    EXPECT_EQ(editReadOnly, 0);
    EXPECT_EQ(prim, "для печати");
}

// A new document whose header names no side yet prints with the own object
// on its side: IdType2 for an outgoing one, IdType1 for an incoming one.
TEST_F(DocFormReportsTest, ANewDocumentsSidesAreTheOwnObjectsForPrintForms) {
    for (const char* sign : {"-", "+"}) {
        exec("UPDATE Moves SET TypeMove = :S WHERE Id = 1", {{"S", std::string(sign)}});
        // makeShop replaces the shop after TypeMove has changed. MainShop and TempDir belong to
        // the old object and have to be set again.
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        TfrmReestr* w = reportsRegister();
        ASSERT_NE(w, nullptr);
        int type1 = -1, type2 = -1;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            qx::db::DataSet* h = f.datMain.dataSet();
            // A failed ASSERT leaves only this lambda, not the test. Both types then stay -1 and
            // the checks after the command fail.
            ASSERT_NE(h, nullptr);
            h->fieldByName("IdType1").clear();
            h->fieldByName("IdType2").clear();
            f.SetfrVariableValue();
            type1 = reportInt("IdType1");
            type2 = reportInt("IdType2");
        }).result(mr::Cancel);
        w->Commands->OnBtnInsertClick();
        // For "-" the own type 1 lands on side 2 and the counterparty's type 3, from CorrOper, on
        // side 1. For "+" the two change places.
        if (std::string(sign) == "-") {
            EXPECT_EQ(type2, 1);
            EXPECT_EQ(type1, 3);
        } else {
            EXPECT_EQ(type1, 1);
            EXPECT_EQ(type2, 3);
        }
        // The register is freed before the next round replaces the shop it was opened with.
        w->free();
    }
    // TearDown does not restore TypeMove, so the test puts the outgoing sign back itself.
    exec("UPDATE Moves SET TypeMove = '-' WHERE Id = 1");
}

// The kind's print form from the rows popup's report keys: previewed over
// the rows of the document, the number of the document in its title.
TEST_F(DocFormReportsTest, ThePopupItemPreviewsAPrintFormOverTheRows) {
    // The preview hook is global. It is emptied again after the command, so later tests do not
    // open preview windows.
    qx::report::ListReportPreview() = PreviewListReport;
    writeRowsPrintForm();
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    shop->UseHotKeyOnReports = true;
    // The user may run the report.
    user.ReportRights.SetText(",61,");
    addDoc(102, 1);
    TfrmReestr* w = reportsRegister();
    ASSERT_NE(w, nullptr);
    std::string text;
    bool itemFound = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        MenuItem* item = nullptr;
        // The item sits one level down, inside a submenu, and carries the Id of its report in its
        // name: 61 gives "itemReportsHotKey_61".
        for (MenuItem* top : f.pmRows->items().items())
            for (MenuItem* sub : top->items())
                if (sub->name() == "itemReportsHotKey_61") item = sub;
        itemFound = item != nullptr;
        ASSERT_NE(item, nullptr);
        item->click();
        // The click returns with the preview still open, so it is looked up among the
        // application's forms. The page text is taken before the window is closed.
        for (Form* other : app().forms())
            if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(other); p && p->visible()) {
                text = p->Prepared().PageText(0);
                p->close();
            }
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(102));
    w->Commands->OnBtnEditClick();
    qx::report::ListReportPreview() = {};
    EXPECT_TRUE(itemFound);
    EXPECT_NE(text.find("Накладная N 102"), std::string::npos) << text << (boxes.empty() ? "" : boxes.back());
    EXPECT_NE(text.find("Товар 1"), std::string::npos) << text;
}

// The preview buttons of the pickers of the own object and of the
// counterparty show their references' reports: the picked record, its kind,
// Dat1 the start of accounting and Dat2 today.
TEST_F(DocFormReportsTest, ThePickersPreviewButtonsShowTheirReferencesReports) {
    qx::report::ListReportPreview() = PreviewListReport;
    ReportVariables().Set("ReportPath", temp.path().string());
    {
        qx::report::TfrReport t;
        qx::report::TfrPage& p = t.AddPage();
        auto* title = p.Add<qx::report::TfrBandView>("Title");
        title->Type = qx::report::BandType::ReportTitle;
        title->SetBounds(0, 0, p.Width, 20);
        auto* memo = p.Add<qx::report::TfrMemoView>("Spr");
        memo->SetBounds(40, 0, 400, 20);
        memo->SetMemoText("Карточка [IdSpr] вида [IdTypeOper]");
        t.SaveToFile((temp.path() / "spr.frf").string());
    }
    // Id 61 is reused on purpose of cleanup: TearDown deletes exactly this row.
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName) VALUES (61, 0, 'Карточка', 'spr.frf')");
    exec("UPDATE Setting SET MinDate = '01.01.2024'");
    user.ReportRights.SetText(",61,");
    addDoc(103, 1);
    struct Case {
        bool counterparty;
        std::string text;
    };
    std::vector<std::string> texts, dat1, dat2;
    // The own object is record 10 of type 1, the counterparty record 30 of type 3; the template
    // turns these into "Карточка 10 вида 1" and "Карточка 30 вида 3".
    for (const Case& c : {Case{false, "Карточка 10 вида 1"}, Case{true, "Карточка 30 вида 3"}}) {
        TfrmReestr* w = reportsRegister();
        ASSERT_NE(w, nullptr);
        std::string text;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            f.Oper.SprReportForms = "61";
            f.CorrOpers.SprReportForms = "61";
            TShopCommonSprPanelCode* panel = c.counterparty ? f.pnlKontrAgent : f.pnlAnalit;
            // The picker's list window with its navigator.
            app().responder().whenShown("TcsFormSpr").action([&](Form& list) {
                auto& l = dynamic_cast<TcsFormSpr&>(list);
                ASSERT_NE(l.DBNavigator1, nullptr);
                EXPECT_TRUE(l.DBNavigator1->Buttons(nbPreview1)->visible());
                l.DBNavigator1->Buttons(nbPreview1)->click();
                for (Form* other : app().forms())
                    if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(other); p && p->visible()) {
                        text = p->Prepared().PageText(0);
                        p->close();
                    }
            }).result(mr::Cancel);
            panel->OnButtonClick();
            dat1.push_back(ReportVariables().Get("Dat1").asString());
            dat2.push_back(ReportVariables().Get("Dat2").asString());
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(103));
        w->Commands->OnBtnEditClick();
        w->free();
        EXPECT_NE(text.find(c.text), std::string::npos) << text << (boxes.empty() ? "" : boxes.back());
    }
    exec("UPDATE Setting SET MinDate = NULL");
    qx::report::ListReportPreview() = {};
    // The expected dates go through the same Variant conversion as the report variables, so the
    // comparison does not depend on the date format.
    const std::string start = Variant(TDateTime::fromDate(2024, 1, 1)).asString();
    const std::string today = Variant(TDateTime::today()).asString();
    EXPECT_EQ(dat1, (std::vector<std::string>{start, start}));
    EXPECT_EQ(dat2, (std::vector<std::string>{today, today}));
}

// The document form's design command: the kind's print forms open in the
// designer over the rows of the document being edited (the preview from there shows
// them); a memo moved and saved is written to the template. Without the
// design right the user is told so and nothing opens.
TEST_F(DocFormReportsTest, TheDesignCommandOpensTheKindsPrintFormsOverTheDocumentsRows) {
    writeRowsPrintForm();
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    user.ReportRights.SetText(",61,");
    addDoc(103, 1);
    TfrmReestr* w = reportsRegister();
    ASSERT_NE(w, nullptr);
    // Both flags start opposite to what is expected. The name refused holds the result of the
    // first call, which must be false.
    bool refused = true, saved = false;
    std::string refusal, title, text;
    int designers = 0;
    // Registered ahead of the document form's action, because the designer opens within it. The
    // preview's action is nested in turn, since F4 opens that window from the designer.
    app().responder().whenShown("frmReportDesigner").action([&](Form& form) {
        ++designers;
        auto& d = dynamic_cast<TfrmReportDesigner&>(form);
        title = d.caption();
        app().responder().whenShown("TfrPreviewForm").action([&](Form& p) {
            text = dynamic_cast<qx::report::TfrPreviewForm&>(p).Prepared().PageText(0);
            p.setModalResult(mr::Cancel);
        });
        d.pressKey(vk::F4);
        // The arrow key acts on the selected object and needs the page to have the focus. One
        // press of Right moves the memo from 40 to 44; Ctrl+S then writes the template.
        d.Model().Select(d.Model().Report().FindObject("Number"));
        d.imgPage->setFocus();
        d.pressKey(vk::Right);
        d.pressKey('S', shift::Ctrl);
        d.setModalResult(mr::Cancel);
    });
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        refused = f.HideDevelopButton1Click();
        refusal = boxes.empty() ? "" : boxes.back();
        // The added line "3=,380," is the one difference between the two calls, and it turns the
        // refusal into an open designer. The old rights are put back before the form closes.
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n3=,380,\r\n");
        saved = f.HideDevelopButton1Click();
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(103));
    w->Commands->OnBtnEditClick();
    EXPECT_FALSE(refused);
    EXPECT_EQ(refusal, "Уточните свои права у администратора");
    EXPECT_EQ(designers, 1);
    EXPECT_TRUE(saved);
    EXPECT_EQ(title, "Дизайнер отчетов - doc.frf");
    EXPECT_NE(text.find("Накладная N 103"), std::string::npos) << text << (boxes.empty() ? "" : boxes.back());
    EXPECT_NE(text.find("Товар 1"), std::string::npos) << text;
    // The template is loaded anew from disk, so the check proves the file was written and not
    // merely the designer's model changed.
    qx::report::TfrReport back;
    back.LoadFromFile((temp.path() / "doc.frf").string());
    ASSERT_NE(back.FindObject("Number"), nullptr);
    EXPECT_EQ(back.FindObject("Number")->x, 44);
}

} // namespace
