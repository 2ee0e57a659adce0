#include "equipment/csBarCode.h"
#include "equipment/csScaner.h"

#include <gtest/gtest.h>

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
    };
    TcsBarCode bc;
    for (const Case& c : cases) {
        bc.Parse(c.text);
        EXPECT_EQ(bc.Kind, c.kind) << c.text;
        EXPECT_EQ(bc.Code, c.code) << c.text;
        EXPECT_DOUBLE_EQ(bc.Weight, c.weight) << c.text;
        EXPECT_EQ(bc.IsWeightCode, c.kind == 2) << c.text;
    }
    EXPECT_EQ(bc.GetSearchCode(" \t"), "");
    EXPECT_EQ(bc.GetSearchCode("2512345012345"), "2512345");
    bc.PrefWeight = "";  // every code is a weight code then
    bc.Parse("4006381333931");
    EXPECT_EQ(bc.Kind, 2);
}

TEST(Scaner, CodesReachTheHandlerWhoseTurnItIs) {
    TcsEquipment equipment;
    std::vector<std::string> program, form;
    equipment.DefaultBarCode = [&](std::string& c) { program.push_back(c); };
    equipment.Scaner->SetPresent(true);
    equipment.ScanerToDefault();
    EXPECT_TRUE(equipment.Scaner->GetConnected());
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
