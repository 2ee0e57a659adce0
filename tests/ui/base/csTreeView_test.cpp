#include "ui/base/csTreeView.h"

#include "core/data/csDialog.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Items added in code under their parents; checked ids read and set as
// comma lists; a missing parent is reported and adds nothing.
TEST(csTreeView, NodesByParentAndCheckedIdLists) {
    app().reset();
    std::vector<std::string> boxes;
    auto previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return 1;
    });
    TcsTreeView tree;
    tree.setCheckBoxes(true);
    tree.AddNode(0, 5, "Склады");
    tree.AddNode(5, 7, "Основной");
    tree.AddNode(0, 9, "Кассы");
    tree.AddNode(42, 11, "Потерянный");
    SetMessageHandler(previous);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Нет элемента с Id=42"}));
    ASSERT_EQ(tree.rootCount(), 2);
    EXPECT_EQ(tree.root(0)->child(0)->text(), "Основной");
    EXPECT_EQ(tree.GetCheckedIdList(), ",");
    struct Case {
        const char* set;
        const char* got;
    };
    for (const Case& c : {Case{"7, 9", ",7,9,"}, Case{" 5 ,", ",5,"}, Case{"", ","}, Case{"57,79", ","}}) {
        tree.CheckIdList(c.set);
        EXPECT_EQ(tree.GetCheckedIdList(), c.got) << c.set;
    }
    app().reset();
}

} // namespace
