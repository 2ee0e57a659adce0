// Stored scripts that drive the program's queries, client datasets and
// memory tables, run by the script runner on the program's own enterprise
// database.

#include "script/library/csDataClasses.h"
#include "script/library/csDataPacket.h"

#include "core/data/csBDEQuery.h"
#include "StoredScriptFixture.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Form.h"
#include "support/TempDir.h"
#include "ui/base/FormQuery.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace qx::script;

namespace {

// Label rows with ids from 900 up belong to these tests. Clearing them before each test is what
// lets a test count on exact row numbers and reuse an id without meeting a leftover row.
class ScriptDataClasses : public StoredScriptFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because exec needs the database that it prepares.
        StoredScriptFixture::SetUp();
        exec("DELETE FROM Label WHERE Id >= 900");
    }
};

// The query is opened on a condition that matches no document, so the quantities can come only
// from the new row. IsNull is tested before the values are read, since a null read through AsFloat
// can also look like 0. The last number is Q.State, taken while the row is still pending and
// before Cancel drops it; Append and Insert must agree on it.
TEST_F(ScriptDataClasses, AppendAndInsertOnAQueryStartNumbersAtZero) {
    for (const char* how : {"Append", "Insert"}) {
        EXPECT_EQ(text(std::string("var Q: TcsQuery; r: String;\n"
                                   "begin\n"
                                   "  Q := TcsQuery.Create(nil);\n"
                                   "  Q.SQL.Text := 'select * from Doc where IdDoc = -1';\n"
                                   "  Q.Open;\n"
                                   "  Q.") + how + ";\n"
                       "  if Q.FieldByName('Kol').IsNull or Q.FieldByName('Cena').IsNull then r := 'null'\n"
                       "  else r := FloatToStr(Q.FieldByName('Kol').AsFloat) + '/' + FloatToStr(Q.FieldByName('Cena').AsFloat);\n"
                       "  r := r + '/' + IntToStr(Q.State);\n"
                       "  Q.Cancel; Q.Free;\n"
                       "end."),
                  "0/0/3")
            << how;
    }
}

// The statement is never executed; the query just has to find :Id in its text. Only the lookup of
// the absent name stands inside try, so an error raised by the lookup of Id would fail the whole
// run instead of being recorded as raised. The second half of the answer shows that a known
// parameter is an object for all three classes.
TEST_F(ScriptDataClasses, AMissingParameterIsNilOnTheEditableQueryAndAnErrorOnTheOthers) {
    const struct {
        const char* cls;
        const char* expected;
    } cases[] = {{"TcsQuery", "nil/object"}, {"TcsViewQuery", "raised/object"}, {"TcsExecSQLQuery", "raised/object"}};
    for (const auto& c : cases) {
        // The class name is spliced into both the declaration and the constructor call, so one
        // script text serves the three cases.
        EXPECT_EQ(text(std::string("var Q: ") + c.cls + "; r: String;\n"
                       "begin\n"
                       "  Q := " + c.cls + ".Create(nil);\n"
                       "  Q.SQL.Text := 'update Label set Name = Name where Id = :Id';\n"
                       "  try\n"
                       "    if Q.ParamByName('Nope') = nil then r := 'nil' else r := 'object';\n"
                       "  except\n"
                       "    r := 'raised';\n"
                       "  end;\n"
                       "  if Q.ParamByName('Id') = nil then r := r + '/nil' else r := r + '/object';\n"
                       "end."),
                  c.expected)
            << c.cls;
    }
}

// The update reaches rows 901 and 902, and the answer collects four things in turn: the result of
// ExecSQL, RowsAffected, the RecordCount of the reading query, and the name in its first row. The
// first two must both be 2. The count holds because SetUp has removed other rows from 900 up.
TEST_F(ScriptDataClasses, StatementQueriesRunWithTheirParameters) {
    exec("INSERT INTO Label (Id, Code, FullName) VALUES (901, 'A1', 'Молоко')");
    exec("INSERT INTO Label (Id, Code, FullName) VALUES (902, 'A2', 'Хлеб')");
    // The select is built from two SQL.Add lines with its parameter in the second, so the
    // parameters have to follow the text as it grows. They are set before Open, which needs their
    // values.
    EXPECT_EQ(text("var E: TcsExecSQLQuery; V: TcsViewQuery; r: String;\n"
                   "begin\n"
                   "  E := TcsExecSQLQuery.Create(nil);\n"
                   "  E.SQL.Text := 'update Label set FullName = :Name where Id >= :Id';\n"
                   "  E.ParamByName('Name').AsString := 'Сыр';\n"
                   "  E.ParamByName('Id').AsInteger := 901;\n"
                   "  r := IntToStr(E.ExecSQL) + '/' + IntToStr(E.RowsAffected);\n"
                   "  V := TcsViewQuery.Create(nil);\n"
                   "  V.SQL.Add('select FullName from Label');\n"
                   "  V.SQL.Add('where Id >= :Id order by Id');\n"
                   "  V.ParamByName('Id').AsInteger := 901;\n"
                   "  V.Open;\n"
                   "  r := r + '/' + IntToStr(V.RecordCount) + '/' + V.FieldByName('FullName').AsString;\n"
                   "end."),
              "2/2/2/Сыр");
}

// The read-write query only learns its table and key; the local query
// builds its statements, and both write through them.
TEST_F(ScriptDataClasses, InitModifySQLQueryNamesTheTableOrBuildsTheStatement) {
    // Row 903 is changed through the editable query. MainTableName, KeyFields and the SQL text are
    // collected before Open, to show that InitModifySQLQuery filled in the first two and left the
    // select alone; Trim removes the line end that the text of a string list carries. Post stores
    // the row in the dataset, and ApplyUpdates then sends it to the database.
    exec("INSERT INTO Label (Id, Code, FullName) VALUES (903, 'B1', 'Чай')");
    EXPECT_EQ(text("var Q: TcsQuery; r: String;\n"
                   "begin\n"
                   "  Q := TcsQuery.Create(nil);\n"
                   "  Q.SQL.Text := 'select l.Id, l.FullName from Label l where l.Id = 903';\n"
                   "  Q.InitModifySQLQuery('Label', 'Id');\n"
                   "  r := Q.MainTableName + '/' + Q.KeyFields + '/' + Trim(Q.SQL.Text);\n"
                   "  Q.Open; Q.Edit;\n"
                   "  Q.FieldByName('FullName').AsString := 'Кофе';\n"
                   "  Q.Post; Q.ApplyUpdates;\n"
                   "end."),
              "Label/Id/select l.Id, l.FullName from Label l where l.Id = 903");
    // Reading the row back with a separate select proves the change reached the table and not just
    // the query's own copy.
    EXPECT_EQ(value("SELECT FullName FROM Label WHERE Id = 903").asString(), "Кофе");

    // The second half repeats the edit on a file-based local database in a temporary folder. The
    // folder is declared before the database, so the database is destroyed first and its files
    // still have a place while it closes.
    qx::test::TempDir dir;
    qx::db::LocalDatabase local(dir.path());
    local.execSql("create table D_ROWS (ID integer, NAME varchar(40))");
    local.execSql("insert into D_ROWS (ID, NAME) values (1, 'один')");
    // The script gives its TcsBDEQuery no database name, so the query has to find D_ROWS through
    // the database registered as DBTEMP.
    RegisterLocalDatabase("DBTEMP", &local);
    // Here InitModifySQLQuery is called after Open, unlike above, so it has to work on a dataset
    // that is already active.
    EXPECT_EQ(text("var Q: TcsBDEQuery; r: String;\n"
                   "begin\n"
                   "  Q := TcsBDEQuery.Create(nil);\n"
                   "  Q.SQL.Text := 'select * from D_ROWS';\n"
                   "  Q.Open;\n"
                   "  Q.InitModifySQLQuery('D_ROWS', 'ID');\n"
                   "  Q.Edit;\n"
                   "  Q.FieldByName('NAME').AsString := 'два';\n"
                   "  Q.Post; Q.ApplyUpdates;\n"
                   "  r := Q.FieldByName('NAME').AsString;\n"
                   "end."),
              "два");
    // The registration was made with the address of a local variable. It is withdrawn before the
    // test ends, or the name would keep pointing at a destroyed database.
    RegisterLocalDatabase("DBTEMP", nullptr);
    EXPECT_EQ(local.selectValue("select NAME from D_ROWS where ID = 1").asString(), "два");
}

// With the index selected the rows stand as (1, C), (2, B), (2, D). A second (2, B) makes Post
// raise, and Cancel drops the pending row, so the count stays 3. FindKey needs both values to
// match: (2, D) is found and (2, C) is not. FindNearest with (2, C) stops at the first key that is
// not smaller, which is (2, D). Once the index is deleted the same duplicate is accepted, and the
// count becomes 4.
TEST_F(ScriptDataClasses, AUniqueIndexRefusesADuplicateAndKeysFindOnTwoFields) {
    EXPECT_EQ(text("var C: TClientDataSet; r: String;\n"
                   "begin\n"
                   "  C := TClientDataSet.Create(nil);\n"
                   "  C.FieldDefs.Add('Grp', ftInteger, 0, False);\n"
                   "  C.FieldDefs.Add('Code', ftString, 10, False);\n"
                   "  C.CreateDataSet;\n"
                   "  C.AddIndex('ByKey', 'Grp;Code', [ixUnique], '', '', 0);\n"
                   "  C.IndexName := 'ByKey';\n"
                   "  C.Append; C.FieldByName('Grp').AsInteger := 2; C.FieldByName('Code').AsString := 'B'; C.Post;\n"
                   "  C.Append; C.FieldByName('Grp').AsInteger := 1; C.FieldByName('Code').AsString := 'C'; C.Post;\n"
                   "  C.Append; C.FieldByName('Grp').AsInteger := 2; C.FieldByName('Code').AsString := 'D'; C.Post;\n"
                   "  try\n"
                   "    C.Append; C.FieldByName('Grp').AsInteger := 2; C.FieldByName('Code').AsString := 'B'; C.Post;\n"
                   "    r := 'taken';\n"
                   "  except\n"
                   "    C.Cancel;\n"
                   "    r := 'refused';\n"
                   "  end;\n"
                   "  r := r + '/' + IntToStr(C.RecordCount);\n"
                   "  if C.FindKey([2, 'D']) then r := r + '/found ' + C.FieldByName('Code').AsString;\n"
                   "  if not C.FindKey([2, 'C']) then r := r + '/missing';\n"
                   "  C.FindNearest([2, 'C']);\n"
                   "  r := r + '/near ' + C.FieldByName('Code').AsString;\n"
                   "  C.DeleteIndex('ByKey');\n"
                   "  C.Append; C.FieldByName('Grp').AsInteger := 2; C.FieldByName('Code').AsString := 'B'; C.Post;\n"
                   "  r := r + '/' + IntToStr(C.RecordCount);\n"
                   "end."),
              "refused/3/found D/missing/near D/4");
}

// The three rows are posted before the index exists, so choosing it has to reorder records already
// there. The options set is empty; the direction comes from the fourth argument, which names the
// fields sorted in descending order. The fifth names those compared without regard to case. The
// letters go in as б, А, в and must be read out as в, б, А.
TEST_F(ScriptDataClasses, ADescendingIndexSortsBackwards) {
    EXPECT_EQ(text("var C: TClientDataSet; r: String;\n"
                   "begin\n"
                   "  C := TClientDataSet.Create(nil);\n"
                   "  C.FieldDefs.Add('Code', ftString, 10, False);\n"
                   "  C.CreateDataSet;\n"
                   "  C.Append; C.FieldByName('Code').AsString := 'б'; C.Post;\n"
                   "  C.Append; C.FieldByName('Code').AsString := 'А'; C.Post;\n"
                   "  C.Append; C.FieldByName('Code').AsString := 'в'; C.Post;\n"
                   "  C.AddIndex('Back', 'Code', [], 'Code', 'Code', 0);\n"
                   "  C.IndexName := 'Back';\n"
                   "  C.First;\n"
                   "  while not C.Eof do begin r := r + C.FieldByName('Code').AsString; C.Next; end;\n"
                   "end."),
              "вбА");
}

// One dataset writes the file, and a second one with no fields of its own loads it, so the six
// field definitions, the width 40 and the required mark can come only from the file. The values
// are picked to be easily spoilt: quotes and <&> need escaping in XML, 23:59:58 shows a lost
// second, 0.1 has no exact binary form, and the amount uses four decimals.
TEST_F(ScriptDataClasses, APacketFileKeepsCyrillicDatesAndMoneyExactly) {
    qx::test::TempDir dir;
    // The file name is Cyrillic too, so the path has to survive the trip through the script as
    // well as the content. It is spliced between single quotes, which means an apostrophe in the
    // path would end the script's string early.
    const std::string file = (dir.path() / "данные.xml").string();
    // The second row sets nothing but the required name. Its Summa must come back as null rather
    // than 0, which is why the script ends with an IsNull test after D.Next.
    EXPECT_EQ(text("var C, D: TClientDataSet; r: String;\n"
                   "begin\n"
                   "  C := TClientDataSet.Create(nil);\n"
                   "  C.FieldDefs.Add('Name', ftString, 40, True);\n"
                   "  C.FieldDefs.Add('Day', ftDate, 0, False);\n"
                   "  C.FieldDefs.Add('Moment', ftDateTime, 0, False);\n"
                   "  C.FieldDefs.Add('Summa', ftCurrency, 0, False);\n"
                   "  C.FieldDefs.Add('Kol', ftFloat, 0, False);\n"
                   "  C.FieldDefs.Add('Note', ftMemo, 0, False);\n"
                   "  C.CreateDataSet;\n"
                   "  C.Append;\n"
                   "  C.FieldByName('Name').AsString := 'Ёлка \"зелёная\" <&>';\n"
                   "  C.FieldByName('Day').AsDateTime := EncodeDate(2026, 2, 28);\n"
                   "  C.FieldByName('Moment').AsDateTime := EncodeDate(2026, 12, 31) + EncodeTime(23, 59, 58, 0);\n"
                   "  C.FieldByName('Summa').AsCurrency := 12345678.9876;\n"
                   "  C.FieldByName('Kol').AsFloat := 0.1;\n"
                   "  C.FieldByName('Note').AsString := 'строка';\n"
                   "  C.Post;\n"
                   "  C.Append; C.FieldByName('Name').AsString := 'пусто'; C.Post;\n"
                   "  C.SaveToFile('" + file + "');\n"
                   "  D := TClientDataSet.Create(nil);\n"
                   "  D.LoadFromFile('" + file + "');\n"
                   "  D.First;\n"
                   "  r := D.FieldByName('Name').AsString + '|' + FormatDateTime('dd.mm.yyyy', D.FieldByName('Day').AsDateTime) + '|' +\n"
                   "    FormatDateTime('dd.mm.yyyy hh:nn:ss', D.FieldByName('Moment').AsDateTime) + '|' +\n"
                   "    CurrToStr(D.FieldByName('Summa').AsCurrency) + '|' + FloatToStr(D.FieldByName('Kol').AsFloat) + '|' +\n"
                   "    D.FieldByName('Note').AsString + '|' + IntToStr(D.FieldDefs.Count) + '|' + IntToStr(D.FieldDefs[0].Size);\n"
                   "  if D.FieldDefs[0].Required then r := r + '|required';\n"
                   "  D.Next;\n"
                   "  if D.FieldByName('Summa').IsNull then r := r + '|null';\n"
                   "end."),
              "Ёлка \"зелёная\" <&>|28.02.2026|31.12.2026 23:59:58|12345678.9876|0.1|строка|6|40|required|null");
    // The file is also read as plain text, because a writer and a reader with the same mistake
    // would still agree with each other. The checks fix the attribute names and their order for a
    // string field, and the amount written as a decimal with a point.
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"40\""), std::string::npos) << s.str();
    EXPECT_NE(s.str().find("Summa=\"12345678.9876\""), std::string::npos) << s.str();
}

// A packet comes from anywhere: a few bytes per field and per row ask for
// a value of every field in every row. One that asks for more than the
// reader's budget is refused before its values are made, and the dataset
// keeps what it had.
TEST(DataPacketLimits, APacketOfMoreValuesThanTheBudgetIsRefusedAndTheDatasetKept) {
    // The packet defines 300 integer fields and 400 empty rows. Its text stays small, yet it asks
    // for 300 * 400 = 120000 values, above the limit of 100000 set below.
    std::string packet = "<DATAPACKET><METADATA><FIELDS>";
    for (int i = 0; i < 300; ++i) packet += "<FIELD attrname=\"F" + std::to_string(i) + "\" fieldtype=\"i4\"/>";
    packet += "</FIELDS></METADATA><ROWDATA>";
    for (int i = 0; i < 400; ++i) packet += "<ROW/>";
    packet += "</ROWDATA></DATAPACKET>";
    // The dataset first gets one field and one row, so that there is something to lose if the
    // refused packet were applied in part.
    qx::db::ClientDataSet data;
    LoadDataPacket(data, "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"ID\" fieldtype=\"i4\"/></FIELDS></METADATA>"
                         "<ROWDATA><ROW ID=\"7\"/></ROWDATA></DATAPACKET>");
    qx::os::ReadLimits limits;
    limits.MaxCells = 100000;
    try {
        LoadDataPacket(data, packet, limits);
        // Reached only if the oversized packet was accepted without an exception.
        ADD_FAILURE() << "read";
    } catch (const qx::db::DataSetError& e) {
        // The message repeats the limit in force, so it changes with MaxCells.
        EXPECT_EQ(std::string(e.what()), "Пакет данных не прочитан: ячеек больше 100000");
    }
    // One field and one row remain from the first load: the refusal came before the dataset was
    // touched.
    EXPECT_EQ(data.fieldCount(), 1);
    EXPECT_EQ(data.recordCount(), 1);
    // Within the budget it is read: 300 fields (a value each) of 300 rows.
    limits.MaxCells = 300 * 301;
    // The field definitions are reused by cutting the packet just before its row data, and 300
    // empty rows follow instead of 400. That makes 300 * 300 = 90000 values against a budget of
    // 90300. The rows carry no attributes, so a row counts even when it names no value.
    std::string rows = packet.substr(0, packet.find("<ROWDATA>")) + "<ROWDATA>";
    for (int i = 0; i < 300; ++i) rows += "<ROW/>";
    LoadDataPacket(data, rows + "</ROWDATA></DATAPACKET>", limits);
    EXPECT_EQ(data.fieldCount(), 300);
    EXPECT_EQ(data.recordCount(), 300);
    // A row names its values by their fields: two fields of one name are
    // no packet (the second would read the first's value).
    EXPECT_THROW(LoadDataPacket(data, "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
                                      "<FIELD attrname=\"A\" fieldtype=\"string\"/></FIELDS></METADATA>"
                                      "<ROWDATA><ROW A=\"1\"/></ROWDATA></DATAPACKET>"),
                 qx::db::DataSetError);
    // The packet with the repeated name A had a single row. Still finding 300 rows shows that this
    // refusal, too, left the earlier content alone.
    EXPECT_EQ(data.recordCount(), 300);
}

// Rows travel from a reading query through a memory table into an editable query. The select adds
// 10 to the ids, so 904 and 905 become 914 and 915 and do not clash with the rows they came from.
// The target is opened on Id > 910, which matches nothing at first, so its count of 2 is made up
// of the copied rows alone.
TEST_F(ScriptDataClasses, AMemoryTableTakesAQueryAndWritesIntoAnotherDataset) {
    exec("INSERT INTO Label (Id, Code, FullName) VALUES (904, 'M1', 'Мёд')");
    exec("INSERT INTO Label (Id, Code, FullName) VALUES (905, 'M2', 'Соль')");
    // The script never calls ApplyUpdates. AutoApplyUpdatesOnPost has to be set before
    // SaveToDataSet, because it is what sends the posted rows on to the database.
    EXPECT_EQ(text("var V: TcsViewQuery; M: TkbmMemTable; Q: TcsQuery; r: String;\n"
                   "begin\n"
                   "  V := TcsViewQuery.Create(nil);\n"
                   "  V.SQL.Text := 'select Id + 10 as Id, Code, FullName from Label where Id in (904, 905) order by Id';\n"
                   "  V.Open;\n"
                   "  M := TkbmMemTable.Create(nil);\n"
                   "  M.LoadFromDataSet(V);\n"
                   "  r := IntToStr(M.RecordCount);\n"
                   "  Q := TcsQuery.Create(nil);\n"
                   "  Q.SQL.Text := 'select Id, Code, FullName from Label where Id > 910';\n"
                   "  Q.AutoApplyUpdatesOnPost := True;\n"
                   "  Q.Open;\n"
                   "  M.SaveToDataSet(Q);\n"
                   "  r := r + '/' + IntToStr(Q.RecordCount);\n"
                   "end."),
              "2/2");
    // Each of the two new rows is checked by a different column, so both a lost row and a lost
    // field would show.
    EXPECT_EQ(value("SELECT FullName FROM Label WHERE Id = 914").asString(), "Мёд");
    EXPECT_EQ(value("SELECT Code FROM Label WHERE Id = 915").asString(), "M2");
}

// A script reaches the query by the names of the form and the component, frmMain.qGoods, and uses
// it like a dataset it had created itself.
TEST_F(ScriptDataClasses, AQueryOfAFormIsADatasetToScripts) {
    exec("INSERT INTO Label (Id, Code, FullName) VALUES (906, 'Q1', 'Рис')");
    auto* form = qx::ui::app().createForm<qx::ui::Form>("frmMain");
    auto* component = form->make<TcsQueryComponent>("qGoods");
    // The query is prepared from C++ but not opened; opening it is left to the script.
    component->Query().SetDatabaseName(MainConnectionName);
    component->Query().SetSqlText("select Code, FullName from Label where Id = 906");
    FunctionsHost().MainForm = [form] { return form; };
    // SetUp built the global unit before this form existed. It is dropped and built again after
    // MainForm is set, so that the scripts compiled next can know the name frmMain.
    resetGlobalUnit();
    globalUnit();
    EXPECT_EQ(text("var r: String;\n"
                   "begin\n"
                   "  frmMain.qGoods.Open;\n"
                   "  r := frmMain.qGoods.FieldByName('FullName').AsString;\n"
                   "  frmMain.qGoods.KeyFields := 'Code';\n"
                   "end."),
              "Рис");
    // Looking at the component from C++ shows that the script opened and changed this very query,
    // not a copy of it.
    EXPECT_TRUE(component->Query().active());
    EXPECT_EQ(component->Query().KeyFields, "Code");
}

// These scripts go through run and not text, because text demands a run without errors. A failed
// run leaves its message in error, and the next run clears it first, so the checks do not mix.
TEST_F(ScriptDataClasses, ErrorsOfTheOperationsReachTheScript) {
    // The message has to name the file that could not be loaded, so that the user can tell which
    // path was wrong.
    run("var C: TClientDataSet; begin C := TClientDataSet.Create(nil); C.LoadFromFile('/nonexistent/x.xml'); end.");
    EXPECT_NE(error.find("/nonexistent/x.xml"), std::string::npos) << error;
    // A statement query is no dataset: a dataset member on it is an error, not a stray access.
    run("var E: TcsExecSQLQuery; begin E := TcsExecSQLQuery.Create(nil); E.Open; end.");
    EXPECT_NE(error.find("Набор данных не существует"), std::string::npos) << error;
    run("var C, D: TClientDataSet; begin C := TClientDataSet.Create(nil); D := TClientDataSet.Create(nil); "
        "D.CloneCursor(D, False, False); end.");
    // D was given itself as the source, and it has no fields or records at that point.
    EXPECT_NE(error.find("Нельзя клонировать курсор"), std::string::npos) << error;
}

// A clone has its own position but shares the records. Edits, additions and deletions made through
// either dataset must show in the other, and the records must outlive the dataset they were cloned
// from.
TEST_F(ScriptDataClasses, ACloneCursorSharesTheRecordsOfItsSource) {
    // The clone takes over the index and sees 2 rows, then 3 once C adds В. Its first row is А;
    // editing that row leaves C standing on В, yet C reads the new 10 when it moves there. Adding
    // Г through D makes 4 rows in C, and deleting А leaves 3 with Б in front. Cloning again with
    // True as the second argument drops the index name. After C is freed, D still counts 3.
    EXPECT_EQ(text("var C, D: TClientDataSet; r: String;\n"
                   "begin\n"
                   "  C := TClientDataSet.Create(nil);\n"
                   "  C.FieldDefs.Add('Code', ftString, 10, False);\n"
                   "  C.FieldDefs.Add('Kol', ftInteger, 0, False);\n"
                   "  C.CreateDataSet;\n"
                   "  C.AddIndex('ByCode', 'Code', [], '', '', 0);\n"
                   "  C.IndexName := 'ByCode';\n"
                   "  C.Append; C.FieldByName('Code').AsString := 'Б'; C.FieldByName('Kol').AsInteger := 2; C.Post;\n"
                   "  C.Append; C.FieldByName('Code').AsString := 'А'; C.FieldByName('Kol').AsInteger := 1; C.Post;\n"
                   "  D := TClientDataSet.Create(nil);\n"
                   "  D.CloneCursor(C, False, False);\n"
                   "  r := D.IndexName + '/' + IntToStr(D.RecordCount);\n"
                   "  C.Append; C.FieldByName('Code').AsString := 'В'; C.FieldByName('Kol').AsInteger := 3; C.Post;\n"
                   "  r := r + '/' + IntToStr(D.RecordCount);\n"
                   "  D.First; r := r + '/' + D.FieldByName('Code').AsString;\n"
                   "  C.Last; D.Edit; D.FieldByName('Kol').AsInteger := 10; D.Post;\n"
                   "  r := r + '/' + C.FieldByName('Code').AsString;\n"
                   "  C.First; r := r + '/' + IntToStr(C.FieldByName('Kol').AsInteger);\n"
                   "  D.Append; D.FieldByName('Code').AsString := 'Г'; D.Post;\n"
                   "  r := r + '/' + IntToStr(C.RecordCount);\n"
                   "  D.First; D.Delete;\n"
                   "  C.First; r := r + '/' + IntToStr(C.RecordCount) + ' ' + C.FieldByName('Code').AsString;\n"
                   "  D.CloneCursor(C, True, False);\n"
                   "  r := r + '/[' + D.IndexName + ']' + IntToStr(D.RecordCount);\n"
                   "  C.Free;\n"
                   "  r := r + '/' + IntToStr(D.RecordCount);\n"
                   "end."),
              "ByCode/2/3/А/В/10/4/3 Б/[]3/3");
}

} // namespace
