/*
 * Checks bar code parsing, check digits, discount cards, scanner routing and the bar code
 * functions that reports call. Most tests are tables run through a single TcsBarCode, so each call
 * must replace what the one before it left. The scanner test runs on a pseudo-terminal in place of
 * a serial line. The report test hands its rules over through the global MainShop, which must
 * point at a live shop while functions are called.
 */
#include "equipment/csBarCode.h"
#include "equipment/csScaner.h"

#include <gtest/gtest.h>

#include "core/report/Report.h"
#include "support/PtyPeer.h"
#include "trade/core/Shop.h"

TEST(BarCode, ParseTellsTheKindCodeAndWeight) {
    struct Case {
        const char* text;
        int kind;
        const char* code;
        double weight;
    } cases[] = {
        {"2512345012345", 2, "2512345", 1.234}, {"2012345678903", 3, "2012345678903", 0},
        {"4006381333931", 0, "4006381333931", 0}, {"96385074", 1, "96385074", 0},
        {"12345", 4, "12345", 0},                 {"1234", 5, "1234", 0},
        {"25123", 2, "25123", 0},  // a weight prefix without weight digits
        // Control characters the line put around a code are no part of it.
        {"\x02 2512345012345\r", 2, "2512345", 1.234}, {"\x02" "4006381333931\r", 0, "4006381333931", 0},
    };
    // The object is shared by the rows, so Parse has to reset every field: the second row expects
    // weight 0 right after a row that left 1.234.
    TcsBarCode bc;
    for (const Case& c : cases) {
        bc.Parse(c.text);
        EXPECT_EQ(bc.Kind, c.kind) << c.text;
        EXPECT_EQ(bc.Code, c.code) << c.text;
        // 2512345012345 splits into 2512345, 01234 and a last digit 5: the first seven digits are
        // the code, the next five are the weight in thousandths, 1.234, and the last digit is not
        // part of it.
        EXPECT_DOUBLE_EQ(bc.Weight, c.weight) << c.text;
        EXPECT_EQ(bc.IsWeightCode, c.kind == 2) << c.text;
    }
    EXPECT_EQ(bc.GetSearchCode(" \t"), "");
    EXPECT_EQ(bc.GetSearchCode("2512345012345"), "2512345");
    bc.PrefWeight = "";  // every code is a weight code then
    bc.Parse("4006381333931");
    EXPECT_EQ(bc.Kind, 2);
}

TEST(BarCode, CheckDigitsOfEan13AndEan8) {
    struct Case {
        const char* code;
        int kind;
        const char* digit;
    } cases[] = {
        {"400638133393", 0, "1"}, {"200000000015", 0, "2"}, {"9638507", 1, "4"},
        {"4006381333931", 0, "1"},  // only the first twelve count
        {" 9638507 ", 1, "4"},      {"12a", 0, "3"},  // a letter counts 0
        {"400638133393", 2, ""},
    };
    // For 400638133393 the digits in odd places add up to 20 and those in even places to 23, so 20
    // + 3*23 = 89 and the digit that completes 90 is 1. Kind 1 puts the triple weight on the odd
    // places instead: 9638507 gives 3*24 + 14 = 86, hence 4.
    for (const Case& c : cases) EXPECT_EQ(TcsBarCode::CalcCheckDigit(c.code, c.kind), c.digit) << c.code;
    TcsBarCode bc;
    EXPECT_TRUE(bc.IsValidCheckDigit("4006381333931"));
    EXPECT_FALSE(bc.IsValidCheckDigit("4006381333932"));
    EXPECT_TRUE(bc.IsValidCheckDigit("96385074"));
    EXPECT_FALSE(bc.IsValidCheckDigit("96385075"));
    // Ten digits is neither the 13 nor the 8 that carry a check digit here, so there is nothing to
    // refuse.
    EXPECT_TRUE(bc.IsValidCheckDigit("1234567890"));
    EXPECT_TRUE(bc.IsValidCheckDigit(""));
}

TEST(BarCode, DiscountCardsByPrefixAndSuffix) {
    TcsBarCode bc;
    bc.DiscountPrefics = {" 777 ", "888"};
    bc.DiscountSuffics = {"9"};
    std::vector<std::string> scripted;
    bc.OnRunDiscountScript = [&](std::string& number) { scripted.push_back(number); };
    struct Case {
        const char* code;
        bool card;
    } cases[] = {{"7771234569", true}, {"8881234", true}, {"7771234560", false}, {"4600000000012", false}, {"", false}};
    // Prefixes and suffixes pair up by position. 777 goes with 9, so 7771234560 fails, while 888
    // has no suffix beside it and 8881234 passes on the prefix alone.
    for (const Case& c : cases) EXPECT_EQ(bc.IsDiscountCardCode(c.code), c.card) << c.code;
    // The script sees the number without prefix and suffix, and only for codes that matched:
    // 7771234569 becomes 123456.
    EXPECT_EQ(scripted, (std::vector<std::string>{"123456", "1234"}));
    // An exception from the script must not escape; it turns a code that matched above into no
    // card.
    bc.OnRunDiscountScript = [](std::string&) { throw std::runtime_error("script failed"); };
    EXPECT_FALSE(bc.IsDiscountCardCode("8881234"));
}

TEST(Scaner, CodesReachTheHandlerWhoseTurnItIs) {
    qx::test::PtyPeer line;
    TcsEquipment equipment;
    equipment.Scaner->Params.Port = line.device();
    std::vector<std::string> program, form;
    equipment.DefaultBarCode = [&](std::string& c) { program.push_back(c); };
    equipment.Scaner->SetPresent(true);
    equipment.ScanerToDefault();
    EXPECT_TRUE(equipment.Scaner->GetConnected());
    // Only the address of owner matters: it identifies who holds the scanner.
    int owner = 0;
    equipment.SwitchScaner([&](std::string& c) { form.push_back(c); }, &owner);
    equipment.Scaner->DeliverBarCode("123");
    EXPECT_EQ(equipment.Scaner->HandlerObject(), &owner);
    equipment.ScanerToDefault();
    equipment.Scaner->DeliverBarCode("456");
    EXPECT_EQ(form, std::vector<std::string>{"123"});
    EXPECT_EQ(program, std::vector<std::string>{"456"});
    // A scanner that is not used never connects.
    equipment.Scaner->SetPresent(false);
    equipment.Scaner->SetConnected(true);
    EXPECT_FALSE(equipment.Scaner->GetConnected());
}

TEST(BarCodeReportFunctions, ReportsCheckAndCompleteCodes) {
    TShop shop;
    TcsBarCode rules;
    shop.csBarCode = &rules;
    MainShop = &shop;
    qx::report::TfrReport report;
    struct Case {
        const char* function;
        std::vector<Variant> args;
        Variant value;
    } cases[] = {
        {"CHECKBARCODE", {Variant("4006381333931")}, Variant(true)},
        {"CHECKBARCODE", {Variant("4006381333932")}, Variant(false)},
        {"checkbarcode", {Variant("12345")}, Variant(true)},
        {"GETCONTROLSUMFORBARCODE", {Variant("400638133393")}, Variant("1")},
    };
    for (Case& c : cases) {
        Variant value;
        ASSERT_TRUE(report.CallFunction(c.function, c.args, value)) << c.function;
        EXPECT_EQ(value.toString(), c.value.toString()) << c.function;
    }
    // The shop lives on this stack frame, so the global must let go of it before the test ends.
    MainShop = nullptr;
}
