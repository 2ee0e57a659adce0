// The employee card picker over the salary tables: a card found by its
// personnel number whatever its status, the list with the employee's name,
// starting from the employees when sorted by name, and a typed search that
// stays a bound pattern.

#include "salary/accounts/forms/SalaryEmployeeKartPanelCode.h"

#include "platform/ui/Application.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/base/FormKart.h"
#include "ui/grids/SprControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qx::ui;

namespace {

class EmployeeKartPanelCodeTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        MainShop = shop.get();
        // The wildcard the program's start sets.
        GlobalLikeSymbol = "%";
        for (const char* t : {"sl_EmployeeKart", "sl_EmployeeList"}) exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO sl_EmployeeList (Id, FIO) VALUES (100, 'Петров Петр Петрович')");
        exec("INSERT INTO sl_EmployeeList (Id, FIO) VALUES (200, 'O''Brien-Smith John')");
        exec("INSERT INTO sl_EmployeeList (Id, FIO) VALUES (300, 'Александров Без Карточки')");
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdWTNorm, Status) VALUES (1, 100, '17', 3, 0)");
        exec("INSERT INTO sl_EmployeeKart (Id, IdEmployee, TNum, IdWTNorm, Status) VALUES (2, 200, '42', 4, -1)");
    }
    void TearDown() override {
        GlobalLikeSymbol.clear();
        app().reset();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // The names of the list's rows, and the card of each ("" for none).
    static std::vector<std::string> listed(TSalaryEmployeeKartPanelCode& P) {
        std::vector<std::string> out;
        TcsQuery* q = P.ListQuery();
        q->close();
        q->open();
        for (q->first(); !q->eof(); q->next())
            out.push_back(Trim(q->fieldByName("EMPLOYEE_FIO").asString()) + "|" + Trim(q->fieldByName("TNUM").asString()));
        return out;
    }
};

// Typed into the panel, a personnel number finds its card, a closed one too,
// with the employee's name and the card's fields.
TEST_F(EmployeeKartPanelCodeTest, APersonnelNumberFindsItsCardWhateverItsStatus) {
    auto* host = app().createForm<TFormKart>("frmHost");
    auto* p = host->add<TSalaryEmployeeKartPanelCode>("pnlTNum");
    p->setBounds(8, 8, 400, p->height());
    EXPECT_EQ(p->Caption(), "Справочник сотрудников");
    bool visited = false;
    app().responder().whenShown("frmHost").action([&](Form& f) {
        visited = true;
        f.setActiveControl(p->CodeEdit());
        f.typeText("42");
        f.pressKey(vk::Tab);
    }).result(mr::Cancel);
    host->showModal();
    EXPECT_TRUE(visited);
    EXPECT_EQ(p->IdValue(), 2);
    EXPECT_EQ(p->NameEdit()->text(), "O'Brien-Smith John");
    EXPECT_EQ(p->GetSelectedRecord()->fieldByName("IdWTNorm").asInteger(), 4);
    p->SetIdValue(1);
    EXPECT_EQ(p->CodeText(), "17");
    EXPECT_EQ(p->NameEdit()->text(), "Петров Петр Петрович");
}

// The list by name starts from the employees (one without a card is there
// with empty card fields); by personnel number from the cards, closed ones
// listed.
TEST_F(EmployeeKartPanelCodeTest, TheListByNameStartsFromTheEmployees) {
    auto* p = app().createForm<TFormKart>("frmHost")->add<TSalaryEmployeeKartPanelCode>("pnlTNum");
    p->InitQuery("EMPLOYEE_FIO", "");
    EXPECT_NE(p->ListQuery()->SqlText().find("from sl_EmployeeList left outer join sl_EmployeeKart"),
              std::string::npos);
    EXPECT_EQ(listed(*p), (std::vector<std::string>{"O'Brien-Smith John|42", "Александров Без Карточки|",
                                                    "Петров Петр Петрович|17"}));
    p->InitQuery("TNUM", "");
    EXPECT_NE(p->ListQuery()->SqlText().find("from sl_EmployeeKart left outer join sl_EmployeeList"),
              std::string::npos);
    EXPECT_EQ(listed(*p), (std::vector<std::string>{"Петров Петр Петрович|17", "O'Brien-Smith John|42"}));
}

// A typed text with a quote and a star is bound, never spliced, the star
// matching any run of characters; a text as long as the field is cut.
TEST_F(EmployeeKartPanelCodeTest, TheSearchTextIsABoundPattern) {
    auto* p = app().createForm<TFormKart>("frmHost")->add<TSalaryEmployeeKartPanelCode>("pnlTNum");
    p->InitQuery("EMPLOYEE_FIO", "o'brien*john");
    const std::string sql = p->ListQuery()->SqlText();
    EXPECT_EQ(sql.find("BRIEN"), std::string::npos) << sql;
    EXPECT_NE(sql.find("Upper(SL_EMPLOYEELIST.FIO) LIKE"), std::string::npos) << sql;
    EXPECT_EQ(p->ListQuery()->ParamByName("Pattern")->value.asString(), "O'BRIEN%JOHN");
    EXPECT_EQ(listed(*p), std::vector<std::string>{"O'Brien-Smith John|42"});
    // A percent typed is a percent, not a wildcard.
    p->InitQuery("EMPLOYEE_FIO", "%brien");
    EXPECT_TRUE(listed(*p).empty());
    p->InitQuery("TNUM", std::string(25, '4'));
    EXPECT_EQ(p->ListQuery()->ParamByName("Pattern")->value.asString(), std::string(19, '4') + "%");
}

// F2 opens the list by name, with the employee without a card among its
// rows; a search typed into it narrows the list, and the row taken is the
// panel's card.
TEST_F(EmployeeKartPanelCodeTest, F2ListsTheEmployeesAndTakesTheChosenCard) {
    auto* host = app().createForm<TFormKart>("frmHost");
    auto* p = host->add<TSalaryEmployeeKartPanelCode>("pnlTNum");
    int rows = 0, searched = 0;
    app().responder().whenShown("TcsFormSpr").action([&](Form&) {
        TFormSprList* list = p->ListForm();
        rows = list->DataSource.dataSet()->recordCount();
        list->Search->setText("петр");
        p->SearchTextChanged(list->Search);
        searched = list->DataSource.dataSet()->recordCount();
    }).key(vk::Return);
    KeyCode f2 = vk::F2;
    p->CodeEdit()->keyDown(f2, shift::None);
    EXPECT_EQ(p->ListForm()->name(), "frmHost_pnlTNum_FORM");
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(searched, 1);
    EXPECT_EQ(p->IdValue(), 1);
    EXPECT_EQ(p->CodeText(), "17");
}

} // namespace
