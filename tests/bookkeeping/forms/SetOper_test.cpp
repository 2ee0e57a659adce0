// The editor of typical operations opened from its menu item and typed into
// key by key: headers and rows on their cards, the rule of one row source
// per row, scripts wrapped and compiled, copies and deletions that take the
// rows along, the filter by object of accounting and the rights.

#include "bookkeeping/forms/SetOper.h"

#include "bookkeeping/TypicalOperEdit.h"
#include "bookkeeping/csShopGenOper.h"
#include "bookkeeping/forms/PlanSetting.h"
#include "core/data/Module.h"
#include "core/data/ReportVariables.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/DocumentsFixture.h"
#include "documents/ReestrNavigator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SyntaxMemo.h"
#include "platform/value/Keys.h"
#include "references/CommonSprListForm.h"
#include "shell/SectionDispatcher.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/qxDbGrid.h"
#include "support/CodeMemoInstalled.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace qx::ui;

namespace {

// The rule the cases pin down: outer blanks and line breaks go, then the text is put between begin
// and end with CRLF, unless it already starts with begin and finishes with end, in either letter
// case and with or without a closing semicolon. "begin\r\nx := 1;" has an opening but no end, so
// it does not count as wrapped and gets a second begin. Blank text stays empty instead of becoming
// an empty block.
TEST(SetOperScriptText, AScriptIsWrappedOnceAndTrimmed) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"x := 1;", "begin\r\nx := 1;\r\nend"},
        {"  \r\nx := 1;\r\ny := 2;\r\n\r\n", "begin\r\nx := 1;\r\ny := 2;\r\nend"},
        {"begin\r\n  x := 1;\r\nend;", "begin\r\n  x := 1;\r\nend;"},
        {"  BEGIN\r\nx := 1;\r\nEND  ", "BEGIN\r\nx := 1;\r\nEND"},
        {"begin\r\nx := 1;", "begin\r\nbegin\r\nx := 1;\r\nend"},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        // The failing case is named by its typed text, as the loop gives the assertions one line
        // number for all cases.
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SetOperScriptText(c.typed), c.stored);
    }
}

// Without a filter there is neither a where clause nor a parameter; with one, the same :Code is
// compared with the debit and the credit object, so a match on either side lists the operation.
// The sort field is added only when one is given.
TEST(SetOperHeaderSql, TheFilterCodeIsABoundPatternWithItsWildcardsTakenLiterally) {
    EXPECT_EQ(SetOperHeaderSql(false, ""), "select Codop.* , Codop.Id as CodeOper from Codop ");
    EXPECT_EQ(SetOperHeaderSql(true, "ID"),
              "select Codop.* , Codop.Id as CodeOper from Codop  where dt_schet Like :Code ESCAPE '\\' or kt_schet "
              "Like :Code ESCAPE '\\' order by ID");
    // In LIKE an underscore matches any single character, so it gets a backslash before it, which
    // the ESCAPE clause above declares; the C++ literal doubles that backslash. The closing % is a
    // real wildcard, so the code works as a prefix: 4_1 finds 4_1 and 4_15 but not 421.
    EXPECT_EQ(SetOperFilterPattern("4_1"), "4\\_1%");
    // The typed percent sign is escaped while the quote stays as it is, because the pattern
    // travels as a bound parameter and not as part of the SQL text.
    EXPECT_EQ(SetOperFilterPattern("10%'"), "10\\%'%");
}

// The window layouts kept in a folder of the test.
struct SetOperLayoutUser : TLayoutUser {
    // Has to be filled before a window reads its layout; SetUp does it before it makes this object
    // the default user.
    std::string Folder;
    int LayoutUserId() const override { return 1; }
    std::string LayoutProfilePath() const override { return Folder; }
};

// A chart with accounts 41, 60 and 50, a book on it, the objects of
// accounting SKL, POST and KASSA, and the typical operation 10 with two rows.
class SetOperTest : public DocumentsFixture {
protected:
    // Prepares the globals the windows read (layout user, shop, rights, section openers) and then
    // the tables. Both have to be ready before a test calls openFromMenu.
    void SetUp() override {
        qx::modules::InstallModuleWindowHooks(true);
        DocumentsFixture::SetUp();
        layoutUser.Folder = layoutDir.path().string();
        // The former global pointer is kept so that TearDown can put it back; from the next line
        // until then the global points into this fixture.
        keptLayoutUser = FormLayoutDefaultUser;
        FormLayoutDefaultUser = &layoutUser;
        MainShop = shop.get();
        app().reset();
        user.Rights.SetText("82=,323,\r\n323=,1,2,3,\r\n");
        RegisterModuleSectionOpeners();
        // Dependent tables are emptied before the ones they refer to: rows before headers, books
        // and accounts before charts. The generators are moved far above the ids inserted by hand,
        // so a test can tell a record made by the window by Id > 1000 for a header and Id > 2000
        // for a row.
        for (const char* sql : {"DELETE FROM Codopa", "DELETE FROM Codop", "DELETE FROM BuhBooks",
                                "DELETE FROM BuhPlanSchet", "DELETE FROM BuhPlan", "DELETE FROM DocAction",
                                "SET GENERATOR CODOP TO 1000", "SET GENERATOR CODOPA TO 2000"})
            exec(sql);
        exec("INSERT INTO BuhPlan (Id, Name, Status) VALUES (1, 'Основной', 0)");
        // Only the first element spells out std::tuple; the type of the list is deduced from it
        // and the other braces are converted to it. The first element therefore has to stay
        // explicit if the list is changed.
        for (auto [id, schet, name] : {std::tuple{1, "41", "Товары"}, {2, "60", "Расчеты с поставщиками"},
                                       {3, "50", "Касса"}})
            exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, "
                 "IsAnalitic, Analitic, Status) VALUES (:Id, 1, :S, :N, 0, 1, 1, 0, 0, 0, 0)",
                 {{"Id", id}, {"S", std::string(schet)}, {"N", std::string(name)}});
        exec("INSERT INTO BuhBooks (Id, Name, IdBuhPlan, Status) VALUES (1, 'Основная книга', 1, 0)");
        // Type_oper is not emptied above, so the objects are written by update or insert. A plain
        // insert would meet the record left by the previous test.
        exec("UPDATE OR INSERT INTO Type_oper (Id, Code, Name, Status) VALUES (9101, 'SKL', 'Склады', 0) MATCHING (Id)");
        exec("UPDATE OR INSERT INTO Type_oper (Id, Code, Name, Status) VALUES (9102, 'POST', 'Поставщики', 0) "
             "MATCHING (Id)");
        exec("UPDATE OR INSERT INTO Type_oper (Id, Code, Name, Status) VALUES (9103, 'KASSA', 'Касса', 0) "
             "MATCHING (Id)");
        // The header goes in before rows 11 and 12, which name it in IdParent.
        header(10, "Поступление товаров", "SKL", "POST");
        // Row 11 is the ordinary kind: plain accounts on both sides, a sum formula and a book, but
        // no analytic codes. The tests of field visibility rely on exactly this mix of filled and
        // blank fields.
        exec("INSERT INTO Codopa (Id, IdParent, Dt_Schet, Kt_Schet, NameOper, Formula, NRound, IdBuhBooks, "
             "IsCommonScript) VALUES (11, 10, '41', '60', 'Приход', 'MAIN.SUMMA', 2, 1, 0)");
        // Row 12 is the script kind, marked by IsCommonScript = 1, with accounts, book and formula
        // left out.
        exec("INSERT INTO Codopa (Id, IdParent, NRound, IsCommonScript, CommonScript) VALUES (12, 10, 2, 1, "
             "'begin\r\nend')");
    }
    // The application is reset first, so that windows go while the layout user and the shop they
    // may use are still there. layoutUser is a member of this fixture, so the global pointer has
    // to leave it before the fixture is destroyed.
    void TearDown() override {
        app().reset();
        FormLayoutDefaultUser = keptLayoutUser;
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // GoogleTest builds a new fixture object for every test, so layouts kept here do not carry
    // over between tests, though a window reopened within one test can find them.
    qx::test::TempDir layoutDir;
    SetOperLayoutUser layoutUser;
    TLayoutUser* keptLayoutUser = nullptr;
    // Inserts a header with its three flags set, a condition and fixed dates. The copy test needs
    // the flags set here to prove that the copy clears them, and the rights test uses this to put
    // back an operation it has deleted.
    static void header(int id, const char* name, const char* dt, const char* kt) {
        exec("INSERT INTO Codop (Id, Name, Dt_Schet, Kt_Schet, DateBegin, DateEnd, LetManualOperByDoc, LetInvoice, "
             "UseBuhOperBuffer, Condition) VALUES (:Id, :N, :Dt, :Kt, '01.01.2000', '01.01.2050', 1, 1, 1, "
             "'MAIN.SUMMA > 0')",
             {{"Id", id}, {"N", std::string(name)}, {"Dt", std::string(dt)}, {"Kt", std::string(kt)}});
    }
    // Goes the way of the menu: the section number, caption and item name are resolved to an
    // opener, which is then run, and the window is looked up by its form name. A missing window
    // throws, because the ASSERT macros work only in functions returning void and there would be
    // no reference to return.
    static TfrmSetOper& openFromMenu() {
        const TSectionTarget t = ResolveSection(323, "Настройка типовых операций", "itemSetOper", TSectionModules{},
                                                TSectionLookups{});
        EXPECT_EQ(t.Opener, "itemSetOperClick");
        EXPECT_TRUE(RunSectionOpener(t.Request));
        auto* w = dynamic_cast<TfrmSetOper*>(app().findForm("frmSetOper"));
        if (!w) throw std::runtime_error("the window of typical operations is not open");
        EXPECT_TRUE(w->visible());
        return *w;
    }
    // Clicks a navigator button after checking that the user could see it. A failed ASSERT leaves
    // only this helper and the calling test goes on, so the first reported failure is the one to
    // read. Which list the button acts on depends on the focus at that moment.
    static void button(TfrmSetOper& w, TNavigateBtn1 b) {
        ASSERT_TRUE(w.DBNavigator11->Buttons(b)->visible()) << int(b);
        w.DBNavigator11->Buttons(b)->click();
    }
    // The keys go to whatever control of the window has the focus, so the control must accept it
    // first; otherwise the text would land in another field.
    static void typeInto(TfrmSetOper& w, Control* c, const std::string& text) {
        ASSERT_TRUE(w.setActiveControl(c));
        w.typeText(text);
    }
    // A code typed into a code panel, then the focus moves on.
    static void typeCode(TfrmSetOper& w, TcsPanelCode* p, const std::string& code) {
        typeInto(w, p->CodeEdit(), code);
        // Tests look at the name found for the code and at the dependent filters right after this
        // call, so the panel has to be left, not just filled.
        w.pressKey(vk::Tab);
    }
    // The navigator serves both lists: nbInsert1 opens a header card or a row card according to
    // the active list. Tests call this, or focus grdHeaderOper, before they press a button.
    static void goToRows(TfrmSetOper& w) {
        w.setActiveControl(w.grdRows);
        ASSERT_TRUE(w.RowsActive());
    }
    // Counts in the table and not in the grid, so it shows what was really saved or deleted.
    static int rowCount(int idParent) {
        return int(value("SELECT COUNT(*) FROM Codopa WHERE IdParent = :P", {{"P", idParent}}).asInt64());
    }
};

TEST_F(SetOperTest, TheMenuItemOpensOneWindowOnTheHeadersAndTheirRows) {
    TfrmSetOper& w = openFromMenu();
    EXPECT_EQ(w.caption(), "Настройка типовых операций");
    EXPECT_EQ(helpContext(w), 323);
    EXPECT_EQ(w.windowState(), WindowState::Maximized);
    EXPECT_EQ(w.CurrentHeaderId(), 10);
    EXPECT_EQ(w.edtNameHeader->text(), "Поступление товаров");
    EXPECT_EQ(w.pnlDtHeader->EditCodeText(), "SKL");
    EXPECT_TRUE(w.chbLetManualOperByDoc->checked());
    EXPECT_EQ(w.edtCodopIfFormula->GetText(), "MAIN.SUMMA > 0");
    // The header card shows its values while browsing but takes no input; the insert test below
    // finds it enabled once editing starts.
    EXPECT_FALSE(w.pnlHeader->enabled());
    EXPECT_EQ(w.qRows.recordCount(), 2);
    // The script row shows what it is, in bold.
    goToRows(w);
    // Moving the dataset is enough to move the focused grid row and to swap the card below,
    // without any click.
    w.qRows.locate("ID", qx::db::Value(12));
    EXPECT_EQ(w.grdRows->cellText(w.grdRows->focusedRow(), 2), "Скрипт на добавление проводки");
    EXPECT_TRUE(w.grdRows->cellStyle(w.grdRows->focusedRow(), 2).font.bold);
    EXPECT_TRUE(w.pnlRowCommonScript->visible());
    EXPECT_FALSE(w.pnlRows->showing());
    // Going back to row 11 shows that the bold font and the script card follow the current row and
    // do not stick after a script row was shown.
    w.qRows.locate("ID", qx::db::Value(11));
    EXPECT_FALSE(w.grdRows->cellStyle(w.grdRows->focusedRow(), 2).font.bold);
    EXPECT_TRUE(w.pnlRows->showing());
    EXPECT_EQ(w.pnlDtSchet->EditCodeText(), "41");
    EXPECT_EQ(w.edtFormula->GetText(), "MAIN.SUMMA");
    // With its plain account the formula beside it is hidden.
    EXPECT_FALSE(w.edtDt_SchetF->visible());
    // Row 11 has no analytic code, so the formula for the code is still offered, while the account
    // formula is hidden by the plain account 41.
    EXPECT_TRUE(w.edtDtCodeFormula->visible());

    // The menu item again brings the same window forward.
    EXPECT_EQ(&openFromMenu(), &w);
    // Equal addresses show that the second call returned the first window; the count shows that no
    // further one was made beside it.
    int windows = 0;
    for (Form* f : app().forms()) windows += dynamic_cast<TfrmSetOper*>(f) != nullptr;
    EXPECT_EQ(windows, 1);
}

// Follows one new operation through the window: header card, row card, then an edit of the header.
// After each save the tables and the action log are read directly, so the result does not depend
// on what the window displays.
TEST_F(SetOperTest, AHeaderAndItsRowTypedAfterInsertAreSavedAndLogged) {
    TfrmSetOper& w = openFromMenu();
    w.setActiveControl(w.grdHeaderOper);
    button(w, nbInsert1);
    ASSERT_EQ(w.EditMode(), TfrmSetOper::Mode::Header);
    EXPECT_TRUE(w.pnlHeader->enabled());
    EXPECT_EQ(w.activeControl(), w.edtNameHeader);
    // No control is focused here on purpose: the insert must have put the caret into the name by
    // itself.
    w.typeText("Оплата поставщику");
    typeCode(w, w.pnlDtHeader, "POST");
    EXPECT_EQ(w.pnlDtHeader->EditNameText(), "Поставщики");
    typeCode(w, w.pnlKtHeader, "KASSA");
    w.BtnOk2->click();
    // The streamed part is evaluated only when the check fails, that is when boxes has an element,
    // so back() is not called on an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    ASSERT_EQ(w.EditMode(), TfrmSetOper::Mode::Browse);
    const int id = w.CurrentHeaderId();
    EXPECT_GT(id, 1000);
    const TSelectedRows h = SelectRows(MainConnectionName,
                                       "SELECT Name, Dt_Schet, Kt_Schet, DateBegin, DateEnd FROM Codop WHERE Id = :Id",
                                       {{"Id", qx::db::Value(id)}});
    ASSERT_EQ(h.Rows.size(), 1u);
    EXPECT_EQ(h.Field(0, "Name").asString(), "Оплата поставщику");
    // Trim drops padding that the column may add, so that only the code itself is compared.
    EXPECT_EQ(Trim(h.Field(0, "Dt_Schet").asString()), "POST");
    EXPECT_EQ(Trim(h.Field(0, "Kt_Schet").asString()), "KASSA");
    // Neither date was typed, so these are the defaults that the window gives a new header.
    EXPECT_EQ(h.Field(0, "DateBegin").asDateTime(), TDateTime::fromDate(2000, 1, 1));
    EXPECT_EQ(h.Field(0, "DateEnd").asDateTime(), TDateTime::fromDate(2050, 1, 1));

    // A row: debit 60 with its analytic by formula, credit 50, the sum.
    goToRows(w);
    button(w, nbInsert1);
    ASSERT_EQ(w.EditMode(), TfrmSetOper::Mode::Row);
    // Nothing is chosen by hand in these two lists. Item 2 is later found saved as NRound 2, and
    // the first book as IdBuhBooks 1.
    EXPECT_EQ(w.cmbExact->itemIndex(), 2);
    EXPECT_EQ(w.cmbBuhBooks->itemIndex(), 0);
    typeCode(w, w.pnlDtSchet, "60");
    // The debit side mixes both ways of filling: a plain account and a formula for its analytic.
    // That is allowed because the two are separate fields.
    typeInto(w, w.edtDtCodeFormula->Edit, "DT_CODE");
    typeCode(w, w.pnlKtSchet, "50");
    typeInto(w, w.edtFormula->Edit, "MAIN.SUMMA");
    w.BtnOk1->click();
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    ASSERT_EQ(w.EditMode(), TfrmSetOper::Mode::Browse);
    const TSelectedRows r = SelectRows(
        MainConnectionName,
        "SELECT Dt_Schet, Dt_CodeF, Kt_Schet, Formula, NRound, IdBuhBooks, IsCommonScript FROM Codopa WHERE IdParent = :P",
        {{"P", qx::db::Value(id)}});
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(Trim(r.Field(0, "Dt_Schet").asString()), "60");
    EXPECT_EQ(r.Field(0, "Dt_CodeF").asString(), "DT_CODE");
    EXPECT_EQ(Trim(r.Field(0, "Kt_Schet").asString()), "50");
    EXPECT_EQ(r.Field(0, "Formula").asString(), "MAIN.SUMMA");
    EXPECT_EQ(r.Field(0, "NRound").asInt64(), 2);
    EXPECT_EQ(r.Field(0, "IdBuhBooks").asInt64(), 1);
    EXPECT_EQ(r.Field(0, "IsCommonScript").asInt64(), 0);
    const TSelectedRows log = SelectRows(MainConnectionName,
                                         "SELECT IdAction, COALESCE(Prim, '') FROM DocAction WHERE TableName = 'CODOP' "
                                         "AND IdDoc = :Id AND IdReestr = 323",
                                         {{"Id", qx::db::Value(id)}});
    // Putting the entries in a set makes the comparison independent of the order in which the log
    // returns them. Both carry action 2 and the id of the header: the one without text is the
    // header itself, the other its new row.
    std::set<std::pair<int64_t, std::string>> logged;
    for (const auto& row : log.Rows) logged.insert({row[0].asInt64(), row[1].asString()});
    EXPECT_EQ(logged, (std::set<std::pair<int64_t, std::string>>{{2, ""}, {2, "Добавлена проводка в типовую операцию"}}));

    // Edited: the name changes, the log names the old objects.
    w.setActiveControl(w.grdHeaderOper);
    button(w, nbEdit1);
    ASSERT_TRUE(w.setActiveControl(w.edtNameHeader));
    // The old name is removed first, so that only the typed text remains.
    w.edtNameHeader->setText("");
    w.typeText("Оплата");
    w.BtnOk2->click();
    EXPECT_EQ(value("SELECT Name FROM Codop WHERE Id = :Id", {{"Id", id}}).asString(), "Оплата");
    // Action 1 is the edit. Its note holds the pair of objects from before the change and is
    // written even though only the name was edited.
    EXPECT_EQ(value("SELECT Prim FROM DocAction WHERE TableName = 'CODOP' AND IdDoc = :Id AND IdAction = 1",
                    {{"Id", id}})
                  .asString(),
              "Дебет: POST Кредит: KASSA");
}

// Whether a control is shown whole on its window: it and every parent up
// to the form visible, each inside its parent.
bool shownWholeOnWindow(const Control& c) {
    // Stops at the control without a parent, the form, whose own visible state is not examined
    // here.
    for (const Control* x = &c; x->parent(); x = x->parent()) {
        if (!x->visible()) return false;
        const Control& p = *x->parent();
        // Bounds are relative to the direct parent, so each level is compared with 0 and the size
        // of that parent only. A control at left 90 with width 20 in a parent 100 wide fails, as
        // 110 > 100, while one that ends exactly at the edge passes.
        const Rect r = x->bounds();
        if (r.left < 0 || r.top < 0 || r.left + r.width > p.width() || r.top + r.height > p.height()) return false;
    }
    return true;
}

// "+" on either list opens its card beside the lists with its OK and Cancel
// on the window (the window at its designed size, smaller than the screens
// it is maximized on); while a card is open the window asks to save or
// cancel it, and once cancelled it closes.
TEST_F(SetOperTest, PlusOpensACardWhoseButtonsAreOnTheWindowAndCancelLetsItClose) {
    TfrmSetOper& w = openFromMenu();
    // The watch becomes null when the form is destroyed, so the end of the test can ask about the
    // window without touching w, which would dangle by then.
    Watch<Form> window(&w);
    for (const bool rows : {false, true}) {
        SCOPED_TRACE(rows ? "rows" : "headers");
        if (rows) goToRows(w);
        else w.setActiveControl(w.grdHeaderOper);
        button(w, nbInsert1);
        ASSERT_EQ(w.EditMode(), rows ? TfrmSetOper::Mode::Row : TfrmSetOper::Mode::Header);
        Button* ok = rows ? w.BtnOk1 : w.BtnOk2;
        Button* cancel = rows ? w.BtnCancel1 : w.BtnCancel2;
        // The list type is written out because buttons and edit fields have different pointer
        // types, from which no common element type would be deduced.
        for (Control* c : std::initializer_list<Control*>{ok, cancel, rows ? w.edtName : w.edtNameHeader})
            EXPECT_TRUE(shownWholeOnWindow(*c)) << c->name();
        // With a card open the close is refused: the message appears and the form stays alive and
        // visible, in the same mode, until its Cancel is pressed.
        w.close();
        EXPECT_EQ(boxes, std::vector<std::string>{"Сохраните или отмените изменения перед тем как выйти из формы!"});
        boxes.clear();
        // An ASSERT and not an EXPECT, as the next lines use w and must not run if the form has
        // gone.
        ASSERT_TRUE(window.get());
        EXPECT_TRUE(w.visible());
        cancel->click();
        EXPECT_EQ(w.EditMode(), TfrmSetOper::Mode::Browse);
    }
    // The filter bar's panel stays within the lists beside the cards.
    EXPECT_TRUE(shownWholeOnWindow(*w.pnlCodopFiltr));
    w.close();
    // The form is released while pending messages are handled, not within close(), so they have to
    // be processed before the watch is read.
    app().processMessages();
    EXPECT_FALSE(window.get());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SetOperTest, ARowWhoseFormulasUseTwoSourcesIsRefused) {
    const struct {
        const char* name;
        const char* dtSchet;    // typed into the code panel, "" none
        const char* ktSchetF;   // the credit account formula
        const char* formula;    // the sum
        const char* box;        // nullptr: saved
    } cases[] = {
        {"DOC. beside MAINOPL1.", "41", "DOC.KT_SCHET", "MAINOPL1.SUMMA",
         "В формулах запрещается использовать одновременно более, чем один алиас:\rMAINOPL1\rDOC"},
        {"DOC. with DOC.", "41", "DOC.KT_SCHET", "DOC.SUMMA", nullptr},
        {"a query is its own source", "41", "SELECT Schet FROM BuhPlanSchet WHERE Id = DOC.IDLABEL", "MAINOPL1.SUMMA",
         nullptr},
        {"a formula under a plain account is not used", "", "MAINOPL2.X", "DOCOPL1.SUMMA",
         "В формулах запрещается использовать одновременно более, чем один алиас:\rMAINOPL2\rDOCOPL1"},
    };
    TfrmSetOper& w = openFromMenu();
    goToRows(w);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // boxes keeps growing through a test, so it is emptied to make the size check below count
        // this case alone.
        boxes.clear();
        // Taken anew for each case, as the saved ones leave their rows behind: the count is 2 at
        // the start and 3 after the second case.
        const int before = rowCount(10);
        button(w, nbInsert1);
        ASSERT_EQ(w.EditMode(), TfrmSetOper::Mode::Row);
        if (*c.dtSchet) typeCode(w, w.pnlDtSchet, c.dtSchet);
        typeInto(w, w.edtKt_SchetF->Edit, c.ktSchetF);
        typeInto(w, w.edtFormula->Edit, c.formula);
        w.BtnOk1->click();
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes.back(), c.box);
            // A refusal keeps the card open with what was typed and writes nothing. The test then
            // has to cancel it, or the insert of the next case would start from an open card.
            EXPECT_EQ(w.EditMode(), TfrmSetOper::Mode::Row);
            EXPECT_EQ(rowCount(10), before);
            w.BtnCancel1->click();
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes.back();
            EXPECT_EQ(rowCount(10), before + 1);
        }
        EXPECT_EQ(w.EditMode(), TfrmSetOper::Mode::Browse);
    }
}

TEST_F(SetOperTest, AScriptRowIsStoredWrappedAndOneThatDoesNotCompileStaysInTheCard) {
    // The code memo the script editor module makes at start.
    const qx::test::CodeMemoInstalled codeMemo;
    // The window is opened only after the code memo is installed, since memCommonScript is
    // expected to be a TfrSyntaxMemo further down.
    TfrmSetOper& w = openFromMenu();
    goToRows(w);
    ASSERT_TRUE(w.itemAddScript->visible());
    // Ctrl+Insert adds a script row, unlike the insert button, which opens the card of an ordinary
    // row on the same list.
    w.pressKey(vk::Insert, shift::Ctrl);
    ASSERT_EQ(w.EditMode(), TfrmSetOper::Mode::Script);
    EXPECT_TRUE(w.pnlRowCommonScript->visible());
    EXPECT_EQ(w.activeControl(), w.memCommonScript);
    // The bracket is left open so that compiling fails while the text is otherwise plain.
    w.typeText("x := (1;");
    w.BtnOk3->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(w.EditMode(), TfrmSetOper::Mode::Script);
    // The code memo shows the stored form with the caret on the error, named in its message bar.
    auto* code = dynamic_cast<TfrSyntaxMemo*>(w.memCommonScript);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->Line(1), "begin");
    EXPECT_EQ(code->CaretPos().Line, 2);
    EXPECT_EQ(code->FoundText(), boxes.front());
    EXPECT_EQ(rowCount(10), 2);
    boxes.clear();
    // Replaces the whole text, including the begin and end added by the failed attempt, so the
    // saved script has just one wrapper.
    w.memCommonScript->setText("SUMMA := 1;");
    w.BtnOk3->click();
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    ASSERT_EQ(w.EditMode(), TfrmSetOper::Mode::Browse);
    // Id > 2000 leaves out script row 12 of the fixture and finds only the row saved here.
    const TSelectedRows r = SelectRows(MainConnectionName,
                                       "SELECT CommonScript FROM Codopa WHERE IdParent = 10 AND IsCommonScript = 1 AND "
                                       "Id > 2000");
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(r.Rows[0][0].asString(), "begin\r\nSUMMA := 1;\r\nend");
}

// Checks the same key in two places, the script memo and the condition of a header. Both get the
// account between single quotes at the caret, ready to be a string in the script language.
TEST_F(SetOperTest, CtrlF2InTheScriptPutsTheChosenAccountAtTheCaret) {
    TfrmSetOper& w = openFromMenu();
    goToRows(w);
    w.InsertScriptRow();
    ASSERT_EQ(w.EditMode(), TfrmSetOper::Mode::Script);
    w.typeText("DT_SCHET := ");
    // The chart opens for the choice; Enter on an account takes it.
    app().responder().whenShown("frmSelectPlanSch").action([](Form& f) {
        // A cast to a reference throws if another kind of form appears under this name, which is
        // clearer than a null pointer used on the next line.
        auto& plan = dynamic_cast<TfrmPlanSetting&>(f);
        ASSERT_TRUE(plan.qSpr.locate("SCHET", qx::db::Value(std::string("60"))));
        f.setActiveControl(plan.grd);
    }).key(vk::Return);
    // The answer to the chart window is registered before this key, because that window is shown
    // and answered while the key is being handled; on return the account is already in the text.
    w.pressKey(vk::F2, shift::Ctrl);
    // Zero pending scripts proves that the window really appeared and was answered. Otherwise an
    // unused script would wait and could answer a later window of the same name.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(w.memCommonScript->text(), "DT_SCHET := '60'");
    // The condition of a header takes it the same way.
    w.ScriptCancelClick();
    w.setActiveControl(w.grdHeaderOper);
    button(w, nbEdit1);
    ASSERT_TRUE(w.setActiveControl(w.edtCodopIfFormula->Edit));
    // Emptied so that the final check sees nothing but the inserted text and not the old condition
    // around it.
    w.edtCodopIfFormula->Edit->setText("");
    app().responder().whenShown("frmSelectPlanSch").action([](Form& f) {
        auto& plan = dynamic_cast<TfrmPlanSetting&>(f);
        ASSERT_TRUE(plan.qSpr.locate("SCHET", qx::db::Value(std::string("41"))));
        f.setActiveControl(plan.grd);
    }).key(vk::Return);
    w.pressKey(vk::F2, shift::Ctrl);
    EXPECT_EQ(w.edtCodopIfFormula->GetText(), "'41'");
    w.HeaderCancelClick();
}

// The copy keeps the condition and the dates, adds a suffix to the name and blanks both objects
// and all three flags. The original has every one of these set by header(), so a blank value can
// only come from the copying.
TEST_F(SetOperTest, ACopiedHeaderHasNoObjectsNorFlagsAndCarriesItsRows) {
    TfrmSetOper& w = openFromMenu();
    w.setActiveControl(w.grdHeaderOper);
    button(w, nbCopy1);
    const int copy = w.CurrentHeaderId();
    ASSERT_GT(copy, 1000);
    const TSelectedRows h = SelectRows(MainConnectionName, "SELECT * FROM Codop WHERE Id = :Id", {{"Id", qx::db::Value(copy)}});
    ASSERT_EQ(h.Rows.size(), 1u);
    EXPECT_EQ(h.Field(0, "Name").asString(), "Поступление товаров (Копия)");
    EXPECT_EQ(h.Field(0, "Condition").asString(), "MAIN.SUMMA > 0");
    EXPECT_EQ(h.Field(0, "DateEnd").asDateTime(), TDateTime::fromDate(2050, 1, 1));
    for (const char* empty : {"Dt_Schet", "Kt_Schet"}) EXPECT_EQ(Trim(h.Field(0, empty).asString()), "") << empty;
    for (const char* flag : {"LetManualOperByDoc", "LetInvoice", "UseBuhOperBuffer"})
        EXPECT_EQ(h.Field(0, flag).asInt64(), 0) << flag;
    // The rows are duplicated, not moved: the copy has two and operation 10 still has its own two.
    EXPECT_EQ(rowCount(copy), 2);
    EXPECT_EQ(rowCount(10), 2);
    // The count alone would accept empty rows, so the account and formula of the ordinary row are
    // checked as well.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Codopa WHERE IdParent = :P AND Formula = 'MAIN.SUMMA' AND Dt_Schet = '41'",
                    {{"P", copy}})
                  .asInt64(),
              1);
    EXPECT_EQ(w.qRows.recordCount(), 2);
    // A row copied stays under its header.
    goToRows(w);
    // Whichever row is current is copied; the count under the new header goes from 2 to 3.
    button(w, nbCopy1);
    EXPECT_EQ(rowCount(copy), 3);
}

TEST_F(SetOperTest, DeletingAHeaderRemovesItsRowsWithIt) {
    // The second operation shows that only the rows of the deleted header go, and it gives the
    // window a header to stand on afterwards.
    header(20, "Реализация", "SKL", "POKUP");
    exec("INSERT INTO Codopa (Id, IdParent, Dt_Schet, Kt_Schet, NRound) VALUES (21, 20, '62', '90', 2)");
    TfrmSetOper& w = openFromMenu();
    ASSERT_TRUE(w.qHeader.locate("ID", qx::db::Value(10)));
    w.setActiveControl(w.grdHeaderOper);
    // The reply given to the questions that follow, kept until it is changed: 0 refuses, 1 agrees.
    answer = 0;  // "Нет"
    button(w, nbDelete1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Удалять операцию с кодом <10> ?");
    // The refused deletion must leave the rows too, as they would be lost even if the header
    // survived.
    EXPECT_EQ(rowCount(10), 2);
    answer = 1;
    button(w, nbDelete1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Codop WHERE Id = 10").asInt64(), 0);
    EXPECT_EQ(rowCount(10), 0);
    EXPECT_EQ(rowCount(20), 1);
    // The button was pressed twice but a single entry is expected: the refused attempt is not
    // logged.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE TableName = 'CODOP' AND IdDoc = 10 AND IdAction = 3").asInt64(),
              1);
    // A row goes alone, after its own question.
    ASSERT_EQ(w.CurrentHeaderId(), 20);
    goToRows(w);
    // The earlier questions are cleared, while answer is still 1, so the question about the row is
    // agreed to.
    boxes.clear();
    button(w, nbDelete1);
    EXPECT_EQ(boxes.back(), "Удалить текущую запись ? ");
    EXPECT_EQ(rowCount(20), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Codop WHERE Id = 20").asInt64(), 1);
}

TEST_F(SetOperTest, TheFilterCodeFindsItsObjectLiterallyAndIsKeptForTheNextWindow) {
    // Two codes chosen to differ only where the underscore stands. If it acted as a wildcard, 4_1
    // would also find 421 and the list would have two records instead of one.
    header(20, "Склад 4_1", "4_1", "POST");
    header(30, "Склад 421", "421", "POST");
    exec("UPDATE OR INSERT INTO Type_oper (Id, Code, Name, Status) VALUES (9104, '4_1', 'Склад 4_1', 0) MATCHING (Id)");
    exec("UPDATE OR INSERT INTO Type_oper (Id, Code, Name, Status) VALUES (9105, '421', 'Склад 421', 0) MATCHING (Id)");
    TfrmSetOper& w = openFromMenu();
    typeInto(w, w.pnlCodopFiltr->CodeEdit(), "4_1");
    w.pressKey(vk::Tab);
    EXPECT_EQ(w.FilterCode(), "4_1");
    EXPECT_EQ(w.qHeader.recordCount(), 1);
    EXPECT_EQ(w.CurrentHeaderId(), 20);
    EXPECT_EQ(w.caption(), "Настройка типовых операций Фильтр по объекту учета: <4_1>");
    w.close();
    // Lets the closed window go completely, so that the next opening builds a new one and the
    // filter found in it must have been stored outside the form.
    app().processMessages();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    TfrmSetOper& again = openFromMenu();
    EXPECT_EQ(again.FilterCode(), "4_1");
    EXPECT_EQ(again.qHeader.recordCount(), 1);
    again.setActiveControl(again.grdHeaderOper);
    button(again, nbFilterOff1);
    // Switching the filter off brings back operations 10, 20 and 30, and the caption loses the
    // part about the filter.
    EXPECT_EQ(again.qHeader.recordCount(), 3);
    EXPECT_EQ(again.caption(), "Настройка типовых операций");
}

// Each case gives the window another set of rights and compares the visible buttons. With 323=,1,
// only editing is shown; with 323=,3, only deletion. Copying and adding a script follow the right
// to insert, since both make new records.
TEST_F(SetOperTest, TheEditingButtonsFollowTheRightsOfTheSection) {
    const struct {
        const char* rights;
        bool edit, insert, remove;
    } cases[] = {
        {"82=,323,\r\n323=,1,2,3,\r\n", true, true, true},
        {"82=,323,\r\n323=,1,2,\r\n", true, true, false},
        {"82=,323,\r\n323=,1,\r\n", true, false, false},
        {"82=,323,\r\n323=,3,\r\n", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        // Set before the window is opened, and the window of the case before has been closed and
        // released by then; otherwise the menu item would bring the old one forward with its old
        // buttons.
        user.Rights.SetText(c.rights);
        TfrmSetOper& w = openFromMenu();
        auto shown = [&](TNavigateBtn1 b) { return w.DBNavigator11->Buttons(b)->visible(); };
        EXPECT_EQ(shown(nbEdit1), c.edit);
        EXPECT_EQ(shown(nbInsert1), c.insert);
        EXPECT_EQ(shown(nbCopy1), c.insert);
        EXPECT_EQ(shown(nbDelete1), c.remove);
        EXPECT_EQ(w.itemAddScript->visible(), c.insert);
        // A hidden delete does not delete by its key either.
        w.setActiveControl(w.grdHeaderOper);
        // Called directly and not through button(), which would stop at a hidden button. Thus the
        // method itself has to respect the right.
        w.DeleteClick();
        EXPECT_EQ(value("SELECT COUNT(*) FROM Codop WHERE Id = 10").asInt64(), c.remove ? 0 : 1);
        // Only the header is put back, without its rows, which is enough for the next case because
        // it counts headers alone.
        if (c.remove) header(10, "Поступление товаров", "SKL", "POST");
        w.close();
        app().processMessages();
    }
}

// The preview shows report 39 with the current operation and the marked ones.
TEST_F(SetOperTest, ThePreviewShowsTheReportOfTheCurrentAndMarkedOperations) {
    // The marked operation and the current one have to differ, so that the report's own value and
    // the list of marks can be told apart.
    header(20, "Реализация", "SKL", "POKUP");
    ReportVariables().Set("ReportPath", layoutDir.path().string());
    {
        // A one-line report is built in code and saved to the temporary folder, so the test does
        // not depend on a report file from elsewhere. The block ends the life of this object
        // before the window loads the file by its name.
        qx::report::TfrReport t;
        qx::report::TfrPage& p = t.AddPage();
        auto* title = p.Add<qx::report::TfrBandView>("Title");
        title->Type = qx::report::BandType::ReportTitle;
        title->SetBounds(0, 0, p.Width, 20);
        auto* memo = p.Add<qx::report::TfrMemoView>("Oper");
        memo->SetBounds(40, 0, 600, 20);
        // The bracketed name is replaced when the report is prepared; the page must then read 10,
        // the current operation.
        memo->SetMemoText("Операция [IdOper]");
        t.SaveToFile((layoutDir.path() / "codop.frf").string());
    }
    // The record may exist already, so it is removed before the insert of the same id.
    exec("DELETE FROM ListReports WHERE Id = 39");
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName) VALUES (39, 0, 'Типовые операции', 'codop.frf')");
    TfrmSetOper& w = openFromMenu();
    w.setActiveControl(w.grdHeaderOper);
    ASSERT_TRUE(w.qHeader.locate("ID", qx::db::Value(20)));
    // Space marks operation 20. The cursor is then moved to 10, which stays unmarked.
    w.pressKey(vk::Space, shift::None, U' ');
    ASSERT_TRUE(w.qHeader.locate("ID", qx::db::Value(10)));
    button(w, nbPreview1);
    qx::report::TfrPreviewForm* shown = nullptr;
    // The preview is a form of its own among those of the application, so it is found by type, and
    // hidden ones are passed over.
    for (Form* f : app().forms())
        if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(f); p && p->visible()) shown = p;
    ASSERT_NE(shown, nullptr) << (boxes.empty() ? "" : boxes.front());
    EXPECT_NE(shown->Prepared().PageText(0).find("Операция 10"), std::string::npos) << shown->Prepared().PageText(0);
    // Each marked id is followed by a comma, so one mark gives "20,". The current operation is not
    // in the list.
    EXPECT_EQ(ReportVariables().Get("InsertRecordList").asString(), "20,");
    shown->close();
    app().processMessages();
    // SetUp clears neither this table nor the report variables, so both are put back here for the
    // tests that follow.
    exec("DELETE FROM ListReports WHERE Id = 39");
    ReportVariables().Remove("ReportPath");
}

// The book chosen limits both accounts to its chart; an account with an
// analytic reference limits its analytic to that reference; a formula field
// is offered only while its plain field is blank.
TEST_F(SetOperTest, TheBookLimitsTheAccountsAndTheAccountItsAnalytics) {
    // The second chart has a single account, 62, tied to reference 901. So choosing the second
    // book changes the accounts offered, and choosing account 62 changes the analytics offered.
    exec("INSERT INTO BuhPlan (Id, Name, Status) VALUES (2, 'Управленческий', 0)");
    exec("INSERT INTO BuhBooks (Id, Name, IdBuhPlan, Status) VALUES (2, 'Управленческая книга', 2, 0)");
    exec("UPDATE OR INSERT INTO DefineSpr (Id, Name) VALUES (901, 'Покупатели') MATCHING (Id)");
    exec("UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9001, 901, 'П1', 'Первый', 0) "
         "MATCHING (Id)");
    exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, IsAnalitic, "
         "Analitic, Status) VALUES (4, 2, '62', 'Покупатели', 0, 1, 1, 0, 1, 901, 0)");
    TfrmSetOper& w = openFromMenu();
    goToRows(w);
    button(w, nbInsert1);
    ASSERT_EQ(w.EditMode(), TfrmSetOper::Mode::Row);
    // Before any choice the first book is in force, and its chart already limits the account
    // panels.
    EXPECT_EQ(w.pnlDtSchet->FilterText(), "IdBuhPlan=1");
    EXPECT_EQ(w.pnlKtSchet->Caption(), "Основной");
    EXPECT_FALSE(w.edtIdBookFormula->visible());
    // The list dropped down, the next book, Enter.
    ASSERT_TRUE(w.setActiveControl(w.cmbBuhBooks));
    w.pressKey(vk::F4);
    w.pressKey(vk::Down);
    w.pressKey(vk::Return);
    ASSERT_EQ(w.cmbBuhBooks->itemIndex(), 1);
    for (TcsPanelCode* p : {w.pnlDtSchet, w.pnlKtSchet}) {
        EXPECT_EQ(p->FilterText(), "IdBuhPlan=2");
        EXPECT_EQ(p->Caption(), "Управленческий");
    }
    EXPECT_TRUE(w.edtDt_SchetF->visible());
    // The account is still blank here, so the analytics are limited by status alone.
    EXPECT_EQ(w.pnlDtCode->FilterText(), "Status>=0");
    typeCode(w, w.pnlDtSchet, "62");
    EXPECT_EQ(w.pnlDtSchet->EditNameText(), "Покупатели");
    EXPECT_FALSE(w.edtDt_SchetF->visible());
    EXPECT_EQ(w.pnlDtCode->FilterText(), "Status>=0 and Id_Type=901");
    // Only the debit account was typed; the filter of the credit side must not change with it.
    EXPECT_EQ(w.pnlKtCode->FilterText(), "Status>=0");
    EXPECT_TRUE(w.edtDtCodeFormula->visible());
    typeCode(w, w.pnlDtCode, "П1");
    EXPECT_FALSE(w.edtDtCodeFormula->visible());
    ASSERT_TRUE(w.setActiveControl(w.edtName));
    // The formula for the name is offered while the name is blank and goes with the first text
    // typed, without leaving the field.
    EXPECT_TRUE(w.edtNameOperF->visible());
    w.typeText("Отгрузка");
    EXPECT_FALSE(w.edtNameOperF->visible());
    // The credit account was left blank, so its formula is available. Both formulas use DOC, which
    // keeps the row within the rule of one source.
    typeInto(w, w.edtKt_SchetF->Edit, "DOC.KT");
    typeInto(w, w.edtFormula->Edit, "DOC.SUMMA");
    w.BtnOk1->click();
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    ASSERT_EQ(w.EditMode(), TfrmSetOper::Mode::Browse);
    const TSelectedRows r = SelectRows(MainConnectionName,
                                       "SELECT Dt_Schet, Dt_Code, NameOper, Kt_SchetF, IdBuhBooks FROM Codopa WHERE "
                                       "IdParent = 10 AND Id > 2000");
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(Trim(r.Field(0, "Dt_Schet").asString()), "62");
    EXPECT_EQ(Trim(r.Field(0, "Dt_Code").asString()), "П1");
    EXPECT_EQ(r.Field(0, "NameOper").asString(), "Отгрузка");
    EXPECT_EQ(r.Field(0, "Kt_SchetF").asString(), "DOC.KT");
    EXPECT_EQ(r.Field(0, "IdBuhBooks").asInt64(), 2);
}

// Every change of a row and every copy of a header is in the action log
// of its operation.
TEST_F(SetOperTest, CopiesAndDeletionsOfRowsAreLoggedUnderTheirOperation) {
    TfrmSetOper& w = openFromMenu();
    w.setActiveControl(w.grdHeaderOper);
    button(w, nbCopy1);
    const int copy = w.CurrentHeaderId();
    ASSERT_GT(copy, 1000);
    goToRows(w);
    // The ordinary row is chosen by its account, because the copied header also has a script row
    // and either could be current.
    ASSERT_TRUE(w.qRows.locate("DT_SCHET", qx::db::Value(std::string("41"))));
    button(w, nbCopy1);
    ASSERT_EQ(rowCount(copy), 3);
    answer = 1;
    button(w, nbDelete1);
    EXPECT_EQ(rowCount(copy), 2);
    const TSelectedRows log = SelectRows(MainConnectionName,
                                         "SELECT IdAction, COALESCE(Prim, '') FROM DocAction WHERE TableName = 'CODOP' "
                                         "AND IdDoc = :Id AND IdReestr = 323",
                                         {{"Id", qx::db::Value(copy)}});
    // A multiset keeps equal entries apart, so an extra log record would fail the comparison. The
    // header's copy gives one entry that names the objects of the original, although the copy
    // itself has none, and the two rows copied along with it give no entries of their own.
    std::multiset<std::pair<int64_t, std::string>> logged;
    for (const auto& row : log.Rows) logged.insert({row[0].asInt64(), row[1].asString()});
    EXPECT_EQ(logged, (std::multiset<std::pair<int64_t, std::string>>{
                          {2, "Скопирована типовая операция. Исходная: Дебет: SKL Кредит: POST"},
                          {2, "Скопирована проводка в типовой операции"},
                          {3, "Удалена проводка из типовой операции"}}));
}

// The orders' flag is offered only where entries are made for orders; the
// print button needs its right where printing has rights.
TEST_F(SetOperTest, TheOrdersFlagFollowsItsSettingAndPrintItsRight) {
    // The first case shows that the print button is free without right 24 when printing has no
    // rights. The other two differ only in that right: without 24 the button is locked, with it
    // open.
    const struct {
        bool byInvoice, rightsOnPrint;
        const char* rights;
        bool flagShown, printLocked;
    } cases[] = {
        {false, false, "82=,323,\r\n323=,1,2,3,\r\n", false, false},
        {true, true, "82=,323,\r\n323=,1,2,3,\r\n", true, true},
        {true, true, "82=,323,\r\n323=,1,2,3,24,\r\n", true, false},
    };
    // A reference to the service inside the shop, so the setting changed below is the one the
    // window sees when it opens.
    TcsShopGenOper& gen = shop->Service<TcsShopGenOper>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        gen.DoGenOperByInvoice = c.byInvoice;
        shop->UseRightsOnPrint = c.rightsOnPrint;
        user.Rights.SetText(c.rights);
        TfrmSetOper& w = openFromMenu();
        EXPECT_EQ(w.chbLetInvoice->visible(), c.flagShown);
        // Without its right the print button is locked, unlike the editing buttons, which
        // disappear.
        EXPECT_EQ(w.DBNavigator11->Buttons(nbPrint1)->Locked(), c.printLocked);
        w.close();
        app().processMessages();
    }
    // Both settings live in the shop and not in the window, so they are put back once the cases
    // are done.
    gen.DoGenOperByInvoice = false;
    shop->UseRightsOnPrint = false;
}

// Ctrl+F3 in the script chooses an analytic record in the window of the
// analytic references, where the record is not viewed, and puts its code
// between quotes at the caret, also from a kind whose list does not show
// the code.
TEST_F(SetOperTest, CtrlF3InTheScriptPutsTheChosenAnalyticCodeAtTheCaret) {
    exec("UPDATE OR INSERT INTO DefineSpr (Id, Name) VALUES (901, 'Покупатели') MATCHING (Id)");
    exec("UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9001, 901, 'П1', 'Первый', 0) "
         "MATCHING (Id)");
    TfrmSetOper& w = openFromMenu();
    goToRows(w);
    w.InsertScriptRow();
    ASSERT_EQ(w.EditMode(), TfrmSetOper::Mode::Script);
    w.typeText("DT_CODE := ");
    // Filled inside the responder, while the choice window exists, and checked after the key
    // returns, when that window has already been answered.
    bool viewHidden = false;
    std::string caption;
    app().responder().whenShown("frmCommonSprListPick").action([&](Form& f) {
        auto& list = dynamic_cast<TfrmCommonSprList&>(f);
        caption = list.caption();
        // The menu item has to be hidden, disabled and without a shortcut; with the shortcut left,
        // viewing could still be started from the keyboard. The pointer is tested first, so a list
        // without the item gives false instead of a crash.
        viewHidden = list.itemEnter && !list.itemEnter->visible() && !list.itemEnter->enabled() &&
                     list.itemEnter->shortCut() == 0;
        // The kind is set before the search because record 9001 belongs to reference 901 and is
        // looked for in the list of that kind.
        list.SetKind(901);
        ASSERT_TRUE(list.qSpr.locate("COMMONSPR_ID", qx::db::Value(9001)));
        f.setActiveControl(list.grd);
    }).key(vk::Return);
    w.pressKey(vk::F3, shift::Ctrl);
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // rfind with position 0 can match only at the very start, so this tests that the caption
    // begins with the given text; the ending is left open.
    EXPECT_EQ(caption.rfind("Аналитическ", 0), 0u) << caption;
    EXPECT_TRUE(viewHidden);
    EXPECT_EQ(w.memCommonScript->text(), "DT_CODE := 'П1'");
    w.ScriptCancelClick();
}

}  // namespace
