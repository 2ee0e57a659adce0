/*
 * Checks how a record set behaves on its own, without a database: moving, editing, events,
 * sorting, searching, filtering, master and detail, computed fields and totals. The tests run on
 * in-memory tables, mainly the ds of the Goods fixture, which starts out with five records
 * numbered 1 to 5. The view that ids() lists is the result of index, range, filter and master
 * together, and the current record has to keep its place while these change. Edits go through a
 * buffer that post stores and cancel throws away.
 */
#include "GoodsTable.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/value/FieldText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qx::db;
using qx::test::Goods;

TEST_F(Goods, NavigationSetsBofEofAndRecNo) {
    ds.first();
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.recordCount(), 5);
    ds.next();
    EXPECT_FALSE(ds.bof());
    EXPECT_EQ(ds["Id"].asInteger(), 2);
    // From row 2 only three steps are possible, and the return value is the distance really moved.
    // Hitting the end sets eof, while the last record stays current.
    EXPECT_EQ(ds.moveBy(10), 3);
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds["Id"].asInteger(), 5);
    ds.prior();
    EXPECT_EQ(ds.recNo(), 4);
    // The same towards the start: from row 4 it moves three back, and the sign gives the
    // direction.
    EXPECT_EQ(ds.moveBy(-10), -3);
    EXPECT_TRUE(ds.bof());
    ds.setRecNo(3);
    EXPECT_EQ(ds["Id"].asInteger(), 3);
    ds.last();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 5);
}

TEST_F(Goods, RefreshKeepsTheRowsOfAnInMemoryTable) {
    ds.setRecNo(3);
    // There is no source to read from, so a refresh must not drop the only copy of the rows.
    ds.refresh();
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds["Id"].asInteger(), 3);
}

TEST_F(Goods, EmptyDataSetIsBofAndEof) {
    ds.emptyDataSet();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.bof());
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 0);
    // With no record, reading a field gives null instead of raising, while a delete has nothing to
    // act on and raises.
    EXPECT_TRUE(ds["Id"].isNull());
    EXPECT_THROW(ds.deleteRecord(), DataSetError);
}

TEST_F(Goods, EventsComeInOrder) {
    std::vector<std::string> log;
    // Makes a handler that logs its own name. The log is captured by reference and must outlive
    // the handlers' calls; the name is a literal and can be held as a pointer.
    auto rec = [&](const char* n) { return [&log, n](DataSet&) { log.push_back(n); }; };
    ds.beforeInsert = rec("beforeInsert");
    ds.onNewRecord = [&](DataSet& d) {
        log.push_back("onNewRecord");
        // A default can be written here because the record is already in the insert state. It
        // raises no further event.
        d.fieldByName("Cena").setAsCurrency(0);
    };
    ds.afterInsert = rec("afterInsert");
    ds.beforePost = rec("beforePost");
    ds.afterPost = rec("afterPost");
    ds.beforeEdit = rec("beforeEdit");
    ds.afterEdit = rec("afterEdit");
    ds.beforeCancel = rec("beforeCancel");
    ds.afterCancel = rec("afterCancel");
    ds.beforeDelete = rec("beforeDelete");
    ds.afterDelete = rec("afterDelete");
    ds.beforeScroll = rec("beforeScroll");
    ds.afterScroll = rec("afterScroll");

    ds.append();
    ds["Id"].setAsInteger(6);
    ds.post();
    ds.edit();
    ds.cancel();
    ds.deleteRecord();
    // Scrolling is part of inserting and deleting, so its events are nested inside theirs. Posting
    // and cancelling in place do not scroll.
    EXPECT_EQ(log, (std::vector<std::string>{"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert",
                                             "afterScroll", "beforePost", "afterPost", "beforeEdit", "afterEdit",
                                             "beforeCancel", "afterCancel", "beforeDelete", "beforeScroll",
                                             "afterDelete", "afterScroll"}));
    EXPECT_EQ(ds.recordCount(), 5);
}

TEST_F(Goods, ThrowingBeforeEventStopsTheOperation) {
    ds.first();
    ds.beforeDelete = [](DataSet&) { throw std::runtime_error("no"); };
    // The handler runs before anything is removed, so its exception leaves all five records.
    EXPECT_THROW(ds.deleteRecord(), std::runtime_error);
    EXPECT_EQ(ds.recordCount(), 5);
    ds.beforePost = [](DataSet&) { throw std::runtime_error("no"); };
    ds.edit();
    ds["Name"].setAsString("x");
    EXPECT_THROW(ds.post(), std::runtime_error);
    // A refused post keeps the edit open, so the typed values can be corrected or, as here,
    // cancelled.
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.cancel();
    EXPECT_EQ(ds["Name"].asString(), "Молоко");
}

TEST_F(Goods, RequiredFieldMustHaveAValue) {
    ds.append();
    ds["Name"].setAsString("без кода");
    // Id was left empty and is required. The new record stays in the insert state until it is
    // completed or cancelled.
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 5);
}

TEST_F(Goods, ScrollingPostsAPendingEdit) {
    ds.first();
    ds.edit();
    ds["Name"].setAsString("Кефир");
    // Leaving the record stores the edit, just as post would.
    ds.next();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    ds.first();
    EXPECT_EQ(ds["Name"].asString(), "Кефир");
}

TEST_F(Goods, WritingOutsideEditRaises) {
    ds.first();
    EXPECT_THROW(ds["Name"].setAsString("x"), DataSetError);
}

TEST_F(Goods, InsertGoesBeforeTheCurrentRecord) {
    ds.setRecNo(2);
    ds.insert();
    ds["Id"].setAsInteger(10);
    ds.post();
    // The new record takes position 2 and pushes the old one down. It stays current after the
    // post.
    EXPECT_EQ(ids(), (std::vector<int>{1, 10, 2, 3, 4, 5}));
    EXPECT_EQ(ds["Id"].asInteger(), 10);
}

TEST_F(Goods, SortingByIndexFieldsKeepsBookmarks) {
    ds.locate("Id", 3);
    Bookmark b = ds.bookmark();
    ds.setIndexFieldNames("Name");
    // Text sorts without case, Ё next to Е.
    EXPECT_EQ(ids(), (std::vector<int>{5, 4, 3, 1, 2}));
    // Sorting moves the rows but not the cursor's record: Id 3 was located before and is still
    // current.
    EXPECT_EQ(ds["Id"].asInteger(), 3);
    ds.setIndexFieldNames("DateDoc DESC;Id DESC");
    // Id 4 has no date. Null sorts lowest, so in descending order it comes last.
    EXPECT_EQ(ids(), (std::vector<int>{2, 3, 5, 1, 4}));
    ds.first();
    ds.gotoBookmark(b);
    EXPECT_EQ(ds["Id"].asInteger(), 3);
    // Empty names bring back the order in which the records were added.
    ds.setIndexFieldNames("");
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_THROW(ds.setIndexFieldNames("Nope"), DataSetError);
    // An unknown field raises, and the index that was set before remains.
    EXPECT_EQ(ds.indexFieldNames(), "");
}

TEST_F(Goods, FindKeyFindNearestAndRange) {
    ds.setIndexFieldNames("Name");
    // Searches by the index field, so an index must be set first. Case is ignored, but the whole
    // value has to match, which is why "Мас" is not found.
    EXPECT_TRUE(ds.findKey({Value("МАСЛО")}));
    EXPECT_EQ(ds["Id"].asInteger(), 3);
    EXPECT_FALSE(ds.findKey({Value("Мас")}));
    // Goes to the first record that is not less than the value: "мол" stops at "Молоко".
    ds.findNearest({Value("мол")});
    EXPECT_EQ(ds["Id"].asInteger(), 1);
    ds.findNearest({Value("я")});
    EXPECT_EQ(ds["Id"].asInteger(), 2);  // nothing after: the last record
    // Both bounds apply to the index field, and the result comes in index order: "Масло", then
    // "Молоко".
    ds.setRange({Value("М")}, {Value("Мя")});
    EXPECT_EQ(ids(), (std::vector<int>{3, 1}));
    ds.cancelRange();
    EXPECT_EQ(ds.recordCount(), 5);
}

TEST_F(Goods, LocateAndLookup) {
    EXPECT_FALSE(ds.locate("Name", Value("молоко")));
    EXPECT_TRUE(ds.locate("Name", Value("молоко"), {.caseInsensitive = true}));
    EXPECT_EQ(ds["Id"].asInteger(), 1);
    // A partial key matches the beginning of the text, so "ма" finds "Масло".
    EXPECT_TRUE(ds.locate("Name", Value("ма"), {.caseInsensitive = true, .partialKey = true}));
    EXPECT_EQ(ds["Id"].asInteger(), 3);
    // Values are paired with the fields in order. The date is given as text and is converted to
    // the field's type.
    EXPECT_TRUE(ds.locate("DateDoc;Name", {Value("01.02.2024"), Value("apple")}));
    EXPECT_EQ(ds["Id"].asInteger(), 5);
    EXPECT_TRUE(ds.locate("DateDoc", Value::null()));
    EXPECT_EQ(ds["Id"].asInteger(), 4);
    // A text that is no number cannot equal an Id. This counts as not found and raises nothing.
    EXPECT_FALSE(ds.locate("Id", Value("abc")));
    auto r = ds.lookup("Id", {Value(2)}, "Name;Cena");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].asString(), "хлеб");
    // 30 scaled by 10000. The values come back in the order of the requested names.
    EXPECT_EQ(r[1].asScaled4(), 300000);
    EXPECT_EQ(ds["Id"].asInteger(), 4);  // lookup does not move
    EXPECT_TRUE(ds.lookup("Id", {Value(99)}, "Name").empty());
}

TEST_F(Goods, FilterNarrowsTheViewAndBookmarksOutsideAreInvalid) {
    ds.locate("Id", 2);
    Bookmark b = ds.bookmark();
    ds.setFilter("Upper(Name) like 'М%'");
    ds.setFiltered(true);
    EXPECT_EQ(ids(), (std::vector<int>{1, 3}));
    // Id 2 is "хлеб" and is filtered out. Its bookmark is invalid as long as the filter hides the
    // record.
    EXPECT_FALSE(ds.bookmarkValid(b));
    EXPECT_THROW(ds.gotoBookmark(b), DataSetError);
    EXPECT_THROW(ds.setFilter("Name like"), DataSetError);
    // The broken text is rejected before it replaces the working filter.
    EXPECT_EQ(ds.filter(), "Upper(Name) like 'М%'");
    ds.setFilter("Cena >= 100 or DateDoc is null");
    // With filtering already on, the new text takes effect at once: 3 costs over 100, 4 does as
    // well and also has no date.
    EXPECT_EQ(ids(), (std::vector<int>{3, 4}));
    // The handler is combined with the filter text, and a record must pass both. Id 4 passes the
    // text but not the handler.
    ds.setOnFilterRecord([](DataSet& d) { return d.fieldByName("Id").asInteger() != 4; });
    EXPECT_EQ(ids(), (std::vector<int>{3}));
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 5);
}

TEST(DataSetMasterDetail, DetailNarrowsToTheMasterRecord) {
    ClientDataSet docs, rows;
    docs.addFieldDef("Id", FieldType::Integer);
    docs.createDataSet();
    for (int i = 1; i <= 2; ++i) docs.appendRecord({Value(i)});
    rows.addFieldDef("IdDoc", FieldType::Integer);
    rows.addFieldDef("Kol", FieldType::Float);
    rows.createDataSet();
    rows.appendRecord({Value(1), Value(1.5)});
    rows.appendRecord({Value(2), Value(2.0)});
    rows.appendRecord({Value(1), Value(3.0)});
    DataSource master(&docs);
    // The detail's field stands left of the equals sign, the master's on the right.
    rows.setMasterFields("IdDoc=Id");
    rows.setMasterSource(&master);
    docs.first();
    EXPECT_EQ(rows.recordCount(), 2);
    docs.next();
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows["Kol"].asFloat(), 2.0);
    docs.close();
    // A closed master has no current record, so the detail shows nothing, although its three rows
    // are still stored.
    EXPECT_EQ(rows.recordCount(), 0);
}

TEST_F(Goods, GridRowsShowTheInsertedRecord) {
    ds.setRecNo(2);
    ds.insert();
    ds["Id"].setAsInteger(7);
    EXPECT_EQ(ds.displayRowCount(), 6);
    EXPECT_EQ(ds.displayRowOfCurrent(), 1);
    EXPECT_EQ(ds.displayValue(1, 0).asInt64(), 7);
    EXPECT_EQ(ds.displayValue(2, 0).asInt64(), 2);
    ds.cancel();
    EXPECT_EQ(ds.displayRowCount(), 5);
}

TEST_F(Goods, PostingPlacesTheRecordByTheSortOrderAndFilter) {
    ds.setIndexFieldNames("Cena DESC");
    ds.first();
    ds.append();
    ds["Id"].setAsInteger(6);
    ds["Cena"].setAsString("50");
    ds.post();
    // Appending does not decide the place: 50 belongs between the 120.1234 of Id 3 and the price
    // of Id 1, so the record lands third and stays current.
    EXPECT_EQ(ids(), (std::vector<int>{4, 3, 6, 1, 2, 5}));
    EXPECT_EQ(ds["Id"].asInteger(), 6);
    EXPECT_EQ(ds.recNo(), 3);
    ds.edit();
    ds["Cena"].setAsString("0.5");
    ds.post();
    EXPECT_EQ(ids(), (std::vector<int>{4, 3, 1, 2, 5, 6}));
    ds.setFilter("Cena > 1");
    ds.setFiltered(true);
    ds.locate("Id", 3);
    ds.edit();
    ds["Cena"].setAsString("1");  // leaves the filter: the cursor stays at the same row
    ds.post();
    EXPECT_EQ(ds["Id"].asInteger(), 1);
    // 1 is not greater than 1, so Id 3 drops out. It was second, and Id 1 moves up into that
    // place. Id 6 was hidden already with its 0.5.
    EXPECT_EQ(ids(), (std::vector<int>{4, 1, 2, 5}));
    ds.last();
    ds.deleteRecord();  // the last row goes: the new last one is current
    EXPECT_EQ(ds["Id"].asInteger(), 2);
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST_F(Goods, CalculatedAndLookupFieldsFollowTheRecordAndTheEditBuffer) {
    ClientDataSet units;
    units.addFieldDef("Code", FieldType::Integer);
    units.addFieldDef("Caption", FieldType::String, 10);
    units.createDataSet();
    units.appendRecord({Value(1), Value("шт")});
    units.appendRecord({Value(2), Value("кг")});

    // Fields can be added only to a closed table; createDataSet then builds it with the old and
    // the new ones.
    ds.close();
    ds.addFieldDef("IdUnit", FieldType::Integer);
    ds.addCalculatedField("Doubled", FieldType::Currency);
    // Takes the IdUnit of the record, looks for it in the Code of units and shows the Caption
    // found there.
    ds.addLookupField("Unit", FieldType::String, 10, {"IdUnit", &units, "Code", "Caption"});
    ds.onCalcFields = [](DataSet& d) {
        if (!d["Cena"].isNull()) d["Doubled"].setAsCurrency(d["Cena"].asCurrency() * 2);
    };
    ds.createDataSet();
    // Five values for the five stored fields. Doubled and Unit are computed and take no value
    // here.
    ds.appendRecord({Value(1), Value("Молоко"), Value("45.5"), Value::null(), Value(2)});
    ds.appendRecord({Value(2), Value("Хлеб"), Value::null(), Value::null(), Value(7)});
    ds.first();
    EXPECT_EQ(ds["Doubled"].asString(), "91");
    EXPECT_EQ(ds["Unit"].asString(), "кг");
    EXPECT_EQ(ds["Doubled"].kind(), FieldKind::Calculated);
    ds.next();
    // The handler skips an empty price, and what it does not set stays null.
    EXPECT_TRUE(ds["Doubled"].isNull());
    EXPECT_TRUE(ds["Unit"].isNull());  // no unit 7

    // Edits compute again at once; choosing a looked-up text writes its key.
    ds.first();
    ds.edit();
    ds["Cena"].setAsString("10");
    EXPECT_EQ(ds["Doubled"].asString(), "20");
    ds["Unit"].setAsString("шт");
    // Unit stores nothing itself: the chosen text is looked up backwards and its code goes into
    // IdUnit. A text that no unit has is refused, as is writing to a calculated field.
    EXPECT_EQ(ds["IdUnit"].asInteger(), 1);
    EXPECT_THROW(ds["Doubled"].setAsString("5"), DataSetError);
    EXPECT_THROW(ds["Unit"].setAsString("м"), DataSetError);
    ds.post();
    EXPECT_EQ(ds.displayText(0, ds.fieldIndex("Unit")), "шт");

    // They sort and total like the source's fields.
    ds.setIndexFieldNames("Doubled DESC");
    ds.first();
    EXPECT_EQ(ds["Id"].asInteger(), 1);
    auto totals = ds.aggregates({{AggregateKind::Sum, ds.fieldIndex("Doubled")},
                                 {AggregateKind::Count, ds.fieldIndex("Unit")}});
    // Record 1 gives 10 * 2 = 20 and record 2 has no price. Only record 1 has a known unit, so the
    // count is 1.
    EXPECT_EQ(valueText(totals[0]), "20");
    EXPECT_EQ(totals[1].asInt64(), 1);
}

TEST_F(Goods, AReadOnlyDataSetRefusesEveryChange) {
    ds.setReadOnly(true);
    EXPECT_FALSE(ds.canModify());
    EXPECT_THROW(ds.edit(), DataSetError);
    EXPECT_THROW(ds.append(), DataSetError);
    EXPECT_THROW(ds.insert(), DataSetError);
    EXPECT_THROW(ds.deleteRecord(), DataSetError);
    // The refusals come before the state changes, so the table is still browsing.
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 5);
}

TEST_F(Goods, TotalsCoverTheViewExactly) {
    auto totals = ds.aggregates({{AggregateKind::Sum, 2}, {AggregateKind::Count, 3}, {AggregateKind::Min, 1},
                                 {AggregateKind::Max, 2}});
    // The sum keeps all four decimals exactly, with no rounding from floating point.
    EXPECT_EQ(valueText(totals[0]), "1205.6134");
    EXPECT_EQ(totals[1].asInt64(), 4);  // one date is empty
    EXPECT_EQ(totals[2].asString(), "apple");
    EXPECT_EQ(valueText(totals[3]), "999.99");
    ds.setFilter("Id > 3");
    ds.setFiltered(true);
    // Totals follow the filter: Id 4 and Id 5 give 999.99 + 10.
    EXPECT_EQ(valueText(ds.aggregates({{AggregateKind::Sum, 2}})[0]), "1009.99");
}

TEST_F(Goods, EmptyingMarksTheDataSetUntilItCloses) {
    EXPECT_FALSE(ds.emptied());
    ds.emptyDataSet();
    EXPECT_TRUE(ds.emptied());
    ds.close();
    EXPECT_FALSE(ds.emptied());
}

// Records keep their own values through many edits, deletes that leave
// places new records take, and a store emptied and filled again.
TEST_F(Goods, RecordsKeepTheirValuesThroughEditsDeletesAndRefilling) {
    ds.setRecNo(2);
    const Bookmark second = ds.bookmark();
    auto name = [](int length) {
        std::string out;
        for (int k = 0; k < length; ++k) out += "ж";
        return out;
    };
    // Lengths run from 0 to 9 again and again, so the record keeps growing and shrinking. The last
    // pass is i = 299, with 299 % 10 = 9 letters and the price 299.5.
    for (int i = 0; i < 300; ++i) {
        ds.edit();
        ds["Name"].setAsString(name(i % 10));
        ds["Cena"].setAsString(std::to_string(i) + ".5");
        ds.post();
    }
    ds.setRecNo(3);
    ds.deleteRecord();
    // After the first delete Id 4 moves into row 3, so the second call removes that one.
    ds.deleteRecord();
    add(6, "после удаления", "1", "05.02.2024");
    add(7, "ещё одна", "2", "06.02.2024");
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 5, 6, 7}));
    // The bookmark has to hold through 300 posts, two deletes and two new records.
    ds.gotoBookmark(second);
    EXPECT_EQ(ds["Name"].asString(), name(9));
    EXPECT_EQ(ds["Cena"].asString(), "299.5");
    ds.locate("Id", Value(6));
    EXPECT_EQ(ds["Name"].asString(), "после удаления");
    EXPECT_EQ(ds["DateDoc"].asString(), "05.02.2024");

    // The first round empties the small table, the second one a table of 500 records, so places
    // used before are filled again.
    for (int round = 0; round < 2; ++round) {
        ds.emptyDataSet();
        for (int i = 1; i <= 500; ++i)
            ds.appendRecord({Value(i), Value("товар " + std::to_string(i)), Value(Currency::fromRaw(i * 10001LL)),
                             Value::date(TDateTime::fromDate(2024, 1, 1) + i, DatePart::Date)});
        ASSERT_EQ(ds.recordCount(), 500);
        ds.setRecNo(250);
        EXPECT_EQ(ds["Name"].asString(), "товар 250");
        EXPECT_EQ(ds["Cena"].value(), Value(Currency::fromRaw(250 * 10001LL)));
        // Record 250 is dated 250 days after 1 January 2024. In a leap year that is day 251, the
        // 7th of September.
        EXPECT_EQ(ds["DateDoc"].asString(), "07.09.2024");
    }
}
