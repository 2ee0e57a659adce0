#include "core/data/GenId.h"
#include "platform/os/TextCase.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"

#include <stdexcept>

namespace {

// Generator names are looked up without blanks, Latin letters upper-cased.
std::string generatorKey(std::string_view s) {
    std::string r = qx::os::upperLatin(s);
    std::erase(r, ' ');
    return r;
}

bool isDocCounter(const std::string& upperName) { return upperName.rfind("NDOC", 0) == 0; }

std::string errorMessage(const std::exception_ptr& e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        // Not a std::exception: no text to give.
    }
    return {};
}

} // namespace

TGenId::TGenId() : query_(std::make_unique<TcsViewQuery>()) {
    query_->SetSQL("Select GEN_ID(MAIN,1) as Id from rdb$database");
}

TGenId::~TGenId() = default;

std::string TGenId::SQLText() const { return query_->SQLText(); }

std::string TGenId::selectTable() const {
    const std::string t = TableNameForSelect.empty() ? std::string("rdb$database") : TableNameForSelect;
    return qx::db::sqlIdentifier(t);
}

int64_t TGenId::readGenerator(const std::string& name, int increment) {
    TqxSqlConnection& conn = ConnectionByName(DataBaseName);
    const std::string sql = "Select GEN_ID(" + qx::db::sqlIdentifier(name) + "," + std::to_string(increment) +
                            ") as Id from " + selectTable();
    if (query_->SQLText() != sql) {
        // A run of installers draws from a few dozen generators, some in
        // blocks of several sizes: each statement is prepared once.
        constexpr size_t kKept = 64;
        if (kept_.size() >= kKept) kept_.clear();
        std::unique_ptr<TcsViewQuery> next;
        if (const auto it = kept_.find(sql); it != kept_.end()) {
            next = std::move(it->second);
            kept_.erase(it);
        }
        if (!next) {
            next = std::make_unique<TcsViewQuery>();
            next->SetSQL(sql);
        }
        const std::string current = query_->SQLText();
        kept_[current] = std::move(query_);
        query_ = std::move(next);
    }
    if (query_->SQLConnection() != &conn) query_->SetSQLConnection(&conn);
    // Kept prepared while the same generator is drawn from again and again.
    if (!query_->Prepared()) query_->Prepare();
    // Left at 0 the query takes the connection's transaction of the moment
    // itself; set to 0 again at each draw it would be prepared again each time.
    const auto level = static_cast<uint32_t>(TransactionLevel < 0 ? 0 : TransactionLevel);
    if (level != 0 || query_->IsRestrictAutoTransaction) query_->TransactionLevel = level;
    const std::string table = qx::os::upperLatin(TableNameForSelect);
    if (!manyRows_.count(table)) {
        // The table has one row: the draw takes one call of the server.
        try {
            std::vector<qx::db::Value> row;
            if (!query_->SelectSingleton(row) || row.empty())
                throw qx::db::DbError("Таблица " + selectTable() + " не содержит строк");
            return row[0].asInt64();
        } catch (const qx::db::DbError& e) {
            // "multiple rows in singleton select": the table has more rows
            // than one; it is read as a cursor from now on.
            if (e.sqlCode() != -811) throw;
            manyRows_.insert(table);
        }
    }
    const TSelectedRows rows = OpenRows(*query_);
    if (rows.Rows.empty()) throw qx::db::DbError("Таблица " + selectTable() + " не содержит строк");
    return rows.Field(0, "Id").asInt64();
}

bool TGenId::createGenerator(const std::string& name, int increment) {
    const std::string gen = qx::db::sqlIdentifier(name);
    int64_t start = 0;
    if (!isDocCounter(name)) {
        // The generator carries its table's name: it starts above the ids
        // the table already holds. No such table: it starts at 0.
        try {
            TcsViewQuery max;
            max.SetSQLConnection(&ConnectionByName(DataBaseName));
            max.SetSQL("select Max(Id) as Max_Id from " + gen);
            const TSelectedRows rows = OpenRows(max);
            const qx::db::Value v = rows.Empty() ? qx::db::Value::null() : rows.Field(0, "Max_Id");
            start = increment + (v.isNull() ? 0 : v.asInt64());
        } catch (...) {
            start = 0;
        }
    }
    // Made with its start in one statement: set in a second step, another
    // workstation that found the generator made could draw from it before
    // and be given an id the table already holds. When another workstation
    // made it first, the CREATE fails and the caller simply reads again.
    return CommonQuery(DataBaseName,
                       "CREATE SEQUENCE " + gen + (start == 0 ? std::string() : " START WITH " + std::to_string(start)));
}

int TGenId::GetNextId(std::string_view GenName, int Increment, bool /*Flag*/) {
    const std::string name = generatorKey(GenName);
    qx::db::sqlIdentifier(name);  // a name that cannot stand in SQL is refused before anything runs
    int64_t value = 0;
    try {
        value = readGenerator(name, Increment);
    } catch (const std::exception&) {
        // Taken to be a generator that does not exist yet.
        createGenerator(name, Increment);
        try {
            value = readGenerator(name, Increment);
        } catch (const std::exception&) {
            ReportError("TGenId", "GetNextId",
                        "Непредвиденная ошибка при создании генератора для таблицы: \"" + name + "\"\r" +
                            errorMessage(std::current_exception()),
                        true);
            throw;
        }
    }
    int result;
    if (value <= 0) result = -1;
    else if (Increment <= 0) result = static_cast<int>(value);
    else result = static_cast<int>(value + 1 - Increment);
    LastId = result;
    return result;
}

int TGenId::NextIdAsk(std::string_view GenName, int Increment) {
    const std::string name = generatorKey(GenName);
    int id = -1;
    for (int asked = 0; asked < kMaxRetryQuestions; ++asked) {
        try {
            id = GetNextId(GenName, Increment);
        } catch (const std::exception&) {
            id = -1;
        }
        if (id >= 0) return id;
        const std::string text = "Программе не удалось получить номер системного счетчика для таблицы: \"" + name + "\"";
        // "Повтор" is the default; Esc gives up.
        const int button = AskRetry ? AskRetry("Внимание!", text)
                                    : AnyDialog("Внимание!", text, "!Повтор(bkOk);?Отмена(bkCancel)");
        if (button != 1) return id;
    }
    return id;
}

int TGenId::ReturnId(std::string_view GenName, int /*Id*/) {
    if (DataBaseName.empty()) return -1;
    const std::string name = generatorKey(GenName);
    int64_t value = 0;
    try {
        value = readGenerator(name, 0);
    } catch (const std::exception&) {
        createGenerator(name, 0);
        try {
            value = readGenerator(name, 0);
        } catch (const std::exception&) {
            ShowInfo("Непредвиденная ошибка при создании генератора " + name);
            return -1;
        }
    }
    LastId = static_cast<int>(value);
    return LastId;
}

int TGenId::SetGenerator(std::string_view GenName, int Value) {
    if (DataBaseName.empty()) return -1;
    const std::string name = generatorKey(GenName);
    std::string gen;
    try {
        gen = qx::db::sqlIdentifier(name);
    } catch (const std::invalid_argument&) {
        return -1;
    }
    const std::string set = "SET GENERATOR " + gen + " TO " + std::to_string(Value);
    if (CommonQuery(DataBaseName, set)) return Value;
    if (!CommonQuery(DataBaseName, "CREATE GENERATOR " + gen)) {
        ShowInfo("Непредвиденная ошибка при создании генератора " + name);
        return -1;
    }
    return CommonQuery(DataBaseName, set) ? Value : -1;
}
