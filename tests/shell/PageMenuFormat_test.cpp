#include "shell/PageMenuFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(PageMenuFormat, SheetMenuRoundTripAndReadingRules) {
    const std::vector<TSheetMenuSection> page{
        {"Отчёты", {{"Остатки", "", 305}, {"-", "", 0}, {"Обороты", "Alt+F5", 306}}},
        {"Документы", {{"Приход", "", 2001}}},
    };
    const std::string text = FormatSheetMenu(page);
    EXPECT_EQ(text, "Отчёты=Остатки,305;-,0;Обороты::Alt+F5,306;\r\nДокументы=Приход,2001;\r\n");
    EXPECT_EQ(ParseSheetMenu(text), page);
    // ",," reads as ","; an empty entry ends the line; text after the last ";" is ignored.
    EXPECT_EQ(ParseSheetMenu("Р=А,,5;Б,6;;В,7;хвост"), (std::vector<TSheetMenuSection>{{"Р", {{"А", "", 5}, {"Б", "", 6}}}}));
    EXPECT_EQ(ParseSheetMenu("Р=;А,5;"), (std::vector<TSheetMenuSection>{{"Р", {}}}));
    // Commas of captions are stored as blanks; a "-" caption keeps code 0.
    EXPECT_EQ(FormatSheetMenu({{"А,Б", {{"-- итог", "", 12}}}}), "А Б=-- итог,0;\r\n");
    // An empty text or line holds no section, so what is written from a page
    // whose every line was damaged reads back as the same empty page.
    EXPECT_EQ(ParseSheetMenu(""), std::vector<TSheetMenuSection>{});
    EXPECT_EQ(ParseSheetMenu("Р=А,5;\r\n\r\n"), (std::vector<TSheetMenuSection>{{"Р", {{"А", "", 5}}}}));
    EXPECT_EQ(ParseSheetCoolBar(FormatSheetCoolBar(ParseSheetCoolBar("С=К,3;\r\n"))), std::vector<TCoolBarLine>{});
    // A line's caption ends at its first "=", an item's at its first ",": an
    // item's caption keeps its "=" ("S=a=b,5;" is the item "a=b"). A
    // separator has code 0; what is written from a page reads back the same.
    EXPECT_EQ(ParseSheetMenu("S=a=b,5;"), (std::vector<TSheetMenuSection>{{"S", {{"a=b", "", 5}}}}));
    EXPECT_EQ(FormatSheetMenu({{"S", {{"a=b", "", 5}}}}), "S=a=b,5;\r\n");
    const std::vector<TSheetMenuSection> odd = ParseSheetMenu("А::Б,В=Г=Д,1;-,4;\r\n");
    EXPECT_EQ(odd, (std::vector<TSheetMenuSection>{{"А :Б В", {{"Г=Д", "", 1}, {"-", "", 0}}}}));
    EXPECT_EQ(ParseSheetMenu(FormatSheetMenu(odd)), odd);
    // A damaged line is left out; the others stay. A code or a picture is
    // one whole integer: no letters, no second number, none missing.
    EXPECT_EQ(ParseSheetMenu("Р=А,x;\r\nД=Б,7;"), (std::vector<TSheetMenuSection>{{"Д", {{"Б", "", 7}}}}));
    for (const char* damaged : {"S=A,7,8;", "S=A,x;", "S=A;"})
        EXPECT_EQ(ParseSheetMenu(damaged), std::vector<TSheetMenuSection>{}) << damaged;
    for (const char* damaged : {"T=A,,5,7;", "T=A,5,7,9;", "T=A,5;", "T=A,x,5;"})
        EXPECT_EQ(ParseSheetCoolBar(damaged), std::vector<TCoolBarLine>{}) << damaged;
    // Marks that part a line are stored as blanks, so a saved caption cannot
    // break the page it is in.
    const std::vector<TSheetMenuSection> marks{{"Р=1", {{"А;Б::В=Г", "", 5}, {"Д", "", 6}}}};
    EXPECT_EQ(ParseSheetMenu(FormatSheetMenu(marks)),
              (std::vector<TSheetMenuSection>{{"Р 1", {{"А Б :В=Г", "", 5}, {"Д", "", 6}}}}));
    const std::vector<TCoolBarLine> bar{{"С;=", {{"К;н", 3, 1}}}};
    EXPECT_EQ(ParseSheetCoolBar(FormatSheetCoolBar(bar)), (std::vector<TCoolBarLine>{{"С  ", {{"К н", 3, 1}}}}));
}

TEST(PageMenuFormat, CoolBarIsStoredInReverseOrder) {
    const std::vector<TCoolBarLine> bars{{"Склад", {{"Приход", 2001, 7}, {"Расход", 2002, 8}}}};
    const std::string text = FormatSheetCoolBar(bars);
    EXPECT_EQ(text, "Склад=Расход,2002,8;Приход,2001,7;\r\n");
    EXPECT_EQ(ParseSheetCoolBar(text), bars);
}

TEST(PageMenuFormat, RightsKindBoundaries) {
    struct Case {
        int code, kind;
    } cases[] = {{100, 3}, {101, 1}, {199, 1}, {200, 3}, {201, 2}, {299, 2}, {300, 3}, {1000, 3}, {1001, 1},
                 {1999, 1}, {2000, 3}, {2999, 2}, {10000, 3}, {10001, 1}, {19999, 1}, {20000, 3}, {29999, 2},
                 {30000, 3}, {0, 3}, {-5, 3}, {36513, 3}};
    for (const Case& c : cases) EXPECT_EQ(GetRightsKind(c.code), c.kind) << c.code;
}

} // namespace
