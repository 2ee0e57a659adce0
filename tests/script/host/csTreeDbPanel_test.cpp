// The tree editor over the stored scripts' table, driven as a person does:
// keys in the tree, the tool bar, the element dialog typed into key by key,
// the mouse dragging nodes; what each command writes and leaves on the
// screen, also when the database refuses a statement.

#include "script/host/TreeDbFixture.h"

#include "core/data/SelectRows.h"
#include "references/csRelation.h"

#include <functional>

namespace {

using namespace qx::ui;

class TreeDbPanel : public TreeDbFixture {
protected:
    // The rows of the table, in key order: "Id:IdParent:Description".
    static std::string table() {
        std::string out;
        const TSelectedRows r =
            SelectRows(MainConnectionName, "select Id, IdParent, Description from ListScripts order by Id");
        for (size_t i = 0; i < r.Rows.size(); ++i)
            out += r.Field(i, "Id").asString() + ":" + r.Field(i, "IdParent").asString() + ":" +
                   r.Field(i, "Description").asString() + ";";
        return out;
    }
    // The loaded tree, each node with its children in brackets.
    std::string tree() const {
        std::function<std::string(TreeNode*)> show = [&](TreeNode* n) {
            std::string s = n->text() + "(";
            for (int i = 0; i < n->count(); ++i) s += show(n->child(i)) + " ";
            return s + ")";
        };
        std::string out;
        for (int i = 0; i < panel->tv->rootCount(); ++i) out += show(panel->tv->root(i)) + " ";
        return out;
    }
    // The element dialog, when it is shown next: its caption, name and place
    // as they come, then the keys typed into it.
    Responder::Script& dialog(std::string Caption, std::string Name, std::string Place) {
        return app().responder().whenShown("TfrmcsTreeDbNode").action([=](Form& f) {
            EXPECT_EQ(f.caption(), Caption);
            EXPECT_EQ(f.find<Edit>("edtName")->text(), Name);
            EXPECT_EQ(f.find<Edit>("edtParent")->text(), Place);
        });
    }
};

TEST_F(TreeDbPanel, TopLevelTakesNullAndZeroParentsAndLevelsOpenByKey) {
    row(1, "0", "Отчёты");
    row(2, nullptr, "Импорт");
    row(3, "1", "Продажи");
    panel->Reload();
    EXPECT_EQ(level(nullptr), (std::vector<std::string>{"Импорт", "Отчёты"}));
    EXPECT_EQ(panel->tv->selected()->text(), "Импорт");
    // Children wait behind a placeholder until the level is opened.
    TreeNode* reports = loaded(1);
    EXPECT_EQ(level(reports), (std::vector<std::string>{""}));
    EXPECT_EQ(loaded(3), nullptr);
    panel->tv->setFocus();
    form->pressKey(vk::Down);
    form->pressKey(vk::Right);
    EXPECT_EQ(level(reports), (std::vector<std::string>{"Продажи"}));
    form->pressKey(vk::Right);
    EXPECT_EQ(panel->tv->selected(), loaded(3));
}

TEST_F(TreeDbPanel, AddingUnderAnUnopenedNodeLoadsItsChildrenAndKeepsCaptionOrder) {
    row(1, "0", "Папка");
    row(2, "1", "Альфа");
    row(3, "1", "Гамма");
    panel->Reload();
    TreeNode* folder = panel->tv->root(0);
    ASSERT_FALSE(folder->expanded());
    ownerThrows = true;
    dialog("Добавление нового элемента", "Новый элемент", "Папка").type("Бета").key(vk::Return, shift::Ctrl);
    panel->btnAdd->click();
    EXPECT_EQ(panel->EditKind, 1);
    EXPECT_EQ(level(folder), (std::vector<std::string>{"Альфа", "Бета", "Гамма"}));
    TreeNode* added = panel->tv->selected();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(), "Бета");
    EXPECT_EQ(column(TcsTreeDbPanel::NodeKey(added), "IdParent"), "1");
    EXPECT_EQ(column(TcsTreeDbPanel::NodeKey(added), "Description"), "Бета");
    // The owner heard of it, and what its handler raised went no further.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Бета"}));
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

TEST_F(TreeDbPanel, CaptionsAreStoredAsTyped) {
    panel->Reload();
    dialog("Добавление нового элемента", "Новый элемент", "").type("O'Brien \"и\" 100%").key(vk::Return, shift::Ctrl);
    panel->btnAdd->click();
    TreeNode* added = panel->tv->selected();
    ASSERT_NE(added, nullptr) << (boxes.empty() ? "" : boxes.back());
    const int key = TcsTreeDbPanel::NodeKey(added);
    EXPECT_EQ(column(key, "Description"), "O'Brien \"и\" 100%");
    EXPECT_EQ(column(key, "IdParent"), "0");
    dialog("Редактирование элемента", "O'Brien \"и\" 100%", "").type("D'Artagnan").key(vk::Return, shift::Ctrl);
    panel->btnEdit->click();
    EXPECT_EQ(panel->EditKind, 3);
    panel->btnRefresh->click();
    EXPECT_EQ(level(nullptr), (std::vector<std::string>{"D'Artagnan"}));
    EXPECT_EQ(column(key, "Description"), "D'Artagnan");
}

TEST_F(TreeDbPanel, ACopyWritesKeyParentAndCaptionOnly) {
    row(1, "0", "Папка");
    row(2, "1", "Скрипт");
    panel->Reload();
    panel->tv->setSelected(node(2));
    dialog("Копирование элемента", "Скрипт (Копия)", "Папка").key(vk::Return, shift::Ctrl);
    panel->btnCopy->click();
    EXPECT_EQ(panel->EditKind, 2);
    TreeNode* copy = panel->tv->selected();
    const int key = TcsTreeDbPanel::NodeKey(copy);
    EXPECT_NE(key, 2);
    EXPECT_EQ(column(key, "Description"), "Скрипт (Копия)");
    EXPECT_EQ(column(key, "IdParent"), "1");
    EXPECT_EQ(column(key, "Name"), "<null>");
    EXPECT_EQ(column(key, "Script"), "<null>");
    EXPECT_EQ(level(node(1)), (std::vector<std::string>{"Скрипт", "Скрипт (Копия)"}));
}

TEST_F(TreeDbPanel, DeleteRefusesRowsWithChildrenOrReferences) {
    row(1, "0", "Папка");
    row(2, "1", "Внутри");
    row(3, "0", "Занятый");
    row(4, "0", "Свободный");
    exec("insert into CommonSpr (Id, Id_Type) values (1, 3)");
    TcsRelation relation;
    relation.DataBaseName = MainConnectionName;
    relation.Prepare();
    relation.MainTableName = "CommonSpr";
    relation.AddConstraint("Id_Type", 0, nullptr, "Скрипт", "S", 0, "ListScripts");
    panel->Reload();

    // Children never loaded still count.
    panel->tv->setSelected(loaded(1));
    panel->btnDelete->click();
    EXPECT_EQ(boxes.back(), "Выделенный элемент имеет зависимые элементы.");
    panel->tv->setSelected(loaded(3));
    panel->btnDelete->click();
    EXPECT_NE(boxes.back().find("Имеются связанные записи"), std::string::npos) << boxes.back();
    answer = 2;  // "Отмена"
    panel->tv->setSelected(loaded(4));
    panel->btnDelete->click();
    EXPECT_EQ(boxes.back(), "Удалить элемент \"Свободный\"");
    EXPECT_EQ(rows(), 4);
    EXPECT_TRUE(clicks.empty());
    answer = 1;
    panel->btnDelete->click();
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(level(nullptr), (std::vector<std::string>{"Занятый", "Папка"}));
    EXPECT_EQ(panel->tv->selected()->text(), "Папка");
    EXPECT_EQ(clicks, (std::vector<std::string>{"Папка"}));
}

TEST_F(TreeDbPanel, ThePlacePickerMovesToTheTopAndCancelWritesNothing) {
    row(1, "0", "Папка");
    row(2, "1", "Скрипт");
    row(3, "2", "Вложенный");
    panel->Reload();
    Responder& responder = app().responder();

    // "Корневой раздел" from the picker moves the element to the top.
    panel->tv->setSelected(node(2));
    dialog("Редактирование элемента", "Скрипт", "Папка")
        .action([](Form& f) {
            f.find<Button>("btnSelectParent")->click();
            EXPECT_EQ(f.find<Edit>("edtParent")->text(), "Корневой раздел");
        })
        .key(vk::Return, shift::Ctrl);
    responder.whenShown("frmSelectParent")
        .action([](Form& f) {
            TcsTreeDbPanel* picker = f.find<TcsTreeDbPanel>("TreePanel");
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->tv->root(0)->text(), "Корневой раздел");
            EXPECT_EQ(picker->tv->selected(), picker->tv->root(0));
            // Expanded completely: the deepest row is already there.
            EXPECT_NE(picker->tv->findByData(Variant(3)), nullptr);
        })
        .result(mr::Ok);
    panel->btnEdit->click();
    EXPECT_EQ(column(2, "IdParent"), "0");
    EXPECT_EQ(level(nullptr), (std::vector<std::string>{"Папка", "Скрипт"}));
    // The moved node is opened.
    EXPECT_TRUE(loaded(2)->expanded());
    EXPECT_EQ(level(loaded(2)), (std::vector<std::string>{"Вложенный"}));

    // A place picked in the tree of the picker: back into "Папка".
    dialog("Редактирование элемента", "Скрипт", "").action([](Form& f) {
        f.find<Button>("btnSelectParent")->click();
    }).key(vk::Return, shift::Ctrl);
    responder.whenShown("frmSelectParent")
        .action([](Form& f) {
            TcsTreeDbPanel* picker = f.find<TcsTreeDbPanel>("TreePanel");
            picker->tv->setFocus();
            f.pressKey(vk::Down);
            f.find<Button>("BtnOk")->click();
        });
    panel->btnEdit->click();
    EXPECT_EQ(column(2, "IdParent"), "1");
    EXPECT_EQ(loaded(2)->parent(), loaded(1));

    // Cancelled: nothing is written.
    responder.whenShown("TfrmcsTreeDbNode").type("Лишний").key(vk::Escape);
    panel->btnAdd->click();
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(responder.pendingScripts(), 0u);
}

TEST_F(TreeDbPanel, APickedPlaceGoneMeanwhileIsRefused) {
    row(1, "0", "Папка");
    row(5, "1", "Внутри");
    panel->Reload();
    panel->tv->setSelected(panel->tv->root(0));
    app().responder().whenShown("TfrmcsTreeDbNode")
        .action([](Form& f) {
            f.find<Button>("btnSelectParent")->click();
            // The place stays as it was.
            EXPECT_EQ(f.find<Edit>("edtParent")->text(), "Папка");
        })
        .key(vk::Escape);
    app().responder().whenShown("frmSelectParent")
        .action([](Form& f) {
            TcsTreeDbPanel* picker = f.find<TcsTreeDbPanel>("TreePanel");
            picker->tv->setSelected(picker->tv->findByData(Variant(5)));
            // Another workstation takes the row away.
            exec("delete from ListScripts where Id = 5");
        })
        .result(mr::Ok);
    panel->btnAdd->click();
    EXPECT_EQ(boxes.back(), "Ветка не существует");
    EXPECT_EQ(rows(), 1);
}

TEST_F(TreeDbPanel, DropsFollowTheHitRules) {
    row(1, "0", "А");
    row(2, "1", "Б");
    row(3, "2", "В");
    row(4, "0", "Г");
    panel->Reload();
    panel->ExpandAll();
    // A drop on itself or on its own descendant would cut the subtree loose.
    EXPECT_FALSE(panel->DropNode(loaded(1), loaded(1), TreeHit::Label));
    EXPECT_FALSE(panel->DropNode(loaded(1), loaded(3), TreeHit::Label));
    EXPECT_EQ(column(1, "IdParent"), "0");
    EXPECT_EQ(loaded(3)->parent(), loaded(2));

    struct Case {
        TreeHit Hit;
        int Target;
        const char* Parent;
    };
    // On the label or picture: its last child; on the indent: before it, in
    // its level; off the item: at the end of its level.
    const Case cases[] = {{TreeHit::Label, 2, "2"},
                          {TreeHit::Icon, 1, "1"},
                          {TreeHit::Button, 3, "2"},
                          {TreeHit::Nowhere, 1, "0"},
                          {TreeHit::Right, 3, "2"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(panel->DropNode(loaded(4), loaded(c.Target), c.Hit)) << int(c.Hit);
        EXPECT_EQ(column(4, "IdParent"), c.Parent) << int(c.Hit);
        EXPECT_EQ(TcsTreeDbPanel::NodeKey(loaded(4)->parent()), std::stoi(c.Parent)) << int(c.Hit);
    }
    // The new parent's children stand in caption order.
    EXPECT_EQ(level(loaded(2)), (std::vector<std::string>{"В", "Г"}));
}

TEST_F(TreeDbPanel, DraggingWithTheMouseFollowsTheHitRules) {
    row(1, "0", "А");
    row(2, "1", "Б");
    row(3, "0", "В");
    panel->Reload();
    const int top = panel->tv->bounds().top;
    const int left = panel->tv->bounds().left;
    auto rowY = [&](int row) { return top + 2 + row * 18 + 9; };
    ASSERT_EQ(panel->tv->hitAt(30, 2 + 9), TreeHit::Label);
    // "В" (row 1) dropped on the label of "А" (row 0) becomes its child.
    form->dragMouse({left + 30, rowY(1)}, {left + 30, rowY(0)});
    EXPECT_EQ(column(3, "IdParent"), "1");
    TreeNode* a = loaded(1);
    ASSERT_TRUE(a->expanded());
    EXPECT_EQ(level(nullptr), (std::vector<std::string>{"А"}));
    EXPECT_EQ(level(a), (std::vector<std::string>{"Б", "В"}));
    // "А" dropped on its own child "Б" (row 1) stays where it is.
    form->dragMouse({left + 30, rowY(0)}, {left + 50, rowY(1)});
    EXPECT_EQ(column(1, "IdParent"), "0");
    EXPECT_EQ(a->parent(), nullptr);
    // "В" (row 2) dropped on the indent of "А" goes before it, to the top.
    form->dragMouse({left + 50, rowY(2)}, {left + 10, rowY(0)});
    EXPECT_EQ(column(3, "IdParent"), "0");
    EXPECT_EQ(level(nullptr), (std::vector<std::string>{"В", "А"}));
}

TEST_F(TreeDbPanel, ARefusedStatementLeavesTreeAndTableAsTheyWere) {
    struct Case {
        const char* Command;
        std::function<void()> Run;
    };
    // A tool bar command on the node of Key, "Сбой" typed as the name when
    // the command asks for one.
    auto command = [&](int Key, ToolButton* Button) {
        return [this, Key, Button] {
            panel->tv->setSelected(loaded(Key));
            if (Button != panel->btnDelete)
                app().responder().whenShown("TfrmcsTreeDbNode").type("Сбой").key(vk::Return, shift::Ctrl);
            Button->click();
        };
    };
    const Case cases[] = {
        {"add", command(1, panel->btnAdd)},
        {"copy", command(2, panel->btnCopy)},
        {"edit", command(2, panel->btnEdit)},
        {"delete", command(6, panel->btnDelete)},
        {"drop", [&] { EXPECT_FALSE(panel->DropNode(loaded(2), loaded(7), TreeHit::Label)); }},
        // Not the database's refusal: a place below the element itself.
        {"move below itself", [&] { EXPECT_EQ(panel->EditElement(loaded(1), loaded(2), "Папка"), nullptr); }},
    };
    for (const Case& c : cases) {
        clearScripts();
        row(1, "0", "Папка");
        row(2, "1", "Скрипт");
        row(6, "0", "Прочный");
        row(7, "0", "Закрытая");
        panel->Reload();
        panel->ExpandAll();
        const std::string tableBefore = table(), treeBefore = tree();
        boxes.clear();
        clicks.clear();
        c.Run();
        EXPECT_EQ(table(), tableBefore) << c.Command;
        EXPECT_EQ(tree(), treeBefore) << c.Command;
        EXPECT_FALSE(boxes.empty()) << c.Command;
        EXPECT_TRUE(clicks.empty()) << c.Command;
        EXPECT_EQ(app().responder().pendingScripts(), 0u) << c.Command;
    }
}

TEST_F(TreeDbPanel, NamesTheDatabaseLacksAreRefused) {
    panel->FieldName = "Description; drop table ListScripts";
    EXPECT_THROW(panel->Reload(), std::invalid_argument);
}

} // namespace
