/*
 * Follows the characteristics of a record from their tables up to the card that shows them. One
 * test runs the installer a second time, one saves edits of the different kinds and reads the rows
 * left behind, one checks the order and visibility of the grid rows, and one drives the frame
 * through TcsControlsFromBase. Edits go in through the grid's editors, while results are read from
 * PROPERTYVALUES by SQL. Rows placed with store have to be there before the frame loads, because
 * loading is what tells the frame what is already saved.
 */
#include "references/Characteristics.h"

#include "CharacteristicsFixture.h"
#include "platform/ui/Form.h"
#include "references/ShopAnyTableSprInfo.h"
#include "userfields/csControlsFromBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace qx::ui;

class CharacteristicsTest : public CharacteristicsFixture {
protected:
    // The frame of record 7 of the goods table, built and loaded.
    TfrmProperties* frame() {
        // A second call destroys the previous form, so a frame or grid row obtained earlier must
        // not be used after it; copy what is needed first.
        form = std::make_unique<Form>();
        auto* f = form->make<TfrmProperties>("P_PROPS");
        f->setParent(form.get());
        f->TableName = "LABEL";
        f->BuildRows();
        f->ClearValues();
        f->SetRecordId(7);
        f->LoadValues();
        return f;
    }
    // The editor argument is an index within the row. Characteristic 110 has two: 0 is the check
    // and 1 is the text.
    static void edit(TfrmProperties* f, int property, int editor, const std::string& v) {
        PropertyGridRow* r = f->RowOf(property);
        // ASSERT_TRUE needs a void function and leaves just this helper; the test goes on without
        // the edit and carries the recorded failure.
        ASSERT_TRUE(r) << property;
        f->grid->editValue(r, editor, v);
    }
    std::unique_ptr<Form> form;
};

TEST_F(CharacteristicsTest, TheInstallerMakesTheTablesAndRunningItAgainChangesNothing) {
    for (const char* t : {"PROPERTYGROUPS", "PROPERTYDEFINES", "PROPERTYENUMS", "PROPERTYVALUES", "PROPERTYSETS",
                          "PROPERTYSETROWS"}) {
        // The database keeps unquoted names in upper case, so the names compared here are in upper
        // case too.
        EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = :T", {{"T", t}}), 1) << t;
        EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = :T", {{"T", t}}), 1) << t;
    }
    // The definitions' query joins the group; the memo text has one column.
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'PROPERTYDEFINES' AND "
                    "rdb$field_name = 'IDGROUP'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'PROPERTYVALUES' AND "
                    "rdb$field_name = 'VALUETEXT'"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprFields f JOIN DefineSprInAnyTable d ON d.Id = f.IdTypeSpr "
                    "WHERE d.TableName = 'PROPERTYDEFINES' AND f.TableName = 'ANYTABLE'"),
              10);
    // Flattens the field definitions into one text of name/number/visibility, ordered by id, so
    // that a renamed, renumbered, hidden or added field changes the string.
    const std::string fields = "SELECT LIST(f.FieldName || '/' || f.Nomer || '/' || f.IsVisible, ',') FROM "
                               "(SELECT * FROM DefineSprFields ORDER BY Id) f JOIN DefineSprInAnyTable d ON d.Id = "
                               "f.IdTypeSpr WHERE d.TableName STARTING WITH 'PROPERTY'";
    const std::string before = value(fields).asString();
    const int64_t definitions = count("SELECT COUNT(*) FROM DefineSprInAnyTable");
    boxes.clear();
    // The counters are static and still hold the work of earlier runs; reset here, they show the
    // second run alone.
    TShopAnyTableSprInfo::ResetCounters();
    InstallPropertyTables(shop);
    EXPECT_EQ(TShopAnyTableSprInfo::InsertedTables + TShopAnyTableSprInfo::UpdatedTables +
                  TShopAnyTableSprInfo::InsertedFields + TShopAnyTableSprInfo::UpdatedFields,
              0);
    EXPECT_EQ(value(fields).asString(), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable"), definitions);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // Guards against comparing two empty texts, and checks that a GUID field has number 1 and is
    // hidden.
    EXPECT_NE(before.find("GUID/1/0"), std::string::npos);
}

TEST_F(CharacteristicsTest, SavingWritesOnlyWhatChangedByKind) {
    // A case stores rows with arrange, edits the loaded frame with act, then names the
    // characteristic and column to read back. Rows keep their ids in the expected text, so an
    // update in place can be told from a delete followed by an insert.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void(TfrmProperties*)> act;
        int property;
        const char* column;
        const char* rows;  // "Id:value" of the rows after the save; "new" marks an inserted row
    };
    const Case cases[] = {
        {"unchanged writes nothing", [] { store(1, 100, "VALUECHAR", "A-1"); }, [](TfrmProperties*) {}, 100,
         "VALUECHAR", "1:A-1"},
        {"a cleared string deletes its row", [] { store(1, 100, "VALUECHAR", "A-1"); },
         [](TfrmProperties* f) { edit(f, 100, 0, ""); }, 100, "VALUECHAR", ""},
        {"a changed string is rewritten in place", [] { store(1, 100, "VALUECHAR", "A-1"); },
         [](TfrmProperties* f) { edit(f, 100, 0, "B-2"); }, 100, "VALUECHAR", "1:B-2"},
        {"a third ticked value keeps the two stored rows",
         [] {
             // Ticks are given as zero-based positions: ";0,1,2," means the values with ids 3, 4
             // and 5. Rows 1 and 2 already hold 3 and 4, so one row is inserted, for 5.
             store(1, 108, "VALUEENUM", 3);
             store(2, 108, "VALUEENUM", 4);
         },
         [](TfrmProperties* f) { edit(f, 108, 0, ";0,1,2,"); }, 108, "VALUEENUM", "1:3 2:4 new:5"},
        {"unticking all deletes every row",
         [] {
             store(1, 108, "VALUEENUM", 3);
             store(2, 108, "VALUEENUM", 4);
         },
         [](TfrmProperties* f) { edit(f, 108, 0, ""); }, 108, "VALUEENUM", ""},
        {"a group text matching no value is stored as -1", [] { store(1, 109, "VALUEENUM", 6); },
         [](TfrmProperties* f) { edit(f, 109, 0, "Третий"); }, 109, "VALUEENUM", "1:-1"},
        {"a group text is stored as its value", [] {}, [](TfrmProperties* f) { edit(f, 109, 0, "Второй"); }, 109,
         "VALUEENUM", "new:7"},
        {"yes/no with string: the text alone", [] {}, [](TfrmProperties* f) { edit(f, 110, 1, "коробка"); }, 110,
         "VALUEINT || '/' || VALUECHAR", "new:0/коробка"},
        {"yes/no with string: the check alone",
         [] {
             // store fills a single column, so the check is set separately. Left null, it would
             // turn the whole concatenation null. The edit then changes 0 to 1 and must leave the
             // text as it was.
             store(1, 110, "VALUECHAR", "коробка");
             exec("UPDATE PROPERTYVALUES SET ValueInt = 0 WHERE Id = 1");
         },
         [](TfrmProperties* f) { edit(f, 110, 0, "1"); }, 110, "VALUEINT || '/' || VALUECHAR", "1:1/коробка"},
        {"integer", [] {}, [](TfrmProperties* f) { edit(f, 101, 0, "120"); }, 101, "VALUEINT", "new:120"},
        {"number", [] {}, [](TfrmProperties* f) { edit(f, 102, 0, "2.75"); }, 102, "VALUENUM", "new:2.7500"},
        {"date keeps no time", [] {}, [](TfrmProperties* f) { edit(f, 103, 0, "05.03.2026"); }, 103, "VALUEDATE",
         "new:05-MAR-2026"},
        {"date and time", [] {}, [](TfrmProperties* f) { edit(f, 104, 0, "05.03.2026 14:30:00"); }, 104, "VALUEDATE",
         "new:05-MAR-2026 14:30:00.0000"},
        {"yes/no unticked is a value", [] {}, [](TfrmProperties* f) { edit(f, 105, 0, "0"); }, 105, "VALUEINT",
         "new:0"},
        {"text", [] {}, [](TfrmProperties* f) { edit(f, 106, 0, "строка 1\nстрока 2"); }, 106, "DESCRIPTION",
         "new:строка 1\nстрока 2"},
        {"list", [] {}, [](TfrmProperties* f) { edit(f, 107, 0, "2"); }, 107, "VALUEENUM", "new:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases reuse row ids 1 and 2, so the rows of the case before have to go.
        exec("DELETE FROM PROPERTYVALUES");
        c.arrange();
        TfrmProperties* f = frame();
        // Read before the edit and the save, because the generator is not put back between cases
        // and the ids of inserted rows can be told only relative to it.
        const int before = gen.CurrentId("PROPERTYVALUES");
        c.act(f);
        f->SaveValues();
        std::string expected = c.rows;
        // Inserted rows take the generator's next ids, in order.
        int next = before;
        // Replaces one "new" at a time from the left. With the generator at 120, "1:3 2:4 new:5"
        // becomes "1:3 2:4 121:5" and next ends at 121; with no "new" in the text, next stays at
        // 120.
        for (size_t at; (at = expected.find("new")) != std::string::npos;)
            expected.replace(at, 3, std::to_string(++next));
        EXPECT_EQ(rowsOf(c.property, c.column), expected);
        // The generator must have moved by exactly the number of inserted rows, so updating,
        // deleting or leaving a row alone uses up no id.
        EXPECT_EQ(gen.CurrentId("PROPERTYVALUES"), next);
        // Saved again, nothing changes.
        f->SaveValues();
        // The frame has to know the rows it has just inserted as stored ones; otherwise the second
        // save would insert them again under new ids.
        EXPECT_EQ(rowsOf(c.property, c.column), expected);
        // What was saved loads back as it was typed.
        const std::string typed = f->RowOf(c.property)->editors.back().value;
        // The typed text was copied beforehand because this call replaces the form. The last
        // editor is compared, which for characteristic 110 is the text, even in the case that
        // edits the check.
        PropertyGridRow* r = frame()->RowOf(c.property);
        ASSERT_TRUE(r);
        // (a group text that matches no value has nothing to show)
        EXPECT_EQ(r->editors.back().value, c.rows == std::string("1:-1") ? std::string() : typed);
    }
}

TEST_F(CharacteristicsTest, RowsFollowTheGroupsAndASetHidesTheOthers) {
    TfrmProperties* f = frame();
    std::string shown;
    // Group headings are rows of the grid too and are told apart by brackets. The characteristic
    // with group 0 comes before the first heading.
    for (PropertyGridRow* r : f->grid->rows()) shown += (r->isCategory() ? "[" + r->caption + "]" : r->caption) + ";";
    EXPECT_EQ(shown, "Артикул;[Размеры];Длина;Вес;Код размера;[Прочее];Дата выпуска;Поступление;Хрупкое;Описание;"
                     "Цвет;Материалы;Сорт;Упаковка;");
    // ColCount limits the length of a string: 5 for this one, while 100, whose ColCount is 0, gets
    // a limit of 100 characters.
    EXPECT_EQ(f->RowOf(111)->editors[0].maxLength, 5);
    EXPECT_EQ(f->RowOf(100)->editors[0].maxLength, 100);
    EXPECT_EQ(f->RowOf(108)->editors[0].emptyText, "Ничего не выбрано");
    // For kind 9 the same ColCount of 2 gives the number of columns of the group.
    EXPECT_EQ(f->RowOf(109)->editors[0].columns, 2);
    EXPECT_EQ(f->RowOf(110)->name, "Prop_110");

    // rows() goes on listing hidden rows, so visibility has to be asked of the grid row by row.
    auto visible = [&] {
        std::string out;
        for (PropertyGridRow* r : f->grid->rows())
            if (f->grid->rowShown(*r)) out += (r->isCategory() ? "[" + r->caption + "]" : r->caption) + ";";
        return out;
    };
    // Set 5 holds 100, 101 and 111. None of them is in group 2, so its heading disappears along
    // with its rows.
    f->SetPropertySet(5);
    EXPECT_EQ(visible(), "Артикул;[Размеры];Длина;Код размера;");
    // Zero stands for no set and brings back all the rows, in the same order.
    f->SetPropertySet(0);
    EXPECT_EQ(visible(), shown);
    // A set without members hides everything.
    f->SetPropertySet(9);
    EXPECT_EQ(visible(), "");
}

TEST_F(CharacteristicsTest, ACardDrawsTheFrameAndWritesItsValues) {
    TUserFieldDefinition d;
    d.TableName = "ANYTABLE";
    d.FieldName = "PROPS";
    d.FieldNote = "Характеристики";
    d.FieldType = 22;
    d.IsVisible = 1;
    d.PageNumber = 1;
    store(1, 100, "VALUECHAR", "A-1");
    Form host;
    auto* panel = host.make<Panel>("sbFields");
    panel->setParent(&host);
    auto* controls = host.make<TcsControlsFromBase>("ControlsFromBase");
    controls->HostForm = &host;
    controls->DataTableName = "LABEL";
    int height = 0;
    Control* first = nullptr;
    controls->DrawForm({d}, panel, height, first);
    // The card names the frame after the field, with "P_" in front of PROPS.
    auto* f = dynamic_cast<TfrmProperties*>(panel->findComponent("P_PROPS"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->TableName, "LABEL");

    TcsViewQuery record;
    record.SetDatabaseName(MainConnectionName);
    record.SetSQL("SELECT 7 AS Id FROM rdb$database");
    record.open();
    // The stored row belongs to record 7, so the card needs this id before it reads.
    controls->RecordId = 7;
    controls->ReadData({d}, &record, false, panel);
    EXPECT_EQ(f->RowOf(100)->editors[0].value, "A-1");
    f->grid->editValue(f->RowOf(101), 0, "15");
    TRecordStrings values;
    controls->WriteData({d}, panel, false, false, values);
    // The inserted row's id comes from the generator, so the text is cut at the colon and the
    // value alone compared. With no row there would be no colon, and substr would throw and fail
    // the test.
    EXPECT_EQ(rowsOf(101, "VALUEINT").substr(rowsOf(101, "VALUEINT").find(':')), ":15");

    // Card scripts choose the set shown; a locked page locks the grid.
    controls->Interpreter.Variables.Set("PROPS.IDPROPERTYSET", ::Variant(5));
    controls->ApplyScriptValues();
    EXPECT_EQ(f->PropertySet(), 5);
    // Page 1 is the PageNumber given to the field above, which is how the lock reaches this frame.
    controls->SetPageEditable(1, false);
    EXPECT_FALSE(f->grid->editing());

    // A new record (no id yet) is written once the host has its id.
    controls->IsNewRecord = true;
    controls->RecordId = 0;
    // Reading a new record must also empty the editors, which still show "A-1" of record 7.
    controls->ReadData({d}, nullptr, true, panel);
    EXPECT_EQ(f->RowOf(100)->editors[0].value, "");
    f->grid->editValue(f->RowOf(100), 0, "N-9");
    controls->WriteData({d}, panel, false, false, values);
    // Value rows need a record id, so WriteData leaves the edit in the frame, and SaveFrameValues
    // writes it under the id passed to it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PROPERTYVALUES WHERE IdRecord = 8"), 0);
    controls->SaveFrameValues(8);
    EXPECT_EQ(value("SELECT ValueChar FROM PROPERTYVALUES WHERE IdRecord = 8 AND IdProperty = 100").asString(), "N-9");
}

} // namespace
