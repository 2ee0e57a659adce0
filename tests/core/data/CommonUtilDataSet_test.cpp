/*
 * Exercises the helpers that move values between dataset fields, text lists and variants, and
 * those that refresh or save a query. The first half works on an in-memory dataset built by
 * scratch(), so a test there has to append or edit a record before it writes. The second half runs
 * against a Firebird table that is refilled before each test; rows are changed through a second
 * attachment while the query under test is open, and the test then checks where the cursor lands.
 * Messages shown by the helpers go into a vector instead of a dialog, which lets a test compare
 * their text.
 */
#include "core/data/CommonUtilDataSet.h"
#include "core/data/MainConnectionName.h"

#include "core/data/csDialog.h"
#include "support/FirebirdDatabase.h"

#include "ConnectionFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qx::db::ClientDataSet;
using qx::db::FieldType;
using qx::db::Value;

// An in-memory record to write into: one field of each kind the helpers tell apart.
std::unique_ptr<ClientDataSet> scratch() {
    // The field order matters, because appendRecord below passes its values by position. NAME is
    // limited to five characters, which the truncation test counts on. The dataset comes back
    // open, empty and not in edit state.
    auto d = std::make_unique<ClientDataSet>();
    d->addFieldDef("IDGROUP", FieldType::Integer);
    d->addFieldDef("DATEDOC", FieldType::Date);
    d->addFieldDef("NAME", FieldType::String, 5);
    d->addFieldDef("SUMMA", FieldType::Float);
    d->addFieldDef("NOTE", FieldType::Memo);
    d->createDataSet();
    return d;
}

// Collects the text of messages raised during a test and answers them with 1, so nothing waits for
// a user. A fixture derived from it must call both SetUp and TearDown of this class when it
// overrides them.
class MessagesCaught : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetMessageHandler([this](const MessageRequest& r) {
            messages.push_back(r.text);
            return 1;
        });
    }
    // The installed handler holds a pointer to this fixture, so it has to be taken out before the
    // fixture is destroyed.
    void TearDown() override { SetMessageHandler(previous); }
    MessageHandler previous;
    std::vector<std::string> messages;
};

using FieldHelpers = MessagesCaught;

TEST(FieldFromText, ChangedOnlyWhenTheValueDiffers) {
    struct Case {
        const char* field;
        const char* before;  // assigned through SetFieldFromStr first
        const char* text;
        bool changed;
        const char* after;  // field text afterwards
    };
    // Floats are compared as six-decimal values: 1.5000001 becomes 1.500000 and equals 1.5, while
    // 1.500001 differs in the last kept place. When the values count as equal the field keeps its
    // old content, so the trailing spaces of "abc  " survive.
    const Case cases[] = {
        {"SUMMA", "1.5", "1.50", false, "1.5"},
        {"SUMMA", "1.5", "1.5000001", false, "1.5"},  // equal with six decimals
        {"SUMMA", "1.5", "1.500001", true, "1.500001"},
        {"SUMMA", "", "0", false, ""},  // Null reads as 0
        {"NAME", "abc  ", "abc", false, "abc  "},
        {"NAME", "abc", "abd", true, "abd"},
        {"DATEDOC", "01.03.2024", "01.03.2024", false, "01.03.2024"},
        {"DATEDOC", "01.03.2024", "02.03.2024", true, "02.03.2024"},
        {"NOTE", "x", "x", true, "x"},  // blobs are always written
    };
    for (const Case& c : cases) {
        auto d = scratch();
        d->append();
        // An empty "before" skips the assignment and leaves the field Null, as append() made it.
        if (*c.before) SetFieldFromStr((*d)[c.field], c.before);
        bool changed = false;
        SetFieldFromStrIfChanged((*d)[c.field], c.text, changed);
        EXPECT_EQ(changed, c.changed) << c.field << " " << c.before << " -> " << c.text;
        EXPECT_EQ((*d)[c.field].text(), c.after) << c.field << " " << c.text;
        // Changed is never cleared.
        bool stays = true;
        // The field already matches the text by now, so apart from the memo this call finds no
        // difference. That is the case in which a helper that simply assigned its result to the
        // flag would reset it.
        SetFieldFromStrIfChanged((*d)[c.field], c.text, stays);
        EXPECT_TRUE(stays);
    }
}

TEST(FieldFromText, NumbersForExchangeFilesHaveTwoToSixDecimals) {
    EXPECT_EQ(FormatFloatTwoToSix(1.5), "1.50");
    EXPECT_EQ(FormatFloatTwoToSix(2), "2.00");
    EXPECT_EQ(FormatFloatTwoToSix(0.1234567), "0.123457");
    // The value rounds to zero at the sixth decimal, and the minus sign must go with it.
    EXPECT_EQ(FormatFloatTwoToSix(-0.0000001), "0.00");
}

TEST(RecordValues, ValuesToRecordTurnsNotDefineAndEmptyDateIntoNull) {
    struct Case {
        std::vector<std::string> lines;
        const char* idGroup;  // text afterwards; "NULL" for Null
        const char* dateDoc;
        const char* name;
    };
    // Unreadable text ends differently by field type: "x" becomes 0 in the integer field, while
    // "garbage" becomes Null in the date field.
    const Case cases[] = {
        {{"IDGROUP=NOTDEFINE", "DATEDOC="}, "NULL", "NULL", ""},
        {{"IDGROUP=15", "DATEDOC=01.02.2024", "NAME=abc"}, "15", "01.02.2024", "abc"},
        {{"IDGROUP=x", "DATEDOC=garbage"}, "0", "NULL", ""},
    };
    for (const Case& c : cases) {
        auto d = scratch();
        // Both fields get a value before the call, so a Null found afterwards comes from the list
        // and not from the fresh record.
        d->append();
        (*d)["IDGROUP"].setAsInteger(7);
        (*d)["DATEDOC"].setAsString("05.05.2020");
        TRecordStrings list;
        for (const auto& l : c.lines) list.Add(l);
        ValuesToRecord(*d, list);
        // Spells Null out, otherwise it could not be told from the empty string expected in NAME.
        auto text = [&](const char* f) { return (*d)[f].isNull() ? std::string("NULL") : (*d)[f].text(); };
        EXPECT_EQ(text("IDGROUP"), c.idGroup) << c.lines[0];
        EXPECT_EQ(text("DATEDOC"), c.dateDoc) << c.lines[0];
        // A string field without a line becomes the empty string, not Null.
        EXPECT_EQ(text("NAME"), c.name) << c.lines[0];
    }
}

TEST(RecordValues, ValuesToRecordNeedsAnEditedRecord) {
    auto d = scratch();
    TRecordStrings list;
    list.Add("IDGROUP=3");
    ValuesToRecord(*d, list);  // browsing: nothing happens, nothing raises
    EXPECT_TRUE(d->isEmpty());
}

// A memo can span several lines, so the list line holds just "NOTE=" and the text travels in the
// attached object. StringsToRecord has to read it back from there.
TEST(RecordValues, SnapshotKeepsTheMemoInItsAttachedList) {
    auto d = scratch();
    d->append();
    (*d)["Name"].setAsString("abc");
    (*d)["Note"].setAsString("строка 1\nстрока 2");
    d->post();
    TRecordStrings list;
    RecordToStrings(*d, list);
    // Names are found regardless of case: "note" matches the line that starts with NOTE.
    const int at = list.IndexOfName("note");
    ASSERT_GE(at, 0);
    EXPECT_EQ(list[at].Text, "NOTE=");
    // Has to stop the test on failure, since the next line dereferences the object.
    ASSERT_TRUE(list[at].Object);
    EXPECT_EQ(list[at].Object->data, "строка 1\nстрока 2");
    EXPECT_EQ(list.Values("NAME"), "abc");

    auto other = scratch();
    other->append();
    StringsToRecord(*other, list);
    EXPECT_EQ((*other)["Note"].asString(), "строка 1\nстрока 2");
    EXPECT_EQ((*other)["Name"].asString(), "abc");
}

TEST(RecordValues, ClearListObjectsLetsGoOfTheAttachmentsAndEmptiesTheList) {
    TRecordStrings list;
    auto memo = TRecordAttachment::strings("text");
    // The weak pointer does not keep the attachment alive. Once memo is moved into the list, the
    // list is the owner, so expiry shows that clearing released it.
    std::weak_ptr<TRecordAttachment> watched = memo;
    list.Add("NOTE=", std::move(memo));
    list.Add("ID=1");
    ClearListObjects(&list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(watched.expired());
    // A null list is accepted and ignored.
    ClearListObjects(nullptr);
}

TEST(RecordValues, CopyRecordFieldsIntoABrowsingDatasetChangesNothing) {
    auto from = scratch();
    from->appendRecord({Value(1), Value::null(), Value("a"), Value(2.5), Value("memo")});
    auto to = scratch();
    to->appendRecord({Value(9), Value::null(), Value("z"), Value::null(), Value::null()});
    // The target is still browsing here, so its 9 stays. After edit() the same call replaces it
    // with 1.
    CopyRecordFields(*from, *to);
    EXPECT_EQ((*to)["IDGROUP"].asInteger(), 9);
    to->edit();
    CopyRecordFields(*from, *to);
    EXPECT_EQ((*to)["IDGROUP"].asInteger(), 1);
    EXPECT_EQ((*to)["SUMMA"].asFloat(), 2.5);
    EXPECT_TRUE((*to)["NOTE"].isNull());  // memos are not copied
}

TEST_F(FieldHelpers, TruncationWarningNamesSizeAndWhatIsKept) {
    auto d = scratch();
    // Exactly five characters fit, so no message is expected. The seven letters below exceed the
    // size, and the message quotes the first five as what will be stored.
    WarnFieldTruncation((*d)["NAME"], "abcde", "Имя");
    EXPECT_TRUE(messages.empty());
    WarnFieldTruncation((*d)["NAME"], "абвгдеж", "Имя");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Длина поля <Имя> (5) не позволяет сохранить полностью значение абвгдеж\rБудет записано абвгд");
}

TEST_F(FieldHelpers, NullNumbersBecomeZeroInAnEditedRecord) {
    auto d = scratch();
    d->append();
    // The two calls divide the work by type: numbers turn from Null to 0 and strings to "". The
    // date belongs to neither group and stays Null.
    NullNumericFieldsToZero(*d);
    ClearEmptyStringFields(*d);
    EXPECT_EQ((*d)["IDGROUP"].value(), Value(0));
    EXPECT_FALSE((*d)["SUMMA"].isNull());
    EXPECT_TRUE((*d)["DATEDOC"].isNull());
    EXPECT_EQ((*d)["NAME"].value(), Value(""));
}

TEST(FieldReading, BooleansAndDisplayTexts) {
    auto d = scratch();
    d->appendRecord({Value(1), Value::null(), Value("t"), Value(1.5), Value::null()});
    EXPECT_TRUE(FieldAsBool((*d)["NAME"]));
    EXPECT_TRUE(FieldAsBool((*d)["IDGROUP"]));
    EXPECT_EQ(FieldToDisplayStr((*d)["IDGROUP"]), "1");
    EXPECT_EQ(FieldToDisplayStr((*d)["SUMMA"]), "1.50");
    EXPECT_EQ(FieldToDisplayStr((*d)["DATEDOC"]), "");
    Variant v;
    FieldToVariant((*d)["SUMMA"], v);
    EXPECT_EQ(v.toFloat(), 1.5);
    d->edit();
    // A float variant is converted to the type of the field, so 4.0 is stored as the integer 4.
    SetFieldFromVariant((*d)["IDGROUP"], Variant(4.0));
    EXPECT_EQ((*d)["IDGROUP"].asInteger(), 4);
}

// ---- against the database ----------------------------------------------------------

class DatabaseHelpers : public MessagesCaught {
protected:
    static void SetUpTestSuite() {
        db = std::make_unique<qx::test::FirebirdDatabase>("helpers.fdb");
        // The check on Qty gives the server a reason to refuse a row, which the failed apply test
        // provokes with 500.
        db->exec({"create table M (Id integer not null primary key, Name varchar(20), Qty integer check (Qty < 100))"});
    }
    static void TearDownTestSuite() { db.reset(); }

    void SetUp() override {
        MessagesCaught::SetUp();
        // Deleting first restores the same three rows whatever the previous test left, and it
        // happens before the tested connection opens.
        db->exec({"delete from M", "insert into M values (1, 'a', 1)", "insert into M values (2, 'b', 2)",
                  "insert into M values (3, 'c', 3)"});
        conn.Params = db->params();
        SupportReadOnlyAndCustomIsolation(conn);
        conn.ResetTransactions();
        conn.Open();
        // The global points at a member of this fixture, so TearDown must clear it. The query
        // reaches the connection by name.
        MainConnection = &conn;
        q.SetDatabaseName(MainConnectionName);
    }
    void TearDown() override {
        // The query closes before the connection it uses. The message handler goes last, so a
        // message raised while closing is still caught.
        q.close();
        MainConnection = nullptr;
        conn.Close();
        MessagesCaught::TearDown();
    }

    // Runs the statement through an attachment of its own, so the open query still holds the old
    // rows until it is refreshed.
    void otherWorkstation(const char* sql) {
        qx::db::Attachment other = db->attachAnother();
        qx::db::executeSql(other, sql);
    }

    static std::unique_ptr<qx::test::FirebirdDatabase> db;
    // Declared before q, because members are destroyed in reverse order and the query must go
    // before its connection.
    TqxSqlConnection conn{MainConnectionName};
    TcsQuery q;
};

std::unique_ptr<qx::test::FirebirdDatabase> DatabaseHelpers::db;

TEST_F(DatabaseHelpers, RefreshByIdGoesToTheFirstRecordWhenTheRowWasDeletedElsewhere) {
    q.SetSqlText("select Id, Name from M order by Id");
    q.open();
    q.next();
    ASSERT_EQ(q["Id"].asInteger(), 2);
    // Disabled twice on purpose: the refresh must undo the whole nesting, not a single level.
    q.disableControls();
    q.disableControls();
    otherWorkstation("delete from M where Id = 2");
    RefreshQueryById(q);
    EXPECT_EQ(q["Id"].asInteger(), 1);
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_FALSE(q.controlsDisabled());
}

TEST_F(DatabaseHelpers, RefreshByIdFindsTheSameRowAfterTheOrderChanged) {
    q.SetSqlText("select Id, Name from M order by Name");
    q.open();
    q.next();
    ASSERT_EQ(q["Id"].asInteger(), 2);
    otherWorkstation("update M set Name = 'z' where Id = 1");
    RefreshQueryById(q);
    EXPECT_EQ(q["Id"].asInteger(), 2);
    // The names now sort as b, c, z, so row 2 has moved from the second place to the first.
    // Keeping the old position would have landed on row 3.
    EXPECT_EQ(q.recNo(), 1);
}

TEST_F(DatabaseHelpers, RefreshByKeyAndAtBookmarkKeepThePlace) {
    q.SetSqlText("select Id, Name from M order by Name");
    q.open();
    q.next();
    ASSERT_EQ(q["Id"].asInteger(), 2);
    q.disableControls();
    otherWorkstation("update M set Name = 'z' where Id = 1");
    RefreshDataSetByKey(q, "Id");
    EXPECT_EQ(q["Id"].asInteger(), 2);
    EXPECT_EQ(q.recNo(), 1);  // the row moved up, the place followed it
    EXPECT_FALSE(q.controlsDisabled());
    q.next();
    RefreshDataSetAtBookmark(q);
    EXPECT_EQ(q["Id"].asInteger(), 3);
}

TEST_F(DatabaseHelpers, FetchAllBringsEveryPacket) {
    // Adds 120 rows to the three from SetUp, giving 123, so one packet of 50 cannot hold the
    // result and FetchAll has to read further ones.
    for (int id = 10; id < 130; ++id)
        db->exec({"insert into M values (" + std::to_string(id) + ", 'n', 0)"});
    q.SetSqlText("select Id from M order by Id");
    q.open();
    EXPECT_EQ(q.recordCount(), 50);  // one packet
    EXPECT_TRUE(q.FetchAll());
    EXPECT_TRUE(q.FetchedAll());
    EXPECT_EQ(q.recordCount(), 123);
    q.close();
    EXPECT_FALSE(q.FetchedAll());
    q.setPacketRecords(0);
    q.open();
    // False means there was nothing left to fetch, not that reading failed: the count below is
    // already complete.
    EXPECT_FALSE(q.FetchAll());  // no packets to fetch
    EXPECT_EQ(q.recordCount(), 123);
    db->exec({"delete from M where Id >= 10"});
}

TEST_F(DatabaseHelpers, RecreateQueryFieldsStopsAtAColumnItCannotHold) {
    // Dialect 1 declares no large integers, but the engine's own counters are ones.
    q.SetSqlText("select Id, Name, current_connection as Big, Qty from M");
    // Fields are built in column order and the work stops at BIG, so Qty behind it gets no field
    // either.
    RecreateQueryFields(q);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Тип поля 'BIG' не найден");
    EXPECT_EQ(q.fieldDefs().size(), 2u);  // the fields before it remain
    messages.clear();
    q.SetSqlText("select Id, Name, Qty from M");
    RecreateQueryFields(q);
    EXPECT_TRUE(messages.empty());
    // Three and not five: the two fields left by the failed attempt are replaced, not added to.
    EXPECT_EQ(q.fieldDefs().size(), 3u);
}

TEST_F(DatabaseHelpers, SnapshotWritesBackOnlyWhatDiffers) {
    q.SetSqlText("select Id, Name, Qty from M where Id = 1");
    q.open();
    TRecordStrings list;
    RecordToStrings(q, list);
    q.edit();
    // The snapshot comes from this same record, so no field differs and the result is false.
    EXPECT_FALSE(StringsToRecordIfChanged(q, list));
    TRecordStrings changed;
    changed.Add("NAME=new");
    changed.Add("QTY=1");
    // A name without a matching field is skipped and does not raise. QTY=1 equals the stored
    // value, so NAME is what makes the result true.
    changed.Add("NOSUCHFIELD=x");
    EXPECT_TRUE(StringsToRecordIfChanged(q, changed));
    EXPECT_EQ(q["Name"].asString(), "new");
}

TEST_F(DatabaseHelpers, RefreshByTextKeyFindsTheSameRow) {
    q.SetSqlText("select Id, Name from M order by Name");
    q.open();
    q.next();
    ASSERT_EQ(q["Name"].asString(), "b");
    otherWorkstation("update M set Name = 'z' where Id = 1");
    RefreshDataSetByStrKey(q, "Name");
    EXPECT_EQ(q["Name"].asString(), "b");
}

TEST_F(DatabaseHelpers, FailedApplyKeepsTheChangesAndReportsTheError) {
    q.SetSqlText("select Id, Qty from M order by Id");
    q.open();
    q.edit();
    q["Qty"].setAsInteger(500);
    q.post();
    std::string error;
    // post() had only placed the change in the query's own cache; this call sends it, and the
    // check Qty < 100 rejects it. The cached change must survive so that the user can correct it
    // and try again.
    EXPECT_FALSE(ApplyQueryUpdates(q, true, &error));
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Ошибка при записи данных: <" + error + ">");
    EXPECT_EQ(q.changeCount(), 1);
    EXPECT_EQ(q["Qty"].asInteger(), 500);
    // Corrected, it goes through.
    q.edit();
    q["Qty"].setAsInteger(50);
    q.post();
    EXPECT_TRUE(ApplyQueryUpdates(q, true));
    EXPECT_FALSE(q.hasChanges());
}

TEST_F(DatabaseHelpers, CopyFieldsByListNeedsAnEditedTarget) {
    q.setName("qDest");
    q.SetSqlText("select Id, Name from M where Id = 3");
    q.open();
    auto source = scratch();
    source->appendRecord({Value(1), Value::null(), Value("new"), Value::null(), Value::null()});
    // The query is open but not in edit state, so the copy is refused, and the message names the
    // dataset by the name set above.
    EXPECT_FALSE(CopyFieldsByList(*source, q, {"NAME"}));
    EXPECT_EQ(messages.back(), "qDest должен находиться в режиме редактирования");
    q.edit();
    EXPECT_TRUE(CopyFieldsByList(*source, q, {"NAME"}));
    EXPECT_EQ(q["Name"].asString(), "new");
    // Whole names are compared, so ID and IDGROUP do not match and NAME is the one field in
    // common.
    EXPECT_EQ(CommonFieldNames(q, *source), std::vector<std::string>{"NAME"});
}

} // namespace
