/*
 * Checks how ParseFieldSprRef splits a "kind;id" text into two numbers, and when it shows a
 * message about a missing reference.
 */
#include "core/data/csControlsFromBase.h"

#include "core/data/csDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SprRefCase {
    const char* FieldSpr;
    int Kind, Id;
    bool Message;
};

TEST(ParseFieldSprRef, SplitsKindAndIdAndComplainsOfAMissingReference) {
    std::vector<std::string> boxes;
    MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return 1;
    });
    // Id 0 is accepted with kind 4 but reported with kind 1. Parts that are not numbers become 0,
    // while -1 is kept as the kind and still reported.
    const SprRefCase cases[] = {
        {"3;17", 3, 17, false}, {"3,17", 3, 17, false}, {"1; 12 ", 1, 12, false}, {"4;0", 4, 0, false},
        {"4", 0, 0, true},      {"1;0", 1, 0, true},    {"", 0, 0, true},         {"x;5", 0, 0, true},
        {"2;y", 2, 0, true},    {"-1;5", -1, 5, true},
    };
    for (const SprRefCase& c : cases) {
        boxes.clear();
        // Both start at 99, so a call that left an output unset would fail the comparison even
        // where 0 is expected.
        int kind = 99, id = 99;
        ParseFieldSprRef(c.FieldSpr, "Поставщик", kind, id, 12);
        EXPECT_EQ(kind, c.Kind) << c.FieldSpr;
        EXPECT_EQ(id, c.Id) << c.FieldSpr;
        ASSERT_EQ(boxes.size(), c.Message ? 1u : 0u) << c.FieldSpr;
        if (c.Message) {
            EXPECT_EQ(boxes[0], "Определите вид справочника для поля <Поставщик>\rIdTypeSpr = 12");
        }
    }
    SetMessageHandler(previous);
}

} // namespace
