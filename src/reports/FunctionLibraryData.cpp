/*
 * Gives report scripts their data functions: running SQL, reading and changing queries of open
 * forms, copying a dataset into a local table, indexing it, and a few text and date helpers.
 * install() registers each function under an upper-case name with a small lambda that unpacks the
 * script's arguments and puts the result into the Variant it is handed. Datasets are looked up by
 * name at each call, so nothing found is kept between calls. What can't be done mostly comes back
 * as False, null or an empty string, but some errors are thrown on to the caller. The one state
 * kept here is the document list chooser, which starts empty.
 */
#include "reports/FunctionLibraryData.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/DbfFile.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "core/report/Report.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "reports/TcsFunctionLibrary.h"
#include "reports/csReport.h"
#include "script/library/csDataFunctions.h"
#include "ui/base/FormQuery.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace libraryData {

using Args = std::vector<Variant>;
// The lambdas in install() don't check the argument count themselves; they read every argument
// through these two.
constexpr auto arg = TcsFunctionLibrary::Arg;
constexpr auto text = TcsFunctionLibrary::TextArg;



// ---- queries of open forms: the script library's

TcsQuery* formQuery(const std::string& Name, bool Warn) { return FormQueryByName(Name, Warn); }

// Reopens the query where it stood; with Reposition 1 back on the record of
// the same Id, wherever the reopening put it.
bool queryRefresh(const std::string& Name, int Reposition) {
    // A query that isn't found ends the call with False and no further step.
    TcsQuery* q = formQuery(Name, false);
    if (!q) return false;
    int id = 0;
    // The Id has to be read before the refresh, while the cursor still stands on the old record.
    // It stays 0 when the query is closed or has no Id field, and 0 skips the search below.
    if (Reposition == 1 && q->active())
        if (const qx::db::Field* f = q->findField("Id")) id = qx::db::intOf(*f);
    RefreshDataSet(*q);
    if (Reposition == 1 && q->active() && id > 0) {
        try {
            q->locate("Id", Variant(id));
        } catch (const std::exception&) {
            LogSwallowedError("QUERYREFRESH");
        }
    }
    // True says that the query was found and refreshed, not that the cursor is back on its record:
    // a failed search is only logged.
    return true;
}

// ---- datasets by name

// "FormName.QueryName" is a query of an open form; a plain name a dataset of
// the report the manager runs.
qx::db::DataSet* findDataSet(const TcsFunctionLibrary& Library, const std::string& Name) {
    // The dot alone decides where to look: "FrmDocs.Query1" goes to the open forms, "Query1" to
    // the report.
    if (Name.find('.') != std::string::npos) return FindFormQuery(Name);
    // The library's own manager comes before the main report. With no manager, or none of its
    // reports loaded, the result is null, which the callers report as a dataset not found.
    const TcsReport* manager = Library.ReportManager ? Library.ReportManager : MainReport();
    qx::report::TfrReport* report = manager ? manager->LoadedReport() : nullptr;
    if (!report) return nullptr;
    const qx::report::TfrDataset* d = report->FindDataset(Trim(Name));
    return d ? d->DataSet() : nullptr;
}

// Table, column and index names are joined into SQL text unquoted, so they must pass here first.
// "Sum_1" passes; an empty name, "1Sum" and "Sum 1" do not. The cast to unsigned char is needed
// because isdigit and isalnum are undefined for negative char values.
bool plainName(std::string_view S) {
    if (S.empty() || std::isdigit(static_cast<unsigned char>(S[0]))) return false;
    return std::all_of(S.begin(), S.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
    });
}

// The length is compared first: with a shorter S the subtraction would wrap around and substr
// would throw.
bool endsWithText(std::string_view S, std::string_view Tail) {
    return S.size() >= Tail.size() && CompareTextAnsi(S.substr(S.size() - Tail.size()), Tail) == 0;
}

// ---- copying a dataset into a local table

enum class TableKind { Paradox, FoxPro, Default };

// The source's time stamps are dates or date-times in the table; a dBASE
// table has only dates.
qx::db::FieldType columnType(const qx::db::Field& F, TableKind Kind) {
    using qx::db::FieldType;
    if (Kind == TableKind::FoxPro && (F.type() == FieldType::DateTime || F.type() == FieldType::Date)) return FieldType::Date;
    return F.type();
}

// The column type as written in CREATE TABLE. A string field of size 0 still gets VARCHAR(1), and
// a type without a case of its own becomes BLOB.
std::string localColumnType(qx::db::FieldType Type, int Size) {
    using qx::db::FieldType;
    switch (Type) {
    case FieldType::String: return "VARCHAR(" + std::to_string(std::max(1, Size)) + ")";
    case FieldType::SmallInt: return "SMALLINT";
    case FieldType::Integer: return "INTEGER";
    case FieldType::LargeInt: return "BIGINT";
    case FieldType::Float: return "DOUBLE";
    case FieldType::Currency: return "NUMERIC(18,4)";
    case FieldType::Boolean: return "BOOLEAN";
    case FieldType::Date: return "DATE";
    case FieldType::Time: return "TIME";
    case FieldType::DateTime: return "TIMESTAMP";
    case FieldType::Memo: return "MEMO";
    default: return "BLOB";
    }
}

// The dBASE column for a field: name, type letter, width, decimals. Text widths are held within 1
// to 254, so size 0 gives 1 and size 300 gives 254. Memo and other types without a case become
// text of width 254.
TDbfField dbfField(qx::db::FieldType Type, int Size, std::string Name) {
    using qx::db::FieldType;
    switch (Type) {
    case FieldType::SmallInt:
    case FieldType::Integer: return {std::move(Name), 'N', 11, 0};
    case FieldType::LargeInt: return {std::move(Name), 'N', 20, 0};
    case FieldType::Float: return {std::move(Name), 'N', 20, 6};
    case FieldType::Currency: return {std::move(Name), 'N', 20, 4};
    case FieldType::Boolean: return {std::move(Name), 'L', 1, 0};
    case FieldType::Date:
    case FieldType::DateTime: return {std::move(Name), 'D', 8, 0};
    case FieldType::Time: return {std::move(Name), 'C', 8, 0};
    case FieldType::String: return {std::move(Name), 'C', std::clamp(Size, 1, 254), 0};
    default: return {std::move(Name), 'C', 254, 0};
    }
}

Variant fieldValue(const qx::db::Field& F) {
    Variant v;
    FieldToVariant(F, v);
    return v;
}

// One column of the copy: its name already cut to the table kind's limit, and its type as
// columnType gave it. The field belongs to the source dataset and shows the value of the record
// the cursor stands on, so it is read anew for each row.
struct Column {
    std::string name;
    const qx::db::Field* field;
    qx::db::FieldType type;
};

// Copies all records of the named dataset into a new local table, replacing one of the same name.
// Returns the table's name with its extension, or an empty string after a message. The database,
// the table name and the column names are all checked before the old table is removed, so a
// refused call leaves that table alone.
std::string createTableFromDataSet(const TcsFunctionLibrary& Library, const std::string& DatabaseName,
                                   const std::string& DataSetName, std::string TableName) {
    qx::db::DataSet* ds = findDataSet(Library, DataSetName);
    if (!ds) {
        ShowError("DataSet " + DataSetName + " не найден");
        return {};
    }
    TableName = Trim(TableName);
    // Without a name the table is called after the current moment, down to milliseconds. The ".db"
    // makes it a Paradox table below, so this must come before the kind is chosen.
    if (TableName.empty() || TableName == "0")
        TableName = "t_" + FormatDateTime("ddmmyyyy_hhnnsszzz", TDateTime::now()) + ".db";
    const TableKind kind = endsWithText(TableName, ".dbf") ? TableKind::FoxPro
                           : endsWithText(TableName, ".db") ? TableKind::Paradox
                                                            : TableKind::Default;
    auto failCreate = [&] {
        ShowError("Ошибка создания таблицы с именем " + TableName);
        return std::string();
    };
    std::unique_ptr<qx::db::LocalDatabase> own;
    // DatabaseName may be a database already known or the path of a folder. The variable own lives
    // until the function returns, so a database held by it serves the whole copy.
    qx::db::LocalDatabase* db = FindLocalDatabase(DatabaseName);
    std::error_code ec;
    if (!db && !DatabaseName.empty() && std::filesystem::is_directory(DatabaseName, ec))
        db = &LocalDatabaseOfFolder(DatabaseName, own);
    // The bare name goes into SQL, the full one names the file. A name with a folder in it, such
    // as "sub/x.db", is refused, which keeps the table in the database's folder; "a.b.db" fails
    // too, as its stem "a.b" has a dot.
    const std::string base = std::filesystem::path(TableName).stem().string();
    if (!db || !plainName(base) || std::filesystem::path(TableName).has_parent_path()) return failCreate();

    if (!ds->active()) ds->open();
    // The longest column name for each kind; npos cuts nothing. In a .dbf "DocumentNumber" becomes
    // "DocumentNu".
    const std::size_t cut = kind == TableKind::FoxPro ? 10 : kind == TableKind::Paradox ? 25 : std::string::npos;
    std::vector<Column> columns;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const qx::db::Field& f = ds->field(i);
        if (!plainName(f.name())) return failCreate();
        columns.push_back({f.name().substr(0, cut), &f, columnType(f, kind)});
    }

    if (kind == TableKind::FoxPro) {
        // dBASE files carry their texts in code page 866 (the writer converts).
        const std::filesystem::path file = db->folder() / TableName;
        // A file that isn't there is no error. The error_code forms are used so that a failed
        // removal comes back as a result and not as an exception.
        if (std::filesystem::exists(file, ec) && !std::filesystem::remove(file, ec)) {
            ShowError("Ошибка при удалении файла " + TableName);
            return {};
        }
        std::vector<TDbfField> fields;
        for (const Column& c : columns) fields.push_back(dbfField(c.type, c.field->size(), c.name));
        // Every record is gathered in memory first, because the writer takes the whole table in
        // one call. The values of a row follow the order of the fields list.
        std::vector<std::vector<Variant>> rows;
        for (ds->first(); !ds->eof(); ds->next()) {
            std::vector<Variant>& row = rows.emplace_back();
            for (const Column& c : columns) row.push_back(fieldValue(*c.field));
        }
        try {
            WriteDbfFile(file, fields, rows);
        } catch (const std::exception&) {
            LogSwallowedError("CREATETABLEFROM");
            return failCreate();
        }
        return TableName;
    }

    if (!ClearLocalTableFile(*db, base)) {
        ShowError("Ошибка при удалении файла " + TableName);
        return {};
    }
    std::string create = "CREATE TABLE " + base + " (";
    std::string names, values;
    // The key the local engine numbers by itself, first.
    if (kind == TableKind::Paradox) create += "PRIM_KEY_FIELD INTEGER NOT NULL PRIMARY KEY";
    // For a Paradox table with A (integer) and B (text of 20) this builds "PRIM_KEY_FIELD INTEGER
    // NOT NULL PRIMARY KEY, A INTEGER, B VARCHAR(20)". The key stands before the first column
    // there, so that column needs a comma too; in other kinds only the later ones do.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        if (kind == TableKind::Paradox || i > 0) create += ", ";
        create += c.name + " " + localColumnType(c.type, c.field->size());
        const bool dated = c.type == qx::db::FieldType::Date || c.type == qx::db::FieldType::DateTime;
        // Date columns accept null even where the source field is required.
        if (!dated && c.field->required()) create += " NOT NULL";
        // Names and values grow in step: "A, B" and ":P0, :P1". The key column is in neither, so
        // the engine fills it.
        names += (i ? ", " : "") + c.name;
        values += (i ? ", :P" : ":P") + std::to_string(i);
    }
    create += ")";
    try {
        db->execSql(create);
    } catch (const std::exception&) {
        LogSwallowedError("CREATETABLEFROM");
        return failCreate();
    }
    const std::string insert = "INSERT INTO " + base + " (" + names + ") VALUES (" + values + ")";
    // The table gets every record or none.
    db->startTransaction({base});
    try {
        for (ds->first(); !ds->eof(); ds->next()) {
            qx::db::Params p;
            for (std::size_t i = 0; i < columns.size(); ++i) p.set("P" + std::to_string(i), fieldValue(*columns[i].field));
            db->execSql(insert, p);
        }
        db->commit();
    } catch (...) {
        // Unlike an error of CREATE TABLE, which gives an empty name, a failed copy is undone and
        // the exception goes on to the caller.
        db->rollback();
        throw;
    }
    return TableName;
}

// An index on a local table, its fields separated by ";"; it becomes the
// table's current index and the table goes back to being open or closed.
bool createIndexForTable(const TcsFunctionLibrary& Library, const std::string& DataSetName, const std::string& IndexName,
                         const std::string& Fields) {
    // An unknown dataset, or one that isn't a local table, gives a message and False; an unfit
    // index or field name throws instead.
    qx::db::DataSet* ds = findDataSet(Library, DataSetName);
    if (!ds) {
        ShowError("DataSet " + DataSetName + " не найден");
        return false;
    }
    auto* table = dynamic_cast<qx::db::LocalTable*>(ds);
    if (!table) {
        ShowError("DataSet " + DataSetName + " не является таблицей");
        return false;
    }
    // Blank parts are dropped, so "A; B;;" gives the fields A and B.
    std::vector<std::string> fields;
    for (const std::string& f : SplitText(Fields, ';'))
        if (!Trim(f).empty()) fields.push_back(Trim(f));
    const std::string index = Trim(IndexName);
    const bool plain = plainName(index) && !fields.empty() &&
                       std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return plainName(f); });
    if (!plain) throw qx::db::DataSetError("Недопустимое имя индекса или поля: " + IndexName + " (" + Fields + ")");
    // The table is closed while the index is made, then opened to take it as the current one. A
    // table that was closed at the start is closed again at the end.
    const bool wasOpen = table->active();
    if (wasOpen) table->close();
    std::string list;
    for (const std::string& f : fields) list += (list.empty() ? "" : ", ") + f;
    table->database().execSql("CREATE INDEX " + index + " ON " + table->tableName() + " (" + list + ")");
    table->open();
    table->setIndexName(index);
    if (!wasOpen) table->close();
    return true;
}

// "#" and the date as dd/mm/yyyy.
Variant accessDate(const Variant& V) {
    if (V.isNull()) return Variant::null();
    // In the format "/" stands for the date separator of the settings, which may be a dot; the
    // replacement makes it a slash in any case.
    std::string s = FormatDateTime("dd/mm/yyyy", V.asDateTime());
    std::replace(s.begin(), s.end(), '.', '/');
    return Variant("#" + s);
}

void install() {
    using L = TcsFunctionLibrary;
    // Adapts a lambda to the library's function type. F is captured by copy, as the registered
    // function is called long after install() has returned.
    auto install = [](const char* Name, auto F) {
        L::RegisterLibraryFunction(Name, [F](L& Library, Args& A, Variant& Value) { F(Library, A, Value); });
    };
    // Errors become False, without a message.
    install("COMMONQUERY", [](L&, Args& A, Variant& V) { V = Variant(CommonQuery(text(A, 0), text(A, 1))); });
    install("EXECQUERY", [](L&, Args& A, Variant& V) {
        V = Variant(CommonQueryEx(text(A, 0), text(A, 1), static_cast<int>(VarToIntSafe(arg(A, 2)))));
    });
    // Their errors are shown by these routines, which then give no value.
    install("SQLSELECT", [](L&, Args& A, Variant& V) { V = SQLSelect(text(A, 0)); });
    install("SQLEXECUTE", [](L&, Args& A, Variant& V) { V = SQLExecute(text(A, 0)); });
    install("CREATETABLQUERY", [](L&, Args& A, Variant& V) {
        V = Variant(CreateFileBySQL(text(A, 0), std::filesystem::path(text(A, 1)), text(A, 2)));
    });
    // The script gives the database, the dataset and the table name, in that order.
    install("CREATETABLEFROM", [](L& Library, Args& A, Variant& V) {
        V = Variant(createTableFromDataSet(Library, text(A, 0), text(A, 1), text(A, 2)));
    });
    install("CREATEINDEXFORTABLE", [](L& Library, Args& A, Variant& V) {
        V = Variant(createIndexForTable(Library, text(A, 0), text(A, 1), text(A, 2)));
    });
    // Null is the answer for a missing query or parameter as well as for a parameter whose value
    // is null; the script can't tell them apart.
    install("GETQUERYPARAM", [](L&, Args& A, Variant& V) {
        const std::string name = text(A, 0);
        V = Variant::null();
        if (TcsQuery* q = formQuery(name, true))
            if (qx::db::Param* p = FormQueryParam(*q, name, text(A, 1))) V = p->value;
    });
    install("GETQUERYSQL", [](L&, Args& A, Variant& V) {
        TcsQuery* q = formQuery(text(A, 0), true);
        V = Variant(q ? q->SqlText() : std::string());
    });
    // The result is False from the start, so each early return reports failure.
    install("SETQUERYPARAM", [](L&, Args& A, Variant& V) {
        const std::string name = text(A, 0);
        V = Variant(false);
        TcsQuery* q = formQuery(name, true);
        if (!q) return;
        qx::db::Param* p = FormQueryParam(*q, name, text(A, 1));
        if (!p) return;
        // Only the value is set here; a script calls QUERYREFRESH to reopen the query with it.
        p->set(arg(A, 2));
        V = Variant(true);
    });
    install("SETQUERYSQL", [](L&, Args& A, Variant& V) { V = Variant(SetFormQuerySQL(text(A, 0), text(A, 1))); });
    install("QUERYREFRESH", [](L&, Args& A, Variant& V) {
        V = Variant(queryRefresh(text(A, 0), static_cast<int>(VarToIntSafe(arg(A, 1)))));
    });
    install("SQLWHEREFROMCOMMASTRING", [](L&, Args& A, Variant& V) {
        V = Variant(ScriptWhereFromCommaString(text(A, 0), text(A, 1)));
    });
    install("GETSEARCHSTRING", [](L&, Args& A, Variant& V) {
        V = Variant(ScriptSearchString(text(A, 0), text(A, 1), GlobalLikeSymbol));
    });
    install("GETNAMEFROMCOMMASTRING", [](L&, Args& A, Variant& V) {
        std::string names;
        try {
            names = GetNameFromCommaString(text(A, 0), MainConnectionName, text(A, 1), "ID", text(A, 2), ", ");
        } catch (const std::exception&) {
            // A table, field or list that does not fit gives no names.
            LogSwallowedError("GETNAMEFROMCOMMASTRING");
        }
        V = Variant(names);
    });
    // The chooser is looked up at each call, so it may be set after the functions are registered.
    // While none is set the list is empty.
    install("GETIDDOCLIST", [](L&, Args& A, Variant& V) {
        const DocIdListChooser& choose = ReportDocIdListChooser();
        V = Variant(choose ? choose(text(A, 0), text(A, 1)) : std::string());
    });
    install("ACCESSDATE", [](L&, Args& A, Variant& V) { V = accessDate(arg(A, 0)); });
}

} // namespace libraryData

// Returns the one shared chooser by reference, so that assigning to the result sets it. Being a
// local static, it is created at the first call and is ready even for code that runs during
// program start.
DocIdListChooser& ReportDocIdListChooser() {
    static DocIdListChooser chooser;
    return chooser;
}

// Nothing here registers itself at load: the functions become known to scripts once this has been
// called.
void InstallDataLibraryFunctions() { libraryData::install(); }
