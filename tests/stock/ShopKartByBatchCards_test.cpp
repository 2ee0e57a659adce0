// The batch card commands of the batch code panel's pick list: new card,
// copy, edit and delete through the batch card window, each behind its right
// of kind 314, and the delete refused while stock or documents refer to the
// card.

#include "stock/ShopKartByBatch.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "stock/LabelKartByBatch.h"
#include "stock/ShopLabelByBatchPanelCode.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx::ui;

namespace {

// Goods item 1 of a category whose batches carry a series (batch list 7),
// with the batch cards 10 and 11.
class BatchCardCommandsTest : public TradeCoreFixture {
protected:
    // The series column and its description are made once for the suite. The goods item leads to
    // its category, the category to batch list 7, and the field description carries the same 7,
    // which is how the card window comes to have a series field.
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        for (const char* sql :
             {"ALTER TABLE LabelByBatch ADD Seria VARCHAR(20)",
              "INSERT INTO BatchList (Id, Name, FieldName) VALUES (7, 'Серии', 'Seria')",
              "INSERT INTO LabelCategory (Id, Name, IdBatchList) VALUES (1, 'Лекарства', 7)",
              "INSERT INTO Label (Id, Code, FullName, Status, IdCategory) VALUES (1, '100', 'Аспирин', 0, 1)",
              "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
              "Nomer, ShowInReestr, Status) VALUES (1, 'LABELBYBATCH', 7, 'SERIA', 'Серия', 0, '20', 1, 1, 0)"})
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The cards of every test as they were made.
        for (const char* sql : {"DELETE FROM DocByBatch", "DELETE FROM KartByBatch", "DELETE FROM DocAction",
                                "DELETE FROM LabelByBatch",
                                "INSERT INTO LabelByBatch (Id, IdLabel, Seria) VALUES (10, 1, 'А-1')",
                                "INSERT INTO LabelByBatch (Id, IdLabel, Seria) VALUES (11, 1, 'А-2')"})
            exec(sql);
        MainShop = shop.get();
        app().reset();
        form = app().createForm<Form>("frmDocRow");
        panel = form->add<TShopLabelByBatchPanelCode>("pcBatch");
        panel->setBounds(0, 0, 300, 24);
        panel->PrepareQueries();
        panel->SetIdLabel(1, 1);
    }
    void TearDown() override {
        // The windows go first, while MainShop is still set; the pointer is then cleared because
        // the shop belongs to the fixture.
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // The series typed into the batch card window, then OK.
    static void typeSeries(const std::string& series) {
        // The script runs after this function has returned, so the series is captured by value.
        app().responder().whenShown("frmLabelKartByBatch").action([series](Form& f) {
            auto& card = dynamic_cast<TfrmLabelKartByBatch&>(f);
            Control* edit = card.Controls ? card.Controls->FieldControls.ControlOf("SERIA") : nullptr;
            // A failed ASSERT leaves only the script, so OK is not pressed on a window without the
            // series field.
            ASSERT_NE(edit, nullptr);
            if (!series.empty()) edit->setText(series);
            card.BtnOkClick();
        });
    }
    // Opens the pick list, stands on the card's row and presses a button.
    void press(TNavigateBtn1 button, int onCard = 0) {
        // Button and card number are copied into the script. The card window opens inside this
        // script, from BtnClick, so a test that expects it calls typeSeries before press.
        app().responder().whenShown("TcsFormSpr").action([&, button, onCard](Form&) {
            TFormSprList* list = panel->ListForm();
            qx::db::DataSet* ds = list->DataSource.dataSet();
            if (!ds->active()) ds->open();
            if (onCard > 0) {
                ASSERT_TRUE(ds->locate("ID", qx::db::Value(onCard)));
            }
            // BtnClick is called directly, without the mouse, so the button's visibility is
            // checked separately.
            ASSERT_TRUE(list->Navigator->VisibleButtons() & NavBit(button));
            list->Navigator->BtnClick(button);
            // The rows are read from the list's own data set after the command, without reopening
            // it here, so they show whether the list itself took up the change.
            rows.clear();
            for (ds->first(); !ds->eof(); ds->next())
                rows.push_back(ds->fieldByName("SERIA").isNull() ? "" : ds->fieldByName("SERIA").asString());
        }).result(mr::Cancel);
        // Opens the list and runs the script above; the rows are read by the tests once this
        // returns.
        panel->OnButtonClick();
    }
    std::string series(int id) {
        const qx::db::Value v = value("SELECT Seria FROM LabelByBatch WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
        return v.isNull() ? "" : v.asString();
    }
    int64_t cards() { return value("SELECT COUNT(*) FROM LabelByBatch WHERE IdLabel = 1").asInt64(); }
    // Cards 10 and 11 come from SetUp, so any other card was made by the command. The tests first
    // assert a count of 3, which leaves exactly one such card.
    int newestCard() { return int(value("SELECT MAX(Id) FROM LabelByBatch WHERE Id NOT IN (10, 11)").asInt64()); }

    Form* form = nullptr;
    TShopLabelByBatchPanelCode* panel = nullptr;
    std::vector<std::string> rows;  // the list's series after the command
};

TEST_F(BatchCardCommandsTest, ANewCardIsMadeForTheItemAndJoinsTheList) {
    // The rights text lists the granted numbers after the kind, each between commas. In these
    // tests 2 covers both new card and copy, 1 covers edit and 3 covers delete.
    user.Rights.SetText("314=,2,");
    typeSeries("В-1");
    press(nbInsert1);
    ASSERT_EQ(cards(), 3);
    const int id = newestCard();
    EXPECT_EQ(series(id), "В-1");
    EXPECT_EQ(value("SELECT IdLabel FROM LabelByBatch WHERE Id = :Id", {{"Id", qx::db::Value(id)}}).asInt64(), 1);
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "В-1"), rows.end());
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE TableName = 'LABELBYBATCH' AND IdAction = 2 AND IdDoc = :Id",
                    {{"Id", qx::db::Value(id)}})
                  .asInt64(),
              1);
}

TEST_F(BatchCardCommandsTest, ACopyStartsFromTheRowsCardAndIsLoggedAsCopied) {
    user.Rights.SetText("314=,2,");
    // An empty series leaves the field untouched, so the value checked below can only have come
    // from card 11.
    typeSeries("");  // the copy's values as they came
    press(nbCopy1, 11);
    ASSERT_EQ(cards(), 3);
    const int id = newestCard();
    EXPECT_EQ(series(id), "А-2");
    EXPECT_EQ(series(11), "А-2");
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(value("SELECT Prim FROM DocAction WHERE TableName = 'LABELBYBATCH' AND IdDoc = :Id",
                    {{"Id", qx::db::Value(id)}})
                  .asString(),
              "Запись скопирована");
}

TEST_F(BatchCardCommandsTest, AnEditIsStoredAndShownInTheRow) {
    user.Rights.SetText("314=,1,");
    typeSeries("А-2 исправлена");
    press(nbEdit1, 11);
    EXPECT_EQ(series(11), "А-2 исправлена");
    // Still two cards: the edit changed card 11 in place.
    EXPECT_EQ(cards(), 2);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "А-2 исправлена"), rows.end());
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE TableName = 'LABELBYBATCH' AND IdAction = 1 AND IdDoc = 11")
                  .asInt64(),
              1);
}

// Each command asks its own right: without it the user is told and no
// window opens.
TEST_F(BatchCardCommandsTest, EachCommandNeedsItsRight) {
    struct Case {
        const char* rights;
        TNavigateBtn1 button;
    };
    // Each case grants the two other rights and withholds the needed one, so a command that asked
    // for the wrong number would get through and fail the test.
    for (const Case& c : {Case{"314=,1,3,", nbInsert1}, Case{"314=,1,3,", nbCopy1}, Case{"314=,2,3,", nbEdit1},
                          Case{"314=,1,2,", nbDelete1}}) {
        SCOPED_TRACE(c.rights);
        user.Rights.SetText(c.rights);
        boxes.clear();
        press(c.button, 10);
        EXPECT_EQ(boxes, (std::vector<std::string>{"Уточните свои права у администратора"}));
        // The list's script has been used up, so the list did open and the refusal came from the
        // command itself.
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
        EXPECT_EQ(cards(), 2);
        EXPECT_EQ(series(10), "А-1");
    }
}

TEST_F(BatchCardCommandsTest, ADeleteIsRefusedWhileStockOrDocumentsReferToTheCard) {
    user.Rights.SetText("314=,3,");
    struct Case {
        const char* linked;
        const char* message;
        bool deleted;
    };
    // The cases build on each other and their order matters. A stock of 4 refuses the deletion;
    // the stock is then set to 0 but its row stays; a document row refuses it again; with that row
    // removed, the card can go.
    for (const Case& c :
         {Case{"INSERT INTO KartByBatch (Id, IdLabelByBatch, IdSection, IdLabel, Kol0, KolTek) VALUES (1, 10, 5, 1, 0, 4)",
               "Нельзя удалить карточку ТМЦ. Имеются связянные записи в картотеке.", false},
          Case{"UPDATE KartByBatch SET KolTek = 0 WHERE Id = 1", "", false},
          Case{"INSERT INTO DocByBatch (Id, IdDoc, IdLabel, IdLabelByBatch, Kol) VALUES (1, 3, 1, 10, 2)",
               "Нельзя удалить карточку ТМЦ. Имеются связянные записи в документах движения.", false},
          Case{"DELETE FROM DocByBatch", "", true}}) {
        SCOPED_TRACE(c.linked);
        exec(c.linked);
        // A case with neither message nor deletion only prepares the data for the next one.
        if (!*c.message && !c.deleted) continue;
        boxes.clear();
        press(nbDelete1, 10);
        EXPECT_EQ(value("SELECT COUNT(*) FROM LabelByBatch WHERE Id = 10").asInt64(), c.deleted ? 0 : 1);
        if (c.deleted) {
            // Confirmed, and gone with its empty stock row.
            EXPECT_EQ(boxes, (std::vector<std::string>{"Удалить сведения о ТМЦ ?"}));
            EXPECT_EQ(value("SELECT COUNT(*) FROM KartByBatch WHERE IdLabelByBatch = 10").asInt64(), 0);
            EXPECT_EQ(rows, (std::vector<std::string>{"А-2"}));
            EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE TableName = 'LABELBYBATCH' AND IdAction = 3 AND "
                            "IdDoc = 10")
                          .asInt64(),
                      1);
        } else {
            // The refusal is the only box, so the question is not asked when the card is already
            // in use.
            EXPECT_EQ(boxes, (std::vector<std::string>{c.message}));
            EXPECT_EQ(rows.size(), 2u);
        }
    }
    // A card another workstation deleted meanwhile.
    TShopKartByBatch batches;
    boxes.clear();
    // Card 10 was deleted by the last case above. The call must notice the missing record, say so
    // and return false.
    EXPECT_FALSE(batches.DeleteBatchCardById(10, false));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Запись уже удалена"}));
}

// While the deletion asks "Удалить сведения о ТМЦ ?", a draft on another
// workstation picks the batch: the card stays for the draft to point at.
TEST_F(BatchCardCommandsTest, ABatchPickedElsewhereWhileItsDeletionAskedKeepsItsCard) {
    user.Rights.SetText("314=,3,");
    // A second attachment has its own transactions, so its commit takes effect independently of
    // the deletion under way.
    qx::db::Attachment other = db->attachAnother();
    std::vector<std::string> texts;
    const MessageHandler outer = SetMessageHandler([&](const MessageRequest& r) {
        texts.push_back(r.text);
        if (r.text == "Удалить сведения о ТМЦ ?") {
            // The document row is committed before the handler answers 1, which places it exactly
            // between the question and the deletion.
            qx::db::Transaction tx(other);
            other.executeImmediate(tx, "INSERT INTO DocByBatch (Id, IdDoc, IdLabel, IdLabelByBatch, Kol) "
                                       "VALUES (1, 3, 1, 10, 2)");
            tx.commit();
        }
        return 1;
    });
    TShopKartByBatch batches;
    // The card was free when the question was asked, so a check made only beforehand would let it
    // be deleted. The refusal following the question in the recorded texts shows that the
    // references are checked again after the answer.
    EXPECT_FALSE(batches.DeleteBatchCardById(10, true));
    // The handler refers to the local list of texts, so it is replaced before the test ends.
    SetMessageHandler(outer);
    EXPECT_EQ(texts, (std::vector<std::string>{"Удалить сведения о ТМЦ ?",
                                               "Нельзя удалить карточку ТМЦ. Имеются связянные записи в документах "
                                               "движения."}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM LabelByBatch WHERE Id = 10").asInt64(), 1);
}

} // namespace
