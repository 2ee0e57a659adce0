/*
 * Applies the edits made to calculation models and their parameters straight to the ModelCalc and
 * ModelCalcParam tables of the main connection, keeping no state between calls. The functions that
 * write open an OwnGlobalTransaction, run their statements on that same connection and commit
 * last, so an early return or an exception leaves the transaction uncommitted. Database exceptions
 * inside these writers become a text in Error plus a false or 0 result. Small helpers carry the
 * shared work: one reads a single integer, one runs a statement with integer parameters, and a
 * pair reads and closes up parameter positions. Saving a parameter goes through the name check and
 * the length correction defined here, while the script rule is a separate function whose optional
 * result fits the script argument of SaveModelCalc.
 */
#include "costing/ModelCalcSetting.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "platform/os/NameValue.h"
#include "platform/os/TextCase.h"

#include <exception>
#include <functional>
#include <vector>

namespace {

TqxSqlConnection& mainConnection() { return ConnectionByName(MainConnectionName); }

// Reads the first column of the first row as an integer. An empty result and NULL both give 0, so
// a caller cannot tell them from a real 0. The parameter Id is bound every time, so the statement
// must contain :Id even when it has no use for one.
int scalarInt(TqxSqlConnection& conn, const std::string& Sql, int Id) {
    TcsViewQuery q;
    q.SetSQLConnection(&conn);
    q.SetSQL(Sql);
    q.ParamByName("Id") = qx::db::Value(Id);
    q.open();
    if (q.isEmpty() || q.field(0).isNull()) return 0;
    return q.field(0).asInteger();
}

// Binds integers only, by parameter name without the colon; statements with text values build
// their own query. Exceptions are not caught here, which lets the caller's transaction end without
// a commit.
void exec(TqxSqlConnection& conn, const std::string& Sql, std::initializer_list<std::pair<const char*, int>> Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&conn);
    q.SetSQL(Sql);
    for (const auto& [name, v] : Params) q.ParamByName(name) = qx::db::Value(v);
    q.ExecSQL();
}

struct ParamPos {
    int Id;
    int Pos;
};

// Id breaks ties between equal positions, so repeated calls see the same order and renumbering
// gives a repeatable result. A NULL position is read as 0, which never equals a number given by
// renumber and is therefore replaced there.
std::vector<ParamPos> positions(TqxSqlConnection& conn, int IdModel) {
    TcsViewQuery q;
    q.SetSQLConnection(&conn);
    q.SetSQL("SELECT Id, NPosition FROM ModelCalcParam WHERE IdModelCalc = :Id ORDER BY NPosition, Id");
    q.ParamByName("Id") = qx::db::Value(IdModel);
    q.open();
    std::vector<ParamPos> out;
    for (; !q.eof(); q.next())
        out.push_back({q["Id"].asInteger(), q["NPosition"].isNull() ? 0 : q["NPosition"].asInteger()});
    return out;
}

// Expects the rows in their final order and writes only those whose number differs: positions 1,
// 3, 3 become 1, 2, 3 with a single UPDATE, for the second row. Pos is also updated in the vector,
// because MoveModelParam reads it afterwards.
void renumber(TqxSqlConnection& conn, std::vector<ParamPos>& Rows) {
    for (size_t i = 0; i < Rows.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        if (Rows[i].Id > 0 && Rows[i].Pos != n)
            exec(conn, "UPDATE ModelCalcParam SET NPosition = :P WHERE Id = :Id", {{"P", n}, {"Id", Rows[i].Id}});
        Rows[i].Pos = n;
    }
}

// Runs Work in one transaction of the main connection; false, with the
// error text in Error and nothing kept, when any step failed.
bool inOneTransaction(std::string& Error, const std::function<void(TqxSqlConnection&)>& Work) {
    Error.clear();
    try {
        TqxSqlConnection& conn = mainConnection();
        // The transaction is opened before Work and committed only after it returns. An exception
        // from Work skips the commit, and tx is destroyed before the handler fills Error.
        OwnGlobalTransaction tx(conn);
        Work(conn);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
}

} // namespace

std::optional<std::string> ModelScriptToStore(const std::string& Text) {
    const std::string text = Trim(Text);
    // This test has to precede front() and back() below, which need at least one line.
    if (text.empty()) return std::nullopt;
    std::vector<std::string> lines = qx::os::splitLines(text);
    const std::string first = UpperCaseRus(Trim(lines.front()));
    const std::string last = UpperCaseRus(Trim(lines.back()));
    // Both the first and the last line must be the bare keyword, in any letter case. A script
    // written on one line, such as "begin x := 1; end", does not match and gets an outer begin/end
    // pair, as does a script with only one of the two.
    if (first != "BEGIN" || (last != "END" && last != "END;")) {
        lines.insert(lines.begin(), "begin");
        lines.push_back("end");
    }
    const std::string stored = qx::os::joinLines(lines);
    // The empty template is recognised by exact text: lower-case keywords with one empty line
    // between them. Other spellings of an empty block are stored as they are.
    if (stored == "begin\r\n\r\nend") return std::nullopt;
    return stored;
}

std::string CheckModelParamName(int IdModel, int IdParam, const std::string& Name) {
    if (Name.empty()) return "Не задано название параметра";
    auto latin = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!latin(Name.front()))
        return "Название параметра должно начинаться с латинской буквы или \"_\"";
    for (char c : Name)
        if (!latin(c) && !(c >= '0' && c <= '9'))
            return "Название параметра может содержать только латинские буквы, цифры и \"_\"";
    // Only Latin letters, digits and "_" get this far, so upper-casing makes both the reserved
    // names and the duplicate search ignore letter case: "idDoc" is refused, and "price" collides
    // with "Price".
    const std::string upper = UpperCaseRus(Name);
    if (upper == "IDMAIN" || upper == "IDDOC" || upper == "IDLABEL")
        return "Название параметра <" + Name + "> занято системной переменной";
    TcsViewQuery q;
    q.SetSQLConnection(&mainConnection());
    // Excluding IdParam lets an existing parameter be saved again under its own name; without it
    // each such save would report a duplicate of itself.
    q.SetSQL("SELECT COUNT(*) FROM ModelCalcParam WHERE IdModelCalc = :IdModel AND Id <> :IdParam AND "
             "UPPER(Name) = :Name");
    q.ParamByName("IdModel") = qx::db::Value(IdModel);
    q.ParamByName("IdParam") = qx::db::Value(IdParam);
    q.ParamByName("Name") = qx::db::Value(upper);
    q.open();
    if (!q.isEmpty() && q.field(0).asInteger() > 0)
        return "Параметр с названием <" + Name + "> уже есть в модели калькуляции";
    return {};
}

// Limits the digits left after subtracting the decimals: 15 with 2 decimals leaves 13, so the
// result is 12, while 12 with 2 leaves exactly 10 and stays. A length that is too small is not
// raised.
int CorrectParamNDigit(int NDigit, int NDecimal) { return NDigit - NDecimal > 10 ? NDecimal + 10 : NDigit; }

int ModelCalcDocumentCount(int IdModel) {
    return scalarInt(mainConnection(), "SELECT COUNT(*) AS Cnt FROM Main WHERE Main.IdModelCalc = :Id", IdModel);
}

bool DeleteModelCalc(int IdModel, std::string& Error) {
    Error.clear();
    try {
        TqxSqlConnection& conn = mainConnection();
        OwnGlobalTransaction tx(conn);
        // Counted again inside the transaction, so the refusal does not depend on the caller
        // having asked ModelCalcDocumentCount first.
        const int used = scalarInt(conn, "SELECT COUNT(*) AS Cnt FROM Main WHERE Main.IdModelCalc = :Id", IdModel);
        if (used > 0) {
            Error = "Найдено " + std::to_string(used) +
                    " документов с использованием модели калькуляции. Удаление модели калькуляции невозможно.";
            return false;
        }
        // Parameters go before the model row they refer to. The inner handler returns at once, so
        // its more specific message is not replaced by the general one below.
        try {
            exec(conn, "DELETE FROM ModelCalcParam WHERE IdModelCalc = :Id", {{"Id", IdModel}});
        } catch (const std::exception& e) {
            Error = "Ошибка при удалении параметров из базы данных\r" + std::string(e.what());
            return false;
        }
        exec(conn, "DELETE FROM ModelCalc WHERE Id = :Id", {{"Id", IdModel}});
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        Error = "При удалении модели калькуляции произошла ошибка. Текст сообщения: \r\n" + std::string(e.what());
        return false;
    }
}

int CopyModelCalc(int IdModel, std::string& Error) {
    Error.clear();
    try {
        TqxSqlConnection& conn = mainConnection();
        OwnGlobalTransaction tx(conn);
        if (scalarInt(conn, "SELECT COUNT(*) FROM ModelCalc WHERE Id = :Id", IdModel) != 1) {
            Error = "Модель калькуляции -> " + std::to_string(IdModel) + " не описана ";
            return 0;
        }
        // RDB$DATABASE holds exactly one row, so GEN_ID advances once. The condition exists only
        // to give scalarInt its :Id; with 1 bound it is 0 <> 1, which is true. Generators stand
        // outside transactions, so a failed copy leaves a gap in the ids.
        const int newId = scalarInt(conn, "SELECT GEN_ID(MODELCALC, 1) FROM RDB$DATABASE WHERE 0 <> :Id", 1);
        TcsViewQuery m;
        m.SetSQLConnection(&conn);
        // COALESCE keeps a NULL name from making the whole concatenation NULL. The result is cut
        // to 100 characters: a 95-character name plus the 8-character suffix makes 103, so the
        // suffix loses its last three.
        m.SetSQL("INSERT INTO ModelCalc (Id, Name, Description, UpdateSQLText, AutoCalcScript) "
                 "SELECT :NewId, SUBSTRING(COALESCE(Name, '') || ' (Копия)' FROM 1 FOR 100), Description, "
                 "UpdateSQLText, AutoCalcScript FROM ModelCalc WHERE Id = :Id");
        m.ParamByName("NewId") = qx::db::Value(newId);
        m.ParamByName("Id") = qx::db::Value(IdModel);
        m.ExecSQL();
        // Names and formulas are copied unchanged, so formulas that refer to other parameters by
        // name still match within the copy. NULL numbers and flags become 0, which means a NULL
        // Enabled or Visible is off in the copy.
        exec(conn,
             "INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, KindParam, Formula, "
             "ValidValue, DoStore, NDigit, NDecimal, UpdateSQLText, Enabled, Visible, FieldName) "
             "SELECT GEN_ID(MODELCALCPARAM, 1), :NewId, COALESCE(NPosition, 0), Name, Description, "
             "COALESCE(KindParam, 0), Formula, ValidValue, COALESCE(DoStore, 0), COALESCE(NDigit, 0), "
             "COALESCE(NDecimal, 0), UpdateSQLText, COALESCE(Enabled, 0), COALESCE(Visible, 0), FieldName "
             "FROM ModelCalcParam WHERE IdModelCalc = :Id ORDER BY NPosition, Id",
             {{"NewId", newId}, {"Id", IdModel}});
        tx.commit();
        return newId;
    } catch (const std::exception& e) {
        Error = e.what();
        return 0;
    }
}

bool RenumberModelParams(int IdModel, std::string& Error) {
    Error.clear();
    try {
        TqxSqlConnection& conn = mainConnection();
        OwnGlobalTransaction tx(conn);
        auto rows = positions(conn, IdModel);
        // Running this on positions already numbered 1, 2, 3 sends no UPDATE.
        renumber(conn, rows);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
}

bool MoveModelParam(int IdModel, int IdParam, bool Up, std::string& Error) {
    Error.clear();
    try {
        TqxSqlConnection& conn = mainConnection();
        OwnGlobalTransaction tx(conn);
        auto rows = positions(conn, IdModel);
        size_t i = 0;
        while (i < rows.size() && rows[i].Id != IdParam) ++i;
        // Must come before j is computed, since i - 1 at index 0 would wrap around in size_t. An
        // id not found in the model also ends here, as success, with nothing written.
        if (i == rows.size() || (Up && i == 0) || (!Up && i + 1 == rows.size())) return true;
        const size_t j = Up ? i - 1 : i + 1;
        // Swapping two positions only moves the parameter when the model's
        // positions are 1, 2, 3...; repeated or missing numbers are closed
        // up first.
        renumber(conn, rows);
        // Each row takes the other's number from the vector, which the two updates leave
        // untouched. With positions 5, 5, 9 and the third parameter moved up, renumber gives 1, 2,
        // 3; then the second row gets 3 and the third gets 2.
        exec(conn, "UPDATE ModelCalcParam SET NPosition = :P WHERE Id = :Id", {{"P", rows[i].Pos}, {"Id", rows[j].Id}});
        exec(conn, "UPDATE ModelCalcParam SET NPosition = :P WHERE Id = :Id", {{"P", rows[j].Pos}, {"Id", rows[i].Id}});
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
}

TModelParamUsage ModelParamUsage(int IdModel, const std::string& ParamName) {
    TcsViewQuery q;
    q.SetSQLConnection(&mainConnection());
    // The condition on Main.IdModelCalc also drops values whose document does not exist, in spite
    // of the outer join.
    q.SetSQL("SELECT ModelCalcValue.IsManualChange, COUNT(*) AS Cnt FROM ModelCalcValue "
             "LEFT OUTER JOIN Main ON ModelCalcValue.IdMain = Main.Id "
             "WHERE ModelCalcValue.ParamName = :ParamName AND Main.IdModelCalc = :IdModelCalc "
             "GROUP BY ModelCalcValue.IsManualChange");
    q.ParamByName("ParamName") = qx::db::Value(ParamName);
    q.ParamByName("IdModelCalc") = qx::db::Value(IdModel);
    q.open();
    TModelParamUsage usage;
    for (; !q.eof(); q.next()) {
        const int n = q["Cnt"].asInteger();
        usage.Total += n;
        // Each group adds to Total, including the one where the flag is NULL; only flag 1 counts
        // as manual. Groups of 7 with flag 0 and 3 with flag 1 give Total 10 and Manual 3.
        if (!q["IsManualChange"].isNull() && q["IsManualChange"].asInteger() == 1) usage.Manual += n;
    }
    return usage;
}

int SaveModelCalc(int IdModel, const std::string& Name, const std::string& Description,
                  const std::string& UpdateSQLText, const std::optional<std::string>& AutoCalcScript,
                  std::string& Error) {
    int id = 0;
    const bool done = inOneTransaction(Error, [&](TqxSqlConnection& conn) {
        const bool isNew = IdModel <= 0;
        id = isNew ? scalarInt(conn, "SELECT GEN_ID(MODELCALC, 1) FROM RDB$DATABASE WHERE 0 <> :Id", 1) : IdModel;
        TcsViewQuery q;
        q.SetSQLConnection(&conn);
        // Both statements use the same parameter names, so one set of bindings serves insert and
        // update. A new column has to be added to both texts and to the bindings.
        q.SetSQL(isNew ? "INSERT INTO ModelCalc (Id, Name, Description, UpdateSQLText, AutoCalcScript) "
                         "VALUES (:Id, :Name, :Description, :UpdateSQLText, :AutoCalcScript)"
                       : "UPDATE ModelCalc SET Name = :Name, Description = :Description, "
                         "UpdateSQLText = :UpdateSQLText, AutoCalcScript = :AutoCalcScript WHERE Id = :Id");
        q.ParamByName("Id") = qx::db::Value(id);
        q.ParamByName("Name") = qx::db::Value(Name);
        q.ParamByName("Description") = qx::db::Value(Description);
        q.ParamByName("UpdateSQLText") = qx::db::Value(UpdateSQLText);
        q.ParamByName("AutoCalcScript") = AutoCalcScript ? qx::db::Value(*AutoCalcScript) : qx::db::Value();
        q.ExecSQL();
    });
    // id may already hold a new number when the insert fails, so the outcome of the transaction
    // decides what is returned.
    return done ? id : 0;
}

int SaveModelParam(const TModelParamRecord& Param, std::string& Error) {
    // The check runs before a transaction is opened or an id is drawn, so a refused name uses up
    // no generator value.
    Error = CheckModelParamName(Param.IdModelCalc, Param.Id, Param.Name);
    if (!Error.empty()) return 0;
    int id = 0;
    const bool done = inOneTransaction(Error, [&](TqxSqlConnection& conn) {
        const bool isNew = Param.Id <= 0;
        id =
            isNew ? scalarInt(conn, "SELECT GEN_ID(MODELCALCPARAM, 1) FROM RDB$DATABASE WHERE 0 <> :Id", 1) : Param.Id;
        TcsViewQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL(isNew ? "INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, KindParam, "
                         "NDigit, NDecimal, Enabled, Visible, DoStore, Formula, ValidValue, UpdateSQLText) VALUES "
                         "(:Id, :IdModelCalc, :NPosition, :Name, :Description, :KindParam, :NDigit, :NDecimal, "
                         ":Enabled, :Visible, :DoStore, :Formula, :ValidValue, :UpdateSQLText)"
                       : "UPDATE ModelCalcParam SET IdModelCalc = :IdModelCalc, NPosition = :NPosition, Name = :Name, "
                         "Description = :Description, KindParam = :KindParam, NDigit = :NDigit, NDecimal = :NDecimal, "
                         "Enabled = :Enabled, Visible = :Visible, DoStore = :DoStore, Formula = :Formula, "
                         "ValidValue = :ValidValue, UpdateSQLText = :UpdateSQLText WHERE Id = :Id");
        q.ParamByName("Id") = qx::db::Value(id);
        q.ParamByName("IdModelCalc") = qx::db::Value(Param.IdModelCalc);
        q.ParamByName("NPosition") = qx::db::Value(Param.NPosition);
        q.ParamByName("Name") = qx::db::Value(Param.Name);
        q.ParamByName("Description") = qx::db::Value(Param.Description);
        q.ParamByName("KindParam") = qx::db::Value(Param.KindParam);
        // The corrected length goes only to the database; Param is const, so the caller's record
        // keeps the length it was given.
        q.ParamByName("NDigit") = qx::db::Value(CorrectParamNDigit(Param.NDigit, Param.NDecimal));
        q.ParamByName("NDecimal") = qx::db::Value(Param.NDecimal);
        q.ParamByName("Enabled") = qx::db::Value(Param.Enabled ? 1 : 0);
        q.ParamByName("Visible") = qx::db::Value(Param.Visible ? 1 : 0);
        q.ParamByName("DoStore") = qx::db::Value(Param.DoStore ? 1 : 0);
        q.ParamByName("Formula") = qx::db::Value(Param.Formula);
        q.ParamByName("ValidValue") = qx::db::Value(Param.ValidValue);
        q.ParamByName("UpdateSQLText") = qx::db::Value(Param.UpdateSQLText);
        q.ExecSQL();
    });
    return done ? id : 0;
}

bool DeleteModelParam(int IdParam, std::string& Error) {
    if (inOneTransaction(Error, [&](TqxSqlConnection& conn) {
            exec(conn, "DELETE FROM ModelCalcParam WHERE Id = :Id", {{"Id", IdParam}});
        }))
        return true;
    // The right side is built from the old Error before the assignment, so the database text
    // survives behind the prefix.
    Error = "При удалении параметра произошла ошибка. Текст сообщения: \r\n" + Error;
    return false;
}
