/*
 * Drives the register window's commands against a real test database and checks what each click
 * leaves behind. A test inserts documents, opens the window through the fixture, sets the reply
 * for message boxes in answer, calls a click handler, then compares the texts collected in boxes
 * with the rows now in the tables. Refused and failed commands matter as much as successful ones:
 * status, entries, links, locks and marks must come out as expected. Rows go in before the window
 * is opened, so its list already holds them when the command runs.
 */
#include "ReestrCommandsFixture.h"

#include "documents/ShopDocPost.h"
#include "trade/core/ShopScreen.h"

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Keeps every text the wait windows show, in order.
class PacketDeletionWaitTexts : public TShopScreen {
public:
    // Holds a reference, so the vector must outlive this screen and every wait window it hands
    // out.
    explicit PacketDeletionWaitTexts(std::vector<std::string>& Shown) : shown_(Shown) {}
    // Each call makes a new window, but all of them append to the one vector, so the order holds
    // across windows too.
    std::unique_ptr<TShopWait> Wait() override { return std::make_unique<Recording>(shown_); }

private:
    struct Recording : TShopWait {
        explicit Recording(std::vector<std::string>& Shown) : shown(Shown) {}
        void ShowMessage(std::string_view Text) override { shown.emplace_back(Text); }
        std::vector<std::string>& shown;
    };
    std::vector<std::string>& shown_;
};

// Adds a clean entry table and a probe reset around the shared fixture.
class ReestrCommandsDocTest : public ReestrCommandsFixture {
protected:
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        // The unposting test inserts entries under fixed ids and expects exactly 3 in the
        // question, so leftovers from another test would break both.
        exec("DELETE FROM BuhOper");
    }
    void TearDown() override {
        // The probe is reached through a function, not owned by the test. A failed ASSERT leaves
        // the test body early, and without this reset a throwing probe would stay set for the next
        // test.
        DocPostingLinks().StepProbe = nullptr;
        ReestrCommandsFixture::TearDown();
    }
};

TEST_F(ReestrCommandsDocTest, EditingAPostedDocumentIsRefusedItsHeaderIsNot) {
    addDoc(51, 1, 1);
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    std::vector<int> modes;
    // Stands in for the document form: a recorded mode shows that the command got as far as
    // opening it, an empty list that it was refused earlier.
    c.OpenDoc = [&](int mode) {
        modes.push_back(mode);
        return true;
    };
    c.OnBtnEditClick();
    EXPECT_TRUE(modes.empty());
    EXPECT_EQ(boxes.back(), "Редактировать можно только документ со статусом 'Черновик'");
    c.itemEditHeaderClick();
    EXPECT_EQ(modes, std::vector<int>{4});
    // The lock taken for the form is given back.
    EXPECT_EQ(static_cast<int>(value("SELECT COUNT(*) FROM EditedRecord").asInt64()), 0);

    // The header of a closed document needs right 27; status 3 never.
    const struct {
        // An empty refusal text means the edit is allowed. Status 2 turns on the right alone:
        // refused without it, allowed with it.
        int status;
        bool right27;
        bool allowed;
    } cases[] = {{0, false, true}, {1, false, true}, {2, false, false}, {2, true, true}, {3, true, false}};
    for (const auto& k : cases) EXPECT_EQ(HeaderEditRefusal(k.status, k.right27).empty(), k.allowed) << k.status;
}

TEST_F(ReestrCommandsDocTest, AStatusBatchReportsADocumentPostedElsewhere) {
    addDoc(61, 1);
    addDoc(62, 1);
    addDoc(63, 1);
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    for (int id : {61, 62, 63}) w->Marks->MarkRecord(id);
    // Another workstation posts 62 while the list still shows it as a draft.
    {
        qx::db::Attachment other = db->attachAnother();
        qx::db::executeSql(other, "UPDATE Main SET Status = 1 WHERE Id = 62");
    }
    // What the number means depends on the dialog: here 2 leads to posting, while in the deletion
    // test 2 declines.
    answer = 2;
    c.itemStatusClick();
    EXPECT_EQ(status(61), 1);
    EXPECT_EQ(status(63), 1);
    ASSERT_EQ(c.StatusErrors.size(), 1u);
    EXPECT_EQ(c.StatusErrors[0], "Док-т № 62 от 05.03.2024:  Статус документа, вероятно, изменен на другой рабочей станции");
    // A mark outlives the batch only where the document failed, so the user can see which ones are
    // left.
    EXPECT_TRUE(w->Marks->IsMarked(62));
    EXPECT_FALSE(w->Marks->IsMarked(61));
    // The other attachment wrote only the Status of 62, so the batch itself posts just 61 and 63.
    EXPECT_DOUBLE_EQ(stock(), 46);
}

TEST_F(ReestrCommandsDocTest, UnpostingOneDocumentAsksAboutItsEntries) {
    addDoc(71, 1, 1);
    // Entries of an open book.
    exec("UPDATE OR INSERT INTO BuhBooks (Id, Name) VALUES (1, 'Основная') MATCHING (Id)");
    // Gives ids 701 to 703, all tied to document 71.
    for (int i = 1; i <= 3; ++i)
        exec("INSERT INTO BuhOper (Id, IdMain, IdBook, Summa) VALUES (:Id, 71, 1, 1)", {{"Id", 700 + i}});
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    // A failure after the entries were deleted keeps them: one transaction.
    DocPostingLinks().StepProbe = [](std::string_view step) {
        // Other steps pass, so the failure strikes partway through unposting. The exception does
        // not escape the click; it ends up as one line in StatusErrors.
        if (step.find("stock") != std::string_view::npos || step.find("Kart") != std::string_view::npos)
            throw std::runtime_error("сбой при списании");
    };
    // Emptied so that boxes[0] is the first message of this click.
    boxes.clear();
    answer = 1;  // "Да"
    c.itemStatusClick();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "По документу сформировано 3 проводок. Удалить ?");
    EXPECT_EQ(status(71), 1);
    EXPECT_EQ(static_cast<int>(value("SELECT COUNT(*) FROM BuhOper WHERE IdMain = 71").asInt64()), 3);
    EXPECT_EQ(c.StatusErrors.size(), 1u);
    // Without the failure the entries and the status go together.
    DocPostingLinks().StepProbe = nullptr;
    c.itemStatusClick();
    EXPECT_EQ(status(71), 0);
    EXPECT_EQ(static_cast<int>(value("SELECT COUNT(*) FROM BuhOper WHERE IdMain = 71").asInt64()), 0);
    EXPECT_DOUBLE_EQ(stock(), 50);
}

TEST_F(ReestrCommandsDocTest, AnotherUsersLockNeedsTheAdministrator) {
    addDoc(81, 1);
    TShop other;
    other.SetDatabaseName(MainConnectionName);
    other.MainDatabase = conn;
    other.GenId = &gen;
    other.csCommonSetting = &settings;
    // Connection, generator and settings are shared with the fixture; the different computer name
    // sets this lock holder apart.
    other.ComputerName = "OTHER-PC";
    ASSERT_TRUE(other.LockDoc("Main", 81, false, 0));
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    const size_t before = boxes.size();
    c.itemUnLockClick();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back(), "Снять блокировку, установленную другим пользователем, может только администратор");
    EXPECT_EQ(static_cast<int>(value("SELECT COUNT(*) FROM EditedRecord WHERE IdRecord = 81").asInt64()), 1);
    // Released through the shop that took it, so the next click meets a document with no lock row.
    other.UnLockDoc("Main", 81);
    // A lock of nobody.
    c.itemUnLockClick();
    EXPECT_EQ(boxes.back(), "Документ не заблокирован");
}

TEST_F(ReestrCommandsDocTest, CopyingInAReturnRegisterByInvoiceIsRefused) {
    addDoc(91, 1);
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    bool opened = false;
    c.OpenDoc = [&](int) { return opened = true; };
    // Set after the window is open, so the command has to read both flags at the moment of the
    // click.
    w->Move.UseBack = true;
    w->Move.BackOnlyByDoc = true;
    c.itemCopyDocClick();
    EXPECT_FALSE(opened);
    EXPECT_EQ(boxes.back(), "Возврат можно оформлять только по накладным. Копирование документов запрещено");
}

TEST_F(ReestrCommandsDocTest, DeletingAsksFirstAndUnlinksDraftPaymentsInTheSameChange) {
    exec("DELETE FROM PlatByDoc");
    addDoc(101, 1);
    addDoc(103, 1);
    // 102 a posted payment of 101, 104 a draft payment of 103.
    exec("INSERT INTO Main (Id, DateDoc, NDoc, Status, IdMoves) VALUES (102, '05.03.2024', 'п1', 1, 0)");
    exec("INSERT INTO Main (Id, DateDoc, NDoc, Status, IdMoves) VALUES (104, '05.03.2024', 'п2', 0, 0)");
    exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, Summa) VALUES (1, 102, 101, 5)");
    exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, Summa) VALUES (2, 104, 103, 5)");
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    // Counts by the paid document, not by the payment.
    auto links = [](int id) {
        return static_cast<int>(value("SELECT COUNT(*) FROM PlatByDoc WHERE IdDoc = :Id", {{"Id", id}}).asInt64());
    };
    auto exists = [](int id) {
        return value("SELECT COUNT(*) FROM Main WHERE Id = :Id", {{"Id", id}}).asInt64() == 1;
    };
    // Counts the whole table, so a lock left on any document shows up.
    auto locks = [] { return static_cast<int>(value("SELECT COUNT(*) FROM EditedRecord").asInt64()); };

    // A posted payment: refused after the question, nothing changed.
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(101)));
    // The reply is yes, so the refusal can only come from payment 102, whose status is 1.
    answer = 1;
    c.ButtonDeleteDocClick();
    EXPECT_EQ(boxes.back(), "К документу привязаны платежи. Перед удалением документа проверьте оплату");
    EXPECT_TRUE(exists(101));
    EXPECT_EQ(links(101), 1);
    EXPECT_EQ(locks(), 0);

    // Declining leaves the document unlocked and linked.
    ASSERT_TRUE(w->QueryReestr.locate("Id", qx::db::Value(103)));
    answer = 2;
    boxes.clear();
    c.ButtonDeleteDocClick();
    EXPECT_EQ(boxes, std::vector<std::string>{"Удалить документ?"});
    EXPECT_TRUE(exists(103));
    EXPECT_EQ(links(103), 1);
    EXPECT_EQ(locks(), 0);

    // "Да": the draft payment's link goes with the document.
    answer = 1;
    c.ButtonDeleteDocClick();
    EXPECT_FALSE(exists(103));
    EXPECT_EQ(links(103), 0);
    // Only the link row goes; the draft payment itself stays in Main.
    EXPECT_TRUE(exists(104));
    EXPECT_EQ(locks(), 0);
}

TEST_F(ReestrCommandsDocTest, ThePacketDeletionSummary) {
    // The arguments are processed, deleted and error lines. With no errors the heading is left out
    // and one line remains.
    EXPECT_EQ(TReestrCommands::PacketDeleteSummary(3, 3, {}), std::vector<std::string>{"Обработано: 3 Удалено: 3"});
    EXPECT_EQ(TReestrCommands::PacketDeleteSummary(3, 1, {"a", "b"}),
              (std::vector<std::string>{"Обработано: 3 Удалено: 1", "Ошибки при удалении документов: ", "a", "b"}));
    addDoc(111, 1);
    addDoc(112, 1, 1);
    TfrmReestr* w = open(1);
    ASSERT_NE(w, nullptr);
    TReestrCommands& c = *w->Commands;
    c.itemPacketDelDocClick();
    EXPECT_EQ(boxes.back(), "Режим предназначен для пакетного удаления документов. Не найдено отмеченных записей");
    w->Marks->MarkRecord(111);
    w->Marks->MarkRecord(112);
    answer = 1;
    // Trace: 112 was marked last and goes first, under the text 0 and 0. It is posted, so it is
    // not deleted, and 111 starts under 1 and 0. No text follows the last document, hence two
    // entries and not a third with 2 and 1.
    std::vector<std::string> waited;
    std::unique_ptr<TShopScreen> previous = SetShopScreen(std::make_unique<PacketDeletionWaitTexts>(waited));
    c.itemPacketDelDocClick();
    // Putting the old screen back also destroys the recording one, before the vector it refers to
    // goes out of scope.
    SetShopScreen(std::move(previous));
    // The wait window counts the documents as they go, the last marked first.
    EXPECT_EQ(waited, (std::vector<std::string>{"Удаление документов. Обработано: 0 Удалено: 0",
                                                "Удаление документов. Обработано: 1 Удалено: 0"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE Id = 111").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Main WHERE Id = 112").asInt64(), 1);
    EXPECT_TRUE(w->Marks->IsMarked(112));
}

} // namespace
