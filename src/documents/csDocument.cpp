/*
 * Drives one document for a caller: a row of Main held in header_ and, unless the document is
 * simple, its rows in a local table that a save carries into Doc. NewSimpleDocument,
 * NewMovesDocument or EditDocument puts the header into insert or edit, SetHeaderValue changes it
 * in memory, and SaveDocument checks it and writes everything in one transaction. Status changes
 * and deletion work on a saved document and are passed to the service returned by ShopDocOf, after
 * which the header is read again. Type1, Type2 and Moves mirror the ids in the header, and the
 * rights checks depend on them. Refusals leave their text in ErrorMessage and return false or an
 * empty value.
 */
#include "documents/csDocument.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "documents/DocHeaderWrite.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocPost.h"
#include "documents/ShopNumDoc.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Firebird.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "stock/KartByCellForm.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

namespace {

// Each prefix names the operation at the start of its error text, so a caller that only reads
// ErrorMessage can tell which call refused.
const char* const kPrefixNew = "TcsDocument.NewSimpleDocument (Добавление документа): ";
const char* const kPrefixEdit = "TcsDocument.EditDocument (Редактирование документа): ";
const char* const kPrefixSetHeader = "TcsDocument.SetHeaderValue (Изменение заголовка документа): ";
const char* const kPrefixGetHeader = "TcsDocument.GetHeaderValue (Получение значений заголовка документа): ";
const char* const kPrefixSave = "TcsDocument.SaveDocument (Сохранение документа): ";
const char* const kPrefixStatus0 = "TcsDocument.ChangeStatus0 (Изменения статуса документа на <Черновик>): ";
const char* const kPrefixStatus1 = "TcsDocument.ChangeStatus1 (Изменения статуса документа на <Чистовик>): ";
const char* const kPrefixStatus2 = "TcsDocument.ChangeStatus2 (Изменения статуса документа на <Закрыт>): ";
const char* const kPrefixDelete = "TcsDocument.DeleteDoc (Удаление документа): ";
const char* const kPrefixRecalc = "TcsDocument.RecalcNalog (Пересчет налогов в документе): ";

// Insert counts as editing too: in both states the current row has changes that are not posted
// yet, which have to be cancelled or posted before the set is closed.
bool csDocEditing(const qx::db::DataSet& d) {
    return d.state() == qx::db::DataSetState::Edit || d.state() == qx::db::DataSetState::Insert;
}

std::string csDocIdText(int Id) { return std::to_string(Id); }

// A column the table does not have is skipped silently. The raw value is handed over, as the
// counterpart of the fromRaw that reads Summa in EditDocument.
void csDocSetMoney(qx::db::DataSet& d, const char* name, Currency v) {
    if (qx::db::Field* f = d.findField(name)) f->setAsCurrency(v.raw());
}

} // namespace

TcsDocument::TcsDocument(TShop& Shop) : shop_(Shop) {}

// The lock is released first, so trouble with the local table cannot keep the document locked.
// With KeepLocalTableFile set the table is only closed, otherwise it is deleted.
TcsDocument::~TcsDocument() {
    try {
        releaseLock();
        if (localTable_ && KeepLocalTableFile) localTable_->close();
        else if (localTable_) DeleteLocalTable();
    } catch (...) {
        // Nothing may leave a destructor; the lock dies with the attachment.
    }
}

// ---- state --------------------------------------------------------------------------------

int TcsDocument::headerInt(const char* Name) const {
    // No header, a closed header, a missing column and NULL all give 0. Callers read 0 as "none",
    // so they cannot tell these cases apart.
    if (!header_ || !header_->active()) return 0;
    const qx::db::Field* f = header_->findField(Name);
    return f && !f->isNull() ? f->asInteger() : 0;
}

// A row that is being inserted is not stored yet but counts as a row, hence the test of the state
// beside isEmpty.
bool TcsDocument::headerHasRow() const {
    return header_ && header_->active() && (!header_->isEmpty() || header_->state() == qx::db::DataSetState::Insert);
}

// IdDocument can change while header_ still holds another row. Comparing the two ids keeps edits
// and status changes from being applied to the wrong document.
bool TcsDocument::headerIsCurrent() const {
    return IdDocument > 0 && headerHasRow() && headerInt("Id") == IdDocument;
}

// 0 means nothing is being edited or the header belongs to another document, 1 is an edit, 2 an
// insert. SaveDocument picks the required right by this number.
int TcsDocument::GetHeaderState() const {
    if (!headerIsCurrent()) return 0;
    if (header_->state() == qx::db::DataSetState::Edit) return 1;
    if (header_->state() == qx::db::DataSetState::Insert) return 2;
    return 0;
}

// A note made of spaces counts as none, while any other note is returned untrimmed. The result
// accompanies saves, status changes and deletions.
std::string TcsDocument::GetNote() const { return Trim(Note).empty() ? "TcsDocument" : Note; }

void TcsDocument::setError(const std::string& Text) {
    ErrorMessage = Text;
    if (DoShowMessage) ShowError(Text);
}

// Takes only stored, writable fields, because restoreHeader assigns every value back and the other
// kinds are not meant to be assigned. Inserting records whether the restore has to append or edit.
TcsDocument::TDocHeaderSnapshot TcsDocument::snapshotHeader() const {
    TDocHeaderSnapshot snap;
    snap.Inserting = header_->state() == qx::db::DataSetState::Insert;
    for (int i = 0; i < header_->fieldCount(); ++i) {
        const qx::db::Field& f = header_->field(i);
        if (f.kind() == qx::db::FieldKind::Data && !f.readOnly()) snap.Values.emplace_back(f.name(), f.value());
    }
    return snap;
}

void TcsDocument::restoreHeader(const TDocHeaderSnapshot& Before) {
    // The stored row again (none for a new document), then the values of
    // the save that failed as a pending edit or insert.
    openHeader();
    // If the stored row of an edited document is gone, there is nothing to edit: the header stays
    // as opened, and GetHeaderState then gives 0.
    if (Before.Inserting) header_->append();
    else if (!header_->isEmpty()) header_->edit();
    else return;
    for (const auto& [name, value] : Before.Values)
        if (qx::db::Field* f = header_->findField(name)) f->setValue(value);
}

// The query is built once and reused with a new id. A pending edit or insert is dropped without a
// question, so a caller that still needs the unsaved values must take snapshotHeader first.
void TcsDocument::openHeader() {
    if (!header_) {
        header_ = std::make_unique<TcsQuery>();
        header_->SetDatabaseName(MainConnectionName);
        header_->SetSqlText("SELECT * FROM Main WHERE Id = :IdDocument");
        header_->MainTableName = "Main";
    }
    if (csDocEditing(*header_)) header_->cancel();
    header_->close();
    header_->ParamByName("IdDocument")->set(IdDocument);
    header_->open();
}

// Only prepares the query for IdDoc and leaves it closed; the caller opens it. "Doc.id+0" sorts by
// an expression, so Firebird cannot use the index on Id for the order. The Label columns come from
// the join and are therefore listed in NoUpdateFields.
void TcsDocument::openRows(int IdDoc) {
    if (!rows_) {
        rows_ = std::make_unique<TcsQuery>();
        rows_->SetDatabaseName(MainConnectionName);
        rows_->SetSqlText(std::string("SELECT Doc.* , Label.Code AS Label_Code, Label.FullName AS Label_Name FROM Doc "
                                      "LEFT OUTER JOIN Label ON "
                                      "Label.Id = Doc.IdLabel WHERE Doc.IdDoc = :IdDocument ") +
                          (shop_.ExcludeIndexInOrder ? "ORDER BY Doc.id+0" : "ORDER BY Doc.Id"));
        rows_->MainTableName = "Doc";
        rows_->NoUpdateFields = "Label_Code;Label_Name";
    }
    if (csDocEditing(*rows_)) rows_->cancel();
    rows_->close();
    rows_->ParamByName("IdDocument")->set(IdDoc);
}

// Clear runs first because it zeroes IdDocument and gives back the lock of the previous document.
// For an id without a row the three header ids read as 0, so Type1, Type2 and Moves stay blank.
// That is the state a new document starts from.
void TcsDocument::SetIdDocument(int Id) {
    Clear();
    IdDocument = Id;
    openHeader();
    const int t1 = headerInt("IdType1"), t2 = headerInt("IdType2"), m = headerInt("IdMoves");
    if (Type1.Id != t1) shop_.ReadOpers(t1, Type1);
    if (Type2.Id != t2) shop_.ReadOpers(t2, Type2);
    if (Moves.Id != m) shop_.ReadMoves(m, Moves);
}

// lockedId_ is zeroed before the call, so an exception from UnLockDoc cannot lead to a second
// release. A lock held by the caller is never recorded in lockedId_ and so is not released here.
void TcsDocument::releaseLock() {
    if (lockedId_ > 0) {
        const int id = lockedId_;
        lockedId_ = 0;
        shop_.UnLockDoc("Main", id);
    }
}

void TcsDocument::clearTotals() {
    CountRow = 0;
    AllKol = AllSumma = AllSumma_Nac = AllSummaNP = AllSummaNDS = Currency();
    AllSumma0 = AllSumma10 = AllSumma18 = AllSumma20 = Currency();
    AllSummaNDS10 = AllSummaNDS18 = AllSummaNDS20 = Currency();
    AllSummaV = 0;
}

// IsSimpleDocument, RowWriter and CellTableName are left alone. NewSimpleDocument relies on this,
// since it sets IsSimpleDocument before SetIdDocument calls Clear.
void TcsDocument::Clear() {
    Variables.clear();
    releaseLock();
    IdDocument = 0;
    if (Type1.Id != 0) Type1 = Opers{};
    if (Type2.Id != 0) Type2 = Opers{};
    if (Moves.Id != 0) Moves = ::Moves{};
    clearTotals();
    OldSumma = Currency();
    OldKol = 0;
    OldCountRow = 0;
    if (localTable_) DeleteLocalTable();
    // The row being edited and the changes already posted to the cache are dropped separately, by
    // cancel and cancelUpdates. Without both, changes of the previous document could remain in a
    // query that is reused for the next one.
    if (rows_) {
        if (csDocEditing(*rows_)) rows_->cancel();
        rows_->cancelUpdates();
        rows_->close();
    }
    if (header_) {
        if (csDocEditing(*header_)) header_->cancel();
        header_->cancelUpdates();
        header_->close();
    }
}

// ---- rights ---------------------------------------------------------------------------------

int TcsDocument::registerRightsId() const { return DocRegisterRightsId(Moves, Type1, Type2); }

// One of the codes is enough, and without a user the answer is no. With {1, 27} a user who has
// only 27 passes; one who has neither gets a message that lists "1, 27". The register comes from
// Moves, Type1 and Type2, so these must be loaded before the call.
bool TcsDocument::checkRight(const std::string& Prefix, std::initializer_list<int> Codes) {
    const int rights = registerRightsId();
    if (shop_.User)
        for (int code : Codes)
            if (shop_.User->HasRight(rights, code)) return true;
    std::string list;
    for (int code : Codes) list += (list.empty() ? "" : ", ") + std::to_string(code);
    setError(Prefix + "Недостаточно прав на эту операцию в реестре документов (права " + csDocIdText(rights) + ": " + list +
             ")");
    return false;
}

// ---- new, edit --------------------------------------------------------------------------------

bool TcsDocument::NewSimpleDocument() {
    // No right is checked here: the objects of accounting are still blank, so the register is not
    // known yet. SaveDocument asks for right 2 once they are filled in.
    IsSimpleDocument = true;
    SetIdDocument(shop_.GenId->NextId("Main"));
    // A row under the id just generated means the id is taken. Going on would append a second
    // document with the same key.
    if (!header_->isEmpty()) {
        setError(std::string(kPrefixNew) + "Ошибка при получении уникального ID документа");
        return false;
    }
    header_->append();
    NullNumericFieldsToZero(*header_);
    (*header_)["Id"].setAsInteger(IdDocument);
    SetFieldFromVariant((*header_)["DateDoc"], Variant(TDateTime::today()));
    return true;
}

bool TcsDocument::NewMovesDocument(int IdMoves) {
    IsSimpleDocument = false;
    SetIdDocument(shop_.GenId->NextId("Main"));
    if (!header_->isEmpty()) {
        setError(std::string(kPrefixNew) + "Ошибка при получении уникального ID документа");
        return false;
    }
    // The new id has no row, so Moves is blank here and is read for a nonzero IdMoves. Moves.Id
    // still being 0 covers both IdMoves = 0, where nothing is read, and a kind that was not found.
    if (Moves.Id != IdMoves) shop_.ReadMoves(IdMoves, Moves);
    if (Moves.Id == 0) {
        setError(std::string(kPrefixNew) + "Не указан или неверно указана вид движения (IdMoves=" + csDocIdText(IdMoves) +
                 ")");
        return false;
    }
    // A new document belongs to the kind's register: creating one there
    // needs its right to insert.
    if (!checkRight(kPrefixNew, {2})) {
        Moves = ::Moves{};
        return false;
    }
    if (localTable_) DeleteLocalTable();
    if (!CreateLocalTable()) return false;
    // Rows already stored in Doc under the new id would become part of this document, so their
    // presence stops the creation. The query is closed again before the header is appended.
    openRows(IdDocument);
    rows_->open();
    if (!rows_->isEmpty() && (*rows_)["IdDoc"].asInteger() >= 1) {
        setError(std::string(kPrefixNew) + "Найдены потерянные строки в таблице DOC (IdDoc=" + csDocIdText(IdDocument) + ")");
        return false;
    }
    rows_->close();
    header_->append();
    NullNumericFieldsToZero(*header_);
    (*header_)["Id"].setAsInteger(IdDocument);
    SetFieldFromVariant((*header_)["DateDoc"], Variant(TDateTime::today()));
    (*header_)["IdMoves"].setAsInteger(IdMoves);
    (*header_)["IsInvoice"].setAsInteger(Moves.IsInvoice ? 1 : 0);
    // The kind of movement fixes one side: "+" the debit object, "-" the credit object, while
    // other kinds leave both to the caller. SetHeaderValue is used instead of writing the field
    // because it also loads Type1 or Type2, which CheckDocument compares with the header.
    if (Moves.TypeMove == "+") SetHeaderValue("IdType1", Variant(Moves.IdTypeSection));
    else if (Moves.TypeMove == "-") SetHeaderValue("IdType2", Variant(Moves.IdTypeSection));
    return true;
}

bool TcsDocument::EditDocument() {
    // Reads the header only. Type1, Type2 and Moves must already match the document, as
    // SetIdDocument leaves them, because the right below is looked up through them.
    openHeader();
    if (IdDocument <= 0 || header_->isEmpty()) {
        setError(std::string(kPrefixEdit) + "Документ не найден: (IdDoc=" + csDocIdText(IdDocument) + ")");
        return false;
    }
    const std::string draftOnly = "Редактировать документ разрешается только в статусе <Черновик>)";
    if (headerInt("Status") > 0) {
        setError(kPrefixEdit + draftOnly);
        return false;
    }
    if (!checkRight(kPrefixEdit, {1, 27})) return false;
    // The document stays locked while the script edits it, so that no other
    // workstation posts or edits it in between.
    if (lockedId_ != IdDocument && !(UseCallersLock && shop_.HoldsLock("MAIN", IdDocument))) {
        // A lock this object holds on another document is given back first, so it holds at most
        // one. The block is skipped when the document is already locked here, or when
        // UseCallersLock is set and the shop already holds the lock. In the second case lockedId_
        // stays unset and the caller remains responsible for unlocking.
        releaseLock();
        if (!shop_.LockDoc("Main", IdDocument, false, 0)) {
            setError(std::string(kPrefixEdit) + "Документ открыт другим пользователем (IdDoc=" + csDocIdText(IdDocument) +
                     ")");
            return false;
        }
        lockedId_ = IdDocument;
    }
    // Read again under the lock: it may have been posted meanwhile.
    openHeader();
    if (header_->isEmpty() || headerInt("Status") > 0) {
        releaseLock();
        setError(kPrefixEdit + draftOnly);
        return false;
    }
    IsSimpleDocument = headerInt("IdMoves") <= 0;
    // The stored sum and row count are kept now because the save overwrites them in the header,
    // and LogDocSave needs the earlier values.
    OldSumma = Currency::fromRaw((*header_)["Summa"].asCurrency());
    OldKol = 0;
    OldCountRow = headerInt("CountRow");
    // The local rows are prepared before the header enters edit. If that fails, GetHeaderState
    // still gives 0 and SaveDocument cannot write a document whose rows were not loaded.
    if (!IsSimpleDocument) {
        if (localTable_) DeleteLocalTable();
        if (!CreateLocalTable() || !ReadDocRow(IdDocument)) {
            releaseLock();
            return false;
        }
    }
    header_->edit();
    return true;
}

// ---- header values -------------------------------------------------------------------------------

Variant TcsDocument::GetHeaderValue(const std::string& FieldName) {
    // Works on a header that is only open as well as on one being edited, so unsaved values are
    // returned during an edit.
    if (IdDocument <= 0 || !header_ || !header_->active() || headerInt("Id") != IdDocument) {
        setError(std::string(kPrefixGetHeader) + "Документ не подготовлен для отображения данных");
        return Variant();
    }
    const std::string name = UpperCaseRus(Trim(FieldName));
    qx::db::Field* f = header_->findField(name);
    if (!f) {
        setError(std::string(kPrefixGetHeader) + "Поле <MAIN." + name + "> не найдено");
        return Variant();
    }
    // A NULL column gives Variant::null(), while the failures above give an empty Variant(), which
    // lets a caller distinguish "no value" from "no such field".
    if (f->isNull()) return Variant::null();
    Variant v;
    FieldToVariant(*f, v);
    return v;
}

void TcsDocument::SetHeaderValue(const std::string& FieldName, const Variant& FieldValue) {
    // Nothing reaches the database here: a plain name changes the pending header row, a dotted
    // name goes to Variables, and SaveDocument writes both.
    if (GetHeaderState() == 0) {
        setError(std::string(kPrefixSetHeader) + "Документ не в состоянии изменения данных");
        return;
    }
    // The comparisons below and the keys of Variables are in upper case, so "IdType1" and "
    // idtype1 " both become "IDTYPE1".
    std::string name = UpperCaseRus(Trim(FieldName));
    Variant value = FieldValue;
    if (name.find('.') != std::string::npos) {
        // A value of another table: written by the next save, only into the
        // header table or one of its addition tables, into a column the
        // catalogue has.
        const size_t dot = name.find('.');
        // For "MAIN.NOTE" the table is MAIN and the field is NOTE. Even with MAIN in front, the
        // value goes to Variables and leaves the open header unchanged until the save.
        const std::string table = name.substr(0, dot), field = name.substr(dot + 1);
        bool allowed = table == "MAIN";
        if (!allowed) {
            const qx::db::Value n =
                SelectOneValue(MainConnectionName,
                               "SELECT COUNT(*) FROM DefineSprFields WHERE Upper(TableName) = 'MAIN' AND "
                               "Upper(AdditionTableName) = :T",
                               {{"T", qx::db::Value(table)}});
            allowed = !n.isNull() && n.asInt64() > 0;
        }
        if (allowed) {
            try {
                // An unknown column is reported by std::invalid_argument. It is turned into the
                // ordinary refusal below, while other exceptions still reach the caller.
                CheckedFieldName(ConnectionByName(MainConnectionName), table, field);
            } catch (const std::invalid_argument&) {
                allowed = false;
            }
        }
        // ID is refused because writeVariables finds the row by it; changing it would detach the
        // row from this document.
        if (!allowed || field.empty() || field == "ID") {
            setError(std::string(kPrefixSetHeader) + "Поле <" + name + "> не может быть записано документом");
            return;
        }
        // A repeated name replaces its value in place, so each name is held once and keeps the
        // position of its first assignment, which is the order writeVariables follows.
        auto it = std::find_if(Variables.begin(), Variables.end(), [&](const auto& p) { return p.first == name; });
        if (it != Variables.end()) it->second = value;
        else Variables.emplace_back(name, value);
        return;
    }
    // Codes become ids; the code travels as a bound parameter.
    auto lookUp = [&](const std::string& sql, std::vector<std::pair<std::string, qx::db::Value>> params) {
        // A code that matches nothing makes the value null instead of leaving the code text to be
        // stored in an id column.
        params.emplace_back("Code", qx::db::Value(value.toString()));
        const qx::db::Value v = SelectOneValue(MainConnectionName, sql, params);
        value = v.isNull() ? Variant::null() : Variant(static_cast<std::int64_t>(v.asInt64()));
    };
    if (name == "CODETYPE1" || name == "CODETYPE2") {
        lookUp("SELECT Id FROM Type_oper WHERE Code = :Code", {});
        name = name == "CODETYPE1" ? "IDTYPE1" : "IDTYPE2";
    } else if (name == "CODESPR1") {
        // The code is searched only within the directory type of Type1 as loaded at this moment,
        // so the object of accounting has to be set before CODESPR1. The same holds for Type2 and
        // CODESPR2.
        lookUp("SELECT Id FROM CommonSpr WHERE Code = :Code AND Id_Type = :IdType", {{"IdType", Type1.Type_Spr}});
        name = "IDSPR1";
    } else if (name == "CODESPR2") {
        lookUp("SELECT Id FROM CommonSpr WHERE Code = :Code AND Id_Type = :IdType", {{"IdType", Type2.Type_Spr}});
        name = "IDSPR2";
    }
    qx::db::Field* f = header_->findField(name);
    if (!f) {
        setError(std::string(kPrefixSetHeader) + "Поле <MAIN." + name + "> не найдено");
        return;
    }
    // An empty or unconvertible value counts as id 0, so a bad value ends in the "not specified"
    // messages of CheckDocument instead of an exception.
    auto asId = [&]() -> int {
        try {
            return value.isEmpty() ? 0 : static_cast<int>(value.toInt());
        } catch (const std::exception&) {
            return 0;
        }
    };
    // IdDocument follows the field. Otherwise headerIsCurrent would fail and the header would no
    // longer count as being edited.
    if (name == "ID") {
        IdDocument = asId();
    } else if (name == "IDTYPE1") {
        shop_.ReadOpers(asId(), Type1);
    } else if (name == "IDTYPE2") {
        shop_.ReadOpers(asId(), Type2);
    } else if (name == "IDMOVES") {
        // The kind is loaded first because its TypeMove decides which side the nested
        // SetHeaderValue call fills. The field itself is written before the rows are recalculated,
        // so the recalculation runs with header and Moves in agreement.
        shop_.ReadMoves(asId(), Moves);
        if (Moves.TypeMove == "+") SetHeaderValue("IdType1", Variant(Moves.IdTypeSection));
        else if (Moves.TypeMove == "-") SetHeaderValue("IdType2", Variant(Moves.IdTypeSection));
        SetFieldFromVariant(*f, value);
        if (!IsSimpleDocument) RecalcNalogByRowInLocal();
        return;
    } else if (name == "ISNP" && !IsSimpleDocument) {
        // The rows follow the new sales-tax flag.
        SetFieldFromVariant(*f, value);
        RecalcNalogByRowInLocal();
        return;
    }
    if (value.isEmpty()) f->setValue(qx::db::Value::null());
    else SetFieldFromVariant(*f, value);
}

// Each id in the header must be nonzero and equal to the one loaded in Type1, Type2 or Moves. With
// IdType1 = 7 and Type1.Id = 0, because object 7 was not found, the debit is reported as wrong.
// Only the first failure is reported, and an empty ErrorText means success.
bool TcsDocument::CheckDocument(std::string& ErrorText) {
    ErrorText.clear();
    if (!headerHasRow()) {
        ErrorText = "Не найдено документа для обработки (IdDocument=0)";
        return false;
    }
    const int t1 = headerInt("IdType1"), t2 = headerInt("IdType2"), m = headerInt("IdMoves");
    if (t1 == 0 || t1 != Type1.Id) ErrorText = "Не указан или неверно указан объект учета по дебету";
    else if (t2 == 0 || t2 != Type2.Id) ErrorText = "Не указан или неверно указан объект учета по кредиту";
    else if (IsSimpleDocument && m > 0)
        ErrorText = "Для текущего документа недопустимо использовать вид движения (MAIN.IDMOVES должен быть равен нулю)";
    else if (!IsSimpleDocument && (m == 0 || m != Moves.Id)) ErrorText = "Не указан или неверно указан вид движения";
    return ErrorText.empty();
}

// ---- saving ------------------------------------------------------------------------------------------

namespace {

// The places of the rows go with the rows, in the save's transaction: each
// place of a row still in the document, at most the row's quantity.
void writeDocCells(TcsDocument& D, qx::db::LocalDatabase& Local) {
    // Holds the quantity per IdRow that limits the places. Rows without an id, without a quantity
    // or with a quantity of 0 or less are left out.
    std::map<int, double> kolByRow;
    if (!D.LocalTableName.empty()) {
        std::unique_ptr<qx::db::RowCursor> rows =
            Local.openCursor("SELECT IdRow, kol FROM \"" + D.LocalTableName + "\"", qx::db::Params());
        std::vector<qx::db::Value> r;
        while (rows->fetch(r))
            if (!r[0].isNull() && !r[1].isNull() && r[1].asNumber() > 0)
                kolByRow[static_cast<int>(r[0].asInt64())] = r[1].asNumber();
    }
    const auto side = [&D](const char* Field) {
        const Variant v = D.GetHeaderValue(Field);
        return static_cast<int>(VarToIntDef(v, 0));
    };
    const int in = side("IdSpr1"), out = side("IdSpr2");
    // The side whose places are written is the receiving one for "+" and the issuing one for every
    // other type of movement.
    WriteDocCellTable(Local, D.CellTableName, D.IdDocument, in, out, D.Moves.TypeMove == "+" ? in : out, kolByRow,
                      D.Moves.WriteToTempKart);
}

} // namespace

bool TcsDocument::SaveDocument() {
    // State, rights, header and rows are checked before the transaction is opened, so these
    // refusals have nothing to roll back and the caller can correct the document and try again.
    const int state = GetHeaderState();
    if (state == 0) {
        setError(std::string(kPrefixSave) + "Не найдено документа для сохранения");
        return false;
    }
    // A new document needs right 2, a changed one right 1 or 27.
    if (state == 2 ? !checkRight(kPrefixSave, {2}) : !checkRight(kPrefixSave, {1, 27})) return false;
    std::string text;
    if (!CheckDocument(text)) {
        setError(kPrefixSave + text);
        return false;
    }
    if (!IsSimpleDocument && !CheckDocRow(text)) {
        setError(kPrefixSave + text);
        return false;
    }
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    // A failed save leaves the header as it was before it, still to be
    // written, so that another try writes it whole.
    const TDocHeaderSnapshot before = snapshotHeader();
    // The steps other modules add to saving, before the document's own work
    // (they see the header being saved) or after it (the header as written);
    // false with the failed step's text.
    auto moduleSteps = [this](bool Before, std::string& Error) {
        try {
            // Without registered steps the method ends here and spares the reading of the header
            // again. An exception from a step becomes false with its text, so the branches below
            // can roll back and restore the header.
            if (!HasModuleDocumentSteps(qx::modules::DocumentOperation::Save, Before)) return true;
            const qx::db::DataSet& header =
                Before ? static_cast<const qx::db::DataSet&>(*header_) : ShopDocOf(shop_).OpenHeader(IdDocument);
            qx::modules::DocumentStepContext context{shop_, IdDocument, header};
            RunModuleDocumentSteps(qx::modules::DocumentOperation::Save, Before, context);
            return true;
        } catch (const std::exception& e) {
            Error = e.what();
            return false;
        }
    };
    try {
        // The header, the rows and the values of other tables are one save.
        OwnGlobalTransaction tx(conn);
        if (!moduleSteps(true, text)) {
            tx.rollback();
            restoreHeader(before);
            setError(kPrefixSave + text);
            return false;
        }
        // With a RowWriter the rows, totals and places are left to WriteDocRow, and the steps
        // guarded by !byWriter are skipped. A simple document has no rows and never takes that
        // path.
        const bool byWriter = RowWriter.has_value() && !IsSimpleDocument;
        if (!IsSimpleDocument && !byWriter && !mergeRows(text)) {
            rows_->cancelUpdates();
            rows_->close();
            setError(kPrefixSave + text);
            return false;
        }
        qx::db::DataSet& h = *header_;
        if (!IsSimpleDocument && !byWriter) {
            (*header_)["CountRow"].setAsInteger(CountRow);
            csDocSetMoney(h, "Summa", AllSumma);
            csDocSetMoney(h, "Summa2", AllSumma_Nac);
            if (qx::db::Field* f = h.findField("SummaV")) f->setAsFloat(AllSummaV);
            csDocSetMoney(h, "Summa0", AllSumma0);
            csDocSetMoney(h, "Summa10", AllSumma10);
            csDocSetMoney(h, "Summa18", AllSumma18);
            csDocSetMoney(h, "Summa20", AllSumma20);
            csDocSetMoney(h, "SummaNP", AllSummaNP);
            csDocSetMoney(h, "SummaNDS", AllSummaNDS);
            csDocSetMoney(h, "SummaNDS10", AllSummaNDS10);
            csDocSetMoney(h, "SummaNDS18", AllSummaNDS18);
            csDocSetMoney(h, "SummaNDS20", AllSummaNDS20);
            if (headerInt("IsInvoice") == 1) h["KolInvoice"].setAsFloat(AllKol.toDouble());
        }
        // The names are stored in the header as text beside the ids, taken from the objects as
        // they are loaded now.
        h["NameType1"].setAsString(Type1.Name);
        h["NameType2"].setAsString(Type2.Name);
        if (const int spr = headerInt("IdSpr1"); spr > 0) {
            TcsViewQuery& q = shop_.GetCommonSpr(spr);
            if (!q.isEmpty()) h["NameSpr1"].setAsString(q["Name"].asString());
        }
        if (const int spr = headerInt("IdSpr2"); spr > 0) {
            TcsViewQuery& q = shop_.GetCommonSpr(spr);
            if (!q.isEmpty()) h["NameSpr2"].setAsString(q["Name"].asString());
        }
        // Saving never posts: the document stays a draft.
        h["Status"].setAsInteger(0);
        h["IsInvoice"].setAsInteger(Moves.IsInvoice ? 1 : 0);
        // 1 stands for a new document and 2 for a changed one, the reverse of the numbers of
        // GetHeaderState. Both LogDocSave and rowWriterArgs take it in this form.
        const int mode = state == 2 ? 1 : 2;
        if (!WriteDocHeader(*header_, text)) {
            // Cached changes are dropped before the rollback, so the refused values do not stay
            // queued when the header is opened again.
            header_->cancelUpdates();
            if (rows_) rows_->cancelUpdates();
            tx.rollback();
            if (text == kDocStatusChangedElsewhere) {
                // Posted on another workstation: this edit can never be
                // saved, the document is let go.
                releaseLock();
                openHeader();
            } else {
                restoreHeader(before);
            }
            setError(kPrefixSave + text);
            return false;
        }
        // Rows are sent only after the header was accepted, so a header refused because of another
        // workstation sends no rows. The places come last, as they are limited by the rows of the
        // local table.
        if (!IsSimpleDocument && !byWriter) {
            rows_->ApplyUpdates();
            rows_->close();
            if (!CellTableName.empty() && localTable_) writeDocCells(*this, localTable_->database());
        }
        // Runs after the header is written, so a value set as "MAIN.field" replaces what the
        // header put into that column.
        writeVariables();
        ShopDocOf(shop_).LogDocSave(IdDocument, mode, 0, OldCountRow, OldKol, OldSumma, GetNote());
        if (byWriter) {
            TDocSaveArgs a = rowWriterArgs(mode);
            // The caller's own step runs first, and the module steps only if it succeeds. The
            // capture takes the old function before the assignment replaces it, so the new
            // function does not call itself.
            a.BeforeCommit = [own = std::move(a.BeforeCommit), moduleSteps](std::string& Error) {
                return (!own || own(Error)) && moduleSteps(false, Error);
            };
            // The row writer commits the save or takes it all back.
            tx.handOver();
            if (!ShopDocOf(shop_).WriteDocRow(a, SavedTotals, text)) {
                // The lock is kept on this path as well: it is released only after success, so the
                // restored edit can be saved again without another workstation getting in between.
                restoreHeader(before);
                setError(kPrefixSave + text);
                return false;
            }
            releaseLock();
            openHeader();
            return true;
        }
        // The last point at which the save can be refused, in the same order as on the writer
        // path: first the caller's step, then the modules. Either one undoes the header, the rows
        // and the values of other tables.
        if ((BeforeSaveCommit && !BeforeSaveCommit(text)) || !moduleSteps(false, text)) {
            tx.rollback();
            restoreHeader(before);
            setError(kPrefixSave + text);
            return false;
        }
        tx.commit();
    } catch (...) {
        // The transaction is rolled back by now; the error goes on to the
        // caller with the document still held.
        restoreHeader(before);
        throw;
    }
    // After a successful save the header is open but not being edited, so GetHeaderState gives 0.
    // Another change needs EditDocument, which takes the lock again.
    releaseLock();
    openHeader();
    return true;
}

// Works on a copy of the caller's arguments, so a retry starts from the same settings. Header and
// T_DocLocal are plain pointers to sets this object owns and may be used only while it keeps them.
TDocSaveArgs TcsDocument::rowWriterArgs(int Mode) {
    TDocSaveArgs a = *RowWriter;
    a.Header = header_.get();
    a.T_DocLocal = localTable_.get();
    a.DocMove = Moves;
    a.DocState = static_cast<uint8_t>(Mode == 1 ? 1 : 2);
    a.CellTableName = CellTableName;
    a.BeforeCommit = BeforeSaveCommit;
    // Stored rows the local table no longer has go, however they left it.
    std::unordered_set<int> local;
    // Collects the ids of the rows still in the document. Without a local table the set stays
    // empty, and then every stored row is listed for deletion.
    if (localTable_) {
        qx::db::LocalTable& t = *localTable_;
        if (!t.active()) t.open();
        const qx::db::Field* idRow = t.findField("IdRow");
        for (t.first(); !t.eof(); t.next()) local.insert(idRow ? qx::db::intOf(*idRow) : 0);
        // The walk leaves the table at its end; it is put back on the first row because the writer
        // receives this same table.
        t.first();
    }
    std::set<std::string> listed(a.S_DeleteRow.begin(), a.S_DeleteRow.end());
    // Inside the save's transaction, which is open by now.
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    qx::db::Statement ids(conn.Attachment(), "SELECT Id FROM Doc WHERE IdDoc = :IdDoc");
    ids.set("IdDoc", qx::db::Value(IdDocument));
    qx::db::Cursor c = ids.open(conn.Transaction(conn.GlobalTransDesc.TransactionID));
    while (c.next()) {
        const int id = static_cast<int>(c[0].asInt64());
        // With rows 11, 12 and 13 stored and 11 and 13 in the local table, 12 is added to the
        // deletions. If the caller had already listed "12", the insert into listed fails and it is
        // not added twice.
        if (!local.count(id) && listed.insert(std::to_string(id)).second) a.S_DeleteRow.push_back(std::to_string(id));
    }
    return a;
}

// Returns true on every path: failures come as exceptions, which SaveDocument catches, restores
// the header and passes on.
bool TcsDocument::writeVariables() {
    if (Variables.empty()) return true;
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    std::unique_ptr<TcsQuery> q;
    std::string openTable;
    // Writes the row collected for one table and drops its query. It runs when the table changes
    // and once more after the loop, since the last table has no successor to trigger it.
    auto flush = [&] {
        if (!q) return;
        if (csDocEditing(*q)) {
            NullNumericFieldsToZero(*q);
            ClearEmptyStringFields(*q);
            q->post();
        }
        q->ApplyUpdates();
        q->close();
        q.reset();
    };
    for (const auto& [name, value] : Variables) {
        const size_t dot = name.find('.');
        const std::string table = name.substr(0, dot), field = name.substr(dot + 1);
        // Neighbouring values of one table share a query: A.X, A.Y, B.Z open two, while A.X, B.Z,
        // A.Y open three, the last one editing the row of A a second time.
        if (table != openTable) {
            flush();
            // Checked against the catalogue again: the name goes into the
            // statement quoted.
            const std::string quoted = CheckedTableName(conn, table);
            q = std::make_unique<TcsQuery>();
            q->SetDatabaseName(MainConnectionName);
            q->SetSqlText("SELECT * FROM " + quoted + " WHERE Id = :Id");
            q->MainTableName = table;
            q->ParamByName("Id")->set(IdDocument);
            q->open();
            openTable = table;
            // An addition table may have no row for this document yet. One is appended under the
            // document's own Id, the key that joins it to Main.
            if (q->isEmpty()) {
                q->append();
                (*q)["Id"].setAsInteger(IdDocument);
            } else {
                q->edit();
            }
        }
        CheckedFieldName(conn, table, field);
        if (qx::db::Field* f = q->findField(field)) SetFieldFromVariant(*f, value);
    }
    flush();
    return true;
}

// ---- numbering -------------------------------------------------------------------------------------

std::string TcsDocument::CalcNumDoc() {
    // Without an open header, or without a kind for a document that is not simple, the result is
    // an empty string and no error is set. A missing object of accounting gives an empty string
    // with an error.
    if (!header_ || !header_->active() || (!IsSimpleDocument && Moves.Id <= 0)) return {};
    if (Type1.Id == 0 || Type2.Id == 0) {
        setError("Не указан объект учета по дебету или кредиту - номер документа не будет рассчитан");
        return {};
    }
    TShopNumDoc num(shop_);
    num.Header = header_.get();
    num.SetGeneratorFormula(shop_.SF_GeneratorFormula);
    num.SetNumberFormula(shop_.SF_Formula);
    if (IsSimpleDocument) {
        // Picks the side whose formulas number a simple document. Type1 is the default, so its two
        // branches are empty and only stop the search before Type2. If Type1 is not shown in a
        // register but Type2 is, with IdRights = 5 and Make2Reestr set, the second formulas of
        // Type2 are used. If no branch matches, the first formulas of Type1 apply.
        const Opers* from = &Type1;
        bool second = false;
        if (Type1.ShowInReestr && Type1.IdRights > 0 && Type1.Make2Reestr) {
        } else if (Type1.ShowInReestr && Type1.IdRights1 > 0 && Type1.Make2Reestr && !Type1.NameReestr1.empty()) {
        } else if (Type2.ShowInReestr && Type2.IdRights > 0 && Type2.Make2Reestr) {
            from = &Type2, second = true;
        } else if (Type2.ShowInReestr && Type2.IdRights2 > 0 && Type2.Make2Reestr && !Type2.NameReestr2.empty()) {
            from = &Type2, second = true;
        }
        num.IdType = Type1.Id;
        num.SetGeneratorFormula(second ? from->NDocGeneratorFormula2 : from->NDocGeneratorFormula1);
        num.SetNumberFormula(second ? from->NDocFormula2 : from->NDocFormula1);
        num.IdMoves = 0;
    } else {
        num.IdMoves = Moves.Id;
        num.IdType = Moves.IdTypeSection;
        num.SetGeneratorFormula(Moves.NDocGeneratorFormula);
        num.SetNumberFormula(Moves.NDocFormula);
    }
    num.IdType1 = headerInt("IdType1");
    num.IdType2 = headerInt("IdType2");
    num.IdSpr1 = headerInt("IdSpr1");
    num.IdSpr2 = headerInt("IdSpr2");
    num.CalcNumber();
    return num.NumDoc;
}

std::string TcsDocument::CalcN_Sf() {
    // Unlike CalcNumDoc, this uses the shop's SF formulas for every document; simple documents and
    // those with a kind differ only in IdType and IdMoves.
    if (!header_ || !header_->active() || (!IsSimpleDocument && Moves.Id <= 0)) return {};
    TShopNumDoc num(shop_);
    num.Header = header_.get();
    num.SetGeneratorFormula(shop_.SF_GeneratorFormula);
    num.SetNumberFormula(shop_.SF_Formula);
    num.IdType = IsSimpleDocument ? Type1.Id : Moves.IdTypeSection;
    num.IdMoves = IsSimpleDocument ? 0 : Moves.Id;
    num.IdType1 = headerInt("IdType1");
    num.IdType2 = headerInt("IdType2");
    num.IdSpr1 = headerInt("IdSpr1");
    num.IdSpr2 = headerInt("IdSpr2");
    num.CalcNumber();
    return num.NumDoc;
}

// ---- statuses, deletion, taxes ------------------------------------------------------------------------

bool TcsDocument::walkStatus(int Wanted, const std::string& Prefix) {
    if (IdDocument <= 0 || !headerIsCurrent()) {
        setError(Prefix + "Не найдено документа для обработки (IdDocument=0)");
        return false;
    }
    // The service is given only the id and so works on the stored document, and the openHeader
    // after each step would discard a pending edit.
    if (GetHeaderState() != 0) {
        setError(Prefix + "Документ должен быть сохранен");
        return false;
    }
    TShopDoc& service = ShopDocOf(shop_);
    std::string text;
    // At most two steps: closed to posted to draft, or draft to posted to closed.
    for (int step = 0; step < 2; ++step) {
        // From 2 to 0 the first pass reopens to 1 and the second un-posts; from 0 to 2 the first
        // pass posts and the second closes. If the status is already the wanted one, no right is
        // checked and true is returned.
        const int status = headerInt("Status");
        if (status == Wanted) break;
        ::Moves move = Moves;
        if (status == 2) {
            if (!checkRight(Prefix, {6})) return false;
            service.ReopenDoc(IdDocument, 0, true, GetNote(), text);
        } else if (status == 1 && Wanted == 2) {
            // Rights are checked step by step. A user who may post but not close, going from 0 to
            // 2, is refused here on the second pass, and the document stays posted.
            if (!checkRight(Prefix, {5})) return false;
            service.CloseDoc(IdDocument, 0, true, GetNote(), text);
        } else if (status == 1) {
            // ChangeStatus is given no target status, so posting and un-posting are the same call.
            // They differ in the rights: 4 or 17 to un-post, 4 or 18 to post.
            if (!checkRight(Prefix, {4, 17})) return false;
            service.ChangeStatus(IdDocument, 0, move, GetNote(), text, true);
        } else {
            if (!checkRight(Prefix, {4, 18})) return false;
            service.ChangeStatus(IdDocument, 0, move, GetNote(), text, true);
        }
        // The next step and the final result depend on the stored status, so it is read again
        // after each call. A text from the service ends the walk, but success is judged by the
        // status alone.
        openHeader();
        if (!text.empty()) break;
    }
    if (headerInt("Status") != Wanted) {
        setError(Prefix + "Ошибка при изменении статуса: " + text);
        return false;
    }
    return true;
}

bool TcsDocument::ChangeStatus0() { return walkStatus(0, kPrefixStatus0); }
bool TcsDocument::ChangeStatus1() { return walkStatus(1, kPrefixStatus1); }
bool TcsDocument::ChangeStatus2() { return walkStatus(2, kPrefixStatus2); }

bool TcsDocument::DeleteDoc() {
    if (IdDocument <= 0 || !headerIsCurrent()) {
        setError(std::string(kPrefixDelete) + "Не найдено документа для обработки (IdDocument=0)");
        return false;
    }
    if (GetHeaderState() != 0) {
        setError(std::string(kPrefixDelete) + "Документ должен быть сохранен");
        return false;
    }
    // Asked first: a user who may not delete does not get the document
    // un-posted on the way.
    if (!checkRight(kPrefixDelete, {3})) return false;
    // A posted or closed document first goes back to draft, which needs the rights of those steps
    // as well as the right to delete.
    if (headerInt("Status") > 0 && !ChangeStatus0()) return false;
    std::string text;
    if (headerInt("Status") == 0) ShopDocOf(shop_).DeleteDoc(IdDocument, 0, GetNote(), text, true);
    openHeader();
    // Deletion counts as successful only when the row is really gone, whatever text the service
    // returned.
    if (!header_->isEmpty()) {
        setError(std::string(kPrefixDelete) + "Ошибка при удалении документа: " + text);
        return false;
    }
    // Clears the rest of the object too: lock, local table, totals and loaded types, so nothing of
    // the deleted document can be saved later.
    SetIdDocument(0);
    return true;
}

bool TcsDocument::RecalcNalog(int DoUpdateSumma, bool CheckDate) {
    if (IdDocument <= 0 || !headerHasRow() || headerInt("Id") <= 0) {
        setError(std::string(kPrefixRecalc) + "Документ не найден: (IdDoc=" + csDocIdText(IdDocument) + ")");
        return false;
    }
    // During an edit the taxes are recalculated only in the local rows and reach the database with
    // the next save; DoUpdateSumma and CheckDate play no part there. A simple document has no such
    // rows, so the result is false.
    if (GetHeaderState() != 0) {
        if (IsSimpleDocument) return false;
        return RecalcNalogByRowInLocal();
    }
    if (!checkRight(kPrefixRecalc, {1})) return false;
    std::string text;
    // Only the value 1 turns the update of the sums on; any other number counts as off.
    const bool ok = ShopDocOf(shop_).RecalcNalog(IdDocument, DoUpdateSumma == 1, text, CheckDate, true);
    if (!ok) setError(kPrefixRecalc + text);
    // The service works on the stored document, so the header is read again to show its result,
    // after a failure as well.
    openHeader();
    return ok;
}
