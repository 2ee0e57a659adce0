#include "ui/grids/csPanelCode.h"

#include "core/data/CommonSql.h"
#include "core/data/qxSqlConnection.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "support/MainConnectionDatabase.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class PanelCodeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        base = new MainConnectionDatabase({"CREATE TABLE LABEL (Id INTEGER NOT NULL PRIMARY KEY, Code VARCHAR(10), "
                                           "Name VARCHAR(20), Status INTEGER, Qty INTEGER)",
                                           "INSERT INTO LABEL VALUES (1, '105', 'Молоко', 0, 3)",
                                           "INSERT INTO LABEL VALUES (2, 'O''1', 'Хлеб', 0, 1)",
                                           "INSERT INTO LABEL VALUES (3, '200', 'Масло', -1, 2)"});
    }
    static void TearDownTestSuite() { delete base; }
    void SetUp() override {
        app().reset();
        GlobalLikeSymbol = "%";
        GlobalUpperSearch = true;
        form = app().createForm<Form>("frmCard");
        panel = form->add<TcsPanelCode>("pcLabel");
        panel->setBounds(0, 0, 300, 24);
        panel->TableName = "Label";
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

} // namespace

TEST_F(PanelCodeTest, ListStatementTakesTheOrderFieldAndABoundSearchText) {
    struct Case {
        const char* filter;
        const char* sort;
        const char* search;
        const char* sql;
        const char* param;  // "" when the statement has no search parameter
    } cases[] = {
        {"", "", "", "SELECT * FROM LABEL\nORDER BY NAME", ""},
        {"Status >= 0", "", "мол%",
         "SELECT * FROM LABEL\nWHERE ((Status >= 0) AND  Upper(NAME) LIKE CAST(:SearchText AS VARCHAR(250)))\n"
         "ORDER BY NAME",
         "МОЛ%"},
        // A non-string order field gives way to the name field.
        {"", "Qty", "м*ко", "SELECT * FROM LABEL\nWHERE ( Upper(NAME) LIKE CAST(:SearchText AS VARCHAR(250)))\nORDER BY NAME",
         "М%КО"},
        // A search as long as the field is cut to its length - 1 and the like symbol.
        {"", "Code", "1234567890", "SELECT * FROM LABEL\nWHERE ( Upper(CODE) LIKE CAST(:SearchText AS VARCHAR(250)))\nORDER BY CODE",
         "123456789%"},
        {"", "Code", "O'1", "SELECT * FROM LABEL\nWHERE ( Upper(CODE) LIKE CAST(:SearchText AS VARCHAR(250)))\nORDER BY CODE",
         "O'1"},
    };
    for (const Case& c : cases) {
        panel->SetFilterText(c.filter);
        panel->InitQuery(c.sort, c.search);
        ASSERT_NE(panel->ListQuery(), nullptr);
        EXPECT_EQ(panel->ListQuery()->SqlText(), c.sql) << c.search;
        if (*c.param) EXPECT_EQ(panel->ListQuery()->ParamByName("SearchText")->value.asString(), c.param) << c.search;
    }
    // The quoted code is found through the bound parameter.
    panel->ListQuery()->open();
    EXPECT_EQ(panel->ListQuery()->recordCount(), 1);
    // A name that is not a field never reaches the statement.
    panel->InitQuery("Name; drop table LABEL", "");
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
