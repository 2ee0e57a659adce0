#pragma once

// The tree editor over the stored scripts' table, on a window of its own,
// for the tests without a screen and those through the Qt presenter.
// Header only: both test programs share it.

#include "script/host/csTreeDbPanel.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/Schema.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "references/ReferencesSchema.h"
#include "script/library/ScriptSchema.h"
#include "support/MainConnectionDatabase.h"
#include "trade/core/TradeCoreSchema.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

class TreeDbFixture : public SuiteMainConnectionDatabase {
protected:
    static void SetUpTestSuite() {
        // A trigger stands in for any statement the database refuses: a
        // caption "Сбой", a move into the row 7, the delete of "Прочный".
        OpenSuiteDatabase({"create exception TREE_REFUSED 'refused'",
                           "create trigger ListScripts_Refuse for ListScripts before insert or update or delete as "
                           "begin "
                           "if ((inserting or updating) and new.Description = 'Сбой') then exception TREE_REFUSED; "
                           "if (updating and new.IdParent = 7) then exception TREE_REFUSED; "
                           "if (deleting and old.Description = 'Прочный') then exception TREE_REFUSED; "
                           "end",
                           // New rows take keys above the hand-made ones.
                           "set generator LISTSCRIPTS to 1000"},
                          {schema::coreDataSchema(), schema::tradeCoreSchema(), schema::scriptSchema(),
                           schema::referencesSchema()});
    }
    static void TearDownTestSuite() { CloseSuiteDatabase(); }

    // The screen of a test through the presenter, made before the window.
    virtual void StartScreen() {}
    virtual void StopScreen() {}

    void SetUp() override {
        qx::ui::app().reset();
        StartScreen();
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
        clearScripts();
        exec("delete from SprConstraints");
        exec("delete from CommonSpr");
        form = qx::ui::app().createForm<qx::ui::Form>("frmTree");
        form->setClientSize(320, 320);
        panel = form->add<TcsTreeDbPanel>("TreePanel");
        panel->setBounds(0, 0, 320, 320);
        panel->DatabaseName = MainConnectionName;
        panel->TableName = "ListScripts";
        panel->FieldId = "Id";
        panel->FieldParent = "IdParent";
        panel->FieldName = "DESCRIPTION";
        panel->tv->OnClick = [this](qx::ui::Component*) {
            qx::ui::TreeNode* n = panel->tv->selected();
            clicks.push_back(n ? n->text() : "-");
            if (ownerThrows) throw std::runtime_error("the owner's trouble");
        };
        form->show();
    }
    void TearDown() override {
        SetMessageHandler(previous);
        qx::ui::app().reset();
        StopScreen();
    }

    static void exec(const std::string& sql, const TSqlParamValues& params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql, params)) << sql;
    }
    // Empties the table (the trigger keeps "Прочный" while it has that name).
    static void clearScripts() {
        exec("update ListScripts set Description = '' where Description = 'Прочный'");
        exec("delete from ListScripts");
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
    // The captions of a level (the top level without a parent).
    std::vector<std::string> level(qx::ui::TreeNode* Parent) const {
        std::vector<std::string> out;
        const int n = Parent ? Parent->count() : panel->tv->rootCount();
        for (int i = 0; i < n; ++i) out.push_back((Parent ? Parent->child(i) : panel->tv->root(i))->text());
        return out;
    }
    // The node of a key, opening every level when it is not loaded yet.
    qx::ui::TreeNode* node(int Key) { return panel->FindNode(Key, true); }
    // The loaded node of a key, opening nothing.
    qx::ui::TreeNode* loaded(int Key) const { return panel->tv->findByData(qx::ui::Variant(Key)); }

    qx::ui::Form* form = nullptr;
    TcsTreeDbPanel* panel = nullptr;
    MessageHandler previous;
    std::vector<std::string> boxes, clicks;
    int answer = 1;
    // Whether the owner's click handler raises (after a command the tree
    // must not care).
    bool ownerThrows = false;
};
