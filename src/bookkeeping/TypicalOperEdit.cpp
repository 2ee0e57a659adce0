#include "bookkeeping/TypicalOperEdit.h"

#include "core/data/GenId.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>

namespace db = qx::db;

namespace {

constexpr const char* kCodopLogTable = "CODOP";

using CodopParams = std::vector<std::pair<std::string, db::Value>>;

int64_t codopExec(TShop& Shop, const std::string& Sql, const CodopParams& P) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL(Sql);
    for (const auto& [name, value] : P) q.ParamByName(name) = value;
    return q.ExecSQL();
}

void codopLog(TShop& Shop, int IdHeader, int Action, const std::string& Text) {
    if (Shop.User) Shop.User->WriteDocAction(kTypicalOperRights, IdHeader, Action, kCodopLogTable, Text, 0);
}

std::string codopText(const db::DataSet& d, const char* Name) {
    const db::Field* f = const_cast<db::DataSet&>(d).findField(Name);
    return f && !f->isNull() ? f->asString() : std::string();
}

int codopInt(const db::DataSet& d, const char* Name) {
    const db::Field* f = const_cast<db::DataSet&>(d).findField(Name);
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

TDateTime codopDate(const db::DataSet& d, const char* Name) {
    const db::Field* f = const_cast<db::DataSet&>(d).findField(Name);
    return f && !f->isNull() ? db::dateOf(d, Name) : TDateTime();
}

db::Value codopDateValue(TDateTime D) { return D.isEmptyDate() ? db::Value() : db::Value(D.datePart()); }

CodopParams codopHeaderParams(const TCodopHeader& H) {
    return {{"Id", H.Id},
            {"Name", H.Name},
            {"Dt_Schet", H.Dt_Schet},
            {"Kt_Schet", H.Kt_Schet},
            {"DateBegin", codopDateValue(H.DateBegin)},
            {"DateEnd", codopDateValue(H.DateEnd)},
            {"LetManualOperByDoc", H.LetManualOperByDoc},
            {"LetInvoice", H.LetInvoice},
            {"UseBuhOperBuffer", H.UseBuhOperBuffer},
            {"Condition", H.Condition}};
}

CodopParams codopRowParams(const TCodopRow& R) {
    return {{"Id", R.Id},
            {"IdParent", R.IdParent},
            {"NameOper", R.NameOper},
            {"NameOperF", R.NameOperF},
            {"Dt_Schet", R.Dt_Schet},
            {"Dt_SchetF", R.Dt_SchetF},
            {"Dt_Code", R.Dt_Code},
            {"Dt_CodeF", R.Dt_CodeF},
            {"Kt_Schet", R.Kt_Schet},
            {"Kt_SchetF", R.Kt_SchetF},
            {"Kt_Code", R.Kt_Code},
            {"Kt_CodeF", R.Kt_CodeF},
            {"Formula", R.Formula},
            {"NRound", R.NRound},
            {"IdBuhBooks", R.IdBuhBooks},
            {"IdBookFormula", R.IdBookFormula},
            {"IsCommonScript", R.IsCommonScript},
            {"CommonScript", R.CommonScript}};
}

constexpr const char* kCodopInsertRow =
    "INSERT INTO Codopa (Id, IdParent, NameOper, NameOperF, Dt_Schet, Dt_SchetF, Dt_Code, Dt_CodeF, Kt_Schet, "
    "Kt_SchetF, Kt_Code, Kt_CodeF, Formula, NRound, IdBuhBooks, IdBookFormula, IsCommonScript, CommonScript) "
    "VALUES (:Id, :IdParent, :NameOper, :NameOperF, :Dt_Schet, :Dt_SchetF, :Dt_Code, :Dt_CodeF, :Kt_Schet, "
    ":Kt_SchetF, :Kt_Code, :Kt_CodeF, :Formula, :NRound, :IdBuhBooks, :IdBookFormula, :IsCommonScript, "
    ":CommonScript)";

constexpr const char* kCodopInsertHeader =
    "INSERT INTO Codop (Id, Name, Dt_Schet, Kt_Schet, DateBegin, DateEnd, LetManualOperByDoc, LetInvoice, "
    "UseBuhOperBuffer, Condition) VALUES (:Id, :Name, :Dt_Schet, :Kt_Schet, :DateBegin, :DateEnd, "
    ":LetManualOperByDoc, :LetInvoice, :UseBuhOperBuffer, :Condition)";

}  // namespace

TCodopHeader CodopHeaderOf(const db::DataSet& Q) {
    TCodopHeader h;
    h.Id = codopInt(Q, "ID");
    h.Name = codopText(Q, "NAME");
    h.Dt_Schet = Trim(codopText(Q, "DT_SCHET"));
    h.Kt_Schet = Trim(codopText(Q, "KT_SCHET"));
    h.DateBegin = codopDate(Q, "DATEBEGIN");
    h.DateEnd = codopDate(Q, "DATEEND");
    h.LetManualOperByDoc = codopInt(Q, "LETMANUALOPERBYDOC");
    h.LetInvoice = codopInt(Q, "LETINVOICE");
    h.UseBuhOperBuffer = codopInt(Q, "USEBUHOPERBUFFER");
    h.Condition = codopText(Q, "CONDITION");
    return h;
}

TCodopRow CodopRowOf(const db::DataSet& Q) {
    TCodopRow r;
    r.Id = codopInt(Q, "ID");
    r.IdParent = codopInt(Q, "IDPARENT");
    r.NameOper = codopText(Q, "NAMEOPER");
    r.NameOperF = codopText(Q, "NAMEOPERF");
    r.Dt_Schet = Trim(codopText(Q, "DT_SCHET"));
    r.Dt_SchetF = codopText(Q, "DT_SCHETF");
    r.Dt_Code = Trim(codopText(Q, "DT_CODE"));
    r.Dt_CodeF = codopText(Q, "DT_CODEF");
    r.Kt_Schet = Trim(codopText(Q, "KT_SCHET"));
    r.Kt_SchetF = codopText(Q, "KT_SCHETF");
    r.Kt_Code = Trim(codopText(Q, "KT_CODE"));
    r.Kt_CodeF = codopText(Q, "KT_CODEF");
    r.Formula = codopText(Q, "FORMULA");
    r.NRound = codopInt(Q, "NROUND");
    r.IdBuhBooks = codopInt(Q, "IDBUHBOOKS");
    r.IdBookFormula = codopText(Q, "IDBOOKFORMULA");
    r.IsCommonScript = codopInt(Q, "ISCOMMONSCRIPT");
    r.CommonScript = codopText(Q, "COMMONSCRIPT");
    return r;
}

std::optional<TCodopHeader> ReadCodopHeader(TShop& Shop, int Id) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL("SELECT * FROM Codop WHERE Id = :Id");
    q.ParamByName("Id") = Id;
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return CodopHeaderOf(q);
}

std::vector<TCodopRow> ReadCodopRows(TShop& Shop, int IdParent) {
    std::vector<TCodopRow> rows;
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL("SELECT * FROM Codopa WHERE IdParent = :IdParent ORDER BY Id");
    q.ParamByName("IdParent") = IdParent;
    q.open();
    for (; !q.eof(); q.next()) rows.push_back(CodopRowOf(q));
    return rows;
}

std::string CodopLogText(const TCodopHeader& H) { return "Дебет: " + H.Dt_Schet + " Кредит: " + H.Kt_Schet; }

void SaveCodopHeader(TShop& Shop, TCodopHeader& H, bool IsNew, const std::string& LogText) {
    if (H.DateBegin.isEmptyDate()) H.DateBegin = TDateTime::fromDate(2000, 1, 1);
    if (H.DateEnd.isEmptyDate()) H.DateEnd = TDateTime::fromDate(2050, 1, 1);
    OwnGlobalTransaction tx(Shop.Connection());
    if (IsNew) {
        if (H.Id <= 0) H.Id = Shop.idGenerator().NextId("Codop");
        codopExec(Shop, kCodopInsertHeader, codopHeaderParams(H));
    } else {
        codopExec(Shop,
                "UPDATE Codop SET Name = :Name, Dt_Schet = :Dt_Schet, Kt_Schet = :Kt_Schet, DateBegin = :DateBegin, "
                "DateEnd = :DateEnd, LetManualOperByDoc = :LetManualOperByDoc, LetInvoice = :LetInvoice, "
                "UseBuhOperBuffer = :UseBuhOperBuffer, Condition = :Condition WHERE Id = :Id",
                codopHeaderParams(H));
    }
    codopLog(Shop, H.Id, IsNew ? 2 : 1, LogText);
    tx.commit();
}

void SaveCodopRow(TShop& Shop, TCodopRow& R, bool IsNew, const std::string& LogText) {
    OwnGlobalTransaction tx(Shop.Connection());
    if (IsNew) {
        if (R.Id <= 0) R.Id = Shop.idGenerator().NextId("CodOpa");
        codopExec(Shop, kCodopInsertRow, codopRowParams(R));
    } else {
        codopExec(Shop,
                "UPDATE Codopa SET NameOper = :NameOper, NameOperF = :NameOperF, Dt_Schet = :Dt_Schet, "
                "Dt_SchetF = :Dt_SchetF, Dt_Code = :Dt_Code, Dt_CodeF = :Dt_CodeF, Kt_Schet = :Kt_Schet, "
                "Kt_SchetF = :Kt_SchetF, Kt_Code = :Kt_Code, Kt_CodeF = :Kt_CodeF, Formula = :Formula, "
                "NRound = :NRound, IdBuhBooks = :IdBuhBooks, IdBookFormula = :IdBookFormula, "
                "IsCommonScript = :IsCommonScript, CommonScript = :CommonScript, IdParent = :IdParent WHERE Id = :Id",
                codopRowParams(R));
    }
    codopLog(Shop, R.IdParent, IsNew ? 2 : 1, LogText);
    tx.commit();
}

void DeleteCodopRow(TShop& Shop, const TCodopRow& R) {
    OwnGlobalTransaction tx(Shop.Connection());
    if (codopExec(Shop, "DELETE FROM Codopa WHERE Id = :Id", {{"Id", R.Id}}) != 0)
        codopLog(Shop, R.IdParent, 3, "Удалена проводка из типовой операции");
    tx.commit();
}

bool DeleteCodop(TShop& Shop, int Id) {
    OwnGlobalTransaction tx(Shop.Connection());
    const std::optional<TCodopHeader> h = ReadCodopHeader(Shop, Id);
    if (!h) return false;
    // The rows go first: no row is left without its header.
    codopExec(Shop, "DELETE FROM Codopa WHERE IdParent = :Id", {{"Id", Id}});
    codopExec(Shop, "DELETE FROM Codop WHERE Id = :Id", {{"Id", Id}});
    codopLog(Shop, Id, 3, CodopLogText(*h));
    tx.commit();
    return true;
}

int CopyCodop(TShop& Shop, int Id) {
    OwnGlobalTransaction tx(Shop.Connection());
    const std::optional<TCodopHeader> source = ReadCodopHeader(Shop, Id);
    if (!source) return 0;
    TCodopHeader copy;
    copy.Id = Shop.idGenerator().NextId("Codop");
    copy.Name = source->Name + " (Копия)";
    copy.Condition = source->Condition;
    copy.DateBegin = source->DateBegin;
    copy.DateEnd = source->DateEnd;
    codopExec(Shop, kCodopInsertHeader, codopHeaderParams(copy));
    codopLog(Shop, copy.Id, 2, "Скопирована типовая операция. Исходная: " + CodopLogText(*source));
    for (TCodopRow row : ReadCodopRows(Shop, Id)) {
        row.Id = Shop.idGenerator().NextId("CodOpa");
        row.IdParent = copy.Id;
        codopExec(Shop, kCodopInsertRow, codopRowParams(row));
    }
    tx.commit();
    return copy.Id;
}

int CopyCodopRow(TShop& Shop, const TCodopRow& Row) {
    TCodopRow copy = Row;
    copy.Id = 0;
    SaveCodopRow(Shop, copy, true, "Скопирована проводка в типовой операции");
    return copy.Id;
}

std::vector<std::string> RowFormulaAliases(const TCodopRow& R) {
    std::vector<const std::string*> formulas;
    for (const auto& [plain, formula] : {std::pair{&R.Dt_Schet, &R.Dt_SchetF},
                                         {&R.Kt_Schet, &R.Kt_SchetF},
                                         {&R.Dt_Code, &R.Dt_CodeF},
                                         {&R.Kt_Code, &R.Kt_CodeF},
                                         {&R.NameOper, &R.NameOperF}})
        if (Trim(*plain).empty()) formulas.push_back(formula);
    formulas.push_back(&R.Formula);
    std::vector<std::string> found;
    for (const std::string* f : formulas) {
        if (UpperCaseRus(*f).find("SELECT ") != std::string::npos) continue;
        for (std::string prefix : TcsShopGenOper::FormulaSourcePrefixes(*f)) {
            prefix.pop_back();
            if (std::find(found.begin(), found.end(), prefix) == found.end()) found.push_back(prefix);
        }
    }
    // Said in the order the sources are listed to the user.
    std::vector<std::string> aliases;
    for (const char* a : {"MAINOPL1", "MAINOPL2", "DOCOPL1", "DOCOPL2", "MAINWITHOPL", "DOCWITHOPL", "DOC", "DOC_Z",
                          "MAINSTORNO1", "MAINSTORNO2"})
        if (std::find(found.begin(), found.end(), a) != found.end()) aliases.push_back(a);
    return aliases;
}

std::string RowAliasWarning(const TCodopRow& Row) {
    const std::vector<std::string> aliases = RowFormulaAliases(Row);
    if (aliases.size() < 2) return {};
    std::string text = "В формулах запрещается использовать одновременно более, чем один алиас:\r";
    for (size_t i = 0; i < aliases.size(); ++i) text += (i ? "\r" : "") + aliases[i];
    return text;
}
