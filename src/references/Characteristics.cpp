/*
 * Defines, stores and edits characteristics: extra values of a record, kept in PROPERTYVALUES
 * under table name, record id and characteristic id. The installer writes the table definitions
 * and then creates database tables that are missing. At run time a cache of characteristics, list
 * values and sets is read once and feeds TfrmProperties, which turns it into grid rows. The frame
 * expects TableName and BuildRows first, then IdRecord with ClearValues and LoadValues, and after
 * the edits SaveValues, which writes what differs from the loaded texts in one transaction. A kind
 * number from 0 to 10 decides a value's editor, its column and its text form.
 */
#include "references/Characteristics.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "platform/value/FieldText.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"
#include "userfields/csControlsFromBase.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>

using namespace qx::ui;

namespace {

// ---- installer ----------------------------------------------------------------------------

struct PropField {
    const char* Name;
    int Type;             // FieldType
    // Kept as text because it goes to FieldLength as it stands: empty for fields without a length,
    // "15.3" for VALUENUM.
    const char* Length;
    const char* Note;
    // Has no effect together with Hidden: writeField shows a field in the list when InList is set
    // and Hidden is not.
    bool InList;
    bool Required;
    bool Hidden;
    int Width;
    int Page;
};

// A null result counts as 0, so the installer can read 0 as "not there yet".
int64_t countOf(const std::string& sql, const TSqlParamValues& params = {}) {
    const qx::db::Value v = SelectOneValue(MainConnectionName, sql, params);
    return v.isNull() ? 0 : v.asInt64();
}

// One DDL statement by itself: a failure is reported and the installer goes on.
void runDdl(const std::string& sql) {
    std::string error;
    if (!CommonQueryErr(MainConnectionName, sql, error))
        ShowError("Возникла ошибка при выполнении запроса: <" + error + ">\n" + sql);
}

// Writes one plain field through the shared builder. The reference, list and parent settings are
// emptied first because the builder still holds those of the field before; a field that needs them
// therefore cannot go through here and is filled in by hand. The number is raised before use, so a
// counter at 0 gives the first field number 1.
void writeField(TShopAnyTableSprInfo& info, int& nomer, const PropField& f) {
    info.Nomer = ++nomer;
    info.SetFieldName(f.Name);
    info.FieldType = f.Type;
    info.FieldLength = f.Length;
    info.FieldNote = f.Note;
    info.FieldSpr.clear();
    info.ListValues.clear();
    info.ParentFieldSpr.clear();
    info.RelationFieldForParent.clear();
    info.ShowInReestr = f.InList && !f.Hidden ? 1 : 0;
    info.Is_Always = f.Required ? 1 : 0;
    info.IsVisible = f.Hidden ? 0 : 1;
    info.IsUnique = 0;
    info.WidthInReestr = f.Width;
    info.PageNumber = f.Page;
    info.WriteField();
}

// The same hidden GUID field serves several of the tables below; each use takes the next number of
// its own table.
const PropField kGuid{"GUID", 0, "40", "GUID", false, false, true, 200, 0};

struct TableStart {
    const char* Table;
    const char* Alias;
    const char* Caption;
    int Pages;
    const char* NameField;
    bool HideInMenu;
    bool PacketInput;
};

// Writes the table part; the fields then follow with the returned builder state.
int writeTable(TShopAnyTableSprInfo& info, int group, const TableStart& t) {
    // The builder is reused from table to table, so it is emptied before the table part to keep
    // the previous table's settings out.
    info.Clear();
    info.Name = t.Caption;
    info.SetTableName(t.Table);
    info.SetAliasName(t.Alias);
    info.SetFieldName(t.NameField);
    info.PageCount = t.Pages;
    info.IdSettingGroup = group;
    info.HideInMenu = t.HideInMenu ? 1 : 0;
    info.IsRestrictAdd = info.IsRestrictEdit = false;
    if (t.PacketInput) {
        // One chain sets the three packet input switches together; IDPROPERTY is the field they
        // work with. PROPERTYSETROWS is the table that asks for it here.
        info.UsePacketInput = info.PIUseSpace = info.PIUseSecondSpace = 1;
        info.PIFieldName = "IDPROPERTY";
    }
    const int id = info.WriteTable();
    // Emptied a second time so that the table's own settings do not run into its fields. The id is
    // set after the clearing, since the fields written next are attached through it.
    info.Clear();
    info.SetTableName("AnyTable");
    info.SetIdTypeSpr(id);
    // Callers keep the id when another definition has to refer to this table: it goes behind the
    // leading 3 in that field's FieldSpr.
    return id;
}

// Writes the definitions in the order of their references: a table whose id is needed in a
// FieldSpr comes before the table that names it. Enums and groups thus precede the
// characteristics, the characteristics precede the set rows, and the set rows precede the sets.
void writeDefinitions(TShop& Shop) {
    TShopAnyTableSprInfo info(MainConnectionName, Shop.GenId);
    const int group = info.GetSettingGroupId("Системные");
    int nomer = 0;

    // List values and set rows first: the detail fields of the characteristics
    // and of the sets refer to their definitions.
    const int enums = writeTable(info, group, {"PROPERTYENUMS", "PROPENUMS", "Справочник. Характеристики. Значения списков", 1,
                                               "VALUECHAR", true, false});
    // Numbering starts again for each table. PROPERTYENUMS gets IDPROPERTY 1, GUID 2, VALUECHAR 3,
    // ISDEFAULT 4 and NORDER 5.
    nomer = 0;
    for (const PropField& f : {PropField{"IDPROPERTY", 3, "9", "IDPROPERTY", false, false, true, 0, 0}, kGuid,
                               PropField{"VALUECHAR", 0, "100", "Значение", true, false, false, 200, 0},
                               PropField{"ISDEFAULT", 9, "1", "По умолчанию", true, false, false, 60, 0},
                               PropField{"NORDER", 3, "9", "Порядок", true, false, false, 30, 0}})
        writeField(info, nomer, f);

    const int groups = writeTable(info, group, {"PROPERTYGROUPS", "PROPGRPS", "Справочник. Характеристики. Группы характеристик",
                                                1, "NAME", false, false});
    nomer = 0;
    for (const PropField& f : {kGuid, PropField{"NORDER", 3, "9", "Порядок", true, false, false, 30, 0},
                               PropField{"NAME", 0, "50", "Наименование", true, true, false, 200, 0}})
        writeField(info, nomer, f);

    const int defines = writeTable(info, group, {"PROPERTYDEFINES", "PROPDEFS", "Справочник. Характеристики. Виды характеристик",
                                                 2, "NAME", false, false});
    nomer = 0;
    writeField(info, nomer, kGuid);
    info.FieldSpr.clear();
    {
        // Filled in by hand because writeField would empty FieldSpr, which here ties the field to
        // the definition of the groups. It still takes its number from the shared counter, so GUID
        // is 1, IDGROUP 2 and NAME 3.
        PropField f{"IDGROUP", 2, "", "Группа", true, false, false, 200, 1};
        info.Nomer = ++nomer;
        info.SetFieldName(f.Name);
        info.FieldType = f.Type;
        info.FieldLength = f.Length;
        info.FieldNote = f.Note;
        info.FieldSpr = "3," + std::to_string(groups);
        info.ListValues.clear();
        info.ParentFieldSpr.clear();
        info.RelationFieldForParent.clear();
        info.ShowInReestr = 1;
        info.Is_Always = 0;
        info.IsVisible = 1;
        info.IsUnique = 0;
        info.WidthInReestr = f.Width;
        info.PageNumber = f.Page;
        info.WriteField();
    }
    for (const PropField& f : {PropField{"NAME", 0, "50", "Наименование", true, true, false, 200, 0},
                               PropField{"HINT", 0, "100", "Примечание", true, false, false, 200, 0},
                               PropField{"NORDER", 3, "9", "Порядок", true, false, false, 30, 0}})
        writeField(info, nomer, f);
    info.Nomer = ++nomer;
    info.SetFieldName("KINDPROPERTY");
    info.FieldType = 10;
    info.FieldLength = "15";
    info.FieldNote = "Тип";
    // The position in this list is the kind number that the form script below, BuildRows,
    // LoadValues and SaveValues test: "Строка" is 0, "Список" 7, "Логическое+Строка" 10. Moving or
    // inserting an item in the middle would change the meaning of kinds already stored, so a new
    // kind belongs at the end.
    info.ListValues = LinesToText({"Строка", "Целое", "Число", "Дата", "ДатаВремя", "Логическое", "Текст", "Список",
                                   "Список (Множество)", "Список (группа)", "Логическое+Строка"});
    info.ShowInReestr = 0;
    info.Is_Always = 1;
    info.IsVisible = 1;
    info.WidthInReestr = 30;
    info.PageNumber = 0;
    // The card's script shows the settings that suit the chosen kind. Its numbers are the list
    // positions above: kinds 7, 8 and 9 take their choices from PROPERTYENUMS and so get the
    // second page, where LISTITEMS is placed. A change to the list has to be followed here too.
    info.OnChangeScript = {
        "  FORM.PAGE2.Visible :=  ((KINDPROPERTY.ITEMINDEX = 7) or (KINDPROPERTY.ITEMINDEX = 8) or (KINDPROPERTY.ITEMINDEX = 9));",
        "  COLCOUNT.Visible :=  ((KINDPROPERTY.ITEMINDEX = 0) or (KINDPROPERTY.ITEMINDEX = 1) or (KINDPROPERTY.ITEMINDEX = 9) OR (KINDPROPERTY.ITEMINDEX = 10));",
        "  COLCOUNT.Label.Visible := COLCOUNT.Visible;",
        "  ROWCOUNT.Visible :=  ((KINDPROPERTY.ITEMINDEX = 6) or (KINDPROPERTY.ITEMINDEX = 7)  or (KINDPROPERTY.ITEMINDEX = 8) );",
        "  ROWCOUNT.Label.Visible := ROWCOUNT.Visible;"};
    info.WriteField();
    info.ListValues.clear();
    for (const PropField& f : {PropField{"COLCOUNT", 3, "9", "Кол. символов/столбцов", false, false, false, 30, 0},
                               PropField{"ROWCOUNT", 3, "9", "Кол. строк", false, false, false, 30, 0},
                               PropField{"ISREQUIRED", 9, "1", "Обязательное", true, false, false, 70, 0}})
        writeField(info, nomer, f);
    // Writes a field that shows the rows of another table belonging to the record. The relation
    // argument names the column of those rows that holds the record's Id, as
    // PROPERTYENUMS.IDPROPERTY does for a characteristic. The counter is captured by reference, so
    // the numbers go on from the fields written before.
    auto detail = [&](const char* name, int target, const char* relation) {
        info.Nomer = ++nomer;
        info.SetFieldName(name);
        info.FieldType = 12;
        info.FieldLength = "";
        info.FieldNote = "Список значений";
        info.FieldSpr = "3," + std::to_string(target);
        info.ListValues.clear();
        info.ParentFieldSpr = "Id";
        info.RelationFieldForParent = relation;
        info.ShowInReestr = 0;
        info.Is_Always = 0;
        info.IsVisible = 1;
        info.WidthInReestr = 0;
        info.PageNumber = 2;
        // The field has no column of its own: LISTITEMS, for instance, does not occur in the
        // CREATE TABLE of PROPERTYDEFINES below.
        info.IsVirtual = 1;
        info.WriteField();
    };
    detail("LISTITEMS", enums, "IDPROPERTY");

    const int setRows = writeTable(info, group, {"PROPERTYSETROWS", "PROPSTROWS",
                                                 "Справочник. Характеристики. Наборы характеристик. Строки", 1,
                                                 "IDPROPERTY", false, true});
    nomer = 0;
    for (const PropField& f : {kGuid, PropField{"IDPROPERTYSET", 3, "9", "IDPROPERTYSET", false, false, true, 0, 1}})
        writeField(info, nomer, f);
    // Written by hand for its FieldSpr. ListValues, ParentFieldSpr and RelationFieldForParent are
    // not touched here because writeField has just emptied them for IDPROPERTYSET; putting a
    // reference field in between would carry its settings over.
    info.Nomer = ++nomer;
    info.SetFieldName("IDPROPERTY");
    info.FieldType = 2;
    info.FieldLength = "";
    info.FieldNote = "Характеристика";
    info.FieldSpr = "3;" + std::to_string(defines);
    info.ShowInReestr = 1;
    info.Is_Always = 1;
    info.IsVisible = 1;
    info.WidthInReestr = 160;
    info.PageNumber = 1;
    info.WriteField();

    writeTable(info, group, {"PROPERTYSETS", "PROPSTS", "Справочник. Характеристики. Наборы характеристик", 2, "NAME", false,
                             false});
    nomer = 0;
    for (const PropField& f : {kGuid, PropField{"NAME", 0, "50", "Наименование", true, true, false, 200, 0}})
        writeField(info, nomer, f);
    // The lambda counts on from the two fields above, so ROWS is number 3 of the sets.
    detail("ROWS", setRows, "IDPROPERTYSET");

    // The ids of the sets and of the values are not kept, since no other definition here refers to
    // them.
    writeTable(info, group, {"PROPERTYVALUES", "PROPEVALS", "Справочник. Характеристики. Значения", 2, "VALUECHAR", true,
                             false});
    nomer = 0;
    // Memo texts are kept in DESCRIPTION, the one text column of a value.
    for (const PropField& f : {PropField{"TABLENAME", 0, "40", "TABLENAME", false, false, true, 200, 0},
                               PropField{"IDRECORD", 3, "9", "IDRECORD", false, false, true, 0, 0},
                               PropField{"IDPROPERTY", 3, "9", "IDPROPERTY", false, false, true, 0, 0}, kGuid,
                               PropField{"VALUECHAR", 0, "100", "Значение Строка", false, false, false, 200, 0},
                               PropField{"VALUEENUM", 3, "9", "Значение Список", false, false, false, 200, 0},
                               PropField{"VALUENUM", 3, "15.3", "Значение Число", false, false, false, 90, 0},
                               PropField{"VALUEINT", 3, "9", "Значение Целое", false, false, false, 90, 0},
                               PropField{"VALUEDATE", 19, "", "Значение Дата", false, false, false, 90, 0},
                               PropField{"DESCRIPTION", 7, "", "Значение Текст", false, false, false, 90, 2}})
        writeField(info, nomer, f);
}

void createTables() {
    // PROPERTYDEFINES stands for the three tables of this branch: when it is there, PROPERTYENUMS
    // and PROPERTYVALUES are not looked for. Names are compared in upper case because Firebird
    // stores unquoted names that way.
    if (countOf("select count(*) as cnt from rdb$relations r where  r.rdb$relation_name='PROPERTYDEFINES'") == 0) {
        // RDB$FIELDS lists the domains as well, which is why a domain is looked up there. A domain
        // has to exist before the first table that uses it, and creating one twice is an error.
        if (countOf("select count(*) as cnt from RDB$FIELDS r where  r.rdb$field_name='CHAR100'") == 0)
            runDdl("CREATE DOMAIN CHAR100 AS VARCHAR(100)");
        // The definitions' names take the database's CHAR50, made here where it is missing.
        if (countOf("select count(*) as cnt from RDB$FIELDS r where  r.rdb$field_name='CHAR50'") == 0)
            runDdl("CREATE DOMAIN CHAR50 AS VARCHAR(50)");
        // N_INTEGER here, and NMONEY and BLOB_TEXT in PROPERTYVALUES, are domains that this
        // function does not create; the database must have them already.
        runDdl("CREATE TABLE PROPERTYDEFINES (\n"
               "ID INTEGER NOT NULL,\n"
               "GUID VARCHAR(40),\n"
               "NAME CHAR50,\n"
               "HINT CHAR100,\n"
               "NORDER N_INTEGER,\n"
               "KINDPROPERTY N_INTEGER,\n"
               "ROWCOUNT N_INTEGER,\n"
               "COLCOUNT N_INTEGER,\n"
               "ISREQUIRED N_INTEGER,\n"
               "IDOWNER N_INTEGER,\n"
               "IDINOWNER N_INTEGER,\n"
               "RECORDCOLOR VARCHAR(20),\n"
               "RECORDFONT VARCHAR(20),\n"
               "STATUS N_INTEGER,\n"
               "IDGROUP N_INTEGER)");
        runDdl(" ALTER TABLE PROPERTYDEFINES ADD PRIMARY KEY(ID)");
        runDdl(" CREATE GENERATOR PROPERTYDEFINES");
        if (countOf("select count(*) from RDB$FIELDS where rdb$field_name = 'VARCHAR100'") == 0)
            runDdl("CREATE DOMAIN VARCHAR100 AS VARCHAR(100) CHARACTER SET WIN1251 COLLATE WIN1251");
        if (countOf("select count(*) from RDB$FIELDS where rdb$field_name = 'VARCHAR250'") == 0)
            runDdl("CREATE DOMAIN VARCHAR250 AS VARCHAR(250) CHARACTER SET WIN1251 COLLATE WIN1251");
        runDdl("CREATE TABLE PROPERTYENUMS (\n"
               "ID INTEGER NOT NULL,\n"
               "GUID VARCHAR(40),\n"
               "IDPROPERTY N_INTEGER,\n"
               "VALUECHAR VARCHAR100,\n"
               "ISDEFAULT N_INTEGER,\n"
               "NORDER N_INTEGER,\n"
               "IDOWNER N_INTEGER,\n"
               "IDINOWNER N_INTEGER,\n"
               "RECORDCOLOR VARCHAR(20),\n"
               "RECORDFONT VARCHAR(20),\n"
               "STATUS N_INTEGER)");
        runDdl(" ALTER TABLE PROPERTYENUMS ADD PRIMARY KEY(ID)");
        runDdl(" CREATE INDEX PROPERTYENUMS_IDPROPERTY on PROPERTYENUMS(IDPROPERTY)");
        runDdl(" CREATE GENERATOR PROPERTYENUMS");
        // One row holds one value, with a column for each way of storing it; the characteristic's
        // kind tells which one counts. A multiple choice takes several rows with the same
        // IDPROPERTY, so record and characteristic together are not a unique key.
        runDdl("CREATE TABLE PROPERTYVALUES (\n"
               "ID INTEGER NOT NULL,\n"
               "TABLENAME CHAR50,\n"
               "IDRECORD N_INTEGER,\n"
               "IDPROPERTY N_INTEGER,\n"
               "VALUECHAR VARCHAR250,\n"
               "VALUEDATE DATE,\n"
               "VALUEENUM N_INTEGER,\n"
               "VALUEINT N_INTEGER,\n"
               "VALUENUM NMONEY,\n"
               "DESCRIPTION BLOB_TEXT,\n"
               "IDOWNER N_INTEGER,\n"
               "IDINOWNER N_INTEGER,\n"
               "RECORDCOLOR VARCHAR(20),\n"
               "RECORDFONT VARCHAR(20),\n"
               "STATUS N_INTEGER)");
        runDdl(" ALTER TABLE PROPERTYVALUES ADD PRIMARY KEY(ID)");
        // Serves the search by record and table name with which LoadValues and SaveValues begin.
        runDdl(" CREATE INDEX PROPERTYVALUES_IDRECORD on PROPERTYVALUES(IDRECORD,TABLENAME)");
        // SaveValues asks the id generator for new ids under this same name.
        runDdl(" CREATE GENERATOR PROPERTYVALUES");
    } else if (countOf("select count(*) from rdb$relation_fields where rdb$relation_name = 'PROPERTYDEFINES' and "
                       "rdb$field_name = 'IDGROUP'") == 0) {
        // An older database made the table without the group its readers join.
        runDdl("ALTER TABLE PROPERTYDEFINES ADD IDGROUP N_INTEGER");
    }
    // The index is looked for instead of the table because it is the last thing made in this
    // branch: where it exists, the steps before it have already been run.
    if (countOf("select count(*) as cnt from rdb$indices  where  rdb$indices.rdb$index_name='PROPERTYSETROWS_IDSET'") == 0) {
        runDdl("CREATE TABLE PROPERTYSETROWS (\n"
               "ID INTEGER NOT NULL,\n"
               "IDPROPERTYSET N_INTEGER,\n"
               "IDPROPERTY N_INTEGER,\n"
               "IDOWNER N_INTEGER,\n"
               "IDINOWNER N_INTEGER,\n"
               "RECORDCOLOR VARCHAR(20),\n"
               "RECORDFONT VARCHAR(20),\n"
               "STATUS N_INTEGER)");
        runDdl(" ALTER TABLE PROPERTYSETROWS ADD PRIMARY KEY(ID)");
        runDdl(" CREATE INDEX PROPERTYSETROWS_IDSET on PROPERTYSETROWS(IDPROPERTYSET)");
    }
}

// ---- cache ---------------------------------------------------------------------------------

struct PropertyCache {
    // Set at the end of loadCache; from then on database changes stay unseen until
    // ResetPropertyCache.
    bool loaded = false;
    TSelectedRows defines;
    // List values by characteristic id, in NORDER. A multiple choice is handled in the grid as
    // positions in this vector, so the order matters beyond display.
    std::map<int, std::vector<TPropertyEnum>> enums;
    // Characteristic ids by set, each with a comma before it: a set of 5 and 12 is ",5,12".
    // GetPropertySetIds adds the closing comma.
    std::map<int, std::string> sets;
};

PropertyCache& cache() {
    static PropertyCache c;
    return c;
}

using qx::db::intOf;

void loadCache() {
    PropertyCache& c = cache();
    if (c.loaded) return;
    // Withdrawn characteristics (negative Status) are left out and so get no row. The outer join
    // keeps those without a group, and ordering by group first lets BuildRows open a category
    // where the group changes.
    c.defines = SelectRows(MainConnectionName, "SELECT pg.name as GroupName, p.* \n"
                                               "from PropertyDefines p\n"
                                               "left outer join PROPERTYGROUPS pg on pg.id = p.idGroup \n"
                                               "WHERE  p.Status >= 0\n"
                                               "ORDER BY pg.nOrder, p.nOrder");
    const TSelectedRows e = SelectRows(MainConnectionName, "SELECT * from PropertyEnums\n"
                                                           "WHERE  Status >= 0\n"
                                                           "ORDER BY IdProperty,NOrder");
    for (size_t i = 0; i < e.Rows.size(); ++i)
        c.enums[intOf(e.Field(i, "IDPROPERTY"))].push_back(
            {intOf(e.Field(i, "ID")), e.Field(i, "VALUECHAR").isNull() ? std::string() : e.Field(i, "VALUECHAR").asString()});
    const TSelectedRows s = SelectRows(MainConnectionName, "SELECT r.IDPROPERTYSET, r.IDPROPERTY \n"
                                                           "from PROPERTYSETROWS r\n"
                                                           "ORDER BY r.IDPROPERTYSET");
    for (size_t i = 0; i < s.Rows.size(); ++i) {
        std::string& ids = c.sets[intOf(s.Field(i, "IDPROPERTYSET"))];
        // The leading comma makes a search for ",5," exact, so that 5 is not found inside 15 or
        // 52.
        ids += "," + std::to_string(intOf(s.Field(i, "IDPROPERTY")));
    }
    c.loaded = true;
}

// ---- values --------------------------------------------------------------------------------

std::string textOf(const qx::db::Value& v) { return v.isNull() ? std::string() : v.asString(); }

// A money value as the grid shows it: no trailing zeros.
std::string numberText(int64_t scaled4) {
    // The sign is taken off first because whole-number division would lose it for values between
    // -1 and 0: -2500 has whole part 0 and must still read "-0.25".
    const bool negative = scaled4 < 0;
    const uint64_t a = negative ? uint64_t(-scaled4) : uint64_t(scaled4);
    std::string s = std::to_string(a / 10000);
    // Adding 10000 and cutting the first digit keeps the leading zeros of the fraction: for 10500
    // the remainder 500 becomes 10500, then "0500", and after the trailing zeros are dropped the
    // result is "1.05".
    std::string frac = std::to_string(10000 + a % 10000).substr(1);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) s += "." + frac;
    return negative ? "-" + s : s;
}

// Reads a typed number into ten-thousandths, the counterpart of numberText. Point and comma both
// start the fraction, and other characters such as spaces are skipped, so "1 250,5" gives
// 12505000. Digits after the fourth decimal are cut, not rounded: "1.23456" gives 12345. A text
// without digits gives 0. The minus counts only as the first character.
int64_t scaled4Of(const std::string& text) {
    const bool negative = !text.empty() && text[0] == '-';
    int64_t whole = 0, frac = 0;
    int digits = 0;
    bool point = false;
    for (char ch : text) {
        if (ch == '.' || ch == ',') point = true;
        else if (ch >= '0' && ch <= '9') {
            if (!point) whole = whole * 10 + (ch - '0');
            else if (digits < 4) {
                frac = frac * 10 + (ch - '0');
                ++digits;
            }
        }
    }
    while (digits++ < 4) frac *= 10;
    const int64_t v = whole * 10000 + frac;
    return negative ? -v : v;
}

// Produces the text form that parseDate reads back; a null date becomes an empty text, which the
// grid treats as no value.
std::string dateText(const qx::db::Value& v, bool withTime) {
    if (v.isNull()) return {};
    int y = 0, m = 0, day = 0, h = 0, mi = 0, s = 0, ms = 0;
    qx::db::splitDateTime(v.asDateTime(), y, m, day, h, mi, s, ms);
    char buf[32];
    if (!withTime) {
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", day, m, y);
    } else {
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", day, m, y, h, mi, s);
    }
    return buf;
}

// "dd.mm.yyyy[ hh:nn[:ss]]"; a text that is no date raises.
TDateTime parseDate(const std::string& text, bool withTime) {
    int day = 0, m = 0, y = 0, h = 0, mi = 0, s = 0;
    // The count of parts read tells how complete the text is: three are a date, five add hours and
    // minutes, and parts not read keep their 0. Fewer than three are refused.
    const int n = std::sscanf(text.c_str(), "%d.%d.%d %d:%d:%d", &day, &m, &y, &h, &mi, &s);
    if (n < 3 || m < 1 || m > 12 || day < 1 || day > 31 || y < 1 || y > 9999 || h < 0 || h > 23 || mi < 0 ||
        mi > 59 || s < 0 || s > 59)
        throw std::runtime_error("Неверная дата: " + text);
    // A time typed into a date-only field is still checked above, then dropped.
    if (!withTime) h = mi = s = 0;
    return TDateTime::fromDateTime(y, m, day, h, mi, s);
}

// Both casts give null for a row of the other type, for a category and for a null row. LoadValues
// relies on the last when a stored value belongs to a characteristic without a row.
TcsEditorRow* editorRow(PropertyGridRow* r) { return dynamic_cast<TcsEditorRow*>(r); }
TcsMultiEditorRow* multiRow(PropertyGridRow* r) { return dynamic_cast<TcsMultiEditorRow*>(r); }

} // namespace

// Definitions and tables are handled on each call; MakeTables decides only whether the shop's
// field check runs afterwards. That check comes last, when both are in place.
void InstallPropertyTables(TShop& Shop, bool MakeTables) {
    writeDefinitions(Shop);
    createTables();
    if (MakeTables) Shop.CheckFieldsSetting(true, false);
}

// Does nothing while no shop is open; otherwise MakeTables takes its default from the declaration.
void InstallPropertyTables() {
    if (MainShop) InstallPropertyTables(*MainShop);
}

const TSelectedRows& GetPropertyDefines() {
    loadCache();
    return cache().defines;
}

const std::vector<TPropertyEnum>& GetPropertyEnums(int IdProperty) {
    loadCache();
    // A reference is returned, so an unknown characteristic needs an empty list that outlives the
    // call.
    static const std::vector<TPropertyEnum> none;
    auto it = cache().enums.find(IdProperty);
    return it == cache().enums.end() ? none : it->second;
}

std::string GetPropertySetIds(int IdPropertySet) {
    loadCache();
    auto it = cache().sets.find(IdPropertySet);
    // The result starts and ends with a comma, so a caller can look for "," + id + ",". A set of 5
    // and 12 gives ",5,12,", an unknown or empty one gives ",,", in which no id is found.
    return (it == cache().sets.end() ? std::string(",") : it->second) + ",";
}

// To be called after characteristics, list values or sets have changed; the next getter reads them
// again. References got from the getters must not be used past this call. A grid already built
// keeps its rows until BuildRows runs again.
void ResetPropertyCache() { cache() = PropertyCache{}; }

// ---- the frame ---------------------------------------------------------------------------------

TfrmProperties::TfrmProperties(Component* owner) : Panel(owner) {
    setCaption("");
    setBevelOuter(Bevel::None);
    grid = make<PropertyGrid>("grid");
    grid->setParent(this);
    grid->setAlign(Align::Client);
    grid->setRowHeaderWidth(246);
    // Lets scripts read and set the characteristic set by name; writing goes through
    // SetPropertySet and so changes which rows are visible.
    defineProperty("IDPROPERTYSET", [this] { return Variant(currentSet_); },
                   [this](const Variant& v) { SetPropertySet(int(v.asIntOr())); });
}

// Null when the characteristic has no row, which callers have to allow for: stored values can
// outlast a withdrawn characteristic.
PropertyGridRow* TfrmProperties::RowOf(int IdProperty) const {
    auto it = rowIndex_.find(std::to_string(IdProperty));
    return it == rowIndex_.end() ? nullptr : it->second;
}

// Builds the grid anew from the cache, without values. The row index is emptied together with the
// rows because it points to them, and currentSet_ goes back to 0 because new rows are not filtered
// by a set; a set has to be chosen again afterwards.
void TfrmProperties::BuildRows() {
    grid->clearRows();
    rowIndex_.clear();
    currentSet_ = 0;
    const TSelectedRows& d = GetPropertyDefines();
    PropertyGridRow* category = nullptr;
    int lastGroup = 0;
    for (size_t i = 0; i < d.Rows.size(); ++i) {
        const int id = intOf(d.Field(i, "ID"));
        const int group = intOf(d.Field(i, "IDGROUP"));
        // The rows come sorted by group, so a category is opened where the group differs from the
        // row before. Characteristics without a group have a null category and stand at the top
        // level.
        if (group != lastGroup) {
            category = group > 0 ? grid->addCategory(textOf(d.Field(i, "GROUPNAME"))) : nullptr;
            lastGroup = group;
        }
        const int kind = intOf(d.Field(i, "KINDPROPERTY"));
        const int colCount = intOf(d.Field(i, "COLCOUNT"));
        const int rowCount = intOf(d.Field(i, "ROWCOUNT"));
        const std::string name = Trim(textOf(d.Field(i, "NAME")));
        PropertyEditor e;
        // A missing or zero COLCOUNT means 100 characters, the length of VALUECHAR in its
        // definition. Several kinds below set the limit to 0 because it does not apply to their
        // editor.
        e.maxLength = colCount < 1 ? 100 : colCount;
        PropertyGridRow* row = nullptr;
        if (kind == 10) {
            auto* m = grid->add<TcsMultiEditorRow>(category);
            m->Id = id;
            PropertyEditor check;
            check.kind = PropertyEditorKind::Check;
            check.caption = name;
            check.width = 20;
            e.kind = PropertyEditorKind::Text;
            // The order is fixed: LoadValues and SaveValues take editor 0 as the check box, stored
            // in VALUEINT, and editor 1 as the text, stored in VALUECHAR.
            m->editors = {check, e};
            row = m;
        } else {
            auto* r = grid->add<TcsEditorRow>(category);
            r->Id = id;
            r->KindProperty = kind;
            switch (kind) {
            case 1: e.kind = PropertyEditorKind::Number; e.decimals = 0; e.maxLength = 0; break;
            case 2: e.kind = PropertyEditorKind::Number; e.maxLength = 0; break;
            case 3: e.kind = PropertyEditorKind::Date; break;
            case 4: e.kind = PropertyEditorKind::Date; e.withTime = true; break;
            case 5: e.kind = PropertyEditorKind::Check; break;
            case 6: e.kind = PropertyEditorKind::Memo; e.lines = rowCount < 1 ? 4 : rowCount; e.maxLength = 0; break;
            case 7: case 8: case 9:
                e.kind = kind == 7 ? PropertyEditorKind::Lookup
                         : kind == 8 ? PropertyEditorKind::CheckList
                                     : PropertyEditorKind::RadioGroup;
                // The row keeps its own copy of the list values, so positions and texts in the
                // editor can still be turned into ids after the cache has been reset.
                r->Enums = GetPropertyEnums(id);
                for (const TPropertyEnum& v : r->Enums) {
                    e.items.push_back(v.ValueChar);
                    e.keys.push_back(v.Id);
                }
                if (rowCount > 0) e.dropDownRows = rowCount;
                if (kind == 8) e.emptyText = "Ничего не выбрано";
                if (kind == 9 && colCount > 0) e.columns = colCount;
                e.maxLength = 0;
                break;
            // Kind 0 and unknown numbers become plain text; LoadValues and SaveValues treat them
            // the same way through VALUECHAR.
            default: e.kind = PropertyEditorKind::Text; break;
            }
            r->editors = {e};
            row = r;
        }
        row->name = "Prop_" + std::to_string(id);
        // SetPropertySet compares this id with the members of the set.
        row->tag = id;
        row->caption = name;
        row->hint = Trim(textOf(d.Field(i, "HINT")));
        rowIndex_[std::to_string(id)] = row;
    }
}

// Empties the grid and the remembered texts together, so that the cleared rows do not count as
// changed: saving right after this deletes nothing from the database.
void TfrmProperties::ClearValues() {
    for (PropertyGridRow* r : grid->rows()) {
        if (auto* e = editorRow(r)) {
            grid->setValue(e, 0, "");
            e->LoadedValue.clear();
        } else if (auto* m = multiRow(r)) {
            grid->setValue(m, 0, "");
            grid->setValue(m, 1, "");
            m->LoadedCheck.clear();
            m->LoadedText.clear();
        }
    }
}

// Fills the rows from the values of IdRecord in TableName. A row without a stored value is left as
// it is, so ClearValues has to come first when the frame moves to another record. The loaded text
// is remembered beside the shown one for SaveValues to compare.
void TfrmProperties::LoadValues() {
    const TSelectedRows v = SelectRows(MainConnectionName, "select * from PROPERTYVALUES \n"
                                                           "where IdRecord = :IdRecord and \n"
                                                           "tablename = :TableName order by IdProperty",
                                       {{"IdRecord", IdRecord}, {"TableName", TableName}});
    std::map<int, std::vector<int>> ticked;  // kind 8: positions by characteristic
    for (size_t i = 0; i < v.Rows.size(); ++i) {
        const int idProperty = intOf(v.Field(i, "IDPROPERTY"));
        PropertyGridRow* row = RowOf(idProperty);
        if (auto* m = multiRow(row)) {
            // A stored row makes the check "1" or "0", never empty; empty means that nothing has
            // been stored yet.
            m->LoadedCheck = intOf(v.Field(i, "VALUEINT")) == 1 ? "1" : "0";
            m->LoadedText = textOf(v.Field(i, "VALUECHAR"));
            grid->setValue(m, 0, m->LoadedCheck);
            grid->setValue(m, 1, m->LoadedText);
            continue;
        }
        auto* r = editorRow(row);
        if (!r) continue;
        std::string value;
        switch (r->KindProperty) {
        case 1: value = v.Field(i, "VALUEINT").isNull() ? "" : std::to_string(intOf(v.Field(i, "VALUEINT"))); break;
        case 2: value = v.Field(i, "VALUENUM").isNull() ? "" : numberText(v.Field(i, "VALUENUM").asScaled4()); break;
        case 3: value = dateText(v.Field(i, "VALUEDATE"), false); break;
        case 4: value = dateText(v.Field(i, "VALUEDATE"), true); break;
        case 5: value = intOf(v.Field(i, "VALUEINT")) == 1 ? "1" : "0"; break;
        case 6: value = textOf(v.Field(i, "DESCRIPTION")); break;
        case 7: value = v.Field(i, "VALUEENUM").isNull() ? "" : std::to_string(intOf(v.Field(i, "VALUEENUM"))); break;
        case 8: {
            // A multiple choice has one database row per ticked value, so the positions are
            // gathered here and put into the grid after the loop. With list ids 11, 12, 13 and
            // stored 11 and 13, the positions are 0 and 2. A value no longer in the list is passed
            // over.
            const int e = intOf(v.Field(i, "VALUEENUM"));
            for (size_t k = 0; k < r->Enums.size(); ++k)
                if (r->Enums[k].Id == e) ticked[idProperty].push_back(int(k));
            continue;
        }
        case 9: {
            // The radio group works with the shown text, not with the id, so the id is translated
            // here and back again in SaveValues.
            const int e = intOf(v.Field(i, "VALUEENUM"));
            for (const TPropertyEnum& x : r->Enums)
                if (x.Id == e) value = x.ValueChar;
            break;
        }
        default: value = textOf(v.Field(i, "VALUECHAR")); break;
        }
        r->LoadedValue = value;
        grid->setValue(r, 0, value);
    }
    for (auto& [id, positions] : ticked)
        if (auto* r = editorRow(RowOf(id))) {
            // The query orders by characteristic alone, so the positions can arrive in any order;
            // sorting gives the same ticks the same text.
            std::sort(positions.begin(), positions.end());
            r->LoadedValue = PropertyGrid::checkListValue(positions);
            grid->setValue(r, 0, r->LoadedValue);
        }
}

// Writes the rows whose value differs from the loaded one; the others cost no statement. The state
// in the database is read again first to tell an update from an insert. Values hidden by the
// current set are handled like visible ones, since visibility is not looked at.
void TfrmProperties::SaveValues() {
    // The values refer to the record by id, so a new record has to be written and given its id
    // before this call.
    if (IdRecord <= 0) return;
    struct Stored {
        int Id;
        int IdProperty;
        int ValueEnum;
    };
    std::vector<Stored> stored;
    const TSelectedRows v = SelectRows(MainConnectionName, "select Id, IdProperty, ValueEnum from PROPERTYVALUES \n"
                                                           "where IdRecord = :IdRecord and \n"
                                                           "tablename = :TableName order by IdProperty",
                                       {{"IdRecord", IdRecord}, {"TableName", TableName}});
    for (size_t i = 0; i < v.Rows.size(); ++i)
        stored.push_back({intOf(v.Field(i, "ID")), intOf(v.Field(i, "IDPROPERTY")), intOf(v.Field(i, "VALUEENUM"))});
    // The pointer leads into the vector, and an insert may move its contents; callers take the Id
    // from it before they insert and do not use it afterwards.
    auto firstOf = [&](int idProperty) -> const Stored* {
        for (const Stored& s : stored)
            if (s.IdProperty == idProperty) return &s;
        return nullptr;
    };
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    if (!MainShop || !MainShop->GenId) throw std::logic_error("TfrmProperties: no id generator");
    TGenId& gen = *MainShop->GenId;
    bool wrote = false;
    // Opened by the first statement that writes, so saving an unchanged grid starts no
    // transaction.
    std::optional<OwnGlobalTransaction> tx;
    auto begin = [&] {
        if (!tx) tx.emplace(conn);
        wrote = true;
    };
    // Creates the row with its keys alone; setColumns fills in the value. The new row is also
    // added to the stored list, with ValueEnum 0 until the caller knows better.
    auto insertRow = [&](int idProperty) {
        begin();
        const int id = gen.NextId("PROPERTYVALUES");
        ExecStatement(MainConnectionName,
                      "INSERT INTO PROPERTYVALUES (ID, IDPROPERTY, IDRECORD, TABLENAME) VALUES (:Id, :P, :R, :T)",
                      {{"Id", id}, {"P", idProperty}, {"R", IdRecord}, {"T", TableName}});
        stored.push_back({id, idProperty, 0});
        return id;
    };
    // Takes the parameters by value because the Id is added to them. Only the named columns
    // change.
    auto setColumns = [&](int id, const std::string& sets, TSqlParamValues params) {
        begin();
        params.push_back({"Id", id});
        ExecStatement(MainConnectionName, "UPDATE PROPERTYVALUES SET " + sets + " WHERE ID = :Id", params);
    };
    auto deleteRow = [&](int id) {
        begin();
        ExecStatement(MainConnectionName, "DELETE FROM PROPERTYVALUES WHERE ID = :Id", {{"Id", id}});
    };

    for (PropertyGridRow* row : grid->rows()) {
        if (auto* m = multiRow(row)) {
            const std::string& check = m->editors[0].value;
            const std::string& text = m->editors[1].value;
            if (check == m->LoadedCheck && text == m->LoadedText) continue;
            const Stored* s = firstOf(m->Id);
            // A text typed without touching the check box is kept too.
            if (check.empty() && text.empty()) {
                // The row is deleted when both editors are empty. A loaded check reads "0" when
                // unticked, which is not empty, so unticking and clearing the text of a loaded
                // value keeps its row with 0 and an empty text.
                if (s) deleteRow(s->Id);
            } else {
                const int id = s ? s->Id : insertRow(m->Id);
                setColumns(id, "VALUEINT = :I, VALUECHAR = :C", {{"I", check == "1" ? 1 : 0}, {"C", text}});
            }
            m->LoadedCheck = check;
            m->LoadedText = text;
            continue;
        }
        auto* r = editorRow(row);
        if (!r || r->Value() == r->LoadedValue) continue;
        const std::string value = r->Value();
        // A multiple choice is saved as a difference: with ids 11, 12, 13, stored 11 and 13 and
        // now 12 and 13 ticked, 12 is inserted, 11 is deleted and the row of 13 stays untouched.
        if (r->KindProperty == 8) {
            std::vector<int> keep;
            for (int p : PropertyGrid::checkedPositions(value))
                if (p >= 0 && p < int(r->Enums.size())) keep.push_back(r->Enums[size_t(p)].Id);
            for (int e : keep) {
                const bool have = std::any_of(stored.begin(), stored.end(), [&](const Stored& s) {
                    return s.IdProperty == r->Id && s.ValueEnum == e;
                });
                if (!have) {
                    const int id = insertRow(r->Id);
                    setColumns(id, "VALUEENUM = :E", {{"E", e}});
                    // insertRow has just added this entry at the end with ValueEnum 0. Without the
                    // real id here, the deletion below would not find it among the kept ones and
                    // would remove the new row again.
                    stored.back().ValueEnum = e;
                }
            }
            for (const Stored& s : stored)
                if (s.IdProperty == r->Id && std::find(keep.begin(), keep.end(), s.ValueEnum) == keep.end())
                    deleteRow(s.Id);
            // The list is brought in line after the deletions, not during them, because the loop
            // above is still walking through it.
            std::erase_if(stored, [&](const Stored& s) {
                return s.IdProperty == r->Id && std::find(keep.begin(), keep.end(), s.ValueEnum) == keep.end();
            });
            r->LoadedValue = value;
            continue;
        }
        const Stored* s = firstOf(r->Id);
        // An emptied value is stored as no row at all, not as a row with nulls.
        if (value.empty()) {
            if (s) deleteRow(s->Id);
            std::erase_if(stored, [&](const Stored& x) { return x.IdProperty == r->Id; });
            r->LoadedValue = value;
            continue;
        }
        std::string sets;
        TSqlParamValues params;
        switch (r->KindProperty) {
        // A lone minus, left from unfinished typing, counts as 0; other text without a number
        // makes std::stoll raise.
        case 1: sets = "VALUEINT = :V"; params = {{"V", qx::db::Value(int64_t(std::stoll(value == "-" ? "0" : value)))}}; break;
        case 2: sets = "VALUENUM = :V"; params = {{"V", qx::db::Value(Currency::fromRaw(scaled4Of(value)))}}; break;
        case 3: case 4:
            sets = "VALUEDATE = :V";
            params = {{"V", qx::db::Value(parseDate(value, r->KindProperty == 4))}};
            break;
        case 5: sets = "VALUEINT = :V"; params = {{"V", value == "1" ? 1 : 0}}; break;
        case 6: sets = "DESCRIPTION = :V"; params = {{"V", value}}; break;
        case 7: sets = "VALUEENUM = :V"; params = {{"V", std::stoi(value)}}; break;
        case 9: {
            // The radio group's text is turned back into the id of the list value; when texts
            // repeat, the last one wins, as no id is kept in the grid. Without a match -1 is
            // written.
            int e = -1;
            for (const TPropertyEnum& x : r->Enums)
                if (x.ValueChar == value) e = x.Id;
            sets = "VALUEENUM = :V";
            params = {{"V", e}};
            break;
        }
        default: sets = "VALUECHAR = :V"; params = {{"V", value}}; break;
        }
        const int id = s ? s->Id : insertRow(r->Id);
        setColumns(id, sets, params);
        r->LoadedValue = value;
    }
    // Reached when the whole grid has gone through; a raise on the way, such as parseDate's for a
    // wrong date, leaves before the commit.
    if (wrote && tx) tx->commit();
}

void TfrmProperties::SetEditable(bool Editable) {
    // The grid is switched only on a real change, so repeated calls with the same state do not
    // disturb it.
    if (grid->editing() != Editable) grid->setEditing(Editable);
}

void TfrmProperties::SetPropertySet(int IdPropertySet) {
    // Zero and negative ids both mean "no set", so going from one to the other changes nothing on
    // the screen.
    if (IdPropertySet == currentSet_ || (IdPropertySet <= 0 && currentSet_ <= 0)) return;
    currentSet_ = IdPropertySet;
    const std::string members = IdPropertySet > 0 ? GetPropertySetIds(IdPropertySet) : std::string();
    for (PropertyGridRow* r : grid->rows()) {
        if (r->isCategory()) continue;
        // Without a set all characteristics are shown. With set ",5,12," the row of 12 is visible
        // and the row of 1 is not, thanks to the commas on both sides.
        grid->setRowVisible(r, IdPropertySet <= 0 ||
                                   members.find("," + std::to_string(r->tag) + ",") != std::string::npos);
    }
    // A second pass, because a category is shown for its visible children and their visibility has
    // to be settled first.
    for (PropertyGridRow* r : grid->rows())
        if (r->isCategory()) grid->setRowVisible(r, grid->hasVisibleChild(*r));
}

bool TfrmProperties::SetScriptProperty(std::string_view Name, const Variant& Value) {
    // The name is compared as it stands, in upper case; false means that the property is not one
    // of this frame's and nothing was changed.
    if (Name != "IDPROPERTYSET") return false;
    SetPropertySet(int(Value.asIntOr()));
    return true;
}

bool TfrmProperties::GetScriptProperty(std::string_view Name, Variant& Value) const {
    if (Name != "IDPROPERTYSET") return false;
    Value = Variant(currentSet_);
    return true;
}

// Has to run before a card with a field of type 22 is built, since the factory for that type is
// registered here.
void RegisterCharacteristicsFrame() {
    RegisterUserFieldFrame(22, [](Component* Owner, const std::string& ControlName, const TUserFieldDefinition&,
                                  const std::string& DataTableName) -> Control* {
        auto* f = Owner->make<TfrmProperties>(ControlName);
        f->TableName = DataTableName;
        // The rows are built at creation, so a set can be chosen before a record is loaded. Values
        // are not read here: IdRecord has to be set and LoadValues called afterwards.
        f->BuildRows();
        return f;
    });
}
