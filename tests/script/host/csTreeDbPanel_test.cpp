// The tree editor over the stored scripts' table: what it shows, and what
// each command writes and leaves on the screen, also when a statement fails.

#include "script/host/csTreeDbPanel.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/Schema.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "references/ReferencesSchema.h"
#include "references/csRelation.h"
#include "script/library/ScriptSchema.h"
#include "support/MainConnectionDatabase.h"
#include "trade/core/TradeCoreSchema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qx::ui;
using qx::ui::TreeHit;
using qx::ui::TreeNode;

class TreeDbPanel : public SuiteMainConnectionDatabase {
protected:
    static void SetUpTestSuite() {
        // A trigger that refuses one caption stands in for any failing statement.
        OpenSuiteDatabase({"create exception TREE_REFUSED 'refused'",
                           "create trigger ListScripts_Refuse for ListScripts before insert or update as "
                           "begin if (new.Description = 'Сбой') then exception TREE_REFUSED; end",
                           // New rows take keys above the hand-made ones.
                           "set generator LISTSCRIPTS to 1000"},
                          {schema::coreDataSchema(), schema::tradeCoreSchema(), schema::scriptSchema(),
                           schema::referencesSchema()});
    }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }
    void SetUp() override {
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
        exec("delete from ListScripts");
        exec("delete from SprConstraints");
        exec("delete from CommonSpr");
        panel = form.add<TcsTreeDbPanel>("TreePanel");
        panel->DatabaseName = MainConnectionName;
        panel->TableName = "ListScripts";
        panel->FieldId = "Id";
        panel->FieldParent = "IdParent";
        panel->FieldName = "DESCRIPTION";
        panel->OnNodeClick = [this](TreeNode* n) {
            clicks.push_back(n ? n->text() : "-");
            throw std::runtime_error("the owner's trouble");
        };
    }
    void TearDown() override { SetMessageHandler(previous); }

    static void exec(const std::string& sql, const TSqlParamValues& params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql, params)) << sql;
    }
    static void row(int Id, const char* Parent, const std::string& Caption) {
        exec(std::string("insert into ListScripts (Id, IdParent, Description, Name, Script) values (:Id, ") +
                 (Parent ? Parent : "null") + ", :D, 'n', 'begin end.')",
             {{"Id", qx::db::Value(Id)}, {"D", qx::db::Value(Caption)}});
    }
    static std::string column(int Id, const std::string& Column) {
        const qx::db::Value v = SelectOneValue(MainConnectionName, "select " + Column + " from ListScripts where Id = :Id",
                                               {{"Id", qx::db::Value(Id)}});
        return v.isNull() ? "<null>" : v.asString();
    }
    static int64_t rows() { return SelectOneValue(MainConnectionName, "select count(*) from ListScripts").asInt64(); }
    std::vector<std::string> level(TreeNode* Parent) const {
        std::vector<std::string> out;
        const int n = Parent ? Parent->count() : panel->tv->rootCount();
        for (int i = 0; i < n; ++i) out.push_back((Parent ? Parent->child(i) : panel->tv->root(i))->text());
        return out;
    }
    TreeNode* node(int Key) { return panel->FindNode(Key, true); }

    qx::ui::Form form;
    TcsTreeDbPanel* panel = nullptr;
    MessageHandler previous;
    std::vector<std::string> boxes, clicks;
    int answer = 1;
};

TEST_F(TreeDbPanel, TopLevelTakesNullAndZeroParentsInCaptionOrder) {
    row(1, "0", "Отчёты");
    row(2, nullptr, "Импорт");
    row(3, "1", "Продажи");
    panel->Reload();
    EXPECT_EQ(level(nullptr), (std::vector<std::string>{"Импорт", "Отчёты"}));
    EXPECT_EQ(panel->tv->selected()->text(), "Импорт");
    // Children wait behind a placeholder until the level is opened.
    TreeNode* reports = node(1);
    reports->collapse();
    reports->expand();
    EXPECT_EQ(level(reports), (std::vector<std::string>{"Продажи"}));
}

TEST_F(TreeDbPanel, AddingUnderAnUnopenedNodeLoadsItsChildrenAndKeepsCaptionOrder) {
    row(1, "0", "Папка");
    row(2, "1", "Альфа");
    row(3, "1", "Гамма");
    panel->Reload();
    TreeNode* folder = panel->tv->root(0);
    ASSERT_FALSE(folder->expanded());
    TreeNode* added = panel->AddElement(folder, "Бета");
    ASSERT_NE(added, nullptr) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(level(folder), (std::vector<std::string>{"Альфа", "Бета", "Гамма"}));
    EXPECT_EQ(panel->tv->selected(), added);
    EXPECT_EQ(column(TcsTreeDbPanel::NodeKey(added), "IdParent"), "1");
    // The owner heard of it, and what its handler raised went no further.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Бета"}));
}

TEST_F(TreeDbPanel, CaptionsAreStoredAsTyped) {
    panel->Reload();
    TreeNode* added = panel->AddElement(nullptr, "O'Brien \"и\" 100%");
    ASSERT_NE(added, nullptr);
    const int key = TcsTreeDbPanel::NodeKey(added);
    EXPECT_EQ(column(key, "Description"), "O'Brien \"и\" 100%");
    EXPECT_EQ(column(key, "IdParent"), "0");
    ASSERT_NE(panel->EditElement(added, nullptr, "D'Artagnan"), nullptr);
    panel->Reload();
    EXPECT_EQ(level(nullptr), (std::vector<std::string>{"D'Artagnan"}));
}

TEST_F(TreeDbPanel, ACopyWritesKeyParentAndCaptionOnly) {
    row(1, "0", "Папка");
    row(2, "1", "Скрипт");
    panel->Reload();
    TreeNode* source = node(2);
    TreeNode* copy = panel->CopyElement(source->parent(), source->text() + " (Копия)");
    ASSERT_NE(copy, nullptr);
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
    EXPECT_FALSE(panel->DeleteElement(node(1)));
    EXPECT_EQ(boxes.back(), "Выделенный элемент имеет зависимые элементы.");
    EXPECT_FALSE(panel->DeleteElement(node(3)));
    EXPECT_NE(boxes.back().find("Имеются связанные записи"), std::string::npos) << boxes.back();
    answer = 2;  // "Отмена"
    EXPECT_FALSE(panel->DeleteElement(node(4)));
    EXPECT_EQ(boxes.back(), "Удалить элемент \"Свободный\"");
    EXPECT_EQ(rows(), 4);
    answer = 1;
    EXPECT_TRUE(panel->DeleteElement(node(4)));
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(level(nullptr), (std::vector<std::string>{"Занятый", "Папка"}));
    EXPECT_EQ(panel->tv->selected()->text(), "Папка");
}

TEST_F(TreeDbPanel, MovesByEditAndByDrop) {
    row(1, "0", "А");
    row(2, "1", "Б");
    row(3, "2", "В");
    row(4, "0", "Г");
    panel->Reload();
    // To the top level ("Корневой раздел").
    ASSERT_NE(panel->EditElement(node(3), nullptr, "В"), nullptr);
    EXPECT_EQ(column(3, "IdParent"), "0");
    EXPECT_EQ(level(nullptr), (std::vector<std::string>{"А", "В", "Г"}));
    // A drop on its own descendant would cut the subtree loose.
    EXPECT_FALSE(panel->DropNode(node(1), node(2), TreeHit::Label));
    EXPECT_EQ(column(1, "IdParent"), "0");
    EXPECT_EQ(node(2)->parent(), node(1));

    struct Case {
        TreeHit Hit;
        int Target;
        const char* Parent;
    };
    const Case cases[] = {{TreeHit::Label, 2, "2"}, {TreeHit::Icon, 1, "1"}, {TreeHit::Button, 2, "1"}, {TreeHit::Nowhere, 3, "0"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(panel->DropNode(node(4), node(c.Target), c.Hit));
        EXPECT_EQ(column(4, "IdParent"), c.Parent) << int(c.Hit);
        EXPECT_EQ(TcsTreeDbPanel::NodeKey(node(4)->parent()), std::stoi(c.Parent)) << int(c.Hit);
    }
}

TEST_F(TreeDbPanel, AFailingStatementLeavesTreeAndTableAsTheyWere) {
    row(1, "0", "Папка");
    row(2, "1", "Скрипт");
    panel->Reload();
    EXPECT_EQ(panel->AddElement(nullptr, "Сбой"), nullptr);
    EXPECT_EQ(panel->EditElement(node(2), nullptr, "Сбой"), nullptr);
    EXPECT_FALSE(boxes.empty());
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(column(2, "Description"), "Скрипт");
    EXPECT_EQ(column(2, "IdParent"), "1");
    EXPECT_EQ(level(nullptr), (std::vector<std::string>{"Папка"}));
    EXPECT_EQ(node(2)->text(), "Скрипт");
    EXPECT_EQ(node(2)->parent(), node(1));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(TreeDbPanel, TheToolBarAsksThroughTheDialog) {
    row(1, "0", "Папка");
    row(2, "1", "Скрипт");
    panel->Reload();
    Responder& responder = app().responder();

    panel->tv->setSelected(node(2));
    responder.whenShown("TfrmcsTreeDbNode")
        .action([](Form& f) {
            EXPECT_EQ(f.caption(), "Копирование элемента");
            EXPECT_EQ(f.find<Edit>("edtName")->text(), "Скрипт (Копия)");
            EXPECT_EQ(f.find<Edit>("edtParent")->text(), "Папка");
        })
        .key(vk::Return, shift::Ctrl);
    panel->btnCopy->click();
    EXPECT_EQ(level(node(1)), (std::vector<std::string>{"Скрипт", "Скрипт (Копия)"}));
    EXPECT_EQ(panel->EditKind, 2);

    // "Корневой раздел" from the picker moves the element to the top.
    panel->tv->setSelected(node(2));
    responder.whenShown("TfrmcsTreeDbNode")
        .action([](Form& f) {
            EXPECT_EQ(f.caption(), "Редактирование элемента");
            f.find<Button>("btnSelectParent")->click();
            EXPECT_EQ(f.find<Edit>("edtParent")->text(), "Корневой раздел");
        })
        .key(vk::Return, shift::Ctrl);
    responder.whenShown("frmSelectParent")
        .action([](Form& f) {
            TcsTreeDbPanel* picker = f.find<TcsTreeDbPanel>("TreePanel");
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->tv->root(0)->text(), "Корневой раздел");
            // Expanded completely: the copy inside is already there.
            EXPECT_NE(picker->tv->findByData(Variant(2)), nullptr);
        })
        .result(mr::Ok);
    panel->btnEdit->click();
    EXPECT_EQ(column(2, "IdParent"), "0");
    EXPECT_EQ(level(nullptr), (std::vector<std::string>{"Папка", "Скрипт"}));

    panel->tv->setSelected(node(1));
    responder.whenShown("TfrmcsTreeDbNode")
        .action([](Form& f) {
            EXPECT_EQ(f.caption(), "Добавление нового элемента");
            EXPECT_EQ(f.find<Edit>("edtName")->text(), "Новый элемент");
            f.find<Edit>("edtName")->setText("Альфа");
        })
        .key(vk::Return, shift::Ctrl);
    panel->btnAdd->click();
    EXPECT_EQ(level(node(1)), (std::vector<std::string>{"Альфа", "Скрипт (Копия)"}));

    // Cancelled: nothing is written.
    responder.whenShown("TfrmcsTreeDbNode").key(vk::Escape);
    panel->btnAdd->click();
    EXPECT_EQ(rows(), 4);

    panel->tv->setSelected(node(2));
    panel->btnDelete->click();
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(responder.pendingScripts(), 0u);
}

TEST_F(TreeDbPanel, APickedPlaceGoneMeanwhileIsRefused) {
    row(1, "0", "Папка");
    row(5, "1", "Внутри");
    panel->Reload();
    panel->tv->setSelected(panel->tv->root(0));
    app().responder().whenShown("TfrmcsTreeDbNode")
        .action([](Form& f) { f.find<Button>("btnSelectParent")->click(); })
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

TEST_F(TreeDbPanel, DraggingWithTheMouseFollowsTheHitRules) {
    row(1, "0", "А");
    row(2, "1", "Б");
    row(3, "0", "В");
    Form* f = app().createForm<Form>("frmTree");
    TcsTreeDbPanel* p = f->add<TcsTreeDbPanel>("TreePanel");
    p->setBounds(0, 0, 300, 300);
    p->DatabaseName = MainConnectionName;
    p->TableName = "ListScripts";
    p->FieldId = "Id";
    p->FieldParent = "IdParent";
    p->FieldName = "Description";
    p->Reload();
    f->show();
    const int top = p->tv->bounds().top;
    auto rowY = [&](int row) { return top + 2 + row * 18 + 9; };
    const int left = p->tv->bounds().left;
    ASSERT_EQ(p->tv->hitAt(30, 2 + 9), TreeHit::Label);
    // "В" (row 1) dropped on the label of "А" (row 0) becomes its child.
    f->dragMouse({left + 30, rowY(1)}, {left + 30, rowY(0)});
    EXPECT_EQ(column(3, "IdParent"), "1");
    TreeNode* a = p->tv->findByData(Variant(1));
    ASSERT_TRUE(a->expanded());
    EXPECT_EQ(p->tv->rootCount(), 1);
    EXPECT_EQ(a->count(), 2);
    // "А" dropped on its own child "Б" (row 1) stays where it is.
    f->dragMouse({left + 30, rowY(0)}, {left + 50, rowY(1)});
    EXPECT_EQ(column(1, "IdParent"), "0");
    EXPECT_EQ(a->parent(), nullptr);
    f->close();
}

TEST_F(TreeDbPanel, NamesTheDatabaseLacksAreRefused) {
    panel->FieldName = "Description; drop table ListScripts";
    EXPECT_THROW(panel->Reload(), std::invalid_argument);
}

} // namespace
