/*
 * Tests the document register: the pure functions that decide rights, menus, filter conditions,
 * search steps and summaries, and the real window running over a small set of documents. The
 * fixture fills Main before the test, open() copies a setup into a window and starts it, and ids()
 * reads back what the window lists, so many checks come down to a list of document ids. Dialogs
 * are answered by a responder that has to be scripted before the click that shows them, and
 * message texts gather in boxes. TearDown frees the windows left open before the base fixture is
 * torn down.
 */
#include "documents/Reestr.h"
#include "documents/ShopDocChain.h"
#include "documents/ReestrFiltr.h"

#include "DocumentsFixture.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/report/Preview.h"
#include "core/report/ReportTypes.h"
#include "platform/ui/Application.h"
#include "support/TempDir.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csPanelFewCode.h"
#include "platform/ui/Containers.h"
#include "ui/grids/qxDbGrid.h"
#include "ui/base/FormLayout.h"
#include "ui/base/csPanelFewCodeFromList.h"
#include "platform/ui/ListControls.h"
#include "core/data/MainConnectionName.h"
#include "ui/grids/GridGroupSummary.h"
#include "ui/base/WindowHelpers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/HelpContext.h"
#include "documents/ReestrCommands.h"
#include "goods/ShopLabel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace qx::ui;

namespace {

// Gives the tests the same six documents, a profile folder of their own and a register that can be
// opened with chosen rights. SetUp empties the tables it fills, so the ids are the same whatever
// the tables held before.
class ReestrTest : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        // MainShop is a plain pointer to the shop held by the base fixture, so it is set after the
        // base SetUp and cleared in TearDown before the base one runs.
        MainShop = shop.get();
        // The path ends in a slash; the register's filter files are later looked for right inside
        // this folder, for example FiltrText_FORM_REESTR_SKL_1.FLT.
        user.ProfilePath = dir.path().string() + "/";
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM UserAllowedSubjects");
        exec("DELETE FROM DocChainList");
        // Remembering the filter starts switched off, so a register does not open with the
        // conditions of an earlier window. The tests about kept filters set this row to '1'
        // themselves.
        exec("UPDATE CommonSetting SET VarValue = '0' WHERE UPPER(VarName) = 'REMEMBERFILTRONREESTR'");
        // Object 3 receives documents 1, 2 and 5 (closed), gives document 3;
        // documents of subjects 50 and 60.
        const char* rows[] = {
            "(1, '10.03.2024', '1', 3, 4, 100.10, 1, 0, 1, 7, 50)", "(2, '11.03.2024', '2', 3, 4, 20.05, 2, 1.5, 0, 7, 60)",
            "(3, '12.03.2024', '3', 4, 3, 5, 0, 0, 1, 8, 50)",      "(4, '12.03.2024', '4', 5, 6, 7, 0, 0, 1, 8, 50)",
            "(5, '13.03.2024', '5', 3, 4, 9, 0, 0, 2, 7, 60)",      "(6, '14.03.2024', '123', 3, 4, 30, 0, 0, 1, 7, 50)"};
        // Object 3 is the first side (IdType1) of documents 1, 2, 5 and 6, so these four are its
        // incoming list; 3 and 4 never belong to it. Document 5 has status 2 and drops out without
        // right 13, which leaves 1, 2, 6, the list many tests start from. Document 6 has the
        // latest date and is the current row after opening.
        for (const char* r : rows)
            exec(std::string("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Summa, Summa2, SummaV, Status, "
                             "IdMoves, IdSubject) VALUES ") + r);
        // The note is built from the number, so a row can be known by it: document 6 gets
        // "примечание 123", which the info panels must show, and document 1 gets "примечание 1",
        // which is looked for in the print preview.
        exec("UPDATE Main SET NameType2 = 'Поставщик', Prim = 'примечание ' || NDoc");
    }
    void TearDown() override {
        // A register frees its own filter dialog: the list is read again
        // after every form freed.
        for (bool again = true; again;) {
            again = false;
            for (Form* f : app().forms())
                if (dynamic_cast<TfrmReestr*>(f) || dynamic_cast<TfrmReestrFiltr*>(f)) {
                    // Freeing changes the list being walked, so the loop is left at once and
                    // started over. It ends after a pass that meets no register and no filter
                    // dialog.
                    f->free();
                    again = true;
                    break;
                }
        }
        // Answers scripted but not used are dropped here, otherwise a dialog of the next test
        // could take them.
        app().responder().clear();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // The setup used by default: a register of object 3 with sign "+", and no kind of movement
    // set. IdRights1 is the rights group that goes with this sign, so 901 turns up again as the
    // help context and as the owner name of the grid layout. Tests change single fields of the
    // returned copy.
    static TReestrSetup incoming() {
        TReestrSetup s;
        s.Name = "FORM_REESTR_SKL_1";
        s.Sign = "+";
        s.Oper.Id = 3;
        s.Oper.Name = "Склад";
        s.Oper.NameReestr1 = "Приход на склад";
        s.Oper.IdRights1 = 901;
        s.Oper.Type_Spr = 1;
        return s;
    }
    // Opens a register the way the tests need it, or returns null if the opening was given up. The
    // default rights leave out 13, so closed documents are not listed. The window stays open after
    // the call: the test frees it, or TearDown does.
    TfrmReestr* open(const TReestrSetup& s, std::vector<int> rights = {1, 2, 3, 14}) {
        // The rights are the test's: the window asks through its member.
        auto* w = app().createForm<TfrmReestr>(s.Name);
        // The rights are captured by copy because the window asks for them long after this call
        // has returned. The first argument, the rights group, is ignored: a code is granted or
        // refused whatever the group.
        w->HasRight = [rights](int, int code) { return std::find(rights.begin(), rights.end(), code) != rights.end(); };
        w->IdMoves = s.MoveId;
        w->Sign = s.Sign;
        w->Oper = s.Oper;
        w->Move = s.Move;
        w->AskFilterOnOpen = s.AskFilter;
        w->SystemFilter = s.ExtraFilter;
        for (const std::string& f : s.SumFields) w->AddSumFields(f);
        // The fields above have to be in place before ReestrInit, which builds the list and the
        // menus from them. A value set later, such as a new CorrOper, is seen just by what reads
        // it afterwards.
        w->ReestrInit();
        // Opened stays false when the opening filter is cancelled; the form exists by then, so it
        // is freed here and the caller gets null.
        if (w->Opened) return w;
        w->free();
        return nullptr;
    }
    // Walks the list from its first row to its end, which also makes a list read in packets load
    // the rest. The current row is moved by this, so a test that needs a certain document
    // afterwards has to locate it again.
    static std::vector<int> ids(TfrmReestr& w) {
        std::vector<int> out;
        w.QueryReestr.first();
        for (; !w.QueryReestr.eof(); w.QueryReestr.next()) out.push_back(w.QueryReestr["Id"].asInteger());
        return out;
    }
    // Googletest builds a new fixture object for each test, so the folder is new too and filter or
    // layout files of one test do not reach the next.
    qx::test::TempDir dir;
};

// Checks the rights first as a pure function over a table of codes, then their effect on the
// buttons and on the list of a real window.
TEST_F(ReestrTest, RightsShapeTheWindow) {
    // The five flags at the end are the expected answers. Code 27 alone allows editing but neither
    // inserting nor deleting. RestrictChangeDoc takes away what 1, 2 and 3 would give. In a
    // register of a kind right 14 is not enough to see sums: the same code gives false without
    // KindUseCena and true with it.
    const struct {
        std::vector<int> codes;
        bool restrict, kind, useCena;
        bool edit, insert, del, sums, closed;
    } cases[] = {
        {{1, 2, 3, 14, 13}, false, false, false, true, true, true, true, true},
        {{27}, false, false, false, true, false, false, false, false},
        {{1, 2, 3}, true, false, false, false, false, false, false, false},
        {{14}, false, true, false, false, false, false, false, false},
        {{14}, false, true, true, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        TReestrRightsInput in;
        in.HasRight = [&](int code) { return std::find(c.codes.begin(), c.codes.end(), code) != c.codes.end(); };
        in.RestrictChangeDoc = c.restrict;
        in.IsKind = c.kind;
        in.KindUseCena = c.useCena;
        const TReestrRights r = ReestrCheckUserRights(in);
        EXPECT_EQ(r.Edit, c.edit);
        EXPECT_EQ(r.Insert, c.insert);
        EXPECT_EQ(r.Delete, c.del);
        EXPECT_EQ(r.ShowSums, c.sums);
        EXPECT_EQ(r.ShowClosed, c.closed);
    }
    // With UseRightsOnPrint set, printing is refused to a user without codes and granted by code
    // 24 alone. The same input is used twice, with just the answer to HasRight changed.
    TReestrRightsInput print;
    print.UseRightsOnPrint = true;
    print.HasRight = [](int) { return false; };
    EXPECT_FALSE(ReestrCheckUserRights(print).Print);
    print.HasRight = [](int code) { return code == 24; };
    EXPECT_TRUE(ReestrCheckUserRights(print).Print);

    // In the window: without right 13 the closed document 5 is not listed.
    TfrmReestr* w = open(incoming(), {1, 14});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 2, 6}));
    // The rights here are 1 and 14: editing is open through 1, inserting is locked because 2 is
    // missing. The caption equals its base, as there is no filter to describe.
    EXPECT_TRUE(w->nav->Buttons(nbInsert1)->Locked());
    EXPECT_FALSE(w->nav->Buttons(nbEdit1)->Locked());
    EXPECT_EQ(w->caption(), w->CaptionBase);
    w->free();
    // Right 13 by itself brings in closed document 5. The list is shown although no right to edit
    // or to see sums was given.
    w = open(incoming(), {13});
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 2, 5, 6}));
}

// Two inputs are compared: an outgoing order and an incoming kind that is no order. itemInvoice
// shows for both, while itemCloseInvoice shows for the order and stays hidden for the other. The
// storehouse item of the order is the one for orders, not the one for receipts.
TEST_F(ReestrTest, WhatTheMenuShowsForTheCurrentKind) {
    auto rights = [](std::vector<int> codes) {
        return [codes](int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
    };
    TReestrScrollInput order{.Kind = 7, .IsInvoice = true, .TypeMove = "-", .HasRight = rights({25}),
                             .UseStoreHouse = true};
    auto v = ReestrScrollVisibility(order);
    EXPECT_TRUE(v["itemInvoice"]);
    EXPECT_TRUE(v["itemCloseInvoice"]);
    EXPECT_TRUE(v["miMakeStorehouseOrders"]);
    EXPECT_FALSE(v["miMakeStorehouseIn"]);
    TReestrScrollInput in{.Kind = 8, .TypeMove = "+", .HasRight = rights({9, 26}), .UseStoreHouse = true};
    v = ReestrScrollVisibility(in);
    EXPECT_TRUE(v["miMakeDocOutByIn"]);
    EXPECT_TRUE(v["itemInvoice"]);
    EXPECT_FALSE(v["itemCloseInvoice"]);
}

// The expected look of three popup items is listed for each state, then checked on the items of an
// open window. An entry written as {} is a look left at its defaults.
TEST_F(ReestrTest, WhatThePopupShowsAsItOpens) {
    using L = TMenuItemLook;
    const std::string status = "Изменение статуса документа";
    // Deleting in a packet depends on marks and on DeleteRight, not on the current row: it is
    // offered with an empty list and one mark, and is missing for a draft without marks or a
    // closed document without the right. The status caption names the state to move to, so a draft
    // offers <Чистовик>, a fair copy <Черновик>, and a closed document or an empty list no target.
    // It is filled in even where the item is hidden. For an order, 5.9996 shipped and 4 dropped
    // make 9.9996 of 10, which still counts as covered; 5.99 makes 9.99 and does not.
    const struct {
        TReestrPopupInput in;
        L packet, status, reopen;
    } cases[] = {
        // A draft, a fair copy, a closed document and an empty list.
        {{.HasRow = true, .Status = 0, .StatusRight = true, .DeleteRight = true},
         {}, {true, true, status + " на <Чистовик>"}, {}},
        {{.HasRow = true, .Status = 1, .Marked = 2, .StatusRight = true, .DeleteRight = true},
         {true, true, {}}, {true, true, status + " на <Черновик>"}, {}},
        {{.HasRow = true, .Status = 2, .Marked = 2, .StatusRight = true}, {}, {true, true, status}, {}},
        {{.HasRow = false, .Marked = 1, .DeleteRight = true}, {true, true, {}}, {false, false, status}, {}},
        // An order is opened again only when shipped and dropped cover it.
        {{.HasRow = true, .OrderItems = true, .CanOpenInvoices = true, .KolInvoice = 10, .KolNoActual = 4,
          .KolInvoiceOut = 5.9996},
         {}, {false, false, status + " на <Чистовик>"}, {true, true, {}}},
        {{.HasRow = true, .OrderItems = true, .CanOpenInvoices = true, .KolInvoice = 10, .KolNoActual = 4,
          .KolInvoiceOut = 5.99},
         {}, {false, false, status + " на <Чистовик>"}, {}},
        {{.HasRow = true, .OrderItems = true, .KolInvoice = 10, .KolInvoiceOut = 10},
         {}, {false, false, status + " на <Чистовик>"}, {}},
        {{.HasRow = true, .CanOpenInvoices = true, .KolInvoice = 10, .KolInvoiceOut = 10},
         {}, {false, false, status + " на <Чистовик>"}, {}},
    };
    // The index is printed with a failure because the rows have no names. operator[] on a missing
    // item would give a default look, so an item that must be hidden may also be left out of the
    // answer.
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto v = ReestrPopupItems(cases[i].in);
        EXPECT_EQ(v["itemPacketDelDoc"], cases[i].packet) << i;
        EXPECT_EQ(v["itemStatus"], cases[i].status) << i;
        EXPECT_EQ(v["itemOpenInvoice"], cases[i].reopen) << i;
    }

    // In the window: document 6 (a fair copy) is current after opening.
    TfrmReestr* w = open(incoming(), {1, 3, 4, 14});
    ASSERT_NE(w, nullptr);
    w->SprPopup->showHook = [](PopupMenu&, int, int) {};
    auto item = [&](const char* name) { return w->Commands->Items.at(name); };
    w->SprPopup->popup(0, 0);
    EXPECT_EQ(item("itemStatus")->caption(), status + " на <Черновик>");
    EXPECT_FALSE(item("itemPacketDelDoc")->visible());
    // One mark makes packet deletion appear, and moving to document 2, a draft, turns the status
    // caption round. Both are worked out when the popup opens, so popup() has to be called again
    // before the items are looked at.
    w->Marks->MarkRecord(1);
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(2)));
    w->SprPopup->popup(0, 0);
    EXPECT_EQ(item("itemStatus")->caption(), status + " на <Чистовик>");
    EXPECT_TRUE(item("itemPacketDelDoc")->visible() && item("itemPacketDelDoc")->enabled());
    // F1 asks for the help of the register's rights group.
    EXPECT_EQ(helpContext(*w), 901);
}

// The item shows as soon as one of the three field sets is given, whether by either side of the
// object or by the kind. Being usable is a separate question: codes 1 and 27 enable it, while 14
// alone leaves it visible but grey.
TEST_F(ReestrTest, AdditionalInformationIsOfferedWhereTheRegisterHasIt) {
    const struct {
        int fields1, fields2, kindFields;
        std::vector<int> rights;
        bool visible, enabled;
    } cases[] = {
        {0, 0, 0, {1, 14}, false, false},
        {5, 0, 0, {1, 14}, true, true},
        {0, 5, 0, {27}, true, true},
        {0, 0, 5, {14}, true, false},
    };
    for (const auto& c : cases) {
        TReestrSetup s = incoming();
        s.Oper.IdReestrFields1 = c.fields1;
        s.Oper.IdReestrFields2 = c.fields2;
        s.Move.IdReestrFields = c.kindFields;
        TfrmReestr* w = open(s, c.rights);
        ASSERT_NE(w, nullptr);
        MenuItem* i = w->Commands->Items.at("itemEditAnyFields");
        EXPECT_EQ(i->visible(), c.visible) << c.fields1 << c.fields2 << c.kindFields;
        EXPECT_EQ(i->enabled(), c.enabled) << c.fields1 << c.fields2 << c.kindFields;
        w->free();
    }
}

// Both reports have a hot key and are allowed to the user, but the object names just report 12 as
// its print form, so the submenu must hold one item and leave 13 out.
TEST_F(ReestrTest, ThePrintFormsHotKeysArePreviewedFromThePopup) {
    exec("DELETE FROM ListReports WHERE Id IN (12, 13)");
    exec("INSERT INTO ListReports (Id, Parent, Name, HotKey) VALUES (12, 0, 'Накладная', 'Ctrl+F5')");
    exec("INSERT INTO ListReports (Id, Parent, Name, HotKey) VALUES (13, 0, 'Счет', 'Ctrl+F6')");
    shop->UseHotKeyOnReports = true;
    user.ReportRights.SetText(",12,13,");
    TReestrSetup s = incoming();
    s.Oper.PrintForms = "12";
    TfrmReestr* w = open(s);
    ASSERT_NE(w, nullptr);
    std::vector<int> previewed;
    // The hook notes the id and reports success instead of building a preview, so the test sees
    // which report was asked for without needing its template.
    w->Commands->PreviewListReport = [&](int Id, const std::map<std::string, std::string>&) {
        previewed.push_back(Id);
        return true;
    };
    MenuItem* more = nullptr;
    for (MenuItem* i : w->SprPopup->items().items())
        if (i->caption() == "Дополнительно") more = i;
    ASSERT_NE(more, nullptr);
    // The size is asserted, not just expected, because the lines below take the first item.
    ASSERT_EQ(more->items().size(), 1u);
    EXPECT_EQ(more->items()[0]->caption(), "Накладная");
    EXPECT_EQ(more->items()[0]->shortCut(), makeShortCut(vk::F5, shift::Ctrl));
    more->items()[0]->click();
    EXPECT_EQ(previewed, std::vector<int>{12});
    shop->UseHotKeyOnReports = false;
}

// The register's "Печать" and "Просмотр" show the print forms of the kind:
// those it names for the register, else those of the open document (its
// invoice); a kind with none prints the register's grid.
TEST_F(ReestrTest, PrintAndPreviewShowTheKindsFormsElseTheOpenDocumentsElseTheGrid) {
    // The rows go through the order of choice: "12" and "13" together give 12, the register's own;
    // an empty first list gives 13, the document's; two empty lists give no report, and the grid
    // is printed.
    const struct {
        const char* forReestr;
        const char* forDoc;
        std::vector<int> shown;
    } cases[] = {{"12", "13", {12}}, {"", "13", {13}}, {"", "", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.forReestr) + "/" + c.forDoc);
        TReestrSetup s = incoming();
        s.MoveId = 7;
        s.Move.Id = 7;
        s.Move.Name = "Приход";
        s.Move.PrintForms = c.forReestr;
        s.Move.PrintFormsInDoc = c.forDoc;
        TfrmReestr* w = open(s);
        ASSERT_NE(w, nullptr);
        // The forms are previewed for the current document, so the test makes no sense on an empty
        // list. Kind 7 has documents 1, 2 and 6 here, which keeps a row current.
        ASSERT_GT(w->CurrentId(), 0);
        std::vector<int> shown;
        w->Commands->PreviewListReport = [&](int Id, const std::map<std::string, std::string>&) {
            shown.push_back(Id);
            return true;
        };
        for (TNavigateBtn1 b : {nbPrint1, nbPreview1}) {
            shown.clear();
            w->nav->BtnClick(b);
            EXPECT_EQ(shown, c.shown) << int(b);
            // Without forms the grid's preview stands open instead.
            for (Form* f : std::vector<Form*>(app().forms()))
                if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(f)) {
                    // A preview window is right just for the row without forms. It is closed at
                    // once so that the next button does not meet it, and the form list is copied
                    // before the walk because closing may change it.
                    EXPECT_TRUE(c.shown.empty());
                    p->close();
                }
        }
        w->free();
    }
}

// The recognizer gets characters with their times in milliseconds and decides between a scanner
// and a person. Digits are held back until it is known which it was; then they come out together
// as a scan or are released as ordinary typing. The second half checks what the window does with a
// scan.
TEST_F(ReestrTest, AKeyboardScannerIsToldFromTyping) {
    TKeyboardWedge w;
    EXPECT_EQ(w.KeyUp(U'1', 0).kind, TKeyboardWedge::Result::Held);
    EXPECT_EQ(w.KeyUp(U'2', 10).kind, TKeyboardWedge::Result::Held);
    EXPECT_EQ(w.KeyUp(U'3', 20).kind, TKeyboardWedge::Result::Held);
    // Enter closes the reading without any wait: three digits 10 ms apart and Enter 5 ms later
    // give "123", with the Enter itself not part of the text.
    const TKeyboardWedge::Result scan = w.KeyUp(U'\r', 25);
    EXPECT_EQ(scan.kind, TKeyboardWedge::Result::Scan);
    EXPECT_EQ(scan.text, "123");
    // Without Enter, 30 ms of quiet end the reading.
    w.KeyUp(U'4', 100);
    w.KeyUp(U'5', 110);
    // The quiet time counts from the last digit, not from the first. The digit came at 110, so at
    // 125 just 15 ms have passed and nothing is decided; at 141 it is 31 ms and the reading ends
    // as "45".
    EXPECT_EQ(w.Tick(125).kind, TKeyboardWedge::Result::None);
    const TKeyboardWedge::Result quiet = w.Tick(141);
    EXPECT_EQ(quiet.kind, TKeyboardWedge::Result::Scan);
    EXPECT_EQ(quiet.text, "45");
    // A lone digit stays a key press.
    w.KeyUp(U'7', 200);
    // After 40 ms of quiet a single digit is given back as typing. Two digits in the same
    // situation were a scan, so without Enter the length decides.
    const TKeyboardWedge::Result lone = w.Tick(240);
    EXPECT_EQ(lone.kind, TKeyboardWedge::Result::Release);
    EXPECT_EQ(lone.text, "7");
    // A letter never starts a reading.
    EXPECT_EQ(w.KeyUp(U'a', 300).kind, TKeyboardWedge::Result::None);

    // In the window the scan lists only that document.
    TfrmReestr* r = open(incoming());
    ASSERT_NE(r, nullptr);
    // With Enter behind it even one digit is a scan: '6' at 0 and Enter at 5 ms list document 6,
    // in contrast to the lone '7' above.
    for (auto [ch, t] : std::vector<std::pair<char32_t, double>>{{U'6', 0}, {U'\r', 5}}) r->WedgeKeyUp(ch, t);
    EXPECT_EQ(ids(*r), (std::vector<int>{6}));
    EXPECT_EQ(r->caption(), r->CaptionBase + " Фильтр: Документ=6");
    // Another register's document stays hidden; a text that is no number changes nothing.
    r->BarCodeEvent("3");
    // Document 3 has object 3 on its giving side, so it does not pass the register's own
    // condition. The scan replaces the previous one and leaves an empty list, and the caption
    // still names the number that was scanned.
    EXPECT_EQ(ids(*r), (std::vector<int>{}));
    r->BarCodeEvent("abc");
    EXPECT_EQ(r->caption(), r->CaptionBase + " Фильтр: Документ=3");
}

// The same recognition as above, now with real key presses and the window's own timer instead of
// times passed in by hand.
TEST_F(ReestrTest, KeysOfAFastScannerShowOnlyThatDocument) {
    exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Status) VALUES (123, '15.03.2024', '9', 3, 4, 1)");
    // With the manual clock time moves just by advanceClock, so the gaps between keys are exact
    // and do not depend on how fast the test runs.
    app().useManualClock(true);
    TfrmReestr* w = open(incoming());
    ASSERT_NE(w, nullptr);
    w->show();
    // The keys go to the focused control, so the window has to be shown and its grid focused
    // before the first key is pressed.
    w->grd->setFocus();
    // A lone digit with nothing after it stays a key press.
    w->pressKey(KeyCode('1'), shift::None, U'1');
    // 40 ms is past the quiet time of 30 ms, so the digit is released before the scan starts.
    // Otherwise it would be the first character of the number that follows.
    app().advanceClock(40);
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 2, 6, 123}));
    EXPECT_EQ(w->caption(), w->CaptionBase);
    // The digits come 5 ms apart, well inside the quiet time, and Enter ends them as "123". That
    // is the id of the document added above; document 6, whose number is 123, must not be listed.
    for (char32_t c : {U'1', U'2', U'3'}) {
        w->pressKey(KeyCode(c), shift::None, c);
        app().advanceClock(5);
    }
    w->pressKey(vk::Return, shift::None, U'\r');
    EXPECT_EQ(ids(*w), (std::vector<int>{123}));
    EXPECT_EQ(w->caption(), w->CaptionBase + " Фильтр: Документ=123");
    // The manual clock is a setting of the application and not of the window, so it is switched
    // off here and not left to the freeing of the form.
    app().useManualClock(false);
}

// The limit by subject sits in the register's own condition, and the dialog's filter is joined to
// it. The test runs the built statement directly, as different users, and checks that a filter can
// narrow the list but not widen it.
TEST_F(ReestrTest, AUserLimitedToOneSubjectNeverSeesAnother) {
    exec("UPDATE CommonSetting SET VarValue = '1' WHERE UPPER(VarName) = 'ISFILTERBYSUBJECT'");
    settings.ReadBool("РЕЕСТРЫ_ДОКУМЕНТОВ", "IsFilterBySubject", true, "Показывать реестр только по разрешенным СХ");
    exec("INSERT INTO UserAllowedSubjects (Id, IdUser, IdSubject) VALUES (1, 2, 50)");
    TReestrBaseInput base{.Sign = "+", .IdTypeOper = 3, .ShowClosed = true, .FilterBySubject = true};
    // The statement learns who is asking from a Firebird session variable, so USER_ID has to be
    // set on the same connection before the select. Without a new call the previous user would
    // stay in force.
    auto list = [&](int userId, const TReestrFilter& filter) {
        SelectOneValue(MainConnectionName, "select rdb$set_context('USER_SESSION', 'USER_ID', :U) from RDB$DATABASE",
                       {{"U", qx::db::Value(userId)}});
        TReestrQueryInput in;
        in.Base = ReestrBaseWhere(base);
        in.Filter = filter.Condition();
        const TReestrQuery q = BuildReestrQuery(in);
        const TSelectedRows rows = SelectRows(MainConnectionName, q.Text(), q.Params);
        std::vector<int> out;
        for (size_t i = 0; i < rows.Rows.size(); ++i) out.push_back(int(rows.Field(i, "Id").asInt64()));
        return out;
    };
    // User 1 has no row in UserAllowedSubjects and sees the whole incoming list. User 2 is allowed
    // subject 50, which leaves 1 and 6; documents 2 and 5 belong to subject 60.
    EXPECT_EQ(list(1, {}), (std::vector<int>{1, 2, 5, 6}));
    EXPECT_EQ(list(2, {}), (std::vector<int>{1, 6}));
    // A filter of another subject finds nothing for him.
    TReestrFilter other;
    other.Items.push_back({.Field = "IdSubject", .Op = TReestrFilterOp::Equal, .Value = qx::db::Value(60), .Param = "IdSubject"});
    EXPECT_EQ(list(2, other), (std::vector<int>{}));
    // A crafted filter line never reaches the statement.
    int dropped = 0;
    // A stored filter line is split at its tabs into field, operation, parameter name and value.
    // Here the first line carries SQL in the field and the second in the parameter name, so both
    // are dropped and counted. What is left is an empty filter, and user 2 gets the list he has
    // without one.
    const TReestrFilter crafted =
        TReestrFilter::Read({"Id = 0) OR (1=1\tEQ\tP\tI:1\t\t\t\t\t0", "IdSubject\tGE\tP) OR (1=1\tI:0\t\t\t\t\t0"}, &dropped);
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(list(2, crafted), (std::vector<int>{1, 6}));
}

// Chain 1 has two state captions where three are needed, chain 2 has three. The faulty one costs a
// message and its column, but the window opens and both chains keep their menu items.
TEST_F(ReestrTest, AChainWithAWrongStateCaptionGetsNoColumn) {
    exec("INSERT INTO DocChainList (Id, Name, Status, NoteItem, NoteColumnState, NoteState) VALUES "
         "(1, 'Первая', 0, 'Сделать счет', 'Счет', 'нет,сделан')");
    exec("INSERT INTO DocChainList (Id, Name, Status, NoteItem, NoteColumnState, NoteState, ShortCutItem) VALUES "
         "(2, 'Вторая', 0, 'Сделать акт', 'Акт', 'нет,частично,да', 'Ctrl+F9')");
    TReestrSetup s = incoming();
    s.Name = "FORM_REESTR_SKL_7";
    s.MoveId = 7;
    s.Move.Id = 7;
    s.Move.Name = "Приход";
    s.Move.IdRights = 902;
    s.Move.DocChainList = "1,2";
    TfrmReestr* w = open(s);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Неправильно задана \"Подпись к статусу документа\" \r для цепочки документов Первая\r "
                        "(количество элементов должно быть 3)");
    // One column is left, that of chain 2. The field name is made of the prefix and the chain's
    // id, which is why CHAINSTATE_1 must be missing and not renumbered.
    ASSERT_EQ(w->ChainColumns.size(), 1u);
    EXPECT_EQ(w->ChainColumns[0].Id, 2);
    EXPECT_NE(w->grd->ColumnByField("CHAINSTATE_2"), nullptr);
    EXPECT_EQ(w->grd->ColumnByField("CHAINSTATE_1"), nullptr);
    ASSERT_NE(w->SprPopup->items().find("Цепочки документов"), nullptr);
    // A separator stands before the chains' submenu.
    const std::vector<MenuItem*>& popup = w->SprPopup->items().items();
    const auto sub = std::find(popup.begin(), popup.end(), w->SprPopup->items().find("Цепочки документов"));
    // The submenu must not be the first item, otherwise the step back to the separator would leave
    // the list.
    ASSERT_NE(sub, popup.begin());
    EXPECT_TRUE((*(sub - 1))->isSeparator());
    EXPECT_NE(w->SprPopup->items().find("Цепочки документов")->find("Сделать счет"), nullptr);
    MenuItem* make = w->SprPopup->items().find("Цепочки документов")->find("Сделать акт");
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(shortCutToText(make->shortCut()), "Ctrl+F9");
    // The item runs the chain: one listing no kinds of movement says so.
    TShopDocChain chains(*shop);
    // The chain service is a local object lent to the shop by pointer. It is set just before the
    // click and taken away right after it, so the shop never points to an object that is gone.
    shop->ShopDocChain = &chains;
    boxes.clear();
    make->click();
    shop->ShopDocChain = nullptr;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "В цепочке не указаны виды движения");
    // No rows made yet: the first state text.
    w->QueryReestr.first();
    // Of "нет,частично,да" the first text stands for the state in which nothing has been made, and
    // it is what an untouched document shows.
    EXPECT_EQ(w->QueryReestr["CHAINSTATE_2"].displayText(), "нет");
}

// Cancelling is tried in both ways of opening: through open(), which looks at Opened itself, and
// through MakeReestrWindow, which has to free the form and return null on its own.
TEST_F(ReestrTest, CancellingTheOpeningFilterLeavesNoWindow) {
    TReestrSetup s = incoming();
    s.AskFilter = true;
    app().responder().whenShown("*").result(mr::Cancel);
    EXPECT_EQ(open(s), nullptr);
    // The form was built and is freed by the opener.
    EXPECT_EQ(MakeReestrWindow([&] {
                  // The answer is scripted inside the argument, so it is in place before the call
                  // that shows the filter dialog.
                  app().responder().whenShown("*").result(mr::Cancel);
                  return s;
              }()),
              nullptr);
    // A form that has not been freed yet may still be in the list; what counts is that no register
    // of this name can be seen.
    for (Form* f : app().forms()) EXPECT_FALSE(dynamic_cast<TfrmReestr*>(f) && f->name() == s.Name && f->visible());
}

// Runs the values a user could enter through BuildReestrFilter and the statement builder, and
// compares both the text of the condition and the documents found. The text shows that values go
// in as parameters; the ids show that they were bound correctly.
TEST_F(ReestrTest, TheDialogsConditionsAsAPureFunction) {
    exec("ALTER TABLE Main ADD UF_YESNO INTEGER");
    exec("ALTER TABLE Main ADD UF_FEW VARCHAR(50)");
    exec("UPDATE Main SET UF_YESNO = 1 WHERE Id = 1");
    exec("UPDATE Main SET UF_YESNO = 0 WHERE Id = 2");
    exec("UPDATE Main SET UF_FEW = '7' WHERE Id = 1");
    exec("UPDATE Main SET UF_FEW = '17,8' WHERE Id = 2");
    exec("UPDATE Main SET UF_FEW = '8,7,9' WHERE Id = 6");
    exec("ALTER TABLE Main ADD UF_NUM DOUBLE PRECISION");
    exec("ALTER TABLE Main ADD UF_DAY DATE");
    // The three columns are derived from data already there, so the answers can be worked out:
    // UF_NUM is 10, 20, 50, 60 for documents 1, 2, 5, 6, and the due dates are 20, 21, 23 and 24
    // March.
    exec("UPDATE Main SET UF_NUM = Id * 10, UF_DAY = DateDoc, SrokOpl = DateDoc + 10");
    const TDateTime min = TDateTime::fromDate(2024, 3, 11);
    // Builds the same base as the incoming register but with closed documents, so an empty filter
    // gives 1, 2, 5, 6. The four user columns are named to Condition, since they are no part of
    // the fixed set of fields. The condition is returned along with the ids so that one run serves
    // both checks.
    auto run = [&](const TReestrFilter& f) {
        TReestrQueryInput in;
        in.Base = ReestrBaseWhere({.Sign = "+", .IdTypeOper = 3, .ShowClosed = true});
        in.Filter = f.Condition({"UF_YESNO", "UF_FEW", "UF_NUM", "UF_DAY"});
        in.FilterHasDateFrom = f.HasDateFrom();
        const TReestrQuery q = BuildReestrQuery(in);
        const TSelectedRows rows = SelectRows(MainConnectionName, q.Text(), q.Params);
        std::vector<int> out;
        for (size_t i = 0; i < rows.Rows.size(); ++i) out.push_back(int(rows.Field(i, "Id").asInt64()));
        return std::make_pair(in.Filter, out);
    };
    struct Case {
        const char* name;
        TReestrFilterInput in;
        const char* condition;
        std::vector<int> ids;
    };
    auto uf = [](int type, std::string column, std::string v) {
        return TReestrUserFieldValue{.Column = column, .FieldName = column, .Note = "Поле", .FieldType = type, .V = v};
    };
    // A number of the column's full length, 10, is compared exactly, so "0000000123" does not find
    // "123". "No" also takes null, hence documents 5 and 6. A comma list is searched as whole
    // entries: 7 is found in "7" and "8,7,9" but not in "17,8". An upper number of 0 means no
    // upper bound. The day range uses "<", yet document 5 of the 13th is found and document 6 of
    // the 14th is not, so the last day is covered in full.
    const Case cases[] = {
        {"empty", {}, "", {1, 2, 5, 6}},
        {"empty with a guard", {.MinDateDocView = min}, "main.DateDoc >= :Dat1", {2, 5, 6}},
        {"number of full length", {.NDoc = "0000000123"}, "main.NDoc = :NDoc", {}},
        {"number one short", {.NDoc = "%12"}, "main.NDoc LIKE :NDoc", {6}},
        {"number with wildcards", {.NDoc = "%2%"}, "main.NDoc LIKE :NDoc", {2, 6}},
        {"sum from 100", {.SummaFrom = Currency(100)}, "main.Summa > :Summa1", {1}},
        {"status", {.Status = 0}, "main.Status = :Status", {2}},
        {"not paid", {.PayState = "OPL_NONE"}, "(main.SummaOpl = 0)", {1, 2, 5, 6}},
        {"yes", {.UserFields = {uf(9, "UF_YESNO", "1")}}, "Main.UF_YESNO=1", {1}},
        {"no or null", {.UserFields = {uf(9, "UF_YESNO", "2")}}, "(Main.UF_YESNO=0 or Main.UF_YESNO is null)",
         {2, 5, 6}},
        {"several records", {.UserFields = {uf(6, "UF_FEW", "7")}},
         "(Main.UF_FEW LIKE :UF_UF_FEW_1 OR Main.UF_FEW LIKE :UF_UF_FEW_2 OR Main.UF_FEW LIKE :UF_UF_FEW_3 OR "
         "Main.UF_FEW = :UF_UF_FEW_4)",
         {1, 6}},
        {"numbers from", {.UserFields = {[&] {
                              auto u = uf(3, "UF_NUM", "");
                              u.NumberFrom = 20;
                              u.NumberTo = 0;
                              return u;
                          }()}},
         "Main.UF_NUM >= :UF_UF_NUM_1", {2, 5, 6}},
        {"days", {.UserFields = {[&] {
                      auto u = uf(4, "UF_DAY", "");
                      u.DateFrom = TDateTime::fromDate(2024, 3, 11);
                      u.DateTo = TDateTime::fromDate(2024, 3, 13);
                      return u;
                  }()}},
         "Main.UF_DAY >= :UF_UF_DAY_1 AND Main.UF_DAY < :UF_UF_DAY_2", {2, 5}},
        {"due dates", {.SrokOpl1 = TDateTime::fromDate(2024, 3, 21), .SrokOpl2 = TDateTime::fromDate(2024, 3, 23)},
         "main.SrokOpl >= :SrokOpl1 AND main.SrokOpl <= :SrokOpl2", {2, 5}},
    };
    for (const Case& c : cases) {
        TReestrFilterInput in = c.in;
        // Set for the whole table, because the choice between an exact and a LIKE comparison of
        // the number depends on it.
        in.NDocLength = 10;
        const TReestrFilter f = BuildReestrFilter(in);
        const auto [condition, found] = run(f);
        EXPECT_EQ(condition.Text, c.condition) << c.name;
        EXPECT_EQ(found, c.ids) << c.name;
    }
    // The words of a user field's bounds, each bound on its own.
    std::string words;
    TReestrUserFieldValue num = uf(3, "UF_NUM", "");
    // Just one bound is given for each field: the upper for the number, the lower for the day. The
    // texts are joined one after another with " И " in front of each, so the result begins with
    // it.
    num.NumberTo = 2.5;
    TReestrUserFieldValue day = uf(19, "UF_DAY", "");
    day.DateFrom = TDateTime::fromDate(2024, 3, 11);
    const TReestrFilter ranges = BuildReestrFilter({.UserFields = {num, day}}, &words);
    EXPECT_EQ(words, " И (Поле <= 2.5)  И (Поле >= '11.03.2024') ");
    ASSERT_EQ(ranges.Items.size(), 2u);
    // The suffix of the parameter names the bound, not the position: an upper bound standing alone
    // is still number 2, and so it cannot be mixed up with a lower one.
    EXPECT_EQ(ranges.Items[0].Param, "UF_UF_NUM_2");
    EXPECT_EQ(ranges.Items[1].Op, TReestrFilterOp::GreaterEqual);
    const TReestrFilter sum = BuildReestrFilter({.SummaFrom = Currency(100), .SummaTo = Currency(200)});
    // The bounds are moved outwards by 0.01 and compared strictly: from 100 becomes 99.99 and up
    // to 200 becomes 200.01, here with four decimals as 999900 and 2000100. A sum of exactly
    // 100.00 is therefore still found.
    EXPECT_EQ(sum.FindParam("Summa1")->Value.asScaled4(), 999900);
    EXPECT_EQ(sum.FindParam("Summa2")->Value.asScaled4(), 2000100);
    // A number shorter than the column gets a trailing %, so "%12" becomes "%12%" and finds 123.
    // With 9 of 10 characters typed the same is done, and without a leading % the match has to
    // start at the beginning.
    EXPECT_EQ(BuildReestrFilter({.NDoc = "%12"}).FindParam("NDoc")->Value.asString(), "%12%");
    EXPECT_EQ(BuildReestrFilter({.NDoc = "123456789", .NDocLength = 10}).FindParam("NDoc")->Value.asString(),
              "123456789%");
    // Read back, the dialog shows what it was given.
    const TReestrFilterInput back = ReestrFilterValues(sum, "%");
    // Reading back must undo the shift of 0.01. Otherwise the dialog would show 99.99 and move the
    // bound a little further with every confirmation.
    EXPECT_EQ(back.SummaFrom, Currency(100));
    EXPECT_EQ(back.SummaTo, Currency(200));
}

// Follows a filter through its files: saved when the window closes, read at the next opening, and
// ignored where the file is of the old kind or remembering is switched off.
TEST_F(ReestrTest, FilterFilesCarryTheItemsAndNeverRunText) {
    exec("UPDATE CommonSetting SET VarValue = '1' WHERE UPPER(VarName) = 'REMEMBERFILTRONREESTR'");
    settings.ReadBool("РЕЕСТРЫ_ДОКУМЕНТОВ", "RememberFiltrOnReestr", true, "Запоминать фильтр в реестрах документов");
    TfrmReestr* w = open(incoming());
    ASSERT_NE(w, nullptr);
    // The three parts are needed together: the date drops document 1, the status drops document 2,
    // which is a draft, and the number pattern keeps 6, whose number 123 contains a 2.
    w->Filter = BuildReestrFilter({.DateFrom = TDateTime::fromDate(2024, 3, 11), .NDoc = "%2%", .Status = 1});
    w->InitQuery(false);
    w->OpenQuery();
    EXPECT_EQ(ids(*w), (std::vector<int>{6}));
    // The statement's text is kept to be compared after the next opening. Equal text and equal ids
    // together show that both the conditions and their values came back from the file.
    const std::string text = w->LastQuery.Text();
    EXPECT_EQ(w->GetRussianFilterText(),
              "(Дата документа >= '11.03.2024')  И (Номер документа = '2')  И (Чистовик) ");
    // Closing is finished by the message loop, so the files are looked for after processMessages()
    // and not right after close().
    w->close();
    app().processMessages();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "FiltrText_FORM_REESTR_SKL_1.FLT"));
    EXPECT_TRUE(std::filesystem::exists(dir.path().string() + "/FILTRPARAM_FORM_REESTR_SKL_1.TMP"));
    // The next opening has the same condition and values.
    w = open(incoming());
    EXPECT_EQ(w->LastQuery.Text(), text);
    EXPECT_EQ(ids(*w), (std::vector<int>{6}));
    w->free();

    // An old filter file of SQL text is not run: the register lists only its own.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(e.path());
    // The old file gets the name this register would look for, with a condition that would list
    // everything if it were pasted into the statement. The list stays at 1, 2, 6, and closing the
    // window removes the file.
    std::ofstream(dir.path() / "FiltrText_FORM_REESTR_SKL_1.SQL") << "1=1) OR (1=1\r\n";
    w = open(incoming());
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 2, 6}));
    w->close();
    app().processMessages();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "FiltrText_FORM_REESTR_SKL_1.SQL"));

    // Without RememberFiltrOnReestr only the date bound comes back.
    exec("UPDATE CommonSetting SET VarValue = '0' WHERE UPPER(VarName) = 'REMEMBERFILTRONREESTR'");
    w = open(incoming());
    // The count is asserted first, as the next line takes the first item.
    ASSERT_EQ(w->Filter.Items.size(), 1u);
    EXPECT_EQ(w->Filter.Items[0].Param, "Dat1");
}

// The guard picks the earliest date a register may show. A date from the file is raised to the
// minimum, 2020 to 15.06.2023, but a later one, 2024, is left alone. Without a date the second
// argument is used, and without any of the three the result stays empty.
TEST_F(ReestrTest, TheDateGuardWhateverTheFileHolds) {
    const struct {
        TDateTime value, filtrDoc, min, expected;
    } cases[] = {
        {TDateTime::fromDate(2020, 1, 1), TDateTime(), TDateTime::fromDate(2023, 6, 15), TDateTime::fromDate(2023, 6, 15)},
        {TDateTime::fromDate(2024, 1, 1), TDateTime(), TDateTime::fromDate(2023, 6, 15), TDateTime::fromDate(2024, 1, 1)},
        {TDateTime(), TDateTime::fromDate(2021, 6, 1), TDateTime(), TDateTime::fromDate(2021, 6, 1)},
        {TDateTime::fromDate(2022, 1, 1), TDateTime::fromDate(2021, 6, 1), TDateTime::fromDate(2023, 1, 1),
         TDateTime::fromDate(2023, 1, 1)},
        {TDateTime(), TDateTime(), TDateTime(), TDateTime()},
    };
    for (const auto& c : cases) EXPECT_EQ(ReestrDateGuard(c.value, c.filtrDoc, c.min, true), c.expected);
    // The same dates as in the third row above, but with the last argument false: the second date
    // is then not taken and the result is empty.
    EXPECT_EQ(ReestrDateGuard(TDateTime(), TDateTime::fromDate(2021, 6, 1), TDateTime(), false), TDateTime());
}

// The totals of marked documents are kept as running sums. The test checks that they start from
// the right fields, stay exact to the cent and return to zero, even when a document changes
// between marking and unmarking.
TEST_F(ReestrTest, MarkingKeepsExactTotals) {
    TReestrSetup s = incoming();
    // SummaV is named twice and must be summed once, so three fields remain in the order of their
    // first naming. NoSuchField is not in the list at all; it stays as a total of 0 and must not
    // stop the marking.
    s.SumFields = {"Summa2;SummaV", "SummaV;NoSuchField"};
    TfrmReestr* w = open(s);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->SumFields.size(), 3u);
    EXPECT_EQ(w->SumFields[0].first, "Summa2");
    EXPECT_EQ(w->SumFields[1].first, "SummaV");
    EXPECT_EQ(w->SumFields[2].first, "NoSuchField");
    for (int id : {1, 2, 6}) w->Marks->MarkRecord(id);
    // 100.10 + 20.05 + 30 = 150.15, held with four decimals as 1501500. Summa2 adds up to 1 + 2 +
    // 0 = 3.
    EXPECT_EQ(w->MarkedSumma, Currency::fromRaw(1501500));
    EXPECT_EQ(w->lblInsCount->caption(), "3");
    EXPECT_EQ(w->lblInsSumma->caption(), "150.15");
    EXPECT_TRUE(w->pnlMarks->visible());
    EXPECT_EQ(w->SumFields[0].second, 3.0);
    EXPECT_EQ(w->SumFields[2].second, 0.0);
    EXPECT_NE(w->lblSumFields->caption().find("NoSuchField: 0"), std::string::npos);
    // The document's sum changes elsewhere; unmarking takes what marking added.
    exec("UPDATE Main SET Summa = 999 WHERE Id = 2");
    w->navBtnRefresh();
    // Document 2 now holds 999, but 20.05 went in when it was marked, so 20.05 has to come out:
    // 150.15 - 20.05 = 130.10. Taking the fresh value would make the total negative.
    w->Marks->UnmarkRecord(2);
    EXPECT_EQ(w->MarkedSumma, Currency::fromRaw(1301000));
    w->Marks->UnmarkAll();
    EXPECT_EQ(w->MarkedSumma, Currency());
    EXPECT_EQ(w->MarkedSummaAll, Currency());
    EXPECT_FALSE(w->pnlMarks->visible());

    // "Отмена" with marks shows nothing.
    w->Marks->MarkRecord(1);
    boxes.clear();
    // The value of answer is what the next question gets as its reply. With 3 the question is the
    // single box; with 2 a second box follows, whose first line gives the sum of the one marked
    // document.
    answer = 3;
    w->itemSumClick();
    EXPECT_EQ(boxes.size(), 1u);
    answer = 2;
    boxes.clear();
    w->itemSumClick();
    ASSERT_EQ(boxes.size(), 2u);
    // The message goes on after a carriage return, so the text is cut there and just its first
    // line is compared.
    EXPECT_EQ(boxes[1].substr(0, boxes[1].find('\r')), "Сумма по документам = 100.10");
}

// Showing the marked documents alone is a filter over their ids. The test switches it on and off
// with two marks, then tries it with more marks than it accepts.
TEST_F(ReestrTest, TheFilterByMarksHasALimit) {
    TfrmReestr* w = open(incoming());
    ASSERT_NE(w, nullptr);
    w->Marks->MarkRecord(1);
    w->Marks->MarkRecord(6);
    w->SetFilterBySelected(true);
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 6}));
    // This filter has no words of its own, so the caption ends after "Фильтр: ". It still tells
    // the user that the list is not whole.
    EXPECT_EQ(w->caption(), w->CaptionBase + " Фильтр: ");
    w->SetFilterBySelected(false);
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 2, 6}));
    w->free();
    // 1501 marks change nothing.
    exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, Status) SELECT 100 + r, '15.03.2024', 'M', 3, 1 FROM "
         "(SELECT ROW_NUMBER() OVER () AS r FROM RDB$TYPES a, RDB$TYPES b ROWS 1498)");
    w = open(incoming());
    w->Marks->MarkAll();
    // Documents 1, 2 and 6 and the 1498 rows just added make 1501; the system table joined to
    // itself serves as a source of enough rows. The count is asserted, because a refusal proves
    // nothing if fewer were marked.
    ASSERT_EQ(w->Marks->GetMarkedCount(), 1501);
    w->SetFilterBySelected(true);
    EXPECT_FALSE(w->FilterBySelected);
    EXPECT_EQ(int(ids(*w).size()), 1501);
}

// A script stored with the field set may change the register's own condition before the list is
// read. The changed text is taken if it stays one closed expression and dropped as a whole if it
// does not.
TEST_F(ReestrTest, TheShowScriptsConditionIsTakenOnlyWhole) {
    exec("DELETE FROM ReestrListFields WHERE Id = 40");
    // Inside the SQL literal a doubled quote stands for one quote, so the script adds the text "
    // and main.Summa > 25". The space in front keeps "and" apart from the condition before it.
    exec("INSERT INTO ReestrListFields (Id, Name, OnShowReestrScript) VALUES (40, 'Доп. инфо', "
         "'begin' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
         "'  FORM.FIRSTFILTERTEXT := FORM.FIRSTFILTERTEXT + '' and main.Summa > 25'';' || ASCII_CHAR(10) || 'end')");
    TReestrSetup s = incoming();
    s.Oper.IdReestrFields1 = 40;
    // Right 13 is given so that document 5 with its sum of 9 is in the list before the script
    // runs. The script then has two documents to remove, 2 with 20.05 and 5, and leaves 100.10 and
    // 30.
    TfrmReestr* w = open(s, {13});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->ScriptRan);
    // The script narrowed the own condition: of documents 1, 2, 5 and 6
    // (right 13 lists the closed one) those above 25 remain; a condition
    // that would break out of its brackets is not taken.
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 6}));
    w->free();
    exec("UPDATE ReestrListFields SET OnShowReestrScript = 'begin FORM.FIRSTFILTERTEXT := ''1=1) OR (1=1''; end' "
         "WHERE Id = 40");
    // The closing bracket comes before its opening one, which would end the brackets around the
    // own condition early. The text is refused and the list is the usual 1, 2, 6; without right 13
    // document 5 is missing again.
    w = open(s, {});
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 2, 6}));
}

TEST_F(ReestrTest, AListByDateOpensOnItsNewestDocumentReadFromTheEnd) {
    // Enough documents for several packets, the newest last by date.
    for (int i = 100; i < 260; ++i)
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Summa, Status, IdMoves) "
             "VALUES (:Id, :DateDoc, :Id, 3, 4, 1, 1, 7)",
             {{"Id", qx::db::Value(i)}, {"DateDoc", DateParam(date(2024, 4 + (i - 100) / 28, 1 + (i - 100) % 28))}});
    // The dates were given out 28 days to a month from April on, so they are valid in each month
    // and rise together with the ids. The latest is therefore id 259, on 20 September, and sorting
    // by id below is the same as sorting by date.
    TfrmReestr* w = open(incoming());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CurrentId(), 259);
    EXPECT_TRUE(w->QueryReestr.readsFromEnd());
    // The list has 163 documents: 160 new ones and 1, 2, 6. A smaller count shows that just the
    // end was read and the beginning is still waiting.
    EXPECT_LT(w->QueryReestr.recordCount(), 163);
    // Up from the top of what was read, the earlier documents come in order.
    w->QueryReestr.setRecNo(1);
    // The first row read so far is not the first of the list. Going back from it has to fetch the
    // packet before, and since the new ids have no gaps the document in front is exactly one
    // lower.
    const int top = w->CurrentId();
    w->QueryReestr.prior();
    EXPECT_EQ(w->CurrentId(), top - 1);
    // The list is whole and in date order once it is scrolled to its start.
    const std::vector<int> all = ids(*w);
    ASSERT_EQ(all.size(), 163u);
    EXPECT_EQ(all.front(), 1);
    EXPECT_EQ(all.back(), 259);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

// The sort field is compared without regard to case, blanks, the table's prefix or a direction
// after it. It still has to be the whole name: DATEDOC2 does not count, nor does an empty field.
TEST_F(ReestrTest, OnlyAListByDateOpensOnItsLastRecord) {
    const struct {
        const char* field;
        bool last;
    } cases[] = {{"DATEDOC", true}, {"Main.DateDoc DESC", true}, {" datedoc", true}, {"NDOC", false}, {"", false},
                 {"DATEDOC2", false}};
    for (const auto& c : cases) EXPECT_EQ(OpensAtLastRecord(c.field), c.last) << c.field;
}

// Refreshing one row reads it again by its id and puts the values into the list without running
// the whole query. The row must stay current through this.
TEST_F(ReestrTest, OneRowIsReadAgainByItsId) {
    TfrmReestr* w = open(incoming());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(2)));
    exec("UPDATE Main SET Summa = 77.5, Prim = 'исправлен' WHERE Id = 2");
    w->UpdateCurrentRecord(2, true, true);
    EXPECT_EQ(w->CurrentId(), 2);
    // Amounts come back with four decimals, so 77.5 is 775000.
    EXPECT_EQ(w->QueryReestr["Summa"].asCurrency(), 775000);
    EXPECT_EQ(TrimRight(w->QueryReestr["Prim"].asString()), "исправлен");
    // Only the list's copy changed: nothing was written back.
    EXPECT_EQ(value("SELECT Summa FROM Main WHERE Id = 2").asScaled4(), 775000);
    // A document removed elsewhere keeps its row as it was.
    exec("DELETE FROM Main WHERE Id = 2");
    w->UpdateCurrentRecord(2, false, false);
    EXPECT_EQ(w->CurrentId(), 2);
    EXPECT_EQ(w->QueryReestr["Summa"].asCurrency(), 775000);
}

// The filter is assigned straight to the window and the text asked for without opening the list
// again, since the description is made from the filter's items and not from the rows.
TEST_F(ReestrTest, TheFiltersDescription) {
    exec("DELETE FROM Type_oper WHERE Id IN (4, 5)");
    exec("INSERT INTO Type_oper (Id, Code, Name) VALUES (4, 'P1', 'Поставщик')");
    exec("INSERT INTO Type_oper (Id, Code, Name) VALUES (5, 'P2', 'Завод')");
    TfrmReestr* w = open(incoming());
    ASSERT_NE(w, nullptr);
    const TDateTime d = TDateTime::fromDate(2024, 3, 11);
    // Equal dates are written as one day with "=", otherwise both bounds appear. The two objects
    // are shown by the names stored above, joined by "ИЛИ". A sum from 100 reads 100.00, the value
    // entered, although the comparison uses 99.99. Blanks around the note are cut.
    const struct {
        TReestrFilterInput in;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{.DateFrom = d, .DateTo = d}, "(Дата документа = '11.03.2024') "},
        {{.DateFrom = d, .DateTo = d + 3}, "(Дата документа >= '11.03.2024')  И (Дата документа <= '14.03.2024') "},
        {{.Type2 = {4, 5}}, "(Кредит = 'Поставщик ИЛИ Завод' )"},
        {{.IsNP = 1}, "(С налогом с продаж)"},
        {{.Status = 3}, "((Закрыт)) "},
        {{.PayState = "OPL_PART", .SummaFrom = Currency(100)},
         " Документ частично оплачен И (Сумма >= 100.00) "},
        {{.Prim = " склад "}, "(Примечание = склад) "},
    };
    for (const auto& c : cases) {
        w->Filter = BuildReestrFilter(c.in);
        EXPECT_EQ(w->GetRussianFilterText(), c.text) << c.text;
    }
}

// Printing is tried three ways: by the default of a navigator with a grid, by one without a grid
// and by one with a handler of its own.
TEST_F(ReestrTest, TheNavigatorPrintsItsGrid) {
    TfrmReestr* w = open(incoming());
    ASSERT_NE(w, nullptr);
    int printed = 0;
    std::string firstCell;
    // The hook receives the report in place of a printer. It is static, so it works for each
    // navigator, and it holds references to the local variables above; for both reasons it must be
    // cleared at the end of the test.
    TShopNavigator::PrintReportHook = [&](qx::report::TfrReport& r) {
        ++printed;
        ASSERT_TRUE(r.PrepareReport());
        firstCell = r.FindObject("H0") ? r.FindObject("H0")->MemoText() : "";
    };
    w->nav->BtnClick(nbPrint1);
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(firstCell, "Дата");
    // No grid: nothing.
    TShopNavigator bare;
    // This navigator has no grid, so the button must do nothing: the counter stays at 1.
    bare.BtnClick(nbPrint1);
    EXPECT_EQ(printed, 1);
    // An own handler replaces the default.
    int own = 0;
    w->nav->OnBtnPrint = [&](Component*) { ++own; };
    w->nav->BtnClick(nbPrint1);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(printed, 1);
    TShopNavigator::PrintReportHook = nullptr;
}


// The print and preview buttons show the grid's report in the preview: the
// columns in their widths choose the paper, and money columns are summed.
TEST_F(ReestrTest, TheGridsReportChoosesItsPaperAndSumsMoney) {
    TfrmReestr* w = open(incoming());
    ASSERT_NE(w, nullptr);
    std::vector<qx::ui::GridColumn*> cols = w->grd->visibleColumns();
    ASSERT_GE(cols.size(), 3u);
    struct Case {
        double cm;  // the columns' total with the last one twice and the right margin
        bool landscape;
        bool wide;
    };
    const double pxPerCm = qx::report::mmToPixels(10);
    for (const Case c : {Case{15, false, false}, Case{25, true, false}, Case{40, false, true}}) {
        const double margin = qx::report::mmToPixels(10);
        // The width is worked back from the wanted total: the right margin is taken off and the
        // rest shared among the columns plus one, because the last column counts twice. All
        // columns get the same width.
        const int each = int((c.cm * pxPerCm - margin) / double(cols.size() + 1));
        for (auto* col : cols) col->setWidth(each);
        auto report = MakeGridReport(*w->grd, "Реестр", "");
        ASSERT_TRUE(report->PrepareReport());
        const qx::report::PreparedPage& page = report->Prepared.Pages.at(0);
        // 15 cm fits an upright A4 sheet of 21 cm, 25 cm needs it turned to 29.7 cm, and 40 cm
        // fits neither, so the page becomes wider than 29.7 cm without being marked as landscape.
        EXPECT_EQ(page.landscape, c.landscape) << c.cm;
        if (c.wide) EXPECT_GT(page.width, 29.7 * pxPerCm) << c.cm;
        else EXPECT_NEAR(page.width, (c.landscape ? 29.7 : 21.0) * pxPerCm, 2) << c.cm;
    }
    // The sum of the money column is the sum of the rows shown.
    int summa = -1;
    for (size_t i = 0; i < cols.size(); ++i)
        if (UpperCaseRus(cols[i]->fieldName()) == "SUMMA") summa = int(i);
    ASSERT_GE(summa, 0);
    // The expected sum is taken from the rows the list shows, 100.10 + 20.05 + 30 = 150.15, not
    // from the table. At least two rows are required, as the total of a single row would not prove
    // that anything was added.
    double expected = 0;
    int rows = 0;
    for (w->QueryReestr.first(); !w->QueryReestr.eof(); w->QueryReestr.next(), ++rows)
        expected += w->QueryReestr["Summa"].asFloat();
    ASSERT_GE(rows, 2);
    auto report = MakeGridReport(*w->grd, "Реестр", "");
    ASSERT_TRUE(report->PrepareReport());
    // The title stands above the column headings, the headings above the rows.
    {
        // The positions start at -1, meaning not found. The heading may appear under either of two
        // names, and of the data rows just the first is taken, since later ones lie lower anyway.
        float titleY = -1, headingY = -1, rowY = -1;
        for (const auto& o : report->Prepared.Pages.at(0).objects) {
            if (o.name == "Title") titleY = o.y;
            if (o.name == "H0" || o.name == "PH0") headingY = o.y;
            if (o.name == "D0" && rowY < 0) rowY = o.y;
        }
        EXPECT_GE(titleY, 0);
        EXPECT_LT(titleY, headingY);
        EXPECT_LT(headingY, rowY);
    }
    // The total stands on the last page in the footer cell with the number of the money column.
    // Its text is made readable for stod: a comma becomes a point and the spaces between thousands
    // go.
    std::string total;
    for (const auto& o : report->Prepared.Pages.back().objects)
        if (o.name == "F" + std::to_string(summa)) total = o.text;
    std::replace(total.begin(), total.end(), ',', '.');
    total.erase(std::remove(total.begin(), total.end(), ' '), total.end());
    // stod throws on an empty text, so a missing footer has to stop the test here with a clear
    // failure.
    ASSERT_FALSE(total.empty());
    EXPECT_NEAR(std::stod(total), expected, 0.005) << total;

    // The preview button shows it in the preview window.
    auto previews = [] {
        int n = 0;
        for (Form* f : app().forms()) n += dynamic_cast<qx::report::TfrPreviewForm*>(f) != nullptr;
        return n;
    };
    w->nav->BtnClick(nbPreview1);
    ASSERT_EQ(previews(), 1);
    // The list is copied before the walk because closing a preview may change it.
    for (Form* f : std::vector<Form*>(app().forms()))
        if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(f)) {
            EXPECT_EQ(p->caption(), "Просмотр: " + w->caption());
            EXPECT_NE(p->Prepared().PageText(0).find("примечание 1"), std::string::npos);
            p->close();
        }
}

// Both decisions of the search dialog are checked without a window: which page it opens on, and
// what the register must sort by and look in for the values entered.
TEST_F(ReestrTest, TheSearchDialogsPagesAndSteps) {
    // The first page follows the grid's sort field; pages not shown fall back.
    const struct {
        // The field name is matched without regard to case. N_SF leads to the date page while the
        // invoice page is hidden and to its own page once it is shown. Prim has no page and falls
        // back to the date as well.
        const char* sort;
        bool srokOpl, sf;
        TReestrSearchPage page;
    } first[] = {
        {"", false, false, TReestrSearchPage::DateDoc},         {"ndoc", false, false, TReestrSearchPage::NDoc},
        {"Summa", false, false, TReestrSearchPage::Summa},      {"N_SF", false, false, TReestrSearchPage::DateDoc},
        {"N_SF", false, true, TReestrSearchPage::NSf},          {"SrokOpl", true, false, TReestrSearchPage::SrokOpl},
        {"SUMMAV", false, false, TReestrSearchPage::SummaV},    {"NameSpr1", false, false, TReestrSearchPage::Counterpart1},
        {"NAMETYPE2", false, false, TReestrSearchPage::Counterpart2}, {"Prim", true, true, TReestrSearchPage::DateDoc},
    };
    for (const auto& c : first) EXPECT_EQ(ReestrSearchFirstPage(c.sort, c.srokOpl, c.sf), c.page) << c.sort;

    using P = TReestrSearchPage;
    // An empty pair means that there is nothing to search: no date, a text of blanks or no object
    // chosen. A counterpart is sorted by the name the grid shows but located by its id. If an
    // analytic is given as well, the search goes by it and not by the object.
    const struct {
        TReestrSearchValues in;
        const char* sort;
        const char* locate;
    } steps[] = {
        {{.Page = P::DateDoc, .Date = date(2024, 3, 11)}, "DATEDOC", "DateDoc"},
        {{.Page = P::DateDoc}, "", ""},
        {{.Page = P::NDoc, .Text = "  "}, "", ""},
        {{.Page = P::NDoc, .Text = "12"}, "NDoc", "NDoc"},
        {{.Page = P::NSf, .Text = "7"}, "N_sf", "N_Sf"},
        {{.Page = P::Counterpart1, .IdType = 3, .IdSpr = 9}, "NameSpr1", "IdSpr1"},
        {{.Page = P::Counterpart2, .IdType = 4}, "NameType2", "IdType2"},
        {{.Page = P::Counterpart2}, "", ""},
        {{.Page = P::SummaV, .Summa = Currency::fromRaw(10000)}, "SummaV", "SummaV"},
    };
    for (const auto& c : steps) {
        const TReestrSearchStep s = ReestrSearchStep(c.in);
        EXPECT_EQ(s.SortField, c.sort);
        EXPECT_EQ(s.LocateField, c.locate);
    }
}

TEST_F(ReestrTest, TheSearchDialogMovesToTheDocument) {
    TfrmReestr* w = open(incoming());
    ASSERT_NE(w, nullptr);
    // Scripts the dialog first and opens it afterwards, because the click does not return until
    // the dialog is closed. boxes is cleared each time, so a message belongs to the search just
    // made.
    auto search = [&](std::function<void(TfrmReestrSearch&)> fill) {
        app().responder().whenShown("frmReestrSearch").action([fill](Form& f) {
            fill(dynamic_cast<TfrmReestrSearch&>(f));
        }).result(mr::Ok);
        boxes.clear();
        w->itemSearchClick();
    };
    // Sort field and statement are kept so that the first search can prove that it left them
    // alone.
    const std::string sortedBy = w->grd->GetSortFieldName();
    const std::string text = w->QueryReestr.SqlText();
    // The dialog opens on the page of the sort field.
    search([](TfrmReestrSearch& d) {
        EXPECT_EQ(d.caption(), "Поиск по заданным параметрам");
        EXPECT_EQ(helpContext(d), 19);
        EXPECT_TRUE(d.ShowHintBar());
        EXPECT_EQ(d.edtDateDoc->hint(), "Дата начала периода (по дате документа)");
        EXPECT_EQ(d.cbType2->hint(), "Объекты учета (Alt+стрелка вниз открывает список)");
        EXPECT_EQ(d.pnlSpr1->hint(), "   F2 - вызов справочника");
        EXPECT_EQ(d.edtNSf->hint(), "Номер счета фактуры");
        EXPECT_EQ(d.edtSummaV->hint(), "Сумма по документу в валюте");
        EXPECT_EQ(d.ActivePage(), TReestrSearchPage::DateDoc);
        EXPECT_EQ(d.tsKontrAgent1->caption(), "Дебет");
        EXPECT_FALSE(d.PageShown(TReestrSearchPage::SrokOpl));
        // Just document 2 has this date. The list is in date order already, so the search has to
        // move without a new query.
        d.edtDateDoc->SetDate(::Variant(date(2024, 3, 11)));
    });
    EXPECT_EQ(w->CurrentId(), 2);
    EXPECT_TRUE(boxes.empty());
    // Already sorted by date: not sorted again.
    EXPECT_EQ(w->grd->GetSortFieldName(), sortedBy);
    EXPECT_EQ(w->QueryReestr.SqlText(), text);
    search([](TfrmReestrSearch& d) {
        d.SetActivePage(TReestrSearchPage::NDoc);
        d.edtNDoc->setText("123");
    });
    // The text 123 is the number of document 6. To find it the list is sorted by number first, so
    // the sort field changes, and the dialog opens on the number page next time.
    EXPECT_EQ(w->CurrentId(), 6);
    EXPECT_EQ(UpperCaseRus(w->grd->GetSortFieldName()), "NDOC");
    // Nothing found: the warning, and the row stays.
    search([](TfrmReestrSearch& d) {
        EXPECT_EQ(d.ActivePage(), TReestrSearchPage::NDoc);
        // The number has to match whole: "12" is the beginning of 123 and still counts as not
        // found. The row stays on document 6 instead of moving to a near one.
        d.edtNDoc->setText("12");
    });
    EXPECT_EQ(w->CurrentId(), 6);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Элемент не найден");
    // The sum: sorted by it, the walk to the nearest amount (20.05, 30, 100.10).
    search([](TfrmReestrSearch& d) {
        d.SetActivePage(TReestrSearchPage::Summa);
        // 250000 is 25.00 with four decimals. It lies 4.95 above 20.05 and 5.00 below 30, so
        // document 2 is the nearest. A sum needs no exact match, unlike the number before.
        d.edtSumma->setValueScaled4(250000);
    });
    EXPECT_EQ(w->CurrentId(), 2);
    EXPECT_TRUE(boxes.empty());
    // Cancel does nothing.
    app().responder().whenShown("frmReestrSearch").result(mr::Cancel);
    w->itemSearchClick();
    EXPECT_EQ(w->CurrentId(), 2);
}

// Looks at the object lists of the search dialog: how the ids are chosen, how they are shown and
// when they are read from the database.
TEST_F(ReestrTest, TheSearchDialogOffersTheRegistersObjects) {
    exec("DELETE FROM Type_oper WHERE Id IN (3, 5, 7)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Type_spr, Status) VALUES (3, 'S3', 'Бета', 0, 0)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Type_spr, Status) VALUES (5, 'S5', 'Альфа', 77, 0)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Type_spr, Status) VALUES (7, 'S7', 'Гамма', 0, 0)");
    // Which ids are offered, from which list.
    Opers oper;
    oper.Id = 3;
    oper.CorrOper = "5,7";
    Moves move;
    move.CorrOper = ",9,";
    move.IdTypeSection = 4;
    // Without an explicit list the source depends on the last argument. With 0 the object's
    // correspondents and the object itself are offered: 5, 7, 3. With a kind it is the kind's own:
    // 9 and its section 4. An explicit list replaces both, even if it holds nothing but
    // separators, and text that is no number throws.
    EXPECT_EQ(ReestrSearchTypeIds("", oper, move, 0), (IdList{5, 7, 3}));
    EXPECT_EQ(ReestrSearchTypeIds("", oper, move, 12), (IdList{9, 4}));
    EXPECT_EQ(ReestrSearchTypeIds("8, 9", oper, move, 12), (IdList{8, 9}));
    EXPECT_TRUE(ReestrSearchTypeIds(",, ;", oper, move, 12).Empty());
    EXPECT_THROW(ReestrSearchTypeIds("5) OR (1=1", oper, move, 0), std::invalid_argument);

    TfrmReestrSearch* d = ReestrSearchForm();
    d->Prepare(nullptr, "", "", oper, move, 0, "");
    const std::vector<std::string> byName{"", "Альфа", "Бета", "Гамма"};
    EXPECT_EQ(d->cbType1->items(), byName);
    // The ids run parallel to the shown items, which are sorted by name: 5 for Альфа, 3 for Бета,
    // 7 for Гамма. The 0 belongs to the empty first line. A change of the sorting has to move both
    // lists together.
    EXPECT_EQ(d->TypeIds, (std::vector<int>{0, 5, 3, 7}));
    EXPECT_FALSE(d->lblNoObjects1->visible());
    const int reads = d->ObjectReads;
    // The same list again is not read again.
    d->Prepare(nullptr, "", "", oper, move, 0, "");
    EXPECT_EQ(d->ObjectReads, reads);
    // An object with an analytic reference shows the analytic panel, one
    // without hides it.
    EXPECT_FALSE(d->pnlSpr1->visible());
    // Item 1 is Альфа, whose Type_spr is 77; item 2 is Бета with 0 and so without a reference.
    // BindSprPanel is called after each choice to bring the panel of side 1 in line.
    d->cbType1->setItemIndex(1);
    d->BindSprPanel(1);
    EXPECT_TRUE(d->pnlSpr1->visible());
    d->cbType1->setItemIndex(2);
    d->BindSprPanel(1);
    EXPECT_FALSE(d->pnlSpr1->visible());
    // Ctrl+F3 moves to the next page.
    d->SetActivePage(TReestrSearchPage::DateDoc);
    KeyCode key = vk::F3;
    d->keyDown(key, shift::Ctrl);
    EXPECT_EQ(d->ActivePage(), TReestrSearchPage::NDoc);
    // A list of separators only offers nothing and says so.
    d->Prepare(nullptr, "", "", oper, move, 0, "", ",,");
    EXPECT_EQ(d->cbType2->items(), std::vector<std::string>{""});
    EXPECT_TRUE(d->lblNoObjects2->visible());
    EXPECT_EQ(d->lblNoObjects2->caption(), "Нет объектов учета для поиска");
}

// F7 in the register: Ctrl+F3 walks the pages with both sides before the
// payment term and the invoice number; leaving the object list on an object
// with an analytic reference goes on in the analytic's code.
TEST_F(ReestrTest, TheSearchPagesFollowEachOtherAndAnObjectsAnalyticTakesTheTyping) {
    exec("DELETE FROM Type_oper WHERE Id IN (4, 41)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Type_spr, Status) VALUES (4, 'P1', 'Поставщик', 77, 0)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Type_spr, Status) VALUES (41, 'P41', 'Покупатель', 0, 0)");
    TReestrSetup s = incoming();
    // Both options are switched on so that the dialog shows all eight pages; without them the
    // payment term and the invoice number would be skipped.
    s.Oper.CorrOper = "4,41";
    s.Oper.UseSrokOpl = true;
    s.Oper.UseSF = true;
    TfrmReestr* w = open(s);
    ASSERT_NE(w, nullptr);
    std::vector<std::string> pages;
    // What is seen inside the dialog is kept in local variables and judged after the click has
    // returned, when the dialog is closed.
    bool codeFocused = false, panelHidden = false;
    app().responder().whenShown("frmReestrSearch").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmReestrSearch&>(f);
        for (int i = 0; i < 8; ++i) {
            // The caption is noted before the key is pressed, so the first entry is the page the
            // dialog opened on, and eight rounds give each page once.
            pages.push_back(d.pgcSearch->activePage()->caption());
            d.pressKey(vk::F3, shift::Ctrl);
        }
        d.SetActivePage(TReestrSearchPage::Counterpart2);
        d.setActiveControl(d.cbType2);
        // Покупатель has no reference: the panel stays hidden and Tab goes on.
        auto choose = [&](const char* Name) {
            // The choice is made by name, because the place of an object in the list follows the
            // sorting and not the order of the ids.
            const std::vector<std::string>& items = d.cbType2->items();
            d.cbType2->setItemIndex(int(std::find(items.begin(), items.end(), Name) - items.begin()));
        };
        choose("Покупатель");
        d.pressKey(vk::Tab);
        panelHidden = !d.pnlSpr2->visible();
        d.setActiveControl(d.cbType2);
        // Type_spr is 77 for Поставщик, so leaving the list must show the panel and put the cursor
        // into its code field. Покупатель before it checks the opposite, on the same controls.
        choose("Поставщик");
        d.pressKey(vk::Tab);
        codeFocused = d.pnlSpr2->visible() && d.activeControl() == d.pnlSpr2->CodeEdit();
    }).result(mr::Cancel);
    w->itemSearch->click();
    EXPECT_EQ(pages, (std::vector<std::string>{"Дата док-та", "№ док-та", "Дебет", "Кредит", "Срок оплаты", "№ сч-ф",
                                               "Сумма", "Сумма в валюте"}));
    EXPECT_TRUE(panelHidden);
    EXPECT_TRUE(codeFocused);
}

// Opens the filter dialog three times from one register: to choose a correspondent with an
// analytic, to see that choice again, and to see what happens when there is a single correspondent
// to choose.
TEST_F(ReestrTest, TheDialogsSidePanelsFollowTheRegister) {
    exec("DELETE FROM Type_oper WHERE Id IN (3, 4, 41)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Type_spr) VALUES (3, 'SKL', 'Склад', 0)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Type_spr) VALUES (4, 'P1', 'Поставщик', 77)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Type_spr) VALUES (41, 'P41', 'Покупатель', 0)");
    exec("DELETE FROM CommonSpr WHERE Id_Type = 77");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (700, 77, '1', 'Иванов', 0)");
    // Document 2 alone carries the analytic 700, so the filter can be judged by it: the object 4
    // by itself would also let documents 1 and 6 through.
    exec("UPDATE Main SET IdSpr2 = 700 WHERE Id = 2");
    TReestrSetup s = incoming();
    s.Oper.CorrOper = "4,41";
    TfrmReestr* w = open(s);
    ASSERT_NE(w, nullptr);
    app().responder().whenShown("TfrmReestrFiltr").action([](Form& f) {
        auto& d = dynamic_cast<TfrmReestrFiltr&>(f);
        // The register's own side is fixed to its object; the other offers
        // the correspondent objects only.
        EXPECT_FALSE(d.pnlType1->Enabled());
        EXPECT_EQ(d.pnlType1->GetIdList(), ",3,");
        EXPECT_TRUE(d.pnlType2->Enabled());
        EXPECT_EQ(d.pnlType2->GetIdList(), "");
        EXPECT_FALSE(d.pnlSpr2->visible());
        // Object 5 is not among the correspondents "4,41", so it is dropped and the panel keeps
        // just 4. The lists come back with a comma at both ends.
        d.pnlType2->SetIdList("4,5");
        EXPECT_EQ(d.pnlType2->GetIdList(), ",4,");
        // The supplier's reference opens the analytic panel of that side.
        EXPECT_TRUE(d.pnlSpr2->visible());
        d.pnlSpr2->SetIdList("700");
        d.BtnOk1Click();
    });
    w->ButtonFilterClick();
    EXPECT_EQ(ids(*w), std::vector<int>{2});
    // The fixed side is part of the register's own condition and is not repeated as a filter item.
    EXPECT_EQ(w->Filter.FindParam("IdType1"), nullptr);
    ASSERT_NE(w->Filter.FindParam("IdSpr2"), nullptr);
    // Opened again, the dialog shows the choice it made.
    app().responder().whenShown("TfrmReestrFiltr").action([](Form& f) {
        auto& d = dynamic_cast<TfrmReestrFiltr&>(f);
        EXPECT_EQ(d.pnlType2->GetIdList(), ",4,");
        EXPECT_EQ(d.pnlSpr2->GetIdList(), ",700,");
    }).result(mr::Cancel);
    w->ButtonFilterClick();
    EXPECT_EQ(ids(*w), std::vector<int>{2});
    // A single correspondent object is taken as the choice.
    w->Oper.CorrOper = "41";
    w->ButtonFilterOffClick();
    app().responder().whenShown("TfrmReestrFiltr").action([](Form& f) {
        EXPECT_EQ(dynamic_cast<TfrmReestrFiltr&>(f).pnlType2->GetIdList(), ",41,");
    }).result(mr::Cancel);
    w->ButtonFilterClick();
    exec("UPDATE Main SET IdSpr2 = NULL WHERE Id = 2");
}

TEST_F(ReestrTest, TheDialogDrawsTheUserFieldsAndFiltersByThem) {
    exec("ALTER TABLE Main ADD UF_NOTE VARCHAR(40)");
    exec("ALTER TABLE Main ADD UF_QTY DOUBLE PRECISION");
    // Both documents carry the same note and differ in the quantity, so the result shows whether
    // the two conditions are joined: the note alone would find 2 and 6, and a quantity from 2
    // leaves document 2 with its 5.
    exec("UPDATE Main SET UF_NOTE = 'срочно', UF_QTY = 5 WHERE Id = 2");
    exec("UPDATE Main SET UF_NOTE = 'срочно', UF_QTY = 1 WHERE Id = 6");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN' AND IdTypeSpr = 90");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, Nomer, "
         "Status, IsVisible) VALUES (9001, 'MAIN', 90, 'UF_NOTE', 'Отметка', 0, '40', 1, 0, 1)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, Nomer, "
         "Status, IsVisible) VALUES (9002, 'MAIN', 90, 'UF_QTY', 'Количество', 3, '10.2', 2, 0, 1)");
    TReestrSetup s = incoming();
    s.Oper.IdReestrFields1 = 90;
    TfrmReestr* w = open(s);
    ASSERT_NE(w, nullptr);
    app().responder().whenShown("TfrmReestrFiltr").action([](Form& f) {
        auto& d = dynamic_cast<TfrmReestrFiltr&>(f);
        ASSERT_NE(d.sbUserFields, nullptr);
        // The controls are made at run time and found by name: a letter for the sort of control,
        // then the column, and for a number field a suffix, where 1 is the lower bound.
        auto* note = dynamic_cast<Edit*>(d.sbUserFields->findComponent("E_UF_NOTE"));
        auto* from = dynamic_cast<TEditNumber*>(d.sbUserFields->findComponent("N_UF_QTY_1"));
        // A failed ASSERT leaves just this lambda, not the test, but it does so before the
        // pointers are used.
        ASSERT_TRUE(note && from);
        note->setText("сроч");
        from->SetValue(2);
        d.BtnOk1Click();
    });
    w->ButtonFilterClick();
    EXPECT_EQ(ids(*w), std::vector<int>{2});
    EXPECT_NE(w->caption().find(" И Отметка = 'сроч'"), std::string::npos) << w->caption();
    // Shown again, the controls hold the filter's values.
    app().responder().whenShown("TfrmReestrFiltr").action([](Form& f) {
        auto& d = dynamic_cast<TfrmReestrFiltr&>(f);
        // The note comes back in capitals, since the filter keeps it so for a comparison without
        // regard to case. The caption checked above still shows it as it was typed.
        EXPECT_EQ(dynamic_cast<Edit*>(d.sbUserFields->findComponent("E_UF_NOTE"))->text(), "СРОЧ");
        EXPECT_EQ(dynamic_cast<TEditNumber*>(d.sbUserFields->findComponent("N_UF_QTY_1"))->GetValue(), 2);
        d.BtnOk1Click();
    });
    w->ButtonFilterClick();
    EXPECT_EQ(ids(*w), std::vector<int>{2});
}

// The profile the window's layout is kept in.
class BarLayoutUser : public TLayoutUser {
public:
    explicit BarLayoutUser(std::string Path) : path_(std::move(Path)) {}
    // The window files its layout under this user and the folder below, so both must stay the same
    // between two openings for the bar's state to be found again.
    int LayoutUserId() const override { return 7; }
    std::string LayoutProfilePath() const override { return path_; }

private:
    std::string path_;
};

// The items built from the filter bar are run against Main without the register's own condition,
// so documents 3 and 4, which the incoming register never lists, appear in the results too.
TEST_F(ReestrTest, TheFilterBarsItemsAsAPureFunction) {
    exec("UPDATE Main SET IdManager = 70 WHERE Id IN (1, 6)");
    const TDateTime d = TDateTime::fromDate(2024, 3, 11);
    // The number column is taken as 3 long here, which makes the three ways of matching reachable
    // with short texts. With subject 50 and status 1 together the list is 1, 3, 4, 6, so the items
    // are joined by AND.
    const struct {
        TReestrFilterBarInput in;
        std::vector<int> ids;
    } cases[] = {
        {{}, {1, 2, 3, 4, 5, 6}},
        {{.DateFrom = d, .DateTo = d}, {2}},
        {{.DateFrom = TDateTime::fromDate(1901, 1, 1)}, {1, 2, 3, 4, 5, 6}},
        {{.NDoc = "12", .NDocLength = 3}, {6}},   // one shorter than the column: a leading match
        {{.NDoc = "123", .NDocLength = 3}, {6}},  // the column's length: exactly
        {{.NDoc = "2", .NDocLength = 3}, {2, 6}}, // shorter still: anywhere
        {{.IdSubject = 60}, {2, 5}},
        {{.IdManager = 70}, {1, 6}},
        {{.IdSubject = 50, .Status = 1}, {1, 3, 4, 6}},
        {{.MinDateDocView = TDateTime::fromDate(2024, 3, 12)}, {3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        const TSqlCondition cond = ReestrFilterBarItems(c.in).Condition();
        // The condition may be empty, so the statement begins with "1 = 1" and gets an AND just
        // when there is something to add.
        std::vector<int> got;
        const TSelectedRows rows = SelectRows(MainConnectionName,
                                              "SELECT Id FROM Main WHERE 1 = 1" +
                                                  (cond.Empty() ? std::string() : " AND " + cond.Text) + " ORDER BY Id",
                                              cond.Params);
        for (size_t r = 0; r < rows.Rows.size(); ++r) got.push_back(int(rows.Field(r, "Id").asInt64()));
        EXPECT_EQ(got, c.ids) << cond.Text;
    }
}

TEST_F(ReestrTest, TheFilterBarNarrowsTheListAndIsKeptShown) {
    BarLayoutUser layout(dir.path().string());
    // The window is lent a local object through a global pointer. It has to be taken back at the
    // end of the test, after the last window is freed.
    FormLayoutDefaultUser = &layout;
    TfrmReestr* w = open(incoming());
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->barAutoFilter->visible());
    // The filter button's menu shows the bar.
    EXPECT_EQ(w->nav->Buttons(nbFilter1)->dropdownMenu(), w->popFilter);
    w->miAtoFilter->click();
    EXPECT_TRUE(w->barAutoFilter->visible());
    EXPECT_TRUE(w->miAtoFilter->checked());
    // Values typed while the button is up change nothing yet.
    w->beNDoc->setText("2");
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 2, 6}));
    // The button takes the values over when it goes down. "2" then finds numbers 2 and 123, as a
    // text shorter than the column is looked for anywhere in it.
    w->btnAutoFilter->click();
    ASSERT_TRUE(w->btnAutoFilter->down());
    EXPECT_EQ(ids(*w), (std::vector<int>{2, 6}));
    EXPECT_EQ(w->caption(), w->CaptionBase + " Фильтр: (Номер документа = '2') ");
    // While it is down a status chosen applies at once.
    w->beStatus->setItemIndex(1);
    w->beStatus->OnChange(w->beStatus);
    EXPECT_EQ(ids(*w), (std::vector<int>{2}));
    // The dates: a day.
    w->beNDoc->setText("");
    w->beStatus->setItemIndex(0);
    w->beDate1->SetDate(Variant(TDateTime::fromDate(2024, 3, 14)));
    w->beDate2->SetDate(Variant(TDateTime::fromDate(2024, 3, 14)));
    // Number and status were emptied first, so the one day is the whole filter. Dates set in the
    // fields take effect with this click, and equal bounds are described as a single date.
    w->beButtonClick();
    EXPECT_EQ(ids(*w), (std::vector<int>{6}));
    EXPECT_EQ(w->caption(), w->CaptionBase + " Фильтр: (Дата документа = '14.03.2024') ");
    // Up again, the filter goes.
    w->btnAutoFilter->click();
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 2, 6}));
    EXPECT_EQ(w->caption(), w->CaptionBase);
    // The subject and manager lists need their columns in the list.
    EXPECT_FALSE(w->beSubject->visible());
    w->close();
    app().processMessages();
    // The next opening shows the bar again.
    w = open(incoming());
    EXPECT_TRUE(w->barAutoFilter->visible());
    // The bar is hidden and the window then freed without being closed. The next one still opens
    // without the bar, so the hidden state must not depend on close().
    w->miAtoFilter->click();
    w->free();
    w = open(incoming());
    EXPECT_FALSE(w->barAutoFilter->visible());
    w->free();
    FormLayoutDefaultUser = nullptr;
}

// A list field is stored in the filter by its texts but chosen in the dialog by positions. The
// test goes the whole way: positions to texts, texts to the file, and from the file back to the
// same positions.
TEST_F(ReestrTest, ListFieldsOfASavedFilterComeBackIntoTheDialog) {
    exec("UPDATE CommonSetting SET VarValue = '1' WHERE UPPER(VarName) = 'REMEMBERFILTRONREESTR'");
    settings.ReadBool("РЕЕСТРЫ_ДОКУМЕНТОВ", "RememberFiltrOnReestr", true, "Запоминать фильтр в реестрах документов");
    exec("ALTER TABLE Main ADD UF_COLOUR VARCHAR(20)");
    exec("UPDATE Main SET UF_COLOUR = 'Красный' WHERE Id = 1");
    // Written in small letters on purpose, while the list offers "Синий": the filter has to find
    // it all the same.
    exec("UPDATE Main SET UF_COLOUR = 'синий' WHERE Id = 2");
    exec("UPDATE Main SET UF_COLOUR = 'Зеленый' WHERE Id = 6");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN' AND IdTypeSpr = 91");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, Nomer, "
         "Status, IsVisible, ListValues) VALUES (9101, 'MAIN', 91, 'UF_COLOUR', 'Цвет', 5, '20', 1, 0, 1, "
         "'Красный' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Зеленый' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Синий')");
    TReestrSetup s = incoming();
    s.Oper.IdReestrFields1 = 91;
    TfrmReestr* w = open(s);
    ASSERT_NE(w, nullptr);
    app().responder().whenShown("TfrmReestrFiltr").action([](Form& f) {
        auto& d = dynamic_cast<TfrmReestrFiltr&>(f);
        auto* p = dynamic_cast<TcsPanelFewCodeFromList*>(d.sbUserFields->findComponent("P_UF_COLOUR"));
        ASSERT_NE(p, nullptr);
        // Positions count from 0, so "0,2" is Красный and Синий. That finds documents 1 and 2 and
        // leaves out 6, which is Зеленый.
        p->SetSelectedIndexes("0,2");
        d.BtnOk1Click();
    });
    w->ButtonFilterClick();
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 2}));
    w->close();
    app().processMessages();
    // Read back from the filter file at the next opening, the dialog shows
    // the same choice.
    w = open(s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 2}));
    std::string shown;
    app().responder().whenShown("TfrmReestrFiltr").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmReestrFiltr&>(f);
        auto* p = dynamic_cast<TcsPanelFewCodeFromList*>(d.sbUserFields->findComponent("P_UF_COLOUR"));
        ASSERT_NE(p, nullptr);
        shown = p->GetSelectedIndexes();
        d.BtnOk1Click();
    });
    w->ButtonFilterClick();
    EXPECT_EQ(shown, "0,2");
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 2}));
    // The texts are looked up without regard to case, so "СИНИЙ" is position 2. A text that is no
    // longer in the list, here "Белый", is skipped and gives no position.
    EXPECT_EQ(ReestrListPositions({"Красный", "Зеленый", "Синий"}, {"СИНИЙ", "Белый"}), std::vector<int>{2});
}

TEST_F(ReestrTest, GroupRowsAndGroupFootersShowTheirSummaries) {
    const struct {
        const char* format;
        int64_t value;
        const char* text;
    } formats[] = {
        {"Кол. док. = #", 30000, "Кол. док. = 3"},
        {"Сумма = ,0.00", 12345678900, "Сумма = 1 234 567.89"},
        {"Сумма нац. = ,0.00", 0, "Сумма нац. = 0.00"},
    };
    // The values have four decimals: 30000 is 3 and 12345678900 is 1 234 567.89. The text before
    // the mask is kept, the comma in the mask asks for spaces between thousands, and zero is still
    // written out as 0.00.
    for (const auto& f : formats) EXPECT_EQ(FormatGroupSummary(f.format, f.value), f.text);

    // Document 2 gets the date of document 1, so that one group holds two rows and its sum, 100.10
    // + 20.05 = 120.15, really has to be added up.
    exec("UPDATE Main SET DateDoc = '10.03.2024' WHERE Id = 2");
    TfrmReestr* w = open(incoming());
    ASSERT_NE(w, nullptr);
    // Groups need every row loaded: the grid-mode button switches.
    ASSERT_TRUE(w->grd->GridMode());
    w->nav->Buttons(nbGridMode1)->click();
    EXPECT_FALSE(w->grd->GridMode());
    EXPECT_TRUE(w->nav->Buttons(nbGridMode1)->down());
    w->grd->ColumnByField("DateDoc")->setGroupIndex(0);
    const int summa = w->grd->ColumnByField("Summa")->index();
    std::vector<std::string> groups;
    std::vector<std::string> footers;
    // Group rows and footers are mixed with the data rows, so each row is asked for its kind. The
    // group row carries ready text, while the footer gives the value for one column, 1201500 for
    // 120.15.
    for (int r = 0; r < w->grd->rowCount(); ++r) {
        if (w->grd->rowKind(r) == DataGrid::RowKind::Group) groups.push_back(w->grd->drawCell(r, 0).text);
        if (w->grd->rowKind(r) == DataGrid::RowKind::GroupFooter)
            footers.push_back(std::to_string(w->grd->groupFooterValue(r, summa).asScaled4()));
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"Дата: 10.03.2024  (Кол. док. = 2; Сумма = 120.15)",
                                                "Дата: 14.03.2024  (Кол. док. = 1; Сумма = 30.00)"}));
    EXPECT_EQ(footers, (std::vector<std::string>{"1201500", "300000"}));
    w->nav->Buttons(nbGridMode1)->click();
    EXPECT_TRUE(w->grd->GridMode());
    EXPECT_FALSE(w->nav->Buttons(nbGridMode1)->down());
}

// A reference field shows a name that is read from another table. The id in the row and the name
// shown are refreshed separately, and the test holds the state in between.
TEST_F(ReestrTest, ReferenceFieldTextsAreReadAgainWithTheRow) {
    exec("ALTER TABLE Main ADD UF_SUBJ INTEGER");
    exec("DELETE FROM CommonSpr WHERE Id IN (501, 502)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (501, 12, 'A', 'Альфа', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (502, 12, 'B', 'Бета', 0)");
    exec("UPDATE Main SET UF_SUBJ = 501 WHERE Id = 2");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN' AND IdTypeSpr = 92");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, Nomer, "
         "Status, IsVisible, ShowInReestr, WidthInReestr, FieldSpr) "
         "VALUES (9201, 'MAIN', 92, 'UF_SUBJ', 'Субъект', 2, '', 1, 0, 1, 1, 90, '1;12')");
    TReestrSetup s = incoming();
    s.Oper.IdReestrFields1 = 92;
    TfrmReestr* w = open(s);
    ASSERT_NE(w, nullptr);
    // Besides the column itself the list has one with the ending _NAME, which holds the text of
    // the reference; it is this one that the grid shows.
    ASSERT_NE(w->grd->ColumnByField("UF_SUBJ_NAME"), nullptr);
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(2)));
    EXPECT_EQ(TrimRight(w->QueryReestr["UF_SUBJ_NAME"].asString()), "Альфа");
    exec("UPDATE Main SET UF_SUBJ = 502 WHERE Id = 2");
    // Without the user fields the id changes and the shown name stays.
    w->UpdateCurrentRecord(2, false, false);
    EXPECT_EQ(w->QueryReestr["UF_SUBJ"].asInteger(), 502);
    EXPECT_EQ(TrimRight(w->QueryReestr["UF_SUBJ_NAME"].asString()), "Альфа");
    // The last argument asks for the user fields' texts to be read again. Now id 502 gets its
    // name, Бета.
    w->UpdateCurrentRecord(2, false, true);
    EXPECT_EQ(TrimRight(w->QueryReestr["UF_SUBJ_NAME"].asString()), "Бета");
}

// The panels under the list depend on two things: the settings of the kind and the right to sums
// decide which are shown, and the current document gives their texts.
TEST_F(ReestrTest, TheInfoPanelsFollowTheKindAndTheCurrentDocument) {
    exec("UPDATE Main SET SumZ = 12.5, SummaNDS = 3.25, SummaNP = 1, DateInvoice = '20.03.2024', "
         "SummaInvoiceToOpl = 1234.5, SystemPrim = 'сист' WHERE Id = 6");
    TReestrSetup s;
    s.Name = "FORM_REESTR_SKL_7";
    s.MoveId = 7;
    s.Sign = "+";
    s.Move.Id = 7;
    s.Move.Name = "Приход";
    s.Move.IdRights = 907;
    s.Move.UseCena1 = true;
    s.Move.UseZatrat = 1;
    s.Move.CalcNDS = true;
    s.Move.IsInvoice = true;
    TfrmReestr* w = open(s, {14});
    // With right 14 the sums may be seen. Document 6, filled in above, is the newest of kind 7 and
    // so the current one.
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->CurrentId(), 6);
    EXPECT_TRUE(w->pnlSumZ->visible());
    EXPECT_TRUE(w->pnlNDS->visible());
    EXPECT_FALSE(w->pnlNP->visible());
    EXPECT_FALSE(w->pnlBack->visible());
    EXPECT_TRUE(w->pnlDateInvoice->visible());
    EXPECT_EQ(w->lblSumZ->caption(), "12.50");
    EXPECT_EQ(w->lblNDS2->caption(), "3.25");
    // The document does have a value of 1 in SummaNP, but the kind does not ask for it, so the
    // panel stays hidden and its label empty.
    EXPECT_EQ(w->lblNP->caption(), "");
    EXPECT_EQ(w->lblDateInvoice->caption(), "20.03.2024");
    EXPECT_EQ(w->lblSummaInvoice->caption(), "1 234.50");
    // The note and the system note are shown as one text with a space between them.
    EXPECT_EQ(w->lblPrim->caption(), "примечание 123 сист");
    // The order's line makes the panel higher; the panels stand side by side.
    EXPECT_EQ(w->Panel3->height(), ScaleToScreen(71));
    // The panels are placed one after another with a gap of 4, so a hidden one leaves no hole. The
    // note panel follows the window's width: 788 of 800.
    EXPECT_EQ(w->pnlNDS->left(), w->pnlSumZ->left() + w->pnlSumZ->width() + 4);
    w->setClientSize(800, 600);
    EXPECT_EQ(w->pnlPrim->width(), 788);
    // Another row, other values.
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(2)));
    // An amount that is missing shows as 0.00, a missing date as an empty text. Nothing of
    // document 6 may be left over.
    EXPECT_EQ(w->lblSumZ->caption(), "0.00");
    EXPECT_EQ(w->lblDateInvoice->caption(), "");
    w->free();
    // Without the right to see sums only the order's panels remain.
    w = open(s, {});
    EXPECT_FALSE(w->pnlSumZ->visible());
    EXPECT_TRUE(w->pnlSummaInvoice->visible());
    w->free();
    // A register of an object has the note alone.
    w = open(incoming());
    EXPECT_FALSE(w->pnlSumZ->visible() || w->pnlDateInvoice->visible());
    EXPECT_EQ(w->Panel3->height(), ScaleToScreen(49));
}

// A register of a kind hands the document form the rights code of the
// goods register bound to its object; a register of an object has none.
TEST_F(ReestrTest, AKindsRegisterKnowsTheGoodsRightsOfItsObject) {
    TShopLabel goods(MainConnectionName);
    goods.Shop = shop.get();
    // The goods object is local and lent to the shop by pointer; it is taken away at the end,
    // after both windows are freed.
    shop->ShopLabel = &goods;
    exec("DELETE FROM TreeTask WHERE TypeOper = 30407");
    // The tie is Id1 = 9, the same value as IdShop of the register's object. From this row the
    // window takes the rights code 30407.
    exec("INSERT INTO TreeTask (Id, Parent, TypeOper, Name, Id1) VALUES (30407, 0, 30407, 'Товары склада', 9)");
    TReestrSetup s;
    s.Name = "FORM_REESTR_SKL_7";
    s.MoveId = 7;
    s.Sign = "+";
    s.Oper.Id = 3;
    s.Oper.IdShop = 9;
    s.Move.Id = 7;
    s.Move.Name = "Приход";
    s.Move.IdRights = 907;
    TfrmReestr* w = open(s, {14});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GoodsRightsId, 30407);
    w->free();
    TReestrSetup object = incoming();
    // The same IdShop is given here, so the missing kind is the one reason for the result 0.
    object.Oper.IdShop = 9;
    w = open(object);
    EXPECT_EQ(w->GoodsRightsId, 0);
    w->free();
    shop->ShopLabel = nullptr;
}

// Changes a column's width, closes the window and looks for the width in the next one, first with
// the same rights group and then with another.
TEST_F(ReestrTest, TheGridLayoutIsKeptPerUserAndRightsGroup) {
    settings.ReadBool("ИНТЕРФЕЙС", "UseGridSetting", true, "Настраивать внешний вид реестров");
    exec("UPDATE CommonSetting SET VarValue = '1' WHERE UPPER(VarName) = 'USEGRIDSETTING'");
    TfrmReestr* w = open(incoming());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LayoutUserId, 1);
    // The name comes from IdRights1 of the setup, as the register has the sign "+". Together with
    // the user it decides which stored layout is used.
    EXPECT_EQ(w->grd->GridOwnerName, "901");
    w->grd->ColumnByField("Prim")->setWidth(222);
    // The layout is stored by closing, so the window is closed properly here and not just freed.
    w->close();
    app().processMessages();
    w = open(incoming());
    EXPECT_EQ(w->grd->ColumnByField("Prim")->width(), 222);
    w->free();
    // Another rights group keeps its own.
    TReestrSetup other = incoming();
    other.Name = "FORM_REESTR_SKL_";
    // With this sign the group is taken from IdRights, 902. IdRights1 is still 901 in the copy, so
    // the width of 130 shows that the layout with 222 was not picked up.
    other.Sign = " ";
    other.Oper.IdRights = 902;
    w = open(other);
    EXPECT_EQ(w->grd->ColumnByField("Prim")->width(), 130);
}

// A scanner attached to the workstation reports to the shop, which passes the code on. The
// register must react while it is the active window and keep quiet otherwise.
TEST_F(ReestrTest, TheWorkstationsScannerReachesTheActiveRegister) {
    TfrmReestr* w = open(incoming());
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_EQ(app().activeForm(), w);
    std::string code = "6";
    shop->DoScanerBarCode(code);
    EXPECT_EQ(ids(*w), std::vector<int>{6});
    EXPECT_EQ(w->caption(), w->CaptionBase + " Фильтр: Документ=6");
    // Another window active: the scan is its, the register stays.
    auto* other = app().createForm<Form>("frmOther");
    other->show();
    // Without this check the test could pass for the wrong reason: the list also stays the same if
    // the second window never became active.
    ASSERT_EQ(app().activeForm(), other);
    code = "2";
    shop->DoScanerBarCode(code);
    EXPECT_EQ(ids(*w), std::vector<int>{6});
    other->free();
}

}  // namespace
