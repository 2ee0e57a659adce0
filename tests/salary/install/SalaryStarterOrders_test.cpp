// A hire through the installed salary set: the starter set's status scripts
// post the order into the card index and take it back.

#include "salary/install/SalaryInstallFixture.h"

#include "salary/payroll/SalaryPersonalOrders.h"
#include "salary/payroll/ShopSalary.h"
#include "script/library/csScripter.h"

#include <string>

namespace {

// Empties the salary tables, runs the installer and posts one hire order with the scripts that run
// wrote. The document is entered straight in SQL, the order object changes its status, and cards()
// then turns the whole card index into one string to compare. The order goes from draft to posted,
// back and posted again, so a card left behind or made twice would show in that string.
class SalaryStarterOrdersTest : public SalaryInstallFixture {
protected:
    void SetUp() override {
        SalaryInstallFixture::SetUp();
        for (const char* t : {"sl_InOutList", "sl_IOTableInList", "sl_IOTableInContents", "sl_TaxDataList", "sl_SurtaxRates",
                              "sl_WorkerStatusList", "sl_SheetColumnList", "sl_WTNormList", "sl_PersonalOrderList",
                              "sl_PersonalOrder", "sl_EmployeeKart", "sl_EmployeeList", "sl_ConstInOutList",
                              "sl_PayCategoryList", "sl_DivisionList"})
            exec(std::string("DELETE FROM ") + t);
        // The folder row is matched by its description and the scripts by their name prefix;
        // Upper() makes the prefix match in any case.
        exec("DELETE FROM ListScripts WHERE Upper(Name) STARTING WITH 'SALARY_' OR Description = 'Зарплата'");
    }
    // MIN over no rows gives a single null, returned here as 0, so callers check the id with
    // ASSERT_GT before they use it.
    static int idOf(const std::string& Table, const std::string& Name) {
        const qx::db::Value v = value("SELECT MIN(Id) FROM " + Table + " WHERE Name = :N", {{"N", Name}});
        return v.isNull() ? 0 : int(v.asInt64());
    }
    // The LEFT JOINs keep a card that has no constant kind, with an empty last part. A card with
    // two kinds would appear twice.
    std::string cards() {
        std::string out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT k.TNum, k.IdDivision, k.SummaRate, k.Status, i.Name FROM sl_EmployeeKart k "
                                        "LEFT JOIN sl_ConstInOutList c ON c.IdEmployeeKart = k.Id LEFT JOIN sl_InOutList i "
                                        "ON i.Id = c.IdInOut ORDER BY k.Id")
                                 .Rows)
            out += Trim(r[0].asString()) + "/" + std::to_string(r[1].asInt64()) + "/" +
                   std::to_string(int(r[2].asDouble())) + "/" + std::to_string(r[3].asInt64()) + "/" +
                   (r[4].isNull() ? std::string() : Trim(r[4].asString())) + " ";
        return out;
    }
};

TEST_F(SalaryStarterOrdersTest, AHireIsPostedIntoTheCardIndexAndTakenBack) {
    run();
    startScripts();
    setSetting("КАДРОВЫЕ ПРИКАЗЫ", "UseOrders", "1");
    shop->scripter().Scripts.Clear();
    auto* orders = ShopSalary(*shop)->Service<TSalaryPersonalOrders>(TSalaryServiceKind::PersonalOrders);
    ASSERT_NE(orders, nullptr);
    ASSERT_GT(orders->poIdScriptChangeStatus1, 0);
    ASSERT_GT(orders->poIdScriptChangeStatus0, 0);
    const int salary = idOf("sl_InOutList", "Оклад"), main = idOf("sl_WorkerStatusList", "Основное место работы");
    ASSERT_GT(salary, 0);
    ASSERT_GT(main, 0);
    exec("INSERT INTO sl_EmployeeList (Id, FIO, Status) VALUES (1, 'Иванов Иван Иванович', 0)");
    exec("INSERT INTO sl_DivisionList (Id, Code, Name) VALUES (3, '01', 'Администрация')");
    // The kinds are held as ids each followed by a comma, so id 7 becomes "7,". The order names
    // only the category, and the kind reaches the card through this list.
    exec("INSERT INTO sl_PayCategoryList (Id, Name, ConstIOList) VALUES (2, 'Оклад', :L)",
         {{"L", std::to_string(salary) + ","}});
    exec("INSERT INTO sl_PersonalOrderList (Id, NDoc, DateDoc, OrderType, Status, IdDivision) VALUES (5, '1', "
         "'01.03.2024', 1, 0, 3)");
    // IdEmployeeKart is 0 because the hire has no card yet. Number 1, division 3 and rate 42000
    // come back as "1/3/42000".
    exec("INSERT INTO sl_PersonalOrder (Id, IdDoc, IdEmployee, IdEmployeeKart, TNum, ActionDate, IdWorkerStatus, "
         "IdDivision, IdPayCategory, SummaRate) VALUES (51, 5, 1, 0, '1', '01.03.2024', :W, 3, 2, 42000)",
         {{"W", main}});
    TSalaryPersonalOrder& order = orders->Order();
    order.DoShowWarning = false;
    order.SetIsOtherOrder(false);
    order.SetIdDocument(5);
    ASSERT_TRUE(order.ChangeStatus1()) << order.ErrorMessage;
    EXPECT_EQ(cards(), "1/3/42000/0/Оклад ");
    // Back to draft and posted again: still one card.
    order.SetIdDocument(5);
    // The document is selected again before each status change; the return to draft must remove
    // the card together with its kind.
    ASSERT_TRUE(order.ChangeStatus0()) << order.ErrorMessage;
    EXPECT_EQ(cards(), "");
    order.SetIdDocument(5);
    ASSERT_TRUE(order.ChangeStatus1()) << order.ErrorMessage;
    EXPECT_EQ(cards(), "1/3/42000/0/Оклад ");
    EXPECT_EQ(value("SELECT Status FROM sl_PersonalOrderList WHERE Id = 5").asInt64(), 1);
}

} // namespace
