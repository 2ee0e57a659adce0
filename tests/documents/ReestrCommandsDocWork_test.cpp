// The register's document commands that go through the document form, the
// document service and the report preview: new and copied documents,
// closing and reopening, taxes, receipts, print forms and the order of a
// batch's work list.

#include "ReestrCommandsFixture.h"

#include "core/data/ReportVariables.h"
#include "core/data/csBDEQuery.h"
#include "documents/DocFields.h"
#include "documents/csDocument.h"
#include "documents/forms/FrmDoc.h"
#include "equipment/ShopKKM.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/ui/Application.h"
#include "platform/value/Keys.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableRecords.h"
#include "references/SystemAnyTables.h"
#include "platform/db/LocalDatabase.h"
#include "shell/ScriptHost.h"
#include "support/TempDir.h"
#include "ui/grids/csPanelCode.h"

#include <fstream>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Gives the register a shop, a temporary folder and a local database in it, so that the real
// document form and service can run behind the commands. Forms are driven by scripts queued with
// app().responder().whenShown() before the click that shows them, because the click returns only
// after the form has closed.
class ReestrCommandsDocWorkTest : public ReestrCommandsFixture {
protected:
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        // The outgoing kind belongs to the register of rights 7.
        exec("UPDATE Moves SET IdRights = 7 WHERE Id = 1");
        makeShop();
        // Code that reaches for the global shop must find the fixture's one, so this can only
        // follow makeShop().
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        // One line per key: the number before the equals sign is the IdRights given to kind 1
        // above, and the codes of the rights stand between commas.
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
    }
    void TearDown() override {
        // The kind is a shared row that the next test reads, so it gets its old value back while
        // the base class still has its connection.
        exec("UPDATE Moves SET IdRights = NULL WHERE Id = 1");
        // The registry was given a plain pointer. The name is released before the database is
        // destroyed, so that it does not lead to a dead object.
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    // Declared before local, so the folder is removed only after the database that lies in it.
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// Copies document 41 through the form, changes the quantity from 2 to 3 and saves. The copy has to
// be a new draft with its own rows while the source keeps its 2.
TEST_F(ReestrCommandsDocWorkTest, ACopyIsEnteredInTheDocumentFormWithTheRowsOfItsSource) {
    addDoc(41, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    // The register opens documents through this hook; connecting it to ReestrOpenDoc brings up the
    // real document form.
    c.OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    // The script of the form runs inside the click below. Its findings go into variables that
    // start at -1, a value that remains if the form is not shown.
    int lockedWhileShown = -1;
    answer = 1;  // "Копировать текущий документ ?" - "Да"
    app().responder().whenShown("frmDoc").action([&](Form& f) {
        auto& form = dynamic_cast<TfrmDoc&>(f);
        EXPECT_EQ(form.DocState, dsCopy);
        EXPECT_EQ(form.IdDocSource, 41);
        ASSERT_NE(form.Document, nullptr);
        EXPECT_TRUE(form.ChangeRowKol(3));
        // The open document is held by one record in EditedRecord, counted while the form is up;
        // after saving, as after cancelling, none may remain.
        lockedWhileShown = static_cast<int>(value("SELECT COUNT(*) FROM EditedRecord").asInt64());
        EXPECT_TRUE(form.BtnOkClick());
    });
    c.itemCopyDocClick();
    EXPECT_EQ(lockedWhileShown, 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE Id <> 41 AND IdMoves = 1 AND IdSpr1 = 30 AND Status = 0").asInt64(), 1);
    EXPECT_EQ(value("SELECT SUM(Kol) FROM Doc WHERE IdDoc <> 41").asDouble(), 3);
    EXPECT_EQ(value("SELECT SUM(Kol) FROM Doc WHERE IdDoc = 41").asDouble(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
    // Cancelling a new document leaves nothing behind.
    const auto before = value("SELECT COUNT(*) FROM Main").asInt64();
    // No action this time: the form is closed with Cancel as soon as it is shown.
    app().responder().whenShown("frmDoc").result(mr::Cancel);
    c.OnBtnInsertClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), before);
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
}

// A register without an object cannot tell what kind of document to enter, so an input card asks
// first. The test goes through the card cancelled, a card with a kind of movement, and a card for
// an object that has no kinds.
TEST_F(ReestrCommandsDocWorkTest, ANewDocumentInARegisterWithoutAnObjectTakesWhatIsChosenOnTheInputCard) {
    // The input card of a new document is one of the built-in tables; its
    // scripts hand the choice back in script constants.
    startScriptHost("");
    // The enterprise's views of the objects and the kinds that the card's
    // pickers show.
    exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldCode, FieldName, DefaultOrder, Status) VALUES "
         "(9201, 'Объекты учета', 'TYPE_OPER', 'Id', 'Code', 'Name', 'Name', 0)");
    exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldCode, FieldName, DefaultOrder, Status) VALUES "
         "(9202, 'Виды движения', 'MOVES', 'Id', 'Id', 'Name', 'Name', 0)");
    exec("UPDATE Type_oper SET Status = 0");
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    // The card is a built-in table with a task number of its own, and the rights for it are listed
    // under that number. It is known only after the tables have been created.
    const int task = GetAnyTableTask("MAINADDDOC");
    user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n" + std::to_string(task) + "=,1,2,\r\n0=,1,2,\r\n");
    TfrmReestr* w = open(0, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    // An empty object is what makes the register ask by the card; the test of a register that has
    // one, further down, gets no card.
    w->Oper = Opers{};
    const std::string sign = w->Sign;
    TReestrCommands& c = *w->Commands;
    c.OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    // The card closed without saving: no document form.
    shop->SetConst("IsSaved", Variant(1));
    // IsSaved was set to 1 just before, as if left over from an earlier card. A cancelled card has
    // to count as not saved all the same.
    app().responder().whenShown("TfrmAnyTableSprKart").result(mr::Cancel);
    c.OnBtnInsertClick();
    // The card's script was used up, so the card did appear.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);

    // The card filled in and confirmed: its object, direction and kind.
    auto fillCard = [&](int Object, const std::string& Sign, int Kind) {
        // Object, Sign and Kind are captured by value because the action runs during a later
        // click, when fillCard has long returned.
        app().responder().whenShown("TfrmAnyTableSprKart").action([&, Object, Sign, Kind](Form& f) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
            EXPECT_EQ(kart.caption(), "Ввод нового документа");
            TcsControlsFromBase& card = *kart.Controls;
            auto* object = dynamic_cast<TcsPanelCode*>(card.FieldControls.ControlOf("IDTYPEOPER"));
            auto* kind = dynamic_cast<TcsPanelCode*>(card.FieldControls.ControlOf("IDMOVES"));
            ASSERT_NE(object, nullptr);
            ASSERT_NE(kind, nullptr);
            object->SetIdValue(Object);
            // The test sets the values from code and then makes the calls that report a change, so
            // that the card reacts as it would to typing.
            card.FieldValueChanged(object);
            card.FieldControls.ControlOf("TYPEMOVE")->setText(Sign);
            card.FieldValueChanged(card.FieldControls.ControlOf("TYPEMOVE"));
            // Leaving the direction narrows the kinds to the object's own of that direction.
            card.FieldControlExit(card.FieldControls.ControlOf("TYPEMOVE"));
            if (Kind > 0) {
                // For object 1 and direction "-" the filter reads: Status>=0 and IdTypeSection=1
                // and TypeMove="-".
                EXPECT_EQ(kind->FilterText(),
                          "Status>=0 and IdTypeSection=" + std::to_string(Object) + " and TypeMove=\"" + Sign + "\"");
            }
            // An object without rows has no kinds of movement.
            EXPECT_EQ(kind->visible(), Kind > 0);
            if (Kind > 0) kind->SetIdValue(Kind);
            // A refusal is explained in a box, so the last one is printed if saving fails.
            EXPECT_TRUE(kart.BtnOkClick()) << (boxes.empty() ? std::string() : boxes.back());
        });
    };
    int shownKind = -1, side1 = -1, side2 = -1;
    // Queues the script for the document form that follows the card. It notes the kind and both
    // sides from the header, then either cancels or fills in the other side and saves.
    auto watchForm = [&](bool Save) {
        app().responder().whenShown("frmDoc").action([&, Save](Form& f) {
            auto& form = dynamic_cast<TfrmDoc&>(f);
            shownKind = form.IdMoves;
            ASSERT_NE(form.Document, nullptr);
            side1 = (*form.Document->Header())["IdType1"].asInteger();
            side2 = (*form.Document->Header())["IdType2"].asInteger();
            if (!Save) {
                form.setModalResult(mr::Cancel);
                return;
            }
            // The other side of a document of kind 0 is the user's to name:
            // the only object the own one allows, its section and the
            // supplier.
            EXPECT_EQ(form.CorrOperIds, std::vector<int>{1});
            // The counterparty panel takes section 10 of object 1, and the analytics panel takes
            // supplier 30 for the document's own side.
            form.pnlKontrAgent->SetIdValue(10);
            form.pnlAnalit->SetIdValue(30);
            EXPECT_TRUE(form.BtnOkClick()) << (boxes.empty() ? std::string() : boxes.back());
        });
    };
    // The card's script and the form's script are both queued before the click, since the two
    // windows open one after the other within it.
    fillCard(1, "-", 1);
    watchForm(false);
    c.OnBtnInsertClick();
    EXPECT_EQ(shownKind, 1);
    // Direction "-" puts the chosen object on side 2, the giving one; with "+" below it goes to
    // side 1.
    EXPECT_EQ(side2, 1);
    // The choice on the card is for one document. The register itself must remain without a kind
    // and an object, or the next insert would no longer ask.
    EXPECT_EQ(w->Move.Id, 0);
    EXPECT_EQ(w->Oper.Id, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);

    // An object without kinds: a document of kind 0 with the object on the
    // side the direction names.
    const auto before = value("SELECT COUNT(*) FROM Main").asInt64();
    // Object 3 may deal only with object 1, which gives the form its single choice for the other
    // side.
    exec("UPDATE Type_oper SET CorrOper = '1' WHERE Id = 3");
    fillCard(3, "+", 0);
    watchForm(true);
    c.OnBtnInsertClick();
    EXPECT_EQ(shownKind, 0);
    EXPECT_EQ(side1, 3);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main").asInt64(), before + 1);
    // Both sides in one row: supplier 30 of object 3 receives and object 1 gives, with kind 0 and
    // draft status.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE IdMoves = 0 AND IdType1 = 3 AND IdSpr1 = 30 AND IdType2 = 1 AND "
                    "Status = 0").asInt64(),
              1);
    exec("UPDATE Type_oper SET CorrOper = NULL WHERE Id = 3");
    EXPECT_EQ(w->Oper.Id, 0);
    EXPECT_EQ(w->Sign, sign);
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
}

// With an object but no kind the register has enough to open the form directly. The rights
// therefore name key 0 for the kind, but no task of the input card.
TEST_F(ReestrCommandsDocWorkTest, ARegisterOfAnObjectWithoutAKindEntersADocumentOfKindZero) {
    user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n0=,1,2,\r\n");
    TfrmReestr* w = open(0, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    w->Sign = "-";
    TReestrCommands& c = *w->Commands;
    c.OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    int kind = -1, side2 = -1;
    // The action reads the header while the form is open, and the result then closes it with
    // Cancel, so nothing is saved.
    app().responder().whenShown("frmDoc").action([&](Form& f) {
        auto& form = dynamic_cast<TfrmDoc&>(f);
        kind = form.IdMoves;
        side2 = (*form.Document->Header())["IdType2"].asInteger();
    }).result(mr::Cancel);
    c.OnBtnInsertClick();
    // No input card: the register's object is the giving side.
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(side2, 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
}

// Typing a supplier's code while copying a document must change the copy in full, with its id, its
// stored name and the caption on the form, and leave the source with supplier 30.
TEST_F(ReestrCommandsDocWorkTest, TheCounterpartyOfADocumentIsTypedInTheDocumentForm) {
    // The outgoing kind gives to the suppliers: its counterparty is side 1,
    // typed by its code into the counterparty panel.
    exec("UPDATE Moves SET CorrOper = '3' WHERE Id = 1");
    exec("UPDATE Type_oper SET Type_Spr = 3 WHERE Id = 3");
    // Inserts or overwrites the row with this id, so a supplier 31 that is already there does no
    // harm.
    exec("UPDATE OR INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (31, 3, '31', 'Поставщик Б') MATCHING (Id)");
    addDoc(42, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    c.OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    std::string caption;
    app().responder().whenShown("frmDoc").action([&](Form& f) {
        auto& form = dynamic_cast<TfrmDoc&>(f);
        ASSERT_TRUE(form.pnlKontrAgent->visible());
        EXPECT_EQ(form.pnlKontrAgent->IdType(), 3);
        // The copy starts with the supplier of its source; entering code 31 then replaces it.
        EXPECT_EQ(form.pnlKontrAgent->IdValue(), 30);
        form.pnlKontrAgent->SetCodeText("31");
        caption = form.lblType1->caption();
        EXPECT_TRUE(form.BtnOkClick()) << (boxes.empty() ? std::string() : boxes.back());
    });
    // A copy of a document with its rows, given to another supplier.
    answer = 1;  // "Копировать текущий документ ?" - "Да"
    // The command works on the current row of the register, so the cursor is moved to the source
    // first.
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(42)));
    c.itemCopyDocClick();
    EXPECT_NE(caption.find("Поставщик Б"), std::string::npos) << caption;
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE Id <> 42 AND IdMoves = 1 AND IdType1 = 3 AND IdSpr1 = 31 AND "
                    "NameSpr1 = 'Поставщик Б' AND IdType2 = 1").asInt64(),
              1);
    EXPECT_EQ(value("SELECT IdSpr1 FROM Main WHERE Id = 42").asInt64(), 30);
    // The base settings of the kind and the object are shared with the other tests, and TearDown
    // resets only IdRights.
    exec("UPDATE Moves SET CorrOper = NULL WHERE Id = 1");
    exec("UPDATE Type_oper SET Type_Spr = NULL WHERE Id = 3");
}

// One command works both ways: a posted document (1) becomes closed (2), and a closed one becomes
// posted again. A draft or a user without the right gets a box and the status stays.
TEST_F(ReestrCommandsDocWorkTest, ClosingAndReopeningGoThroughTheGuardedOperations) {
    addDoc(71, 1, 1);
    addDoc(72, 1, 1);
    addDoc(73, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 5, 6, 13, 14});
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(71)));
    c.itemCloseDocClick();
    EXPECT_EQ(status(71), 2);
    EXPECT_TRUE(c.CloseErrors.empty());
    // The row in the register is refreshed between the clicks, as the status in the database has
    // just changed from 1 to 2.
    w->UpdateCurrentRecord(71, false, false);
    c.itemCloseDocClick();
    EXPECT_EQ(status(71), 1);
    // A draft is not closed; without the right nothing changes.
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(73)));
    c.itemCloseDocClick();
    EXPECT_EQ(boxes.back(), "Режим предназначен для обработки документов в статусе <Чистовик> и <Закрыт>");
    // Takes away code 5 alone, which was among the rights the register was opened with. Document
    // 72 is posted and could be closed otherwise, so the refusal comes from the right.
    w->HasRight = [](int, int code) { return code != 5; };
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(72)));
    c.itemCloseDocClick();
    EXPECT_EQ(boxes.back(), "Уточните свои права у администратора");
    EXPECT_EQ(status(72), 1);
}

// Entries are booked only on the way from posted to closed, and only with the setting on. Document
// 74 goes through close, reopen and close again; document 75 is never the current one and must not
// turn up in a run.
TEST_F(ReestrCommandsDocWorkTest, ClosedDocumentsGetTheirEntriesWhenTheEnterpriseBooksOnClosing) {
    addDoc(74, 1, 1);
    addDoc(75, 1, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 5, 6, 13, 14});
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    c.ProtocolFolder = temp.path().string();
    std::vector<std::vector<int>> runs;
    std::string title;
    // Takes the place of the booking run: it records the ids and the title, leaves a protocol file
    // and returns false, which stands for a run with errors.
    c.Links.GenOper = [&](const std::vector<int>& Ids, const std::string& File, const std::string& Title,
                          std::vector<int>&) {
        runs.push_back(Ids);
        title = Title;
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before the protocol can be shown.
        std::ofstream(File) << "нет типовой операции\n";
        return false;
    };
    std::vector<std::string> protocols;
    c.ShowProtocolFile = [&](const std::string&, const std::string& Caption) { protocols.push_back(Caption); };
    // Off: closing books nothing.
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(74)));
    c.itemCloseDocClick();
    EXPECT_EQ(status(74), 2);
    EXPECT_TRUE(runs.empty());
    ASSERT_TRUE(shop->csCommonSetting->WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "AutoGenOperByCloseDoc", "1", ""));
    shop->csCommonSetting->ReadBool("ГЕНЕРАЦИЯ_ПРОВОДОК", "WriteDocActionInAutoGO", true, "");
    ASSERT_TRUE(shop->csCommonSetting->WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "WriteDocActionInAutoGO", "0", ""));
    // Reopening books nothing either; closing books the closed document,
    // and a failed run shows its protocol.
    w->UpdateCurrentRecord(74, false, false);
    c.itemCloseDocClick();
    EXPECT_EQ(status(74), 1);
    EXPECT_TRUE(runs.empty());
    w->UpdateCurrentRecord(74, false, false);
    c.itemCloseDocClick();
    // Three clicks and one run. ASSERT is needed here because runs[0] is read next.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::vector<int>{74});
    // The title given to the run starts with a dash, while the caption of the protocol is the same
    // text without it.
    EXPECT_EQ(title, "-Генерация проводок из при закрытии документов");
    EXPECT_EQ(protocols, std::vector<std::string>{"Генерация проводок из при закрытии документов"});
    // The setting is switched off again so that closing documents elsewhere does not start
    // booking.
    shop->csCommonSetting->WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", "AutoGenOperByCloseDoc", "0", "");
}

// IsKKM in the header marks a document whose receipt has been printed, and it blocks a second one.
// Document 82 has no such mark but is a draft, which is refused for its own reason.
TEST_F(ReestrCommandsDocWorkTest, ASecondReceiptOfADocumentIsRefused) {
    addDoc(81, 1, 1);
    addDoc(82, 1);
    exec("UPDATE Main SET IsKKM = 1 WHERE Id = 81");
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(81)));
    c.itemPrintCheckByKKM();
    EXPECT_EQ(boxes.back(), "Запрещена повторная печать чека");
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(82)));
    c.itemPrintCheckByKKM();
    EXPECT_EQ(boxes.back(), "Чек нельзя печатать по докуменам в статусе <Черновик>");
}

// Goes through the choice of a payment kind alone and then through the register's print command.
// Kinds 1 and 3 are open; kind 2 has status -1 and is not offered.
TEST_F(ReestrCommandsDocWorkTest, TheReceiptsPaymentKindIsChosenAmongTheKindsList) {
    // The payment kinds are one of the built-in user-defined tables.
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM KKM_PAYLIST");
    for (const char* sql : {"INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, Status) "
                            "VALUES (1, '01', 'Наличные', 'Нал', 0, 0)",
                            "INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, Status) "
                            "VALUES (2, '02', 'Карта', 'Карта', 1, -1)",
                            "INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, Status) "
                            "VALUES (3, '03', 'Кредит (банк)', 'Кредит', 2, 0)"})
        exec(sql);
    TShop_KKM& kkm = shop->Service<TShop_KKM>();
    // The choice "Укажите вид оплаты": Enter takes the focused row, Escape
    // cancels.
    int shown = 0;
    // Queues one showing of the dialog with the keys to press in it and counts the showings, so
    // that a case can also prove that no dialog came up.
    auto choose = [&](std::vector<qx::ui::KeyCode> keys) {
        auto& visit = qx::ui::app().responder().whenShown("frmSelectKKMPayList").action([&](qx::ui::Form&) { ++shown; });
        for (qx::ui::KeyCode k : keys) visit.key(k);
    };
    const struct Case {
        const char* list;
        std::vector<qx::ui::KeyCode> keys;
        bool chosen;
        const char* payList;
        int windows;
    } cases[] = {
        {"1,3", {qx::ui::vk::Down, qx::ui::vk::Return}, true, "3", 1},  // two open kinds: the second taken
        {"1,3", {qx::ui::vk::Escape}, false, "", 1},                    // cancelled: no receipt
        {"", {qx::ui::vk::Return}, true, "1", 1},                       // an empty list offers every open kind
        {"2,3", {}, true, "3", 0},                                      // one open kind: taken without asking
        {"2", {}, true, "2", 0},                                        // no open kind: the list stays
    };
    // With "2,3" only kind 3 is open and is taken at once. With "2" nothing open is left and the
    // list is returned as it was. An empty list offers kinds 1 and 3, and Enter takes the first.
    for (const Case& k : cases) {
        Moves move;
        move.KKM_PayList = k.list;
        shown = 0;
        // A script is queued only for cases that expect a dialog; an unused one would answer the
        // dialog of a later case.
        if (k.windows) choose(k.keys);
        std::string payList;
        EXPECT_EQ(kkm.SelectPayList(move, payList), k.chosen) << k.list;
        EXPECT_EQ(payList, k.payList) << k.list;
        EXPECT_EQ(shown, k.windows) << k.list;
    }
    qx::ui::app().responder().clear();
    // The register's receipt: a cancelled choice prints nothing.
    exec("UPDATE Moves SET IsKKM = 1, KindChekKKM = 1, SettingValues = 'KKM_PAYLIST=1,3' WHERE Id = 1");
    addDoc(83, 1, 1);
    // Opened after the kind was updated, so that the register works with the new receipt settings.
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    // The simulator keeps a journal of what is sent to the cash register. The test shares
    // ownership of it and can read the journal after the command.
    auto cash = std::make_shared<TcsCashSimulator>();
    kkm.Cash = cash;
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(83)));
    choose({qx::ui::vk::Escape});
    w->Commands->itemPrintCheckByKKM();
    EXPECT_TRUE(cash->Journal.empty());
    // The kind chosen, the payment confirmed in "Оплата" (Ctrl+Enter).
    choose({qx::ui::vk::Return});
    // The second dialog in the same command is the payment. Printing succeeds here, so the
    // cancelled attempt before it did not mark the document as having its receipt.
    qx::ui::app().responder().whenShown("frmAskChange").key(qx::ui::vk::Return, qx::ui::shift::Ctrl);
    w->Commands->itemPrintCheckByKKM();
    EXPECT_FALSE(cash->Journal.empty());
    qx::ui::app().responder().clear();
    kkm.Cash.reset();
    exec("UPDATE Moves SET IsKKM = NULL, KindChekKKM = NULL, SettingValues = NULL WHERE Id = 1");
}

// Follows one field from the register's settings to the header: the field is set up in
// DefineSprFields, the kind points to register 5, and that register's scripts run when the form is
// activated and when it is written.
TEST_F(ReestrCommandsDocWorkTest, TheAdditionalInformationIsEditedInTheFormOfTheRegistersUserFields) {
    // A user field of the documents' additional information, a column of
    // the header as the reference designer adds it.
    if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'MAIN' AND "
              "RDB$FIELD_NAME = 'DOPNOTE'")
            .asInt64() == 0)
        exec("ALTER TABLE Main ADD DOPNOTE VARCHAR(40)");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, IsVisible, "
         "Status, Nomer) VALUES (901, 'MAIN', 5, 'DOPNOTE', 'Особые отметки', 0, '40', 1, 0, 1)");
    exec("UPDATE Moves SET IdReestrFields = 5 WHERE Id = 1");
    // The register's scripts: the activation one sees the stored value, the write one marks it.
    exec("UPDATE OR INSERT INTO ReestrListFields (Id, Name, TypeDoc, OnActivateScript, OnWriteDataScript) VALUES (5, "
         "'Доп. информация', 0, :A, :W) MATCHING (Id)",
         {{"A", std::string("begin\r\n  SetConst('SEEN', DOPNOTE.Text);\r\nend")},
          {"W", std::string("begin\r\n  DOPNOTE.Text := DOPNOTE.Text + '!';\r\nend")}});
    addDoc(96, 1);
    addDoc(97, 1);
    exec("UPDATE Main SET DOPNOTE = 'было' WHERE Id = 96");
    // The link is global and captures this test, so it is set back to nullptr at the end.
    ReestrLinks().EditDocFields = [this](int IdDoc, int IdReestrFields) {
        return EditDocFields(*shop, IdDoc, IdReestrFields);
    };
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    std::string shownValue;
    int locks = -1;
    app().responder().whenShown("frmDocFields").action([&](Form& f) {
        // The form builds its controls from the field list and names each one "E_" plus the field
        // name.
        auto* e = dynamic_cast<Control*>(dynamic_cast<TfrmDocFields&>(f).sbFields->findComponent("E_DOPNOTE"));
        ASSERT_NE(e, nullptr);
        shownValue = e->text();
        e->setText("хрупкий груз");
        locks = static_cast<int>(value("SELECT COUNT(*) FROM EditedRecord").asInt64());
        EXPECT_TRUE(dynamic_cast<TfrmDocFields&>(f).BtnOkClick());
    });
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(96)));
    c.itemEditAnyFieldsClick();
    EXPECT_EQ(shownValue, "было");
    // The activation script put the text it saw into this constant, which shows that the stored
    // value was in the control before the script ran.
    const std::string shownOnActivate = shop->GetConst("SEEN").toString();
    EXPECT_EQ(locks, 1);
    // The register's write script put its mark on the value; the row carries the register.
    EXPECT_EQ(value("SELECT DOPNOTE FROM Main WHERE Id = 96").asString(), "хрупкий груз!");
    EXPECT_EQ(value("SELECT IdReestrFields FROM Main WHERE Id = 96").asInt64(), 5);
    EXPECT_EQ(shownOnActivate, "было");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
    // Saving also leaves one entry in the document's action log.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = 96 AND Prim = "
                    "'Редактирование доп. информации в реестре документов'")
                  .asInt64(),
              1);
    // Cancelled: nothing is written; locked elsewhere: the form is not shown.
    app().responder().whenShown("frmDocFields").result(mr::Cancel);
    // A second "!" would appear here if the write script had been stored in spite of the cancel.
    c.itemEditAnyFieldsClick();
    EXPECT_EQ(value("SELECT DOPNOTE FROM Main WHERE Id = 96").asString(), "хрупкий груз!");
    TShop other;
    other.SetDatabaseName(MainConnectionName);
    other.MainDatabase = conn;
    other.GenId = &gen;
    other.csCommonSetting = &settings;
    // The second shop works on the same connection; the different computer name makes its lock
    // that of another workstation.
    other.ComputerName = "OTHER-PC";
    ASSERT_TRUE(other.LockDoc("Main", 97, false, 0));
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(97)));
    shownValue = "-";
    // This script must remain unused, so shownValue keeps its "-". It is cleared afterwards, or it
    // would wait for the next form of that name.
    app().responder().whenShown("frmDocFields").action([&](Form&) { shownValue = "shown"; });
    c.itemEditAnyFieldsClick();
    EXPECT_EQ(shownValue, "-");
    other.UnLockDoc("Main", 97);
    app().responder().clear();
    // A document deleted from another workstation after the register read
    // it: the card is not shown and says so.
    boxes.clear();
    app().responder().whenShown("frmDocFields").action([&](Form&) { shownValue = "shown"; });
    EXPECT_FALSE(EditDocFields(*shop, 99999, 5));
    EXPECT_EQ(shownValue, "-");
    // Searched for among all the boxes, so other messages before or after it do not matter.
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Ошибка при попытке редактирования документа"), boxes.end());
    app().responder().clear();
    ReestrLinks().EditDocFields = nullptr;
    exec("UPDATE Moves SET IdReestrFields = NULL WHERE Id = 1");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
    exec("DELETE FROM ReestrListFields WHERE Id = 5");
}

// Fields of a register that is gone still show, after a warning that names
// the register; a register that is there says nothing.
TEST_F(ReestrCommandsDocWorkTest, TheFieldsOfAMissingRegisterShowAfterAWarning) {
    // Two tests need this column and either may run first, so each adds it only when the system
    // tables do not list it.
    if (value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'MAIN' AND "
              "RDB$FIELD_NAME = 'DOPNOTE'")
            .asInt64() == 0)
        exec("ALTER TABLE Main ADD DOPNOTE VARCHAR(40)");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
    exec("DELETE FROM ReestrListFields WHERE Id = 6");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, IsVisible, "
         "Status, Nomer) VALUES (902, 'MAIN', 6, 'DOPNOTE', 'Особые отметки', 0, '40', 1, 0, 1)");
    addDoc(95, 1);
    // The first pass has fields but no register 6, the second has both. Only the warning may
    // differ: Prepare succeeds and the control is built in either case.
    for (const bool registered : {false, true}) {
        if (registered) exec("INSERT INTO ReestrListFields (Id, Name, TypeDoc, Status) VALUES (6, 'Отметки', 0, 0)");
        // The card is prepared without being shown, so no script for the form is needed.
        TfrmDocFields card;
        card.IdDoc = 95;
        card.IdReestrFields = 6;
        boxes.clear();
        EXPECT_TRUE(card.Prepare());
        EXPECT_EQ(boxes, registered ? std::vector<std::string>{}
                                    : std::vector<std::string>{"Не найден реестр дополнительной информации ID=6"});
        EXPECT_NE(card.sbFields->findComponent("E_DOPNOTE"), nullptr);
    }
    exec("DELETE FROM ReestrListFields WHERE Id = 6");
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
}

TEST_F(ReestrCommandsDocWorkTest, AdditionalInformationThatIsNotSetUpNamesWhereItIsSet) {
    // There are two ways to lack the additional information: the kind names no register, or it
    // names register 5, which has no fields since they are deleted below. Each message points to
    // the settings page for its own case.
    const struct {
        const char* fields;  // Moves.IdReestrFields
        const char* box;
    } cases[] = {
        {"NULL", "Не настроен реестр произвольной информации в документе (\"Настройка\" > \"Виды движения\" > "
                 "\"Расход\" > страница \"Интерфейс\" > \"Реестр дополнительной информации вне документа\")"},
        {"5", "Не настроен реестр произвольной информации в документе: в нем нет полей (\"Настройка\" > "
              "\"Дополнительная информация в документах\")"},
    };
    exec("DELETE FROM DefineSprFields WHERE TableName = 'MAIN'");
    addDoc(98, 1);
    ReestrLinks().EditDocFields = [this](int IdDoc, int IdReestrFields) {
        return EditDocFields(*shop, IdDoc, IdReestrFields);
    };
    for (const auto& k : cases) {
        exec(std::string("UPDATE Moves SET IdReestrFields = ") + k.fields + " WHERE Id = 1");
        // A new register for each case, opened after the kind was changed and released at the end
        // of the pass.
        TfrmReestr* w = open(1);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(98)));
        boxes.clear();
        w->Commands->itemEditAnyFieldsClick();
        // back() on an empty list is undefined, so the pass stops here if nothing was said.
        ASSERT_FALSE(boxes.empty()) << k.fields;
        EXPECT_EQ(boxes.back(), k.box);
        w->free();
    }
    ReestrLinks().EditDocFields = nullptr;
    exec("UPDATE Moves SET IdReestrFields = NULL WHERE Id = 1");
}

// Report forms read the register's id as IdReestr or as IdReest, and both have to carry the same
// value, in the variables passed to the preview and in the global report variables.
TEST_F(ReestrCommandsDocWorkTest, PrintFormsGetTheRegisterUnderBothNames) {
    addDoc(91, 1);
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    std::vector<int> shown;
    std::map<std::string, std::string> vars;
    // Records the report ids in the order of the calls and keeps the variables of the last one.
    c.PreviewListReport = [&](int Id, const std::map<std::string, std::string>& V) {
        shown.push_back(Id);
        vars = V;
        return true;
    };
    // Commas and semicolons both separate the ids, and the part that is not a number is skipped,
    // which leaves reports 5 and 7.
    c.OnPreviewReportClick("5, x;7");
    EXPECT_EQ(shown, (std::vector<int>{5, 7}));
    EXPECT_EQ(vars["IdDoc"], "91");
    EXPECT_EQ(vars["IdReestr"], std::to_string(w->IdReestr));
    EXPECT_EQ(vars["IdReest"], vars["IdReestr"]);
    EXPECT_EQ(vars["IdSection"], "10");
    EXPECT_EQ(vars["summa"], "20.00");
    EXPECT_EQ(ReportVariables().Get("IdReest").asString(), vars["IdReestr"]);
}

// The work list of a batch follows the rows of the register and not the order in which they were
// marked.
TEST_F(ReestrCommandsDocWorkTest, TaxesOfTheMarkedDocumentsInTheOrderOfTheGrid) {
    for (int id : {61, 62, 63}) addDoc(id, 1);
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    // Marked out of order; the grid lists them by id.
    for (int id : {63, 61, 62}) w->Marks->MarkRecord(id);
    std::vector<std::string> grid;
    // Reads the order from the register itself, so the expectation holds whatever its sorting is.
    for (w->QueryReestr.first(); !w->QueryReestr.eof(); w->QueryReestr.next())
        grid.push_back(std::to_string(w->QueryReestr.fieldByName("Id").asInteger()));
    answer = 2;  // "Отмеченные"
    EXPECT_EQ(c.MakeS_InsertDocsCopy("Пересчет налогов", true), grid);
    // Uses the marked documents as answered above. A document loses its mark once it is done, so a
    // count of 0 means that all three went through.
    c.itemRecalcNalogClick();
    // Every draft was recalculated (a text of the service is still listed).
    EXPECT_EQ(w->Marks->GetMarkedCount(), 0);
    // The check of a document runs on the current one.
    c.itemCheckKoltekClick();
}

// The register's list is read only, yet its Insert button enters a new
// document whenever the right to insert is there; without it the button
// stays off.
TEST_F(ReestrCommandsDocWorkTest, TheInsertButtonFollowsTheRightToInsert) {
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right);
        // The two lists differ only in code 2, which is the right to insert.
        TfrmReestr* w = right ? open(1, {1, 2, 3, 4}) : open(1, {1, 3, 4});
        ASSERT_NE(w, nullptr);
        int opened = -1;
        // Notes the mode and opens no form, so the test sees only whether the button reached the
        // command.
        w->Commands->OpenDoc = [&opened](int Mode) {
            opened = Mode;
            return true;
        };
        TNavButton1* insert = w->nav->Buttons(nbInsert1);
        EXPECT_EQ(insert->enabled(), right);
        // The click is made only on an enabled button; in the other pass opened keeps its -1.
        if (insert->enabled()) insert->click();
        EXPECT_EQ(opened, right ? 1 : -1);
        w->free();
    }
}

} // namespace
