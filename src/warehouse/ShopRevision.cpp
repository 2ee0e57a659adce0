/*
 * Implements the operations on stock counting revisions as a whole: reading their settings,
 * copying a revision, removing its needless rows, recalculating its sum and moving the section's
 * date of actuality. Each operation works through bound statements on the shop's connection, and
 * those that write several things do so inside a transaction that is committed last. The copy
 * finishes by recalculating the sum of its new rows within the same transaction. The section's
 * date is handled in two steps, one that works out the coming date before the revision's status
 * changes and one that writes it afterwards. Reading the settings comes first, as it fills the
 * switches the date steps depend on and completes the schema for optional features.
 */
#include "warehouse/ShopRevision.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/LockedState.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "documents/ShopDoc.h"
#include "goods/AskSection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "references/DateActualWrite.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/WaitMessage.h"
#include "users/User.h"
#include "warehouse/RevKomSet.h"
#include "warehouse/Revision.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace db = qx::db;

namespace {

// The settings are stored under this section name, so changing it would lose sight of the values
// already saved.
constexpr std::string_view kSection = "РЕВИЗИЯ";
// Describes, as name=value pairs, the table from which the setting's values are picked. Receipts
// take moves of type '+', write-offs below those of type '-'.
constexpr std::string_view kMovesIn =
    "TableName=Moves;FieldId=Id;FieldName=Name;OrderBy=Nomer;FilterText=TypeMove='+' AND Status >= 0";
constexpr std::string_view kMovesOut =
    "TableName=Moves;FieldId=Id;FieldName=Name;OrderBy=Nomer;FilterText=TypeMove='-' AND Status >= 0";
// Kinds of operation are divided by Has_row: those for the generated documents have 0, those that
// allow recipes or tares have 1.
constexpr std::string_view kOpers = "TableName=Type_oper;FieldId=Id;FieldName=Name;FilterText=Status>=0 AND Has_row=0";
constexpr std::string_view kOpersWithRows =
    "TableName=Type_oper;FieldId=Id;FieldName=Name;FilterText=(Status>=0 AND Has_row=1)";

// A statement of the connection with its values bound.
struct Statement {
    // The query belongs to the object and ends with it, so a statement lives no longer than the
    // block that declares it.
    TcsViewQuery q;
    Statement(TqxSqlConnection& Conn, std::string_view Sql) {
        q.SetSQLConnection(&Conn);
        q.SetSQL(std::string(Sql));
    }
    // Returns the statement itself so that calls can be chained. Binding a name again replaces its
    // value, which the copying relies on: it binds the whole source row first and then overrides
    // single fields.
    Statement& bind(const char* Name, const db::Value& Value) {
        q.ParamByName(Name) = Value;
        return *this;
    }
};

bool isNumericField(const db::Field& f) { return db::isNumericType(f.type()); }

// The field's value, a null number as 0 (a copied row keeps no nulls in
// its sums and ids).
db::Value copiedValue(const db::Field& f) {
    // Only numbers are filled in; a null text or date is copied as null.
    if (f.isNull() && isNumericField(f)) return db::Value(0);
    return f.value();
}

// At most Length characters of a UTF-8 text.
std::string leftChars(const std::string& Text, int Length) {
    // A length of zero or less means no limit, not an empty result.
    if (Length <= 0) return Text;
    int chars = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut never
        // splits one. For "Цех" and length 2 the third letter starts at byte 4 when two characters
        // are counted, and the first four bytes, "Це", are returned.
        if ((static_cast<unsigned char>(Text[i]) & 0xC0) != 0x80 && chars++ == Length) return Text.substr(0, i);
    }
    return Text;
}

// Taking the names from the open query lets a copy include every column of the table without
// listing them here.
std::vector<std::string> fieldNamesOf(const db::DataSet& d) {
    std::vector<std::string> names;
    for (int i = 0; i < d.fieldCount(); ++i) names.push_back(d.field(i).name());
    return names;
}

// The goods items of the revision's linked document of one side, in order.
std::vector<int> linkedDocLabels(TqxSqlConnection& Conn, int IdRev, int IdSection, int IdType, bool Surplus) {
    // Documents belong to the revision through IdParentDoc. The section stands on the first side
    // of a surplus document and on the second side of a shortage document. The ascending order is
    // required by PackRevision, which walks these lists in step with the rows.
    Statement s(Conn, std::string("SELECT Doc.IdLabel FROM Doc, Main\n"
                                  "WHERE Main.IdParentDoc = :IdDoc AND Main.Type1 = 2 and Main.Id = Doc.IdDoc\n") +
                          (Surplus ? " AND Main.IdSpr1 = :IdSection AND Main.IdType1 = :IdType\n"
                                   : " AND Main.IdSpr2 = :IdSection AND Main.IdType2 = :IdType\n") +
                          "ORDER BY Doc.IdLabel");
    s.bind("IdDoc", db::Value(IdRev)).bind("IdSection", db::Value(IdSection)).bind("IdType", db::Value(IdType));
    std::vector<int> labels;
    for (s.q.open(); !s.q.eof(); s.q.next()) labels.push_back(db::intOf(s.q["IDLABEL"]));
    s.q.close();
    return labels;
}

} // namespace

// Only a reference to the shop is kept, so the shop must outlive this object.
TShopRevision::TShopRevision(TShop& Shop) : shop_(Shop) {}

TShopRevision::~TShopRevision() = default;

// Throws if the shop has no common settings. The optional parts of the schema are checked only
// when the settings that need them are filled in, so those lists must be read before the checks.
void TShopRevision::ReadSettings() {
    TcsCommonSetting* s = shop_.csCommonSetting;
    if (!s) throw std::runtime_error("Нет общих параметров системы");
    // The default keeps quotes inside the string because the setting holds a formula, here one
    // made of a text constant.
    s->ReadString(kSection, "NDocGeneratorFormula", NDocGeneratorFormula, "'NDoc_Revision'",
                  "Формула генератора для номера документа");
    s->ReadString(kSection, "NDocFormula", NDocFormula, "", "Формула номера для документа на реализацию");
    s->ReadTableSet(kSection, "ID_MOVES_IN", ID_MOVES_IN, kMovesIn, "", "Виды движения документов оприходования ТМЦ");
    s->ReadTableSet(kSection, "ID_MOVES_OUT", ID_MOVES_OUT, kMovesOut, "", "Виды движения документов списания ТМЦ");
    s->ReadTableSet(kSection, "ID_OPER_IN", ID_OPER_IN, kOpers, "", "Объекты учета документов оприходования ТМЦ");
    s->ReadTableSet(kSection, "ID_OPER_OUT", ID_OPER_OUT, kOpers, "", "Объекты учета документов списания ТМЦ");
    AutoFillDateActual =
        s->ReadBool(kSection, "AutoFillDateActual", false, "Авто-заполнение даты актуальности по секциям");
    s->ReadTableSet(kSection, "LISTIDOPERWCALCS", LISTIDOPERWCALCS, kOpersWithRows, "",
                    "Объекты учета по которым ревизия может разбирать калькуляции на производство");
    s->ReadTableSet(kSection, "LISTIDOPERWTARES", LISTIDOPERWTARES, kOpersWithRows, "",
                    "Объекты учета по которым ревизия может расчитывать объем по весу с учетом тары");
    DontLookCenaRev =
        s->ReadBool(kSection, "DontLookCenaRev", false, "Игнорировать учетную цену при закрытии ревизии");
    DontModifyCena = s->ReadBool(kSection, "DontModifyCena", false, "Запрещено изменять цену при вводе ревизии");
    s->ReadString(kSection, "FIELD_CENA", FIELD_CENA, "CenaPrice1", "Цена, по которой проводится ревизия");
    ShowKoltekInDoc =
        s->ReadBool(kSection, "ShowKoltekInDoc", false, "Показывать остаток товара при вводе ревизии ");
    // Packs are used only if both the goods reference and the revision allow them. With the first
    // switch off the second is not read at all.
    UseLargeEd = s->ReadBool("НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК", "USE_LARGEED", false, "Использовать ед.изм. ПАЧКИ") &&
                 s->ReadBool(kSection, "UseLargeEd", false, "Использовать ПАЧКИ при вводе ревизии");
    if (!Trim(LISTIDOPERWCALCS).empty()) CheckCalcProductColumn();
    if (!Trim(LISTIDOPERWTARES).empty()) CheckTaresTable();
    // Cleared first, so that reading the settings again does not repeat captions from the previous
    // reading.
    MissingSettings.clear();
    for (const auto& [value, caption] : {std::pair{&ID_MOVES_IN, "Виды движения документов оприходования ТМЦ"},
                                         {&ID_MOVES_OUT, "Виды движения документов списания ТМЦ"},
                                         {&ID_OPER_IN, "Объекты учета документов оприходования ТМЦ"},
                                         {&ID_OPER_OUT, "Объекты учета документов списания ТМЦ"}})
        if (Trim(*value).empty()) MissingSettings.push_back(caption);
    // The revision counts as configured only when all four lists of moves and operations are
    // filled in; MissingSettings then names what is lacking for a message.
    IsConfigured = MissingSettings.empty();
}

// The query is created on first use and then reused. The returned reference is to this shared
// query, so the next call closes it and moves it to another revision; values needed longer have to
// be taken out first.
TcsViewQuery& TShopRevision::OpenHeader(int IdRev) {
    if (!header_) {
        header_ = std::make_unique<TcsViewQuery>();
        header_->SetSQLConnection(&ConnectionByName(shop_.DatabaseName()));
        header_->SetSQL("SELECT * FROM Revision WHERE Id = :IdDoc");
    }
    // The old result is closed before the parameter changes, so the open that follows reads the
    // new revision.
    header_->close();
    header_->ParamByName("IdDoc") = IdRev;
    header_->open();
    return *header_;
}

// Shares one query between calls in the same way as OpenHeader. The rows come in no guaranteed
// order, as the statement has no ORDER BY.
TcsViewQuery& TShopRevision::OpenRows(int IdRev) {
    if (!rows_) {
        rows_ = std::make_unique<TcsViewQuery>();
        rows_->SetSQLConnection(&ConnectionByName(shop_.DatabaseName()));
        rows_->SetSQL("SELECT * FROM Revision_R WHERE IdRev = :IdDoc");
    }
    rows_->close();
    rows_->ParamByName("IdDoc") = IdRev;
    rows_->open();
    return *rows_;
}

namespace {
// The progress window of the revision's long operations: positions counted
// per row, refreshed every 50 rows or 3 thousandths of a day, no clock.
void startRevisionProgress(TProgressForm& Progress, const std::string& Caption, const std::string& Msg,
                           const std::string& FirstLine) {
    // All properties are set before Show, so the window appears with its caption and first line
    // already in place.
    Progress.Caption = Caption;
    Progress.Msg = Msg;
    Progress.ShowTime = false;
    Progress.StepTimeRefresh = 3;
    Progress.SetStepPositionRefresh(50);
    Progress.SetLines({FirstLine});
    Progress.Show();
}
} // namespace

// Returns the id of the new revision, or 0 after telling the user what went wrong. OnlyCounted
// leaves out rows without a positive counted quantity, and CopyKol set to false keeps the rows but
// zeroes their quantities. With both in effect the rows are still chosen by the source's count.
int TShopRevision::CopyRevision(int IdRev, bool OnlyCounted, bool CopyKol) {
    TqxSqlConnection& conn = ConnectionByName(shop_.DatabaseName());
    const std::string notFound = "Не найдена ревизионная ведомость (Id=" + std::to_string(IdRev);
    if (IdRev < 1) {
        ShowInfo(notFound);
        return 0;
    }
    int newId = 0;
    try {
        TProgressForm progress;
        startRevisionProgress(progress, "Копирование ревизионной ведомости", "Обработано %D позиций из %D ",
                              "Открытие запросов");
        // The header and every row are one copy: a row that cannot be
        // written leaves nothing behind.
        OwnGlobalTransaction tx(conn);
        Statement source(conn, "SELECT * FROM Revision WHERE Id = :IdDoc");
        source.bind("IdDoc", db::Value(IdRev));
        source.q.open();
        if (source.q.eof()) {
            ShowInfo(notFound);
            return 0;
        }
        newId = shop_.idGenerator().NextId("Revision");
        // Makes sure the generated id is not taken already, which can happen when a generator lags
        // behind its table. Returning here skips the commit.
        Statement exists(conn, "SELECT COUNT(*) AS Cnt FROM Revision WHERE Id = :Id");
        exists.bind("Id", db::Value(newId)).q.open();
        if (exists.q["CNT"].asInteger() > 0) {
            ShowInfo("Ошибка при получении уникального ID для таблицы \"Revision\"");
            return 0;
        }
        const std::vector<std::string> headerFields = fieldNamesOf(source.q);
        Statement insertHeader(conn, InsertSQLText(headerFields, "Revision"));
        // Every field is bound from the source first; the id, status, note and date that must
        // differ are overridden below, so this order matters.
        for (const std::string& name : headerFields) insertHeader.bind(name.c_str(), copiedValue(source.q[name]));
        // The note names the source: number 15 with the note "склад" gives "Копия док-та № 15
        // склад". It is then cut to the size of the PRIM column, counted in characters.
        const std::string prim = "Копия док-та № " + Trim(source.q["NDOC"].asString()) + " " +
                                 Trim(source.q["PRIM"].asString());
        const int primLength = source.q["PRIM"].size();
        // Status 0 makes the copy an open revision even if the source was closed.
        insertHeader.bind("ID", db::Value(newId)).bind("STATUS", db::Value(0));
        insertHeader.bind("PRIM", db::Value(leftChars(prim, primLength)));
        // A copy is never dated before what may still be changed: the
        // enterprise's date of actuality, then the section's.
        const int idSection = db::intOf(source.q["IDSECTION"]);
        // A source without a date starts from the default value and is raised by the comparisons
        // below. With a source of 10 March, a global date of 1 April and a section date of 15
        // April the copy gets 15 April; a later source date would stay as it is.
        TDateTime date = source.q["DATEDOC"].isNull() ? TDateTime() : source.q["DATEDOC"].asDateTime();
        TShopDoc& docs = ShopDocOf(shop_);
        const TDateTime global = docs.GetGlobalDateActual();
        if (date < global) date = global;
        const TDateTime sectionDate = docs.GetCommonSprDateActual(idSection);
        if (sectionDate > date) date = sectionDate;
        insertHeader.bind("DATEDOC", db::Value::date(date, DatePart::DateTime));
        insertHeader.q.ExecSQL();

        Statement rows(conn, "SELECT * FROM Revision_R WHERE IdRev = :IdDoc\nORDER BY IdLabel");
        rows.bind("IdDoc", db::Value(IdRev)).q.open();
        // Rows already stored under the new id would become part of the copy and enter its sum, so
        // their presence stops the copying.
        Statement lost(conn, "SELECT COUNT(*) AS Cnt FROM Revision_R WHERE IdRev = :IdDoc");
        lost.bind("IdDoc", db::Value(newId)).q.open();
        if (lost.q["CNT"].asInteger() > 0) {
            ShowInfo("Ошибка: присутствуют потерянные строки в таблице \"Revision_R\"");
            return 0;
        }
        Statement rowCount(conn, "SELECT COUNT(*) AS Cnt FROM Revision_R WHERE IdRev = :IdDoc");
        rowCount.bind("IdDoc", db::Value(IdRev)).q.open();
        progress.SetMaxValue(rowCount.q["CNT"].asInteger());
        rowCount.q.close();
        const std::vector<std::string> rowFields = fieldNamesOf(rows.q);
        Statement insertRow(conn, InsertSQLText(rowFields, "Revision_R"));
        for (; !rows.q.eof(); rows.q.next()) {
            // The position moves before any row is skipped, because the maximum counts all rows of
            // the source and the progress would otherwise end short.
            progress.SetPosition(progress.Position() + 1);
            const double kolReal = rows.q["KOLREAL"].isNull() ? 0.0 : rows.q["KOLREAL"].asFloat();
            // Written as a negation of "greater than zero", so zero and negative quantities are
            // both left out; a null was turned into 0 just above.
            if (OnlyCounted && !(kolReal > 0)) continue;
            // The source's own Id and IdRev are bound here too and must be replaced afterwards,
            // otherwise the new row would point back to the source.
            for (const std::string& name : rowFields) insertRow.bind(name.c_str(), copiedValue(rows.q[name]));
            insertRow.bind("ID", db::Value(shop_.idGenerator().NextId("Revision_R")));
            insertRow.bind("IDREV", db::Value(newId));
            // The netto and pack columns may be absent from the table, so each name is looked up
            // before it is bound; binding a parameter the INSERT lacks has to be avoided.
            if (!CopyKol)
                for (const char* name : {"KOLREAL", "INPUTKOL", "INPUTKOLLARGE", "INPUTKOLNETTO", "SUMMAREAL"})
                    if (rows.q.findField(name)) insertRow.bind(name, db::Value(0));
            insertRow.q.ExecSQL();
        }
        rows.q.close();
        bool changed = false;
        // The header was copied with the source's sum, which no longer fits if rows were skipped
        // or zeroed. Doing this before the commit keeps header and rows in agreement; whether the
        // sum changed is of no interest here.
        RecalcSummaReal(newId, changed);
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return 0;
    }
    // Recorded only after the commit, so a copy that failed leaves no entry in the log of actions.
    if (shop_.User) shop_.User->WriteDocAction(0, newId, 2, "Revision", "Ревизионная ведомость скопирована", 0);
    return newId;
}

// Deletes rows of a closed revision that have no counted quantity and whose goods item is in
// neither linked document. Returns the number of rows deleted, which may be 0, or -1 if the work
// was refused or failed.
int TShopRevision::PackRevision(int IdRev) {
    if (shop_.User && !shop_.User->HasRight(IdRights, 1)) {
        ShowWarning("Уточните свои права у администратора");
        return -1;
    }
    TqxSqlConnection& conn = ConnectionByName(shop_.DatabaseName());
    TcsViewQuery& header = OpenHeader(IdRev);
    if (IdRev <= 0 || header.eof()) {
        ShowInfo("Не найдена ревизионная ведомость (Id=" + std::to_string(IdRev));
        return -1;
    }
    // A null status is treated as open. This early check spares the progress window; the one that
    // counts is repeated inside the transaction.
    if (header["STATUS"].isNull() || header["STATUS"].asInteger() == 0) {
        ShowInfo("Режим сжатия строк ревизии предназначен только для закрытых документов");
        return -1;
    }
    const int idSection = db::intOf(header["IDSECTION"]);
    // The header query is shared, so it is closed as soon as the section has been read.
    header.close();
    int deleted = 0, failed = 0;
    try {
        TProgressForm progress;
        startRevisionProgress(progress, "Упаковка (удаление лишних позиций) ревизионной ведомости",
                              "Обработано %D позиций из %D ", "Открытие запросов");
        const int idType = shop_.GetTypeOperBySpr(idSection);
        OwnGlobalTransaction tx(conn);
        // The revision stays closed while its rows go: a zero row of a
        // draft is a count, not a left-over.
        Statement lock(conn, "UPDATE Revision SET Status = Status WHERE Id = :Id AND Status <> 0");
        // The update changes no value but, in the transaction, holds the revision's row against a
        // change of status by others. Anything other than one affected row means that the revision
        // is gone or was reopened since the first check.
        if (lock.bind("Id", db::Value(IdRev)).q.ExecSQL() != 1) {
            // The progress window is closed first so that it does not stand beside the message.
            progress.Close();
            ShowInfo("Режим сжатия строк ревизии предназначен только для закрытых документов");
            return -1;
        }
        const std::vector<int> surplus = linkedDocLabels(conn, IdRev, idSection, idType, true);
        const std::vector<int> shortage = linkedDocLabels(conn, IdRev, idSection, idType, false);
        Statement rowCount(conn, "SELECT COUNT(*) AS Cnt FROM Revision_R WHERE IdRev = :IdDoc");
        rowCount.bind("IdDoc", db::Value(IdRev)).q.open();
        progress.SetMaxValue(rowCount.q["CNT"].asInteger());
        rowCount.q.close();
        // The order by IdLabel must match that of the two document lists, since the loop compares
        // all three in a single pass.
        Statement rows(conn, "SELECT Id, IdLabel, KolReal FROM Revision_R WHERE IdRev = :IdDoc\nORDER BY IdLabel");
        rows.bind("IdDoc", db::Value(IdRev)).q.open();
        // Ids are only gathered during the pass and deleted after the query is closed, so the rows
        // do not change while they are being read.
        std::vector<int> doomed;
        size_t in = 0, out = 0;
        for (; !rows.q.eof(); rows.q.next()) {
            progress.SetPosition(progress.Position() + 1);
            // Both positions only move forward and skip goods items smaller than the current one.
            // With a surplus list of 3, 7 and rows 3, 5, 7, item 5 moves the position to 7, finds
            // no match and may go, while 3 and 7 are kept. Several rows of one item all match,
            // because the position stays on an equal value.
            const int label = db::intOf(rows.q["IDLABEL"]);
            while (in < surplus.size() && surplus[in] < label) ++in;
            while (out < shortage.size() && shortage[out] < label) ++out;
            const bool inDocs = (in < surplus.size() && surplus[in] == label) ||
                                (out < shortage.size() && shortage[out] == label);
            const double kol = rows.q["KOLREAL"].isNull() ? 0.0 : rows.q["KOLREAL"].asFloat();
            // Only an exact zero, or a null read as zero, is removed; a negative quantity stays.
            if (kol == 0 && !inDocs) doomed.push_back(rows.q["ID"].asInteger());
        }
        rows.q.close();
        // Each row under a savepoint of its own: a row that cannot go is
        // counted, the others go all the same.
        Statement remove(conn, "DELETE FROM Revision_R WHERE Id = :Id");
        for (int id : doomed) {
            try {
                OwnGlobalTransaction one(conn);
                remove.bind("Id", db::Value(id)).q.ExecSQL();
                one.commit();
                ++deleted;
            } catch (const std::exception& e) {
                LogSwallowedError("the deletion of revision row " + std::to_string(id) + ": " + e.what());
                // The failure is counted and the loop goes on, so one stubborn row does not stop
                // the others.
                ++failed;
            }
        }
        // Makes the successful deletions permanent together, even if some rows failed, and
        // releases the revision's row.
        tx.commit();
    } catch (const std::exception& e) {
        ShowError("Ошибка при удалении строк ревизии: " + std::string(e.what()));
        return -1;
    }
    const std::string count = std::to_string(deleted);
    // The failures are mentioned to the user and in the log of actions only if there were any; the
    // returned number covers the successful deletions alone.
    if (failed == 0) {
        ShowInfo("Удалено строк: " + count);
        if (shop_.User)
            shop_.User->WriteDocAction(0, IdRev, 0, "Revision", "Сжатие строк ревизии. Удалено позиций: " + count, 0);
    } else {
        const std::string failures = std::to_string(failed);
        ShowInfo("Удалено строк: " + count + "\nОшибок при удалении строк: " + failures);
        if (shop_.User)
            shop_.User->WriteDocAction(0, IdRev, 0, "Revision",
                                       "Сжатие строк ревизии. Удалено позиций: " + count + ", Ошибок: " + failures, 0);
    }
    return deleted;
}

// Brings the sum in the revision's header into line with its rows. Changed tells the caller
// whether the header was written, and is reset first so that it also holds false after an early
// return or an exception.
void TShopRevision::RecalcSummaReal(int IdRev, bool& Changed) {
    Changed = false;
    TqxSqlConnection& conn = ConnectionByName(shop_.DatabaseName());
    Statement sum(conn, "SELECT SUM(SummaReal) AS sum1 FROM revision_R WHERE IdRev = :Id");
    sum.bind("Id", db::Value(IdRev)).q.open();
    // SUM over no rows gives null, so an empty revision has the sum 0.
    const double rows = sum.q["SUM1"].isNull() ? 0.0 : sum.q["SUM1"].asFloat();
    sum.q.close();
    Statement head(conn, "SELECT SummaReal FROM revision WHERE Id = :Id");
    head.bind("Id", db::Value(IdRev)).q.open();
    // Without a header there is nothing to update, and this is not treated as an error.
    if (head.q.eof()) return;
    const double stored = head.q["SUMMAREAL"].isNull() ? 0.0 : head.q["SUMMAREAL"].asFloat();
    head.q.close();
    // Compared to the cent, so that small remainders of floating-point addition cause no write:
    // rows adding up to 100.004 leave a stored 100.00 alone, while 100.01 is written.
    if (RoundToDigits(2, rows) == RoundToDigits(2, stored)) return;
    Statement update(conn, "UPDATE Revision SET SummaReal = :SummaReal WHERE Id = :Id");
    update.bind("SummaReal", db::Value(RoundSqlMoney(rows))).bind("Id", db::Value(IdRev)).q.ExecSQL();
    Changed = true;
}

// To be called before the revision's status changes, with Closing telling which way it will go.
// Does nothing when the automatic filling of dates is off or there is no section.
void TShopRevision::HoldGateForSectionDate(int IdSection, int IdRev, bool Closing) {
    if (!AutoFillDateActual || IdSection <= 0) return;
    TqxSqlConnection& conn = ConnectionByName(shop_.DatabaseName());
    // The date SetSectionDateActual will write once this revision's status
    // has changed.
    Statement last(conn, "SELECT Max(DateDoc) AS d FROM Revision WHERE IdSection = :IdSection AND IsPartial = 0 AND "
                         "((Status > 0 AND Id <> :IdRev) OR (Id = :IdRev AND :Closing = 1))");
    // This revision is counted by its coming state, not its stored one. If the section's other
    // closed full revision is of 1 March and this one of 31 March, closing gives 31 March and
    // reopening gives 1 March. Partial revisions never count.
    last.bind("IdSection", db::Value(IdSection)).bind("IdRev", db::Value(IdRev)).bind("Closing", db::Value(Closing ? 1 : 0));
    last.q.open();
    // The time of day is cut off exactly as in SetSectionDateActual, so that both compare and
    // write the same value. With no closed revision left the date becomes null.
    const db::Value date = last.q["D"].isNull() ? db::Value::null()
                                                : db::Value::date(last.q["D"].asDateTime().datePart(), DatePart::Date);
    last.q.close();
    HoldGateWhenDateActualMoves(shop_, "COMMONSPR", IdSection, {{"DATEACTUAL", date}});
}

// Relies on the revision's new status being stored already, because it takes the latest date among
// the closed full revisions as they stand in the table.
void TShopRevision::SetSectionDateActual(int IdSection) {
    if (!AutoFillDateActual || IdSection <= 0) return;
    TqxSqlConnection& conn = ConnectionByName(shop_.DatabaseName());
    Statement last(conn, "SELECT Max(DateDoc) AS d FROM Revision WHERE IdSection = :IdSection AND Status > 0 AND "
                         "IsPartial = 0");
    last.bind("IdSection", db::Value(IdSection)).q.open();
    // After the last full revision of a section is reopened the maximum is null, and the section
    // loses its date instead of keeping an outdated one.
    const db::Value date = last.q["D"].isNull() ? db::Value::null()
                                                : db::Value::date(last.q["D"].asDateTime().datePart(), DatePart::Date);
    last.q.close();
    // Inside a closing or reopening the date goes with the rest of it. A
    // date that moves waits, in the transaction that writes it, for the
    // changes of documents that read it again, as a section's card does.
    try {
        OwnGlobalTransaction tx(conn);
        HoldGateWhenDateActualMoves(shop_, "COMMONSPR", IdSection, {{"DATEACTUAL", date}});
        Statement update(conn, "UPDATE CommonSpr SET DateActual = :DateActual WHERE Id = :IdSection");
        update.bind("DateActual", date).bind("IdSection", db::Value(IdSection)).q.ExecSQL();
        tx.commit();
    } catch (const TStateRefused&) {
        // Said by the closing once its work is given back.
        throw;
    } catch (const std::exception&) {
        // The message is shown here, and the exception is passed on so that a surrounding closing
        // or reopening fails as well and does not go through without its date.
        ShowError("Ошибка при попытке установить дату актуальности на секцию");
        throw;
    }
    // Cached dates would otherwise still give the old value, for instance to the date comparison
    // in CopyRevision. It is reached only after the write succeeded.
    ShopDocOf(shop_).ClearDateActualCache();
}

void TShopRevision::ShowCommissions() {
    // Freed on every way out, which hides it.
    const std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Открытие данных");
    // Leaving the section dialog without a choice ends the command.
    if (!AskSection(shop_, 0)) return;
    wait->ShowMessage("Открытие данных");
    // The choice is read only after AskSection has returned true, as it is the result of that
    // dialog.
    const TAskSectionChoice& c = AskSectionChoice();
    ShowRevKomSet(shop_, c.IdSection);
}

// The section chosen in the dialog, together with the rights code and the type of operation,
// decides what the register shows; without a choice no register is opened.
void TShopRevision::ShowRevisionList(int IdTypeOper, int IdRightsCode) {
    if (!AskSection(shop_, IdTypeOper)) return;
    OpenRevisionRegister(shop_, IdRightsCode, IdTypeOper, AskSectionChoice());
}

// Writes the description of the tare reference, one card for the table and one for each of its
// fields, unless it is there already.
void TShopRevision::CheckTaresTable() {
    try {
        TqxSqlConnection& conn = ConnectionByName(shop_.DatabaseName());
        Statement described(conn, "SELECT COUNT(*) AS Cnt FROM DEFINESPRINANYTABLE T, DEFINESPRFIELDS F\n"
                                  "WHERE T.TABLENAME = 'REVISION_TARES' AND F.IdTypeSpr = T.Id AND "
                                  "F.FieldName = 'WEIGHTNETTO'");
        described.q.open();
        // The description of the net weight field serves as the mark that the reference is
        // complete, so a description lacking that field is written anew.
        if (described.q["CNT"].asInteger() > 0) return;
        described.q.close();
    } catch (const std::exception& e) {
        // The reference is described anew below; the look-up only spares it.
        LogSwallowedError(std::string("the description of the tares: ") + e.what());
    }
    // The table itself and all its columns come with the program's schema;
    // only the description is written here.
    TShopAnyTableSprInfo info(shop_.DatabaseName(), &shop_.idGenerator());
    info.Clear();
    info.Name = "Справочник. Тара для проведения ревизий";
    info.SetTableName("REVISION_TARES");
    info.SetFieldCode("CODE");
    info.SetFieldName("NAME");
    info.IdSettingGroup = info.GetSettingGroupId("Ревизии");
    // On a card being edited the net weight is the gross weight less the
    // empty tare, and the density the net weight over the volume.
    const std::vector<std::string> script = {"begin",
                                             "  if (not Form.IsView) then",
                                             "    begin",
                                             "      if ((WEIGHTBRUTTO.Value > 0) and (WEIGHT.VALUE > 0)) then",
                                             "       WEIGHTNETTO.Value  := WEIGHTBRUTTO.Value - WEIGHT.VALUE;",
                                             "      if ((VOLUME.Value > 0) and (WEIGHTNETTO.Value > 0)) then",
                                             "       DENSITY.Value  := WEIGHTNETTO.Value/VOLUME.Value;",
                                             "    end;",
                                             "end"};
    // The same script runs on a change of focus and on saving, so the figures are also right when
    // the last value entered is followed directly by saving. Gross 1.5 and tare 0.5 give a net
    // weight of 1.0, and with a volume of 1.25 a density of 0.8. A missing or zero operand leaves
    // the result as it was.
    info.OnChangeFocusScript = script;
    info.OnWriteDataScript = script;
    const int id = info.WriteTable();
    // The fields are attached to the table by this id, so without a valid one none are written.
    if (id <= 0) return;
    struct TareField {
        const char* Name;
        int Type;
        const char* Length;
        int Width;
        const char* Caption;
        const char* Hint;
    };
    const TareField fields[] = {
        {"CODE", 0, "20", 150, "Штрихкод", ""},
        {"NAME", 0, "100", 350, "Наименование", ""},
        {"WEIGHT", 3, "10.4", 0, "Вес пустой тары (кг.)", ""},
        {"WEIGHTBRUTTO", 3, "10.4", 0, "Полный вес (кг.)", ""},
        {"WEIGHTNETTO", 3, "10.4", 0, "Вес содержимого (кг.)", ""},
        {"VOLUME", 3, "10.4", 0, "Объем содержимого (л.)", ""},
        {"DENSITY", 3, "10.5", 0, "Плотность", "Плотность отношение веса к объему"},
    };
    // The order of the list above becomes the order number of the fields, from 1 for the barcode
    // to 7 for the density.
    int nomer = 0;
    for (const TareField& f : fields) {
        // The same object is used for every card, so it is emptied to keep the previous field's
        // values out of the next one. The table name and the owner's id therefore have to be set
        // again each time.
        info.Clear();
        info.SetTableName("ANYTABLE");
        info.SetIdTypeSpr(id);
        info.Nomer = ++nomer;
        info.SetFieldName(f.Name);
        info.FieldType = f.Type;
        info.FieldLength = f.Length;
        info.FieldNote = f.Caption;
        info.FieldHint = f.Hint;
        info.ShowInReestr = 1;
        info.WidthInReestr = f.Width;
        info.WriteField();
    }
}

void TShopRevision::CheckCalcProductColumn() {
    // The schema has the column; an older database that lost it gets it back.
    try {
        TqxSqlConnection& conn = ConnectionByName(shop_.DatabaseName());
        // An empty catalogue says nothing about the column, so the table is altered only if its
        // columns could be listed and the wanted one is not among them.
        if (!CatalogueFields(conn, "REVISION_R").empty()) {
            for (const TCatalogueField& f : CatalogueFields(conn, "REVISION_R"))
                if (f.Name == "DOCALCPRODUCT") return;
            shop_.ExecSQL("ALTER TABLE Revision_R add DOCALCPRODUCT N_Integer");
        }
    } catch (const std::exception& e) {
        // A failure is logged and not passed on, so ReadSettings continues with the remaining
        // settings.
        LogSwallowedError(std::string("the column of prepared items: ") + e.what());
    }
}
