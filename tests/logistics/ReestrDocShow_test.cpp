// Picking documents: the search card and the list of documents answered as a
// person would, for the document service and for the goods filter.

#include "logistics/ReestrDocShow.h"

#include "core/data/SelectRows.h"
#include "documents/DocumentsFixture.h"
#include "documents/ReestrDocShowKart.h"
#include "goods/GoodsHooks.h"
#include "goods/LabelKart.h"
#include "goods/ShopLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListControls.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/base/FormLayout.h"
#include "support/TempDir.h"
#include "ui/grids/csInsBDBGrid.h"

#include "core/data/CommonUtil.h"
#include "platform/value/Keys.h"
#include "ui/grids/DBToolBar.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx::ui;

namespace {

// Seeds the rows for the suite and scripts both windows before each test, so SelectDocIdList runs
// from the search card through the list without a person. The card's answer picks the incoming
// direction; the list's answer notes the ids it sees and marks them. A test that needs another
// course clears or replaces these answers before it calls the service.
class ReestrDocShowTest : public DocumentsFixture {
protected:
    // gtest calls this once per suite, so the rows are shared by its tests, and a test that adds
    // rows of its own has to remove them. DocumentListTest inherits the static and runs it for its
    // own suite.
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // Documents 1 and 3 are incoming and document 2 is outgoing, and their dates rise with
        // their ids. Each holds one item: 1 has label 41, 2 has 42, 3 has 43. Choosing incoming
        // documents therefore gives 1 and 3, and their goods 41 and 43.
        for (const char* sql : {
                 "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (3, 'Приход', '+', 0)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (8, 'Продажа', '-', 0)",
                 "INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove, Summa, Status, Prim) VALUES (1, '10.01.2025', '11', 3, '+', 10.25, 1, 'первый')",
                 "INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove, Summa, Status) VALUES (2, '20.01.2025', '12', 8, '-', 5, 0)",
                 "INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove, Summa, Status) VALUES (3, '20.02.2025', '13', 3, '+', 100.5, 2)",
                 "INSERT INTO LabelCategory (Id, Name, Status, FullNameFormula) VALUES (1, 'Чай', 0, 'Чай')",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory) VALUES (41, 'A', 'Чай 1', 'шт', 1)",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory) VALUES (42, 'B', 'Чай 2', 'шт', 1)",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory) VALUES (43, 'C', 'Чай 3', 'шт', 1)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (101, 1, 41, 1)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (102, 3, 43, 1)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (103, 2, 42, 1)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // The base goes first because it provides the shop that MainShop points to. The application is
    // reset before the answers are registered, as a reset afterwards would drop them.
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        app().reset();
        InstallSelectDocumentWindows();
        // Incoming documents only; in the list, every one shown is marked.
        app().responder().whenShown("frmReestrDocShowKart").action([](Form& f) {
            auto& card = dynamic_cast<TfrmReestrDocShowKart&>(f);
            // cmbVidDocChange narrows the kinds by the direction chosen, so the index has to be
            // set before it is called.
            card.cmbVidDoc->setItemIndex(1);
            card.cmbVidDocChange();
            card.BtnOk1Click();
        });
        app().responder().whenShown("frmReestrDocShow").action([this](Form& f) {
            auto& list = dynamic_cast<TfrmReestrDocShow&>(f);
            for (list.qMain.first(); !list.qMain.eof(); list.qMain.next())
                shown.push_back(int(list.qMain.fieldByName("ID").asInteger()));
            // Marking waits until the walk has ended and goes by id, so it neither depends on the
            // grid's current row nor disturbs the loop over the query.
            for (int id : shown) list.grd->InsertRecord()->MarkRecord(id);
            list.setModalResult(mr::Ok);
        });
    }
    // Windows go first, while the shop and the hooks still exist. The hooks and MainShop are
    // globals that outlive the fixture, so they are cleared before the base takes down what they
    // lead to.
    void TearDown() override {
        app().reset();
        SetSelectDocIdWindows(nullptr);
        GoodsHooks().SelectDocuments = nullptr;
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // Ids in the order the list showed them. Every opening of the list appends, and gtest builds a
    // new fixture object for each test, so it starts empty.
    std::vector<int> shown;
};

TEST_F(ReestrDocShowTest, TheCardAndTheListGiveTheMarkedDocuments) {
    bool redKol = false, recalc = false;
    std::string ids;
    // Document 2 is outgoing and is stopped by the card, so the list offers 1 and 3. The marks
    // come back as one text joined by commas, without spaces.
    ASSERT_TRUE(doc().SelectDocIdList("", false, redKol, false, recalc, ids));
    EXPECT_EQ(shown, (std::vector<int>{1, 3}));  // by date
    EXPECT_EQ(ids, "1,3");

    app().responder().whenShown("frmReestrDocShowKart").result(mr::Cancel);
    EXPECT_FALSE(doc().SelectDocIdList("", false, redKol, false, recalc, ids));
    // The string still held "1,3" from the first call, so this proves that a cancelled search
    // empties the result and does not leave the former choice in it.
    EXPECT_TRUE(ids.empty());
}

// The profile the card's entries are kept in.
class CardLayoutUser : public TLayoutUser {
public:
    explicit CardLayoutUser(std::string Path) : path_(std::move(Path)) {}
    int LayoutUserId() const override { return 5; }
    std::string LayoutProfilePath() const override { return path_; }

private:
    std::string path_;
};

// Runs two searches in a row: the first changes the direction back and forth and enters a number,
// the second only looks at what the card opens with.
TEST_F(ReestrDocShowTest, TheCardNarrowsTheKindsByDirectionAndRemembersItsEntries) {
    qx::test::TempDir dir;
    CardLayoutUser user(dir.path().string());
    // The global keeps a bare pointer to a local object, so the last line of the test has to set
    // it back to null before user is destroyed.
    FormLayoutDefaultUser = &user;
    // Removes the answers from SetUp, whose card would press OK without the steps checked here.
    app().responder().clear();
    // Reads the keys behind the entries, which are Moves ids, and not the captions shown.
    auto offered = [](const TfrmReestrDocShowKart& c) {
        std::vector<int> k;
        for (const Variant& v : c.cmbMoves->keys()) k.push_back(int(v.asIntOr()));
        return k;
    };
    // Notes the rows and then cancels the list, which is why the result of the first call is not
    // checked. The entries are still expected in the next search, so keeping them does not depend
    // on a choice made in the list.
    auto list = [this] {
        app().responder().whenShown("frmReestrDocShow").action([this](Form& f) {
            auto& l = dynamic_cast<TfrmReestrDocShow&>(f);
            for (l.qMain.first(); !l.qMain.eof(); l.qMain.next()) shown.push_back(int(l.qMain.fieldByName("ID").asInteger()));
        }).result(mr::Cancel);
    };
    app().responder().whenShown("frmReestrDocShowKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmReestrDocShowKart&>(f);
        EXPECT_EQ(offered(card), (std::vector<int>{3, 8}));
        card.cmbVidDoc->setItemIndex(1);
        card.cmbVidDocChange();
        // Kind 8 has the sign '-' and drops out once the incoming direction is chosen.
        EXPECT_EQ(offered(card), std::vector<int>{3});
        // The empty direction keeps the kinds of the last one chosen.
        card.cmbVidDoc->setItemIndex(0);
        card.cmbVidDocChange();
        EXPECT_EQ(offered(card), std::vector<int>{3});
        card.cmbVidDoc->setItemIndex(1);
        // Both incoming documents would pass by direction; the number 13 leaves document 3 alone.
        card.edtNDoc->setText("13");
        card.BtnOk1Click();
    });
    list();
    bool redKol = false, recalc = false;
    std::string ids;
    doc().SelectDocIdList("", false, redKol, false, recalc, ids);
    EXPECT_EQ(shown, std::vector<int>{3});
    // The next search starts from the entries of this one.
    app().responder().whenShown("frmReestrDocShowKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmReestrDocShowKart&>(f);
        EXPECT_EQ(card.edtNDoc->text(), "13");
        EXPECT_EQ(card.cmbVidDoc->text(), "+");
        // Here cmbVidDocChange is not called by the test, so the card itself has to narrow the
        // kinds when it restores the direction.
        EXPECT_EQ(offered(card), std::vector<int>{3});
    }).result(mr::Cancel);
    EXPECT_FALSE(doc().SelectDocIdList("", false, redKol, false, recalc, ids));
    FormLayoutDefaultUser = nullptr;
}

// The button on the goods filter opens the same card and list, answered as SetUp arranged:
// incoming documents 1 and 3 are marked, and the filter turns them into a condition on their
// goods.
TEST_F(ReestrDocShowTest, TheGoodsFilterTakesTheGoodsOfTheChosenDocuments) {
    TShopLabel goods(MainConnectionName);
    goods.Shop = shop.get();
    goods.Init();
    // The shop borrows this local object, so the pointer is taken back at the end of the test.
    shop->ShopLabel = &goods;
    app().responder().whenShown("frmLabelKartFilter").action([](Form& f) {
        auto& card = dynamic_cast<TfrmLabelKart&>(f);
        // ASSERT inside an answer leaves the lambda alone; the test itself goes on after the
        // dialog.
        ASSERT_TRUE(card.btnSelectDocsForFiltr);
        EXPECT_EQ(card.btnSelectDocsForFiltr->caption(), "Ассортимент из накладных");
        // Both document windows open and close within this click, so the count can be read on the
        // next line.
        card.btnSelectDocsForFiltr->click();
        EXPECT_EQ(card.lblSelectedDocs->caption(), "Выбрано: 2");
        card.BtnOkClick();
    });
    TSqlCondition condition;
    std::string description;
    ASSERT_TRUE(ShowLabelFilterDialog(condition, description, "", "", ""));
    EXPECT_NE(description.find("ТМЦ из выбранных накладных"), std::string::npos) << description;
    std::vector<int64_t> ids;
    // The condition's text names the goods table by the alias L, so the query has to use that
    // alias and pass the condition's parameters along with it.
    for (const auto& r : SelectRows(MainConnectionName, "SELECT L.Id FROM Label L WHERE " + condition.Text + " ORDER BY L.Id",
                                    condition.Params)
                             .Rows)
        ids.push_back(r[0].asInt64());
    // Label 42 appears just in the outgoing document 2, so it stays out.
    EXPECT_EQ(ids, (std::vector<int64_t>{41, 43}));
    shop->ShopLabel = nullptr;
}

// The list alone, as the planner's order choice shows it.
class DocumentListTest : public ReestrDocShowTest {
protected:
    // Drops the scripted answers of the base, which would mark every row and close the list by
    // themselves; here Act decides.
    void SetUp() override {
        ReestrDocShowTest::SetUp();
        app().reset();
    }
    // Shown with the caller's condition; Act runs while it is open.
    std::vector<int> show(const std::function<void(TfrmReestrDocShow&)>& Act, TSqlCondition Filter = {},
                          std::vector<std::pair<std::string, std::string>> Params = {}, std::string Fields = {}) {
        std::vector<int> ids;
        auto* list = app().createForm<TfrmReestrDocShow>("frmReestrDocShow");
        // The condition, parameters and fields are handed over before showModal, because Act
        // already runs on the open window.
        list->Filter = std::move(Filter);
        list->Params = std::move(Params);
        list->ReestrFields = std::move(Fields);
        // Capturing Act by reference works because showModal returns before this helper does.
        app().responder().whenShown("frmReestrDocShow").action([&](Form& f) { Act(dynamic_cast<TfrmReestrDocShow&>(f)); });
        // An empty result means the window closed with something other than OK, or with nothing
        // chosen. The ids are read before free() gives up the window.
        if (list->showModal() == mr::Ok) ids = list->MarkedIds();
        list->free();
        return ids;
    }
    // Leaves the query at its end, so a caller that needs a certain row has to locate it
    // afterwards.
    static std::vector<int> rows(TfrmReestrDocShow& L) {
        std::vector<int> out;
        for (L.qMain.first(); !L.qMain.eof(); L.qMain.next()) out.push_back(int(L.qMain.fieldByName("ID").asInteger()));
        return out;
    }
};

TEST_F(DocumentListTest, TheConditionAndItsDateParametersChooseTheRows) {
    // The text dates run from 15.01 to 20.02.2025: document 1 of 10.01 falls out, and document 3,
    // dated on the upper bound itself, stays because the bound is inclusive. The last case carries
    // its value inside the condition, and '-' fits document 2 alone.
    struct Case {
        const char* what;
        TSqlCondition filter;
        std::vector<std::pair<std::string, std::string>> params;
        std::vector<int> rows;
    } cases[] = {
        {"no condition", {}, {}, {1, 2, 3}},
        {"dates given as text", {"Main.DateDoc >= :Dat1 AND Main.DateDoc <= :DAT2", {}}, {{"Dat1", "15.01.2025"}, {"DAT2", "20.02.2025"}}, {2, 3}},
        {"a bound value", {"Main.TypeMove = :Sign", {{"Sign", qx::db::Value("-")}}}, {}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled from inside the window, since show() returns marked ids and this window is
        // cancelled.
        std::vector<int> seen;
        show([&](TfrmReestrDocShow& L) {
            seen = rows(L);
            // The text is compared literally, including the two spaces after BY.
            EXPECT_NE(L.qMain.SqlText().find("ORDER BY  Main.DateDoc"), std::string::npos);
            L.setModalResult(mr::Cancel);
        }, c.filter, c.params);
        EXPECT_EQ(seen, c.rows);
    }
}

// Checks the SQL text without opening a window. A field with a table prefix gets an alias with the
// dot turned into an underscore, while the plain PRIM needs none. The outer join keeps documents
// that have no row in the joined table.
TEST_F(DocumentListTest, AUserFieldOfAJoinedTableIsSelectedUnderItsAlias) {
    TReestrDocShowQuery q;
    q.Fields = {"MAIN_ADDINFO.N_DOC", "PRIM"};
    q.JoinedTables = {"MAIN_ADDINFO"};
    const std::string sql = q.Sql();
    EXPECT_NE(sql.find(", MAIN_ADDINFO.N_DOC AS MAIN_ADDINFO_N_DOC"), std::string::npos) << sql;
    EXPECT_NE(sql.find("LEFT OUTER JOIN MAIN_ADDINFO ON MAIN_ADDINFO.Id=Main.Id"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("PRIM AS"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("WHERE"), std::string::npos) << sql;
}

TEST_F(DocumentListTest, TheRegisterFieldsGiveTheirColumnsAndTheStatusShowsAsText) {
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, FieldNote, WidthInReestr, "
                            "ShowInReestr, FieldType, Status, Nomer) VALUES (9901, 77, 'MAIN', 'PRIM', 'Примечание', 150, 1, 0, 0, 1)"));
    // The field is defined for register 77, so 78 has to open without the column; this shows the
    // column comes from the definition and not from the list's own set.
    for (const auto& [fields, shown] : {std::pair<std::string, bool>{"77", true}, {"78", false}}) {
        SCOPED_TRACE(fields);
        show([&](TfrmReestrDocShow& L) {
            GridColumn* c = L.grd->columnByField("PRIM");
            EXPECT_EQ(c != nullptr, shown);
            if (c) {
                EXPECT_EQ(c->title(), "Примечание");
                EXPECT_EQ(c->width(), 150);
            }
            // Document 2 has status 0 and document 3 status 2; text() gives the words shown in the
            // grid in place of these numbers.
            ASSERT_TRUE(L.qMain.locate("Id", qx::db::Value(2)));
            EXPECT_EQ(L.qMain.fieldByName("STATUS").text(), "Черновик");
            ASSERT_TRUE(L.qMain.locate("Id", qx::db::Value(3)));
            EXPECT_EQ(L.qMain.fieldByName("STATUS").text(), "Закрыт");
            L.setModalResult(mr::Cancel);
        }, {}, {}, fields);
    }
    // The database outlives the test, so the definition is removed again.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM DefineSprFields WHERE Id = 9901"));
}

// A register field of printed marks shows as the printed picture.
TEST_F(DocumentListTest, APrintedMarkFieldIsAnIconColumn) {
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "INSERT INTO DefineSprFields (Id, IdTypeSpr, TableName, FieldName, FieldNote, WidthInReestr, "
                            "ShowInReestr, FieldType, Status, Nomer) VALUES (9902, 79, 'MAIN', 'WASPRINTED', 'Печать', 20, "
                            "1, 2, 0, 1)"));
    show([&](TfrmReestrDocShow& L) {
        // The cast gives null for a missing column as well as for a column of another class, so
        // one check covers both.
        auto* c = dynamic_cast<TcsColumn*>(L.grd->columnByField("WASPRINTED"));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetImageIndex(), 8);
        ASSERT_EQ(c->imageItems().size(), 1u);
        EXPECT_EQ(c->imageItems()[0].value, "1");
        // An ordinary column keeps -1, so the picture belongs to the register field and not to the
        // grid as a whole.
        EXPECT_EQ(dynamic_cast<TcsColumn*>(L.grd->columnByField("NDoc"))->GetImageIndex(), -1);
        L.setModalResult(mr::Cancel);
    }, {}, {}, "79");
    ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM DefineSprFields WHERE Id = 9902"));
}

TEST_F(DocumentListTest, MarkingAddsTheSumAndUnmarkingTakesItBack) {
    const std::vector<int> ids = show([](TfrmReestrDocShow& L) {
        TqxInsertRecord* marks = L.grd->InsertRecord();
        ASSERT_TRUE(L.qMain.locate("Id", qx::db::Value(1)));
        // The grid takes the focus so that Space reaches it and marks the current row, document 1.
        L.grd->setFocus();
        L.pressKey(vk::Space);
        EXPECT_EQ(L.MarkedSumma, Currency::fromDouble(10.25));
        EXPECT_TRUE(L.pnlInsDoc->visible());
        EXPECT_EQ(L.lblInsCount->caption(), "1");
        // Marked by id while the cursor was placed on another document: the amount has to come
        // from document 3, giving 10.25 + 100.5 = 110.75.
        marks->MarkRecord(3);
        EXPECT_EQ(L.MarkedSumma, Currency::fromDouble(110.75));
        EXPECT_EQ(L.lblInsSumma->caption(), FormatMoneyOrEmpty(Currency::fromDouble(110.75)));
        marks->UnmarkRecord(3);
        EXPECT_EQ(L.MarkedSumma, Currency::fromDouble(10.25));
        marks->UnmarkRecord(1);
        // Currency returns to exactly zero after 10.25 is taken off, and the panel hides with the
        // last mark.
        EXPECT_EQ(L.MarkedSumma, Currency{});
        EXPECT_FALSE(L.pnlInsDoc->visible());
        marks->MarkRecord(3);
        L.grdDblClick();
    });
    // With marks the current row does not count.
    EXPECT_EQ(ids, (std::vector<int>{3}));
}

TEST_F(DocumentListTest, ADoubleClickWithoutMarksTakesTheCurrentDocumentAndExitTakesNothing) {
    EXPECT_EQ(show([](TfrmReestrDocShow& L) {
                  ASSERT_TRUE(L.qMain.locate("Id", qx::db::Value(2)));
                  // With no marks MarkedIds falls back to the current row. The click goes through
                  // the grid here, while the test above calls the form's handler directly.
                  L.grd->dblClick();
              }),
              (std::vector<int>{2}));
    EXPECT_TRUE(show([](TfrmReestrDocShow& L) { L.nav->Buttons(nbExit1)->click(); }).empty());
}

} // namespace
