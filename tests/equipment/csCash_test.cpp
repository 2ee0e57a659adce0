// The register and the customer display over their simulators.

#include "equipment/csCash.h"
#include "equipment/csDisplay.h"

#include <gtest/gtest.h>

#include <memory>

TEST(csCashDriverTest, LinesReachTheDriverWhichMayRefuseThem) {
    auto driver = std::make_shared<qx::devices::FiscalRegisterSimulator>();
    TcsDriverCash cash(driver);
    cash.CheckRow = {"  Кофе ", "2", Currency(5), 1.5, 3};
    EXPECT_EQ(cash.CheckRow.GetPrintName(), "Кофе");
    EXPECT_EQ((TCheckRow{"", " 77 "}.GetPrintName()), "77");
    EXPECT_EQ(cash.RegisterSale(), 0);
    EXPECT_EQ(cash.RegisterReturn(), 0);
    EXPECT_EQ(cash.RegisterStorno(), 0);
    driver->refuseNext("Неверная цена");
    EXPECT_NE(cash.RegisterSale(), 0);
    std::string error;
    cash.GetLastError(error);
    EXPECT_EQ(error, "Неверная цена");
    EXPECT_EQ(cash.PrintReceiptText("Спасибо за покупку, ждем вас снова"), 0);
    EXPECT_EQ(cash.CancelCheck(), 0);
    EXPECT_EQ(driver->Journal, (std::vector<std::string>{"продажа   Кофе  1.5*5.00 отд.3", "возврат   Кофе  1.5*5.00 отд.3",
                                                         "сторно   Кофе  1.5*5.00 отд.3", "текст Спасибо за покупку, ",
                                                         "текст ждем вас снова", "чек аннулирован"}));
    driver->On = false;
    EXPECT_FALSE(cash.Connected());
    EXPECT_NE(cash.RegisterSale(), 0);
    cash.GetLastError(error);
    EXPECT_EQ(error, "Нет связи с ККМ");
    EXPECT_EQ(driver->Journal.size(), 6u);
}

TEST(csCashDriverTest, TheDisplayShowsTwoLinesOfTwenty) {
    auto driver = std::make_shared<qx::devices::CustomerDisplaySimulator>();
    TcsDisplay display(driver);
    EXPECT_TRUE(display.Connected());
    display.ShowLine("Молоко пастеризованное 3,2%", 1);
    display.ShowLine("Сумма:         88.00", 2);
    EXPECT_EQ(driver->Lines[0], "Молоко пастеризованн");
    EXPECT_EQ(driver->Lines[1], "Сумма:         88.00");
    driver->On = false;
    EXPECT_FALSE(display.Connected());
}
