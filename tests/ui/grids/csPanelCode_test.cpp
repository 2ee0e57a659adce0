#include "ui/grids/csPanelCode.h"

#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"

#include "core/data/CommonSql.h"
#include "core/data/StrProc.h"
#include "core/data/Schema.h"
#include "core/data/qxSqlConnection.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "references/ReferencesSchema.h"
#include "support/MainConnectionDatabase.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class PanelCodeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        base = new MainConnectionDatabase(
            {"INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status, Saldo0) VALUES (1, 1, '105', 'Молоко', 0, 3)",
             "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status, Saldo0) VALUES (2, 1, 'O''1', 'Хлеб', 0, 1)",
             "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status, Saldo0) VALUES (3, 1, '200', 'Масло', -1, 2)"},
            {schema::coreDataSchema(), schema::referencesSchema()});
    }
    static void TearDownTestSuite() { delete base; }
    void SetUp() override {
        app().reset();
        GlobalLikeSymbol = "%";
        GlobalUpperSearch = true;
        form = app().createForm<Form>("frmCard");
        panel = form->add<TcsPanelCode>("pcLabel");
        panel->setBounds(0, 0, 300, 24);
        panel->TableName = "CommonSpr";
        panel->SetFieldCode("Code");
        panel->SetFieldName("Name");
        panel->AfterUserSetCode = [this](Component*) { ++afterEvents; };
    }
    void TearDown() override { app().reset(); }

    static inline MainConnectionDatabase* base = nullptr;
    Form* form = nullptr;
    TcsPanelCode* panel = nullptr;
    int afterEvents = 0;
};

TEST_F(PanelCodeTest, ListStatementTakesTheOrderFieldAndABoundSearchText) {
    struct Case {
        const char* filter;
        const char* sort;
        const char* search;
        const char* sql;
        const char* param;  // "" when the statement has no search parameter
    } cases[] = {
        {"", "", "", "SELECT * FROM COMMONSPR\nORDER BY NAME", ""},
        {"Status >= 0", "", "мол%",
         "SELECT * FROM COMMONSPR\nWHERE ((Status >= 0) AND  Upper(NAME) LIKE CAST(:SearchText AS VARCHAR(250)))\n"
         "ORDER BY NAME",
         "МОЛ%"},
        // A non-string order field gives way to the name field.
        {"", "Saldo0", "м*ко", "SELECT * FROM COMMONSPR\nWHERE ( Upper(NAME) LIKE CAST(:SearchText AS VARCHAR(250)))\nORDER BY NAME",
         "М%КО"},
        // A search as long as the field is cut to its length - 1 and the like symbol.
        {"", "Code", "12345678901234567890", "SELECT * FROM COMMONSPR\nWHERE ( Upper(CODE) LIKE CAST(:SearchText AS VARCHAR(250)))\nORDER BY CODE",
         "1234567890123456789%"},
        {"", "Code", "O'1", "SELECT * FROM COMMONSPR\nWHERE ( Upper(CODE) LIKE CAST(:SearchText AS VARCHAR(250)))\nORDER BY CODE",
         "O'1"},
    };
    for (const Case& c : cases) {
        panel->SetFilterText(c.filter);
        panel->InitQuery(c.sort, c.search);
        ASSERT_NE(panel->ListQuery(), nullptr);
        EXPECT_EQ(panel->ListQuery()->SqlText(), c.sql) << c.search;
        if (*c.param) {
            EXPECT_EQ(panel->ListQuery()->ParamByName("SearchText")->value.asString(), c.param) << c.search;
        }
    }
    // The quoted code is found through the bound parameter.
    panel->ListQuery()->open();
    EXPECT_EQ(panel->ListQuery()->recordCount(), 1);
    // A name that is not a field never reaches the statement.
    panel->InitQuery("Name; drop table CommonSpr", "");
    EXPECT_EQ(panel->ListQuery()->SqlText().find("drop"), std::string::npos);
}

TEST_F(PanelCodeTest, TypedCodesFindTheirRecordOrLeaveNoValue) {
    panel->SetCodeText("O'1");
    EXPECT_EQ(panel->IdValue(), 2);
    EXPECT_EQ(panel->EditNameText(), "Хлеб");
    EXPECT_EQ(afterEvents, 1);
    panel->SetCodeText("O'1");  // the same text: no lookup
    EXPECT_EQ(afterEvents, 1);
    panel->SetCodeText("999");
    EXPECT_EQ(panel->IdValue(), 0);
    EXPECT_EQ(panel->EditCodeText(), "");
    EXPECT_EQ(panel->EditNameText(), TcsPanelCode::NoValue);
    // A free code stays with isSimpleCode.
    panel->isSimpleCode = true;
    panel->SetCodeText("777");
    EXPECT_EQ(panel->IdValue(), 0);
    EXPECT_EQ(panel->EditCodeText(), "777");
    // Positioning on the current id fires nothing; another id fires once.
    panel->SetIdValue(1);
    EXPECT_EQ(panel->EditCodeText(), "105");
    const int events = afterEvents;
    panel->SetIdValue(1);
    EXPECT_EQ(afterEvents, events);
    EXPECT_EQ(panel->GetSelectedRecord()->fieldByName("NAME").asString(), "Молоко");
    // A filter on the one record hides it.
    panel->SetFilterTextOneRecord("Status >= 0");
    panel->SetCodeText("200");
    EXPECT_EQ(panel->IdValue(), 0);
}

// After the connection closed its queries (a lost link made again), the
// record the panel shows is read anew, not taken for none.
TEST_F(PanelCodeTest, TheRecordShownIsReadAgainAfterTheConnectionClosedItsQueries) {
    panel->SetIdValue(1);
    ASSERT_EQ(panel->EditCodeText(), "105");
    base->conn.Close();
    base->conn.Open();
    panel->SetIdValue(1);
    EXPECT_EQ(panel->IdValue(), 1);
    EXPECT_EQ(panel->EditCodeText(), "105");
    EXPECT_EQ(panel->EditNameText(), "Молоко");
}

TEST_F(PanelCodeTest, TheListWindowChoosesARecordAndOpensAgainOnIt) {
    // Without a table the list never opens.
    TcsPanelCode* bare = form->add<TcsPanelCode>("pcBare");
    bare->OnButtonClick();
    EXPECT_EQ(app().responder().log().size(), 0u);

    // F2 in the code edit opens the list ordered by name; the second row is taken.
    int created = 0;
    panel->OnListFormCreated = [&](TFormSprList*) { ++created; };
    app().responder().whenShown("TcsFormSpr").key(vk::Down).key(vk::Return);
    KeyCode f2 = vk::F2;
    panel->CodeEdit()->keyDown(f2, shift::None);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(panel->ListForm()->name(), "frmCard_pcLabel_FORM");
    EXPECT_EQ(panel->IdValue(), 1);
    EXPECT_EQ(panel->EditCodeText(), "105");
    EXPECT_EQ(panel->EditNameText(), "Молоко");

    // Opened again on a record chosen by its code: filtered by the first word
    // of its name and standing on it.
    panel->SetCodeText("O'1");
    const int events = afterEvents;
    base->db.exec({"UPDATE CommonSpr SET Name = 'Хлеб ржаной' WHERE Id = 2"});
    int rowsShown = 0;
    std::string codeShown;
    app().responder().whenShown("TcsFormSpr").action([&](Form&) {
        qx::db::DataSet* ds = panel->ListForm()->DataSource.dataSet();
        rowsShown = ds->recordCount();
        codeShown = ds->fieldByName("CODE").asString();
    }).key(vk::Return);
    panel->CodeEdit()->keyDown(f2 = vk::F2, shift::None);
    EXPECT_EQ(UpperCaseRus(panel->ListForm()->Search->text()), "ХЛЕБ");
    EXPECT_EQ(rowsShown, 1);
    EXPECT_EQ(codeShown, "O'1");
    // The same record chosen again shows its new data and fires nothing.
    EXPECT_EQ(panel->EditNameText(), "Хлеб ржаной");
    EXPECT_EQ(afterEvents, events);

    // A search text narrows the list; the quote in a code is data, not SQL.
    app().responder().whenShown("TcsFormSpr").action([&](Form&) {
        TFormSprList* list = panel->ListForm();
        list->Search->setText("o'");
        panel->SearchTextChanged(list->Search);
        rowsShown = list->DataSource.dataSet()->recordCount();
    }).result(mr::Cancel);
    panel->SetFieldName("Code");  // one field: the list searches the code
    panel->OnButtonClick();
    EXPECT_EQ(rowsShown, 1);
    EXPECT_EQ(panel->ListForm()->Grid->ColumnCount(), 1);
    EXPECT_EQ(panel->IdValue(), 2);
    EXPECT_EQ(created, 1);
    base->db.exec({"UPDATE CommonSpr SET Name = 'Хлеб' WHERE Id = 2"});
}

TEST_F(PanelCodeTest, TheStatementsBehindThePanelAreShownToSupportOnly) {
    panel->SetCodeText("105");
    for (bool support : {false, true}) {
        CanShowGridDataInfo = support;
        app().responder().clear();
        if (support) app().responder().whenShown("*").result(mr::Ok);
        KeyCode q = 'Q';
        panel->CodeEdit()->keyDown(q, shift::Ctrl | shift::Shift);
        EXPECT_EQ(app().responder().log().size(), support ? 1u : 0u);
    }
    CanShowGridDataInfo = false;
    const std::vector<std::string> lines = panel->DiagnosticLines();
    EXPECT_EQ(lines[1], "Id= 1");
    EXPECT_EQ(lines[4], "TableName= COMMONSPR");
}

}  // namespace
