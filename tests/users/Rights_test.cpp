/*
 * Checks the text form of rights, lines of a key and a comma-framed list, without a database.
 * Lines are completed, merged from groups, and turned into a tree of field rights and back, with
 * the text compared exactly, order and commas included.
 */
#include "users/Rights.h"

#include <gtest/gtest.h>

namespace {

TEST(RightsTest, NormalisingFillsTheKindLines) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"104=,1,2,\r\n36513=,3,\r\n", "104=,1,2,\r\n36513=,3,\r\n1=,104,\r\n3=,36513,\r\n"},
        {"3=,301,\r\n35=,35101,35102,\r\n", "3=,301,,35101,35102,,\r\n35=,35101,35102,\r\n"},
        {"35=,35101,35102,\r\n", "35=,35101,35102,\r\n3=,35,\r\n"},
        {"1=,104,\r\n104=,1,\r\n", "1=,104,\r\n104=,1,\r\n"},        // already there
        {"204=,\r\nA=,1,\r\n2=,5,\r\n", "204=,\r\nA=,1,\r\n2=,5,\r\n"},  // empty list, not a code, kind line
    };
    for (const Case& c : cases) {
        TRights r(c.before);
        NormalizeRights(r);
        EXPECT_EQ(r.Text(), c.after) << c.before;
    }
}

TEST(RightsTest, GroupRightsAreMergedByAppendingDifferentValues) {
    TRights gathered("304=,1,\r\n");
    // For 304 the new value is appended with its own commas, giving ",1,,2,". Key 305 is added
    // once, as the second merge brings the same value.
    MergeGroupRights(gathered, TRights("304=,2,\r\n305=,4,\r\n"));
    MergeGroupRights(gathered, TRights("305=,4,\r\n"));
    EXPECT_EQ(gathered.Text(), "304=,1,,2,\r\n305=,4,\r\n");
}

TEST(RightsTest, FieldRightsTreeIsTickedFromTheListAndRebuildsIt) {
    TRights rights("7=,14,1,\r\n");
    const std::vector<TFieldRightsItem> items = BuildFieldRightsTree(rights, [](const TFieldRightsKind& k) {
        std::vector<TFieldRightsRow> rows;
        if (std::string(k.Key) == "COMMONSPR") {
            rows.push_back({12, "Склады", 7, "Адрес"});
            rows.push_back({12, "Склады", 8, "Телефон"});
        }
        return rows;
    });
    // Six top items, one group, two fields with three actions each.
    ASSERT_EQ(items.size(), 6u + 1 + 2 * 4);
    EXPECT_EQ(items[0].Key, "COMMONSPR");
    EXPECT_EQ(items[0].Caption, "Аналитические справочники");
    EXPECT_EQ(items[5].Key, "LABELBYBATCH");
    EXPECT_EQ(items[6].Key, "COMMONSPR_12");
    EXPECT_EQ(items[6].ParentKey, "COMMONSPR");
    EXPECT_EQ(items[7].Key, "7");
    EXPECT_EQ(items[8].Caption, "Просмотр");
    EXPECT_TRUE(items[8].Checked);    // 14
    EXPECT_FALSE(items[9].Checked);   // 2
    EXPECT_TRUE(items[10].Checked);   // 1
    EXPECT_FALSE(items[12].Checked);  // field 8

    std::vector<TFieldRightsItem> edited = items;
    // Item 9 is action 2 of field 7. The rebuilt list follows the order of the tree, hence 14, 2,
    // 1.
    edited[9].Checked = true;
    edited[13].Checked = true;  // field 8, add
    EXPECT_EQ(FieldRightsFromTree(edited).Text(), "7=,14,2,1,\r\n8=,2,\r\n");
    EXPECT_EQ(FieldRightsQueryText(FieldRightsKinds()[0]),
              "select f.tablename,f.id,f.idtypespr, c.name as c_name,f.* from definesprfields f left outer join "
              "definespr c on (c.id = f.idtypespr) where f.TableName = 'COMMONSPR' order by c.Name,f.nomer");
}

} // namespace
