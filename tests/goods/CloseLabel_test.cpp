/*
 * Runs the closing of goods against a seeded database, first by direct calls and at the end
 * through its dialog. An open item closes when it has no stock, no opening stock and no document
 * dated on or after the closing date; it then gets status -1 and loses its cards. The function
 * calls back with the item's id before closing it, and the tests use that moment to throw, to
 * write from a second connection or to look at the progress window.
 */
#include "goods/CloseLabel.h"

#include "GoodsFixture.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/HelpContext.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/csMaskEdit.h"

#include <stdexcept>

namespace {

class CloseLabelTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        exec("DELETE FROM Label");
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        // Rows that point at others go first: Doc names a header and an item, Kart names an item.
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM Kart");
        exec("DELETE FROM Label");
        // The status is spliced into the SQL as text, so "NULL" stores a real null; the quantities
        // are bound as parameters.
        struct Item {
            int id;
            const char* status;
            double kolTek, kol0;
            const char* moved;  // date of a document with the item, or none
        };
        // The comments assume the closing date 01.03.2024 that the tests pass. The first five
        // items are open, with status 0 or null, and make up the count of checked ones; 303 and
        // 304 are the two that close.
        const Item items[] = {
            {300, "0", 1, 0, nullptr},         // stock
            {301, "NULL", 0, 5, nullptr},      // opening stock only
            {302, "0", 0, 0, "01.03.2024"},    // moved on the date
            {303, "0", 0, 0, "28.02.2024"},    // moved before: closes
            {304, "NULL", 0, 0, nullptr},      // neither: closes
            {305, "-1", 0, 0, nullptr},        // closed already
            {306, "1", 0, 0, nullptr},         // not an open item
        };
        int doc = 1;
        for (const Item& i : items) {
            exec("INSERT INTO Label (Id, Code, FullName, Status) VALUES (:Id, :Id, 'Товар', " + std::string(i.status) + ")",
                 {{"Id", i.id}});
            exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek, Kol0) VALUES (:Id, :Id, 10, :T, :Z)",
                 {{"Id", i.id}, {"T", i.kolTek}, {"Z", i.kol0}});
            // The counter serves as id of both the header and its row: 302 gets document 1, 303
            // gets document 2.
            if (i.moved) {
                exec("INSERT INTO Main (Id, DateDoc, Status) VALUES (:D, '" + std::string(i.moved) + "', 1)", {{"D", doc}});
                exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (:D, :D, :L, 1)", {{"D", doc}, {"L", i.id}});
                ++doc;
            }
        }
        // A header without rows after the date: its empty goods id must not stall the walk.
        exec("INSERT INTO Main (Id, DateDoc, Status) VALUES (100, '05.03.2024', 0)");
    }
    // A null status reads as 0, so items stored either way compare as open.
    int status(int Id) {
        const qx::db::Value v = value("SELECT Status FROM Label WHERE Id = :Id", {{"Id", Id}});
        return v.isNull() ? 0 : int(v.asInt64());
    }
};

TEST_F(CloseLabelTest, ClosesOnlyItemsWithoutStockOrMovementSinceTheDate) {
    TCloseLabelResult r;
    std::string error;
    ASSERT_TRUE(CloseLabels(*shop, TDateTime::fromDate(2024, 3, 1), r, error)) << error;
    EXPECT_EQ(r.Checked, 5);
    EXPECT_EQ(r.Closed, 2);
    const std::pair<int, int> expected[] = {{300, 0}, {301, 0}, {302, 0}, {303, -1}, {304, -1}, {305, -1}, {306, 1}};
    for (const auto& [id, s] : expected) EXPECT_EQ(status(id), s) << id;
    EXPECT_EQ(value("SELECT COUNT(*) FROM Kart WHERE IdLabel IN (303, 304)").asInt64(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Kart WHERE IdLabel IN (300, 301, 302)").asInt64(), 3);
}

TEST_F(CloseLabelTest, AnErrorDuringClosingRollsEverythingBack) {
    TCloseLabelResult r;
    std::string error;
    // 303 comes before 304, so it has already been handled when the exception is thrown. The
    // exception does not leave CloseLabels: its text arrives in error and the result is false.
    EXPECT_FALSE(CloseLabels(*shop, TDateTime::fromDate(2024, 3, 1), r, error, [](int id) {
        if (id == 304) throw std::runtime_error("сбой");
    }));
    EXPECT_EQ(error, "сбой");
    // Status and card of 303 are both back, so the run keeps nothing of the items it handled
    // before the failure.
    EXPECT_EQ(status(303), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Kart WHERE IdLabel = 303").asInt64(), 1);
}

// While the run walks its lists, another workstation posts a receipt of
// 303 and writes a document of 304 dated after the closing date: both stay
// open with their cards, and only what was closed is counted.
TEST_F(CloseLabelTest, AnItemReceivedOrMovedElsewhereDuringTheRunStaysOpen) {
    // A connection of its own lets these writes commit while the run is still under way.
    qx::db::Attachment other = db->attachAnother();
    // All statements go in one transaction, committed before the callback returns, so the run goes
    // on with the new rows already visible to others.
    auto otherWrites = [&](const std::vector<std::string>& Sql) {
        qx::db::Transaction t(other);
        for (const std::string& s : Sql) qx::db::Statement(other, s).execute(t);
        t.commit();
    };
    TCloseLabelResult r;
    std::string error;
    ASSERT_TRUE(CloseLabels(*shop, TDateTime::fromDate(2024, 3, 1), r, error, [&](int Id) {
        // The receipt is dated 20.02.2024, before the closing date, so only the new stock of 2 can
        // keep 303 open.
        if (Id == 303)
            otherWrites({"INSERT INTO Main (Id, DateDoc, Status) VALUES (50, '20.02.2024', 1)",
                         "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (50, 50, 303, 2)",
                         "UPDATE Kart SET KolTek = 2 WHERE IdLabel = 303"});
        // Here it is the other way round: 304 gets no stock, and the document of 04.03.2024 alone
        // keeps it open, although its header has status 0.
        if (Id == 304)
            otherWrites({"INSERT INTO Main (Id, DateDoc, Status) VALUES (51, '04.03.2024', 0)",
                         "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (51, 51, 304, 1)"});
    })) << error;
    // Both items were candidates when the lists were made, so they still count as checked.
    EXPECT_EQ(r.Checked, 5);
    EXPECT_EQ(r.Closed, 0);
    EXPECT_EQ(status(303), 0);
    EXPECT_EQ(status(304), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Kart WHERE IdLabel IN (303, 304)").asInt64(), 2);
}

TEST_F(CloseLabelTest, NoCandidatesGiveZeroCounts) {
    // With every item closed the run has nothing to walk; that is a success with zero counts, not
    // an error.
    exec("UPDATE Label SET Status = -1");
    TCloseLabelResult r;
    std::string error;
    ASSERT_TRUE(CloseLabels(*shop, TDateTime::fromDate(2024, 3, 1), r, error)) << error;
    EXPECT_EQ(r.Checked, 0);
    EXPECT_EQ(r.Closed, 0);
}

// From the menu: the dialog counts the goods through its progress window,
// tells the result and shows the protocol of the run.
TEST_F(CloseLabelTest, TheDialogCountsTheGoodsInItsProgressWindowAndShowsTheProtocol) {
    using namespace qx::ui;
    qx::test::TempDir logs;
    shop->LogDir = logs.path().string() + "/";
    // The menu opens the dialog for the program's shop: the protocol goes to its log folder.
    TShop* const programShop = MainShop;
    // A borrowed pointer: the fixture goes on owning the shop, and the former value is put back
    // after the dialog.
    MainShop = &*shop;
    std::vector<std::string> boxes, memos, progress;
    // The handler writes into locals of this test, so the former one must be back before they go
    // out of scope.
    const MessageHandler beforeBoxes = SetMessageHandler([&](const MessageRequest& m) {
        boxes.push_back(m.text);
        return 1;
    });
    app().responder().whenShown("frmCloseLabel").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmCloseLabel&>(f);
        EXPECT_EQ(helpContext(d), 311);
        // rfind from position 0 compares only the beginning, so this checks the folder and the
        // name's prefix.
        EXPECT_EQ(d.ProtocolFile.rfind(shop->LogDir + "CloseLabel_", 0), 0u) << d.ProtocolFile;
        d.dtp->SetTextDate(Variant(TDateTime::fromDate(2024, 3, 1)));
        // Called for the two items about to close, while the bar's maximum is the 5 checked ones:
        // "303 Закрытие номенклатуры 5 Обработано". Of the message only the first word is kept.
        d.Probe = [&](int Id) {
            for (Form* w : app().forms())
                if (auto* p = dynamic_cast<TfrmProgress*>(w); p && p->visible())
                    progress.push_back(std::to_string(Id) + " " + p->caption() + " " + std::to_string(p->ProgressBar->max()) +
                                       " " + p->lblMsg->caption().substr(0, p->lblMsg->caption().find(' ')));
        };
        d.BtnOk1->click();
        // The form stays modal after the run; without a result ShowCloseLabel would not return.
        f.setModalResult(mr::Cancel);
    });
    app().responder().whenShown("TfrmInfoMemo").action([&](Form& f) {
        memos.push_back(f.caption());
        f.setModalResult(mr::Ok);
    });
    ShowCloseLabel();
    MainShop = programShop;
    SetMessageHandler(beforeBoxes);
    EXPECT_EQ(progress, (std::vector<std::string>{"303 Закрытие номенклатуры 5 Обработано",
                                                  "304 Закрытие номенклатуры 5 Обработано"}));
    // The progress window must be gone once the run is over.
    for (Form* f : app().forms()) EXPECT_EQ(dynamic_cast<TfrmProgress*>(f), nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"Обработка закончена.\rПроверено записей: 5\rЗакрыто карточек: 2"});
    EXPECT_EQ(memos, std::vector<std::string>{"Закрытие номенклатуры"});
    EXPECT_EQ(status(303), -1);
}

}  // namespace
