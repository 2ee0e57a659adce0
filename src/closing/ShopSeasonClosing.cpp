#include "closing/ShopSeasonClosing.h"

#include "closing/SeasonClosingSchema.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/DeadLockMessage.h"
#include "core/data/IdList.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StatementRetry.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "costing/ShopCalcSum0.h"
#include "documents/ShopDoc.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "users/User.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

const char* const kTypeOperRestSpec =
    "TableName=Type_oper;FieldId=Id;FieldCode=Code;FieldName=Name;OrderBy=Code;FilterText=Status>=0 and Has_row=0";
const char* const kTypeOperBatchSpec =
    "TableName=Type_oper;FieldId=Id;FieldName=Code;FieldName=Name;OrderBy=Code;FilterText=Status>=0 AND has_row=1";
const char* const kMovesSpec = "TableName=Moves;FieldId=Id;FieldName=Name;OrderBy=Name;FilterText=Status>=0";

std::string dateText(TDateTime D) { return FormatDateTime("dd.mm.yyyy", D); }

// The period start as the database has it now (none: not set).
std::optional<TDateTime> storedMinDate(TShop& Shop) {
    const TSelectedRows r = SelectRows(Shop.DatabaseName(), "SELECT MinDate FROM Setting");
    if (r.Empty() || r.First("MinDate").isNull()) return std::nullopt;
    return r.First("MinDate").asDateTime();
}

std::string joinLines(const std::vector<std::string>& Lines) {
    std::string out;
    for (size_t i = 0; i < Lines.size(); ++i) out += (i ? "\r\n" : "") + Lines[i];
    return out;
}

std::vector<std::string> upperLines(std::vector<std::string> Lines) {
    for (std::string& l : Lines) l = UpperCaseRus(l);
    return Lines;
}

// The columns of a table as the catalogue has them, upper case.
std::set<std::string> columnsOf(TShop& Shop, std::string_view Table) {
    std::set<std::string> out;
    for (const TCatalogueField& f : CatalogueFields(Shop.Connection(), Table)) out.insert(UpperCaseRus(Trim(f.Name)));
    return out;
}


// One step of the run as the table of steps gives it.
enum class StepKind {
    // A check or a computation: its failure is a line of the report (and
    // stops a real run).
    Compute,
    // A writing step of a real run: its failure stops the run with its text.
    Write,
};

struct StepRow {
    int Number;
    const char* Caption;
    StepKind Kind;
    int Repaint;
};

const StepRow kSteps[] = {
    {1, "Проверка возможности закрытия периода", StepKind::Compute, 0},
    {2, "Расчет остатков ТМЦ", StepKind::Compute, 0},
    {3, "Расчет остатков партий ТМЦ", StepKind::Compute, 0},
    {4, "Расчет остатков ТМЦ по ФИФО ", StepKind::Compute, 0},
    {5, "Расчет остатков по объектам учета/ аналитике", StepKind::Compute, 100},
    {6, "Расчет остатков по объектам учета типа <Поставщик>", StepKind::Compute, 100},
    {7, "Расчет остатков по объектам учета типа <Покупатель>", StepKind::Compute, 100},
    {8, "Расчет остатков по объектам учета типа <Поставщик, Покупатель> (внутренние перемещения)",
     StepKind::Compute, 100},
    {9, "Запись документов в архив", StepKind::Write, 0},
    {10, "Очистка списка удаленных документов", StepKind::Write, 0},
    {11, "Удаление документов прошлого периода из БД", StepKind::Write, 0},
    {12, "Запись остатков ТМЦ", StepKind::Write, 0},
    {13, "Запись бух. справок по себестоимости", StepKind::Write, 0},
    {14, "Запись остатков по объектам учета/ аналитике", StepKind::Write, 0},
    {15, "Запись остатков по контрагентам типа <Поставщик>", StepKind::Write, 100},
    {16, "Запись остатков по контрагентам типа <Покупатель>", StepKind::Write, 100},
    {17, "Обработка таблицы расчета себестоимости по ФИФО", StepKind::Write, 1000},
    {18, "Обработка таблицы расчета себестоимости по средним ценам", StepKind::Write, 0},
    {19, "Обработка таблицы привязки платежей", StepKind::Write, 1000},
    {20, "Восстановление сумм оплачено в документе", StepKind::Write, 1000},
    {21, "Проверка количества отгружено в БД себестоимости", StepKind::Write, 0},
    {22, "Обработка истории изменения документов", StepKind::Write, 0},
    {23, "Обновление даты начала периода", StepKind::Write, 0},
};

// The lines of a report for a step whose computation a test run leaves out.
const char* const kNotDone[] = {"Расчет остатков ТМЦ. Не производился", "Расчет остатков партий ТМЦ. Не производился",
                                "Расчет остатков ТМЦ по ФИФО. Не производился"};

// The workstation as the claims of ProcessesList name it.
std::string machineOf(const TShop& Shop) { return Shop.User ? Shop.User->ComputerName : Shop.ComputerName; }

bool batchStock(TShop& Shop) { return Shop.Service<TShopKartByBatch>().UseKartByBatch; }

} // namespace

// ---------------------------------------------------------------------------
// Works, the end of the program and the closing under way

std::map<int, TSeasonClosingStepWork>& SeasonClosingStepWorks() {
    static std::map<int, TSeasonClosingStepWork> works;
    return works;
}

std::vector<int> SeasonClosingMissingWorks(bool UseKartByBatch, bool DoWriteDocsToArchve) {
    std::vector<int> missing;
    for (const StepRow& s : kSteps) {
        if (s.Number == 1 || s.Number == 23) continue;
        if (s.Number == 3 && !UseKartByBatch) continue;
        if (s.Number == 9 && !DoWriteDocsToArchve) continue;
        // The two repairs of the diagnostics run when the program has them;
        // the closing's own tables are consistent without them.
        if (s.Number == 20 || s.Number == 21) continue;
        if (!SeasonClosingStepWorks().count(s.Number)) missing.push_back(s.Number);
    }
    return missing;
}

std::function<void()>& SeasonClosingEndProgram() {
    static std::function<void()> end = [] { qx::ui::app().terminate(); };
    return end;
}

namespace {

// Whether the closing's row is held by a living run. The claim is the lock
// of a transaction of the run's attachment: a workstation that died in the
// middle of a run (its process killed, its connection cut) left the row
// behind without the lock. Such a row is taken away here, and the run's
// record gets its end, with a line in the log.
bool claimHeldOnce(TShop& Shop, const std::string& Computer, TDateTime ClaimBegin, bool& Known);

bool claimHeld(TShop& Shop, const std::string& Computer, TDateTime ClaimBegin) {
    // A process that died a moment ago may still be taken for a living one
    // by the first wait: asked twice.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool known = true;
        if (!claimHeldOnce(Shop, Computer, ClaimBegin, known)) return false;
        if (!known) return true;
    }
    return true;
}

bool claimHeldOnce(TShop& Shop, const std::string& Computer, TDateTime ClaimBegin, bool& Known) {
    Known = true;
    TqxSqlConnection& conn = Shop.Connection();
    try {
        // The lock is waited for a moment: the engine finds out that the
        // holder's process is gone only while somebody waits for its lock
        // (a request that does not wait is refused at once, dead holder or
        // not), and then lets every lock of that process go.
        qx::db::TransactionOptions options;
        options.wait = true;
        options.lockTimeoutSeconds = 1;
        qx::db::Attachment& att = conn.Attachment();
        qx::db::Transaction tx(att, options);
        qx::db::Statement lock(att, "SELECT Id FROM ProcessesList WHERE Id = :Id WITH LOCK");
        lock.set("Id", kSeasonClosingProcess);
        // Fetched, so that the engine tries the lock.
        {
            qx::db::Cursor c = lock.open(tx);
            if (!c.next()) return false;
        }
        qx::db::Statement del(att, "DELETE FROM ProcessesList WHERE Id = :Id");
        del.set("Id", kSeasonClosingProcess);
        del.execute(tx);
        qx::db::Statement end(att,
                              "UPDATE Arc_SeasonList SET DateEnd = :DateEnd, ErrorText = :ErrorText WHERE DateEnd IS NULL "
                              "AND IsError = 1 AND ComputerName = :ComputerName AND DateBegin >= :ClaimBegin");
        const std::string text = "Закрытие периода прервано: компьютер " + Computer + " завершил работу, не закончив его";
        end.set("DateEnd", qx::db::Value(TDateTime::now()));
        end.set("ErrorText", qx::db::Value(text));
        end.set("ComputerName", qx::db::Value(Computer));
        end.set("ClaimBegin", qx::db::Value(ClaimBegin));
        end.execute(tx);
        tx.commit();
        Shop.WriteErrorLog(text + " (начало " + DateTimeToStrOrEmpty(ClaimBegin) + "); его отметка снята");
        return false;
    } catch (const std::exception& e) {
        // A holder that keeps its lock the moment waited lives.
        if (IsLockWaitOver(e)) return true;
        // Not known to be dead: taken for a living run.
        Known = false;
        Shop.WriteErrorLog(std::string("Закрытие периода: отметка не проверена: ") + e.what());
        return true;
    }
}

} // namespace

namespace {

// The claim of the closing's row as the database has it, held or not.
struct ClaimRow {
    TDateTime NewSeasonDate, ClaimBegin;
    std::string ComputerName;
};

std::optional<ClaimRow> claimRow(TShop& Shop) {
    if (Shop.HoldsProcess(kSeasonClosingProcess)) return std::nullopt;
    // The run's row is written after its claim of the closing's row, by the
    // same workstation, and gets its end when the run ends; a test run never
    // holds the claim while its row is written.
    const TSelectedRows rows = SelectRows(
        Shop.DatabaseName(),
        "SELECT a.NewSeasonDate, a.ComputerName, p.DateBegin FROM ProcessesList p JOIN Arc_SeasonList a ON "
        "a.ComputerName = p.ComputerName AND a.DateEnd IS NULL WHERE p.Id = :Id ORDER BY a.Id DESC",
        {{"Id", qx::db::Value(kSeasonClosingProcess)}});
    if (rows.Empty()) return std::nullopt;
    return ClaimRow{rows.Rows[0][0].asDateTime().datePart(),
                    rows.Rows[0][2].isNull() ? TDateTime() : rows.Rows[0][2].asDateTime(),
                    Trim(rows.Rows[0][1].asString())};
}

} // namespace

TSeasonClosingInProgress SeasonClosingInProgress(TShop& Shop) {
    TSeasonClosingInProgress out;
    const std::optional<ClaimRow> c = claimRow(Shop);
    if (!c || !claimHeld(Shop, c->ComputerName, c->ClaimBegin)) return out;
    out.Running = true;
    out.NewSeasonDate = c->NewSeasonDate;
    out.ComputerName = c->ComputerName;
    return out;
}

void RefuseChangeWhileClosing(TShop& Shop, TDateTime DateDoc) {
    if (DateDoc.isEmptyDate()) return;
    // The days a claim names first: whether its holder lives is asked (which
    // takes a moment) only for a document of those days.
    const std::optional<ClaimRow> c = claimRow(Shop);
    if (!c || DateDoc.datePart() >= c->NewSeasonDate || !claimHeld(Shop, c->ComputerName, c->ClaimBegin)) return;
    throw std::runtime_error("Идет закрытие периода на дату " + dateText(c->NewSeasonDate) + " (компьютер " +
                             c->ComputerName + "): документы ранее этой даты изменять нельзя");
}

namespace {

constexpr const char* kGateBusy =
    "Документы изменяются одновременно на многих рабочих станциях. Повторите попытку позже";

// One slot of the closing's gate taken in the change's own transaction (the
// connection's global one, which its writes join) and held until it ends;
// false when every slot is taken. A change of a document reads the state of
// the period only after it holds a slot, and a real run takes every slot
// after its claim is committed and before it holds the documents of its
// days: a change that read the period open before the claim therefore
// still holds its slot, and the run waits for it to end (its document is
// then in the run's balances); a change that takes a slot later reads the
// claim. The slots keep the changes apart from the run, not from each
// other: a slot another change holds is passed over for the next one.
bool takeGateSlot(TShop& Shop) {
    TqxSqlConnection& conn = Shop.Connection();
    if (!conn.IsGlobalTransaction || !conn.InTransaction(conn.GlobalTransDesc.TransactionID))
        throw std::logic_error("Состояние периода читается вне транзакции, которая изменяет документ");
    qx::db::Transaction& tx = conn.Transaction(conn.GlobalTransDesc.TransactionID);
    // Each attachment starts at a slot of its own, so that the documents of
    // one transaction meet the slot it holds already.
    qx::db::Statement lock(tx.attachment(),
                           "SELECT Slot FROM SeasonClosingGate WHERE Slot = MOD(CURRENT_CONNECTION + :Step, " +
                               std::to_string(kSeasonClosingGateSlots) + ") WITH LOCK");
    for (int step = 0; step < kSeasonClosingGateSlots; ++step) {
        lock.set("Step", qx::db::Value(step));
        try {
            // A conflict undoes the statement alone; the change goes on.
            if (lock.selectSingleton(tx)) return true;
        } catch (const std::exception& e) {
            if (!IsLockConflict(e)) throw;
        }
    }
    return false;
}

} // namespace

void RefuseChangeOfClosedDays(TShop& Shop, TDateTime DateDoc) {
    if (DateDoc.isEmptyDate()) return;
    // Every slot taken: a real run holds the gate (its claim names the days
    // it closes, which RefuseChangeWhileClosing refuses; later days go on),
    // or as many changes as there are slots run at once, one of which ends
    // soon.
    // A claim's row is enough here: a closing whose workstation died holds
    // no slot (and whether it lives is asked below only for its days).
    bool held = false;
    for (int attempt = 1; !(held = takeGateSlot(Shop)) && attempt < kStatementConflictAttempts; ++attempt) {
        if (claimRow(Shop)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    }
    RefuseChangeWhileClosing(Shop, DateDoc);
    if (!held && !claimRow(Shop)) throw std::runtime_error(kGateBusy);
    // The period start as the database has it now: a closing that ended
    // while this change ran has moved it.
    const std::optional<TDateTime> stored = storedMinDate(Shop);
    if (!stored) return;
    const TDateTime start = stored->datePart();
    if (DateDoc.datePart() < start && start > Shop.MinDate.datePart())
        throw std::runtime_error("Период закрыт на дату " + dateText(start) +
                                 " на другой рабочей станции: документы ранее этой даты изменять нельзя");
}

// ---------------------------------------------------------------------------
// The object

TShopSeasonClosing::TShopSeasonClosing(TShop& Shop) : shop_(Shop), progress_(std::make_unique<TProgressForm>()) {}

TShopSeasonClosing::~TShopSeasonClosing() { progress_->Close(); }

std::string TShopSeasonClosing::ErrorListText() const { return joinLines(ErrorList); }

int TShopSeasonClosing::MovesOf(std::string_view Name) const {
    for (const auto& [name, id] : MovesByObject)
        if (name == Name) return id;
    return 0;
}

void TShopSeasonClosing::progressLine(const std::string& Line) {
    std::vector<std::string> lines = progress_->Lines();
    lines.push_back(Line);
    progress_->SetLines(lines);
    progress_->UpdateText();
    if (OnProgressLine) OnProgressLine(Line);
}

// ---------------------------------------------------------------------------
// Settings

TSeasonClosingSettings ReadSeasonClosingSettings(TcsCommonSetting& s) {
    TSeasonClosingSettings r;
    const char* sec = kSeasonClosingSection;
    r.IdTypeOperRest = s.ReadTableValue(sec, "IdTypeOperRest", kTypeOperRestSpec, 0,
                                        "Объект учета <Остаток на начало периода>");
    r.LetStatus0DocInArc = s.ReadBool(sec, "LetStatus0DocInArc", false,
                                      "Разрешено закрывать период при наличии документов-черновиков");
    r.UseProcedureForDelete = s.ReadBool(sec, "UseProcedureForDelete", true,
                                         "Для удаления даных исаользовать процедуру SEASONCLOSEDELETEDOC");
    r.SaveCalcSum0 = s.ReadBool(sec, "SaveCalcSum0", false, "Сохранять таблицу расчета себестоимости");
    r.DateEndCalcSum0 = s.ReadDate(sec, "DateEndCalcSum0", TDateTime::today(),
                                   "Дата, до которой сохраняется таблица расчета себестоимости");
    r.DoWriteDocsToArchve = s.ReadBool(sec, "DoWriteDocsToArchve", true, "Записывать документы в архив");
    s.ReadTableSet(sec, "ListTypeOperBatch", r.ListTypeOperBatch, kTypeOperBatchSpec, "",
                   "Объекты учета ТМЦ, по которым рассчитывается остаток по партиям");
    s.ReadTableSet(sec, "ListIdMovesRest", r.ListIdMovesRest, kMovesSpec, "",
                   "Виды движения <Остаток на начало периода>");
    s.ReadTableSet(sec, "ListIdMovesSeb", r.ListIdMovesSeb, kMovesSpec, "",
                   "Виды движения <Бух.справки по себестоимости>");
    auto memo = [&](const char* key, const char* caption) {
        std::vector<std::string> lines;
        s.ReadMemo(sec, key, lines, caption);
        return upperLines(lines);
    };
    r.SumFieldsByKontragent1 = memo("SumFieldsByKontragent1", "Поля для суммирования по сальдо поставщиков");
    r.SumFieldsByKontragent2 = memo("SumFieldsByKontragent2", "Поля для суммирования по сальдо покупателей");
    r.FieldListByKontragent1 =
        memo("FieldListByKontragent1", "Поля, значения которых нужно сохранить по сальдо поставщиков");
    r.FieldListByKontragent2 =
        memo("FieldListByKontragent2", "Поля, значения которых нужно сохранить по сальдо покупателей");
    r.AdditionSebFields = memo("AdditionSebFields", "Список дополнительных полей для расчета остатков по себестоимости");
    return r;
}

void TShopSeasonClosing::ReadSetting() {
    if (!shop_.csCommonSetting) throw std::runtime_error("Общие настройки не прочитаны");
    TcsCommonSetting& s = *shop_.csCommonSetting;
    const TSeasonClosingSettings r = ReadSeasonClosingSettings(s);
    IdTypeOperRest = r.IdTypeOperRest;
    LetStatus0DocInArc = r.LetStatus0DocInArc;
    UseProcedureForDelete = r.UseProcedureForDelete;
    SaveCalcSum0 = r.SaveCalcSum0;
    DateEndCalcSum0 = r.DateEndCalcSum0;
    DoWriteDocsToArchve = r.DoWriteDocsToArchve;
    ListTypeOperBatch = r.ListTypeOperBatch;
    ListIdMovesRest = r.ListIdMovesRest;
    ListIdMovesSeb = r.ListIdMovesSeb;
    SumFieldsByKontragent1 = r.SumFieldsByKontragent1;
    SumFieldsByKontragent2 = r.SumFieldsByKontragent2;
    FieldListByKontragent1 = r.FieldListByKontragent1;
    FieldListByKontragent2 = r.FieldListByKontragent2;
    AdditionSebFields = r.AdditionSebFields;

    if (UseProcedureForDelete &&
        SelectOneValue(shop_.DatabaseName(),
                       "select count(*) from rdb$procedures where rdb$procedure_name = 'SEASONCLOSEDELETEDOC'")
                .asInt64() == 0) {
        ShowError("ОПС указано, что для закрытия периода требуется процедура SEASONCLOSEDELETEDOC, но эта процедура отсутствует в базе");
        UseProcedureForDelete = false;
    }

    TShopCalcSum0 calc;
    calc.ReadSettings(s);
    FieldSummaSebIn = calc.FieldSummaSebIn;
    FieldSummaSebOut = calc.FieldSummaSebOut;
    List_FIELDCENA = calc.List_FIELDCENA;

    // What the window shows: each item of a field list followed by ",".
    auto listText = [](const std::vector<std::string>& items) {
        std::string t;
        for (const std::string& i : items)
            if (!Trim(i).empty()) t += Trim(i) + ",";
        return t;
    };
    Entries.IdTypeOperRest = IdTypeOperRest;
    Entries.LetStatus0DocInArc = LetStatus0DocInArc;
    Entries.DoWriteDocsToArchve = DoWriteDocsToArchve;
    Entries.SaveCalcSum0 = SaveCalcSum0;
    Entries.DateEndCalcSum0 = DateEndCalcSum0;
    Entries.ListIdMovesRest = ListIdMovesRest;
    Entries.ListIdMovesSeb = ListIdMovesSeb;
    Entries.ListTypeOperBatch = ListTypeOperBatch;
    Entries.SumFieldsByKontragent1 = listText(SumFieldsByKontragent1);
    Entries.SumFieldsByKontragent2 = listText(SumFieldsByKontragent2);
    Entries.FieldListByKontragent1 = listText(FieldListByKontragent1);
    Entries.FieldListByKontragent2 = listText(FieldListByKontragent2);
    Entries.AdditionSebFields = joinLines(AdditionSebFields);
    if (Entries.NewDate.isEmptyDate()) Entries.NewDate = shop_.MinDate;
}

bool TShopSeasonClosing::TakeSettingsFromWindow() {
    bool ok = true;
    const TSeasonClosingEntries& e = Entries;
    IdTypeOperRest = e.IdTypeOperRest;
    LetStatus0DocInArc = e.LetStatus0DocInArc;
    DoWriteDocsToArchve = e.DoWriteDocsToArchve;
    SaveCalcSum0 = e.SaveCalcSum0;
    DateEndCalcSum0 = e.DateEndCalcSum0;
    ListTypeOperBatch = e.ListTypeOperBatch;

    auto typeOperName = [&](int Id) {
        return Trim(SelectOneValue(shop_.DatabaseName(), "SELECT Name FROM Type_oper WHERE Id = :Id",
                                   {{"Id", qx::db::Value(Id)}})
                        .asString());
    };
    auto kinds = [&](const std::string& List) {
        TSqlCondition in = SQLWhereFromCommaString(List, "Moves.Id");
        if (in.Empty()) in.Text = "Id = 0";
        return SelectRows(shop_.DatabaseName(),
                          "SELECT Moves.Id, Moves.IdTypeSection, Moves.TypeMove FROM Moves\nWHERE Moves.Status >= 0 AND " +
                              in.Text,
                          in.Params);
    };
    MovesByObject.clear();
    ListIdMovesRest = e.ListIdMovesRest;
    for (const auto& row : kinds(ListIdMovesRest).Rows) {
        const std::string type = Trim(row[2].asString());
        const int object = qx::db::intOf(row[1]);
        std::string name;
        if (type == "+") name = std::to_string(object);
        else if (type == "-") name = "RED_" + std::to_string(object);
        else continue;
        if (MovesOf(name) == 0 && std::none_of(MovesByObject.begin(), MovesByObject.end(),
                                               [&](const auto& p) { return p.first == name; })) {
            MovesByObject.emplace_back(name, qx::db::intOf(row[0]));
        } else {
            ok = false;
            ErrorList.push_back("Для объекта учета ТМЦ <" + typeOperName(object) + "> заданы лишние виды движения");
        }
    }
    ListIdMovesSeb = e.ListIdMovesSeb;
    for (const auto& row : kinds(ListIdMovesSeb).Rows) {
        const int object = qx::db::intOf(row[1]);
        const std::string name = "SEB0_" + std::to_string(object);
        if (std::none_of(MovesByObject.begin(), MovesByObject.end(), [&](const auto& p) { return p.first == name; })) {
            MovesByObject.emplace_back(name, qx::db::intOf(row[0]));
        } else {
            ok = false;
            ErrorList.push_back("Для объекта учета ТМЦ <" + typeOperName(object) + "> " +
                                "заданы лишние виды движения для формирования бухгалтерских справок по себестоимости");
        }
    }

    SumFieldsByKontragent1 = SeasonClosingSumFields(e.SumFieldsByKontragent1);
    SumFieldsByKontragent2 = SeasonClosingSumFields(e.SumFieldsByKontragent2);
    FieldListByKontragent1 = SeasonClosingKeptFields(e.FieldListByKontragent1);
    FieldListByKontragent2 = SeasonClosingKeptFields(e.FieldListByKontragent2);
    // The entries become parts of the balance statements: whatever is not
    // a column or arithmetic stops the closing here.
    const std::set<std::string> mainColumns = columnsOf(shop_, "MAIN"), docColumns = columnsOf(shop_, "DOC");
    auto checkSums = [&](const std::vector<std::string>& List, const char* Caption) {
        for (const std::string& entry : List)
            if (const std::string why = SeasonClosingSumFieldFault(entry, mainColumns, docColumns); !why.empty()) {
                ok = false;
                ErrorList.push_back(std::string(Caption) + ": " + entry + ": " + why);
            }
    };
    auto checkKept = [&](const std::vector<std::string>& List, const char* Caption) {
        for (const std::string& field : List)
            if (const std::string why = SeasonClosingKeptFieldFault(field, mainColumns); !why.empty()) {
                ok = false;
                ErrorList.push_back(std::string(Caption) + ": " + why);
            }
    };
    checkSums(SumFieldsByKontragent1, "Поля для суммирования по сальдо поставщиков");
    checkSums(SumFieldsByKontragent2, "Поля для суммирования по сальдо покупателей");
    checkKept(FieldListByKontragent1, "Поля, значения которых нужно сохранить по сальдо поставщиков");
    checkKept(FieldListByKontragent2, "Поля, значения которых нужно сохранить по сальдо покупателей");

    AdditionSebFields = upperLines(SettingTextLines(e.AdditionSebFields));
    SeasonClosingSebPairs(AdditionSebFields, SebFieldsIn, SebFieldsOut);

    BatchSebFieldsIn.clear();
    BatchSebFieldsOut.clear();
    const TShopKartByBatch& batches = shop_.Service<TShopKartByBatch>();
    if (batches.UseKartByBatch && batches.KartByBatchScheme == 1) {
        const std::set<std::string> batchColumns = columnsOf(shop_, "DOCBYBATCH");
        auto both = [&](const std::string& In, const std::string& Out) {
            if (batchColumns.count(UpperCaseRus(In)) && batchColumns.count(UpperCaseRus(Out))) {
                BatchSebFieldsIn.push_back(In);
                BatchSebFieldsOut.push_back(Out);
            }
        };
        both(FieldSummaSebIn, FieldSummaSebOut);
        for (size_t i = 0; i < SebFieldsIn.size(); ++i) both(SebFieldsIn[i], SebFieldsOut[i]);
    }
    return ok;
}

void TShopSeasonClosing::WriteSettings() {
    const std::string sql =
        "UPDATE CommonSetting SET VarValue = :VarValue, VarInfo = :VarInfo, VarText = :VarText\n"
        "WHERE Section = :Section AND VarName = :VarName";
    auto write = [&](const std::string& Key, const std::string& Value, const std::string& Info, const std::string& Text) {
        ExecStatement(shop_.DatabaseName(), sql,
                      {{"VarValue", qx::db::Value(Value)},
                       {"VarInfo", qx::db::Value(Info)},
                       {"VarText", qx::db::Value(Text)},
                       {"Section", qx::db::Value(std::string(kSeasonClosingSection))},
                       {"VarName", qx::db::Value(UpperCaseRus(Key))}});
    };
    auto memo = [&](const char* Key, const std::vector<std::string>& Lines) {
        std::string text;
        if (Lines.size() == 1) text = Lines[0];
        else if (Lines.size() > 1) text = Lines[0] + "...";
        write(Key, "", joinLines(Lines), text);
    };
    memo("ADDITIONSEBFIELDS", AdditionSebFields);
    memo("SUMFIELDSBYKONTRAGENT1", SumFieldsByKontragent1);
    memo("SUMFIELDSBYKONTRAGENT2", SumFieldsByKontragent2);
    memo("FIELDLISTBYKONTRAGENT1", FieldListByKontragent1);
    memo("FIELDLISTBYKONTRAGENT2", FieldListByKontragent2);

    const std::string restName =
        IdTypeOperRest > 0 ? Trim(SelectOneValue(shop_.DatabaseName(), "SELECT Name FROM Type_oper WHERE Id = :Id",
                                                 {{"Id", qx::db::Value(IdTypeOperRest)}})
                                      .asString())
                           : std::string();
    write("IDTYPEOPERREST", std::to_string(IdTypeOperRest),
          joinLines({"TABLENAME=TYPE_OPER", "FIELDID=ID", "FIELDCODE=CODE", "FIELDNAME=NAME", "ORDERBY=CODE",
                     "FILTERTEXT=STATUS>=0 AND HAS_ROW=0"}),
          restName);
    auto current = [](const std::string& Name) { return StrLeft(Name, 40) + "..."; };
    const std::string movesInfo =
        joinLines({"TABLENAME=MOVES", "FIELDID=ID", "FIELDNAME=NAME", "ORDERBY=NAME", "FILTERTEXT=STATUS>=0"});
    write("LISTIDMOVESREST", ListIdMovesRest, movesInfo, current(Entries.MovesRestCurrentName));
    write("LISTIDMOVESSEB", ListIdMovesSeb, movesInfo, current(Entries.MovesSebCurrentName));
    write("LISTTYPEOPERBATCH", ListTypeOperBatch,
          joinLines({"TABLENAME=TYPE_OPER", "FIELDID=ID", "FIELDNAME=NAME", "FIELDNAME=CODE", "ORDERBY=CODE",
                     "FILTERTEXT=STATUS>=0 AND HAS_ROW=1"}),
          current(Entries.TypeOperBatchCurrentName));
    write("DOWRITEDOCSTOARCHVE", SettingBoolText(DoWriteDocsToArchve), "", "");
    write("LETSTATUS0DOCINARC", SettingBoolText(LetStatus0DocInArc), "", "");
    write("SAVECALCSUM0", SettingBoolText(SaveCalcSum0), "", "");
    write("DATEENDCALCSUM0", dateText(DateEndCalcSum0), "", "");
    // The next reading sees the written values.
    if (shop_.csCommonSetting && shop_.csCommonSetting->CacheLoaded) shop_.csCommonSetting->LoadCache();
}

// ---------------------------------------------------------------------------
// Checks

std::string TShopSeasonClosing::docCaption(int IdDoc) {
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT * FROM Main WHERE Id = :Id");
    q.ParamByName("Id") = qx::db::Value(IdDoc);
    q.open();
    std::string text;
    if (!q.eof()) TShopDoc::GetDocCaption(q, text);
    q.close();
    return text;
}

bool TShopSeasonClosing::CheckActualOrders() {
    progressLine("Проверка наличия актуальных заказов");
    const TSelectedRows rows = SelectRows(
        shop_.DatabaseName(),
        "SELECT Main.* FROM Main LEFT OUTER JOIN Moves ON Moves.Id = Main.IdMoves \n"
        "WHERE Main.IsInvoice = 1 AND Main.Status+0 > 0 AND Moves.TypeMove = :TypeMove AND Moves.DORESERVEININVOICE = 1 "
        "AND\nMain.KolInvoice <> Main.KolInvoiceOut + Main.KolNoActual AND\nMain.DateDoc < :Dat",
        {{"TypeMove", qx::db::Value(std::string("-"))}, {"Dat", qx::db::Value(NewSeasonDate)}});
    progress_->SetMaxValue(static_cast<int>(rows.Rows.size()));
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        progress_->SetPosition(static_cast<int>(i + 1));
        auto num = [&](const char* name) {
            const qx::db::Value& v = rows.Field(i, name);
            return v.isNull() ? 0.0 : v.asDouble();
        };
        if (RoundToDigits(3, num("KolInvoice") - num("KolInvoiceOut") - num("KolNoActual")) != 0) return true;
    }
    return false;
}

bool TShopSeasonClosing::CheckDraftDocs() {
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT * FROM Main \nWHERE Main.DateDoc < :Dat AND NOT (Main.Status+0 > 0) ORDER BY Main.DateDoc, Main.Id");
    q.ParamByName("Dat") = qx::db::Value(NewSeasonDate);
    q.open();
    bool found = false;
    for (; !q.eof(); q.next()) {
        found = true;
        if (!IsCheckOnly) break;
        std::string caption;
        TShopDoc::GetDocCaption(q, caption);
        ErrorList.push_back(caption + ": " + "Документ в статусе <Черновик>");
    }
    q.close();
    return found;
}

bool TShopSeasonClosing::CheckOldEntries() {
    progressLine("Проверка наличия проводок ");
    // A program without the bookkeeping has no entries.
    if (CatalogueFields(shop_.Connection(), "BUHOPER").empty()) return false;
    return SelectOneValue(shop_.DatabaseName(),
                          "SELECT Count(*) AS cnt FROM BuhOper WHERE BuhOper.DateDoc < :Dat AND BuhOper.IdMain > 0",
                          {{"Dat", qx::db::Value(NewSeasonDate)}})
               .asInt64() > 0;
}

bool TShopSeasonClosing::CheckWrongAnalytics() {
    progress_->SetPosition(0);
    progress_->SetMaxValue(0);
    progressLine("Проверка наличия документов с неправильной аналитикой");
    bool ok = true;
    for (int side = 1; side <= 2; ++side) {
        const std::string n = std::to_string(side);
        const std::string sql = "SELECT Main.* FROM Main\n  LEFT OUTER JOIN Type_oper ON type_oper.id = main.idType" + n +
                                "\n  LEFT OUTER JOIN CommonSpr ON CommonSpr.id = main.idSpr" + n +
                                " AND Commonspr.id_type = Type_oper.type_spr\nWHERE Main.datedoc < :Dat AND "
                                "Type_oper.type_spr > 0 AND CommonSpr.Id is null";
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL(sql + " ORDER BY Main.DateDoc, Main.Id");
        q.ParamByName("Dat") = qx::db::Value(NewSeasonDate);
        q.open();
        bool listed = false;
        for (; !q.eof(); q.next()) {
            ok = false;
            if (!IsCheckOnly) break;
            std::string caption;
            TShopDoc::GetDocCaption(q, caption);
            ErrorList.push_back(caption + ": " +
                                (side == 1 ? "Не указана или неверно указана аналитика по дебету в документе"
                                           : "Не указана или неверно указана аналитика по кредиту в документе"));
            listed = true;
        }
        q.close();
        if (listed) {
            ErrorList.push_back("Текст SQL :");
            ErrorList.push_back(sql);
            ErrorList.push_back("");
        }
        if (!ok && !IsCheckOnly) break;
    }
    return ok;
}

bool TShopSeasonClosing::CheckBase(std::string& ErrorMessage) {
    ErrorMessage.clear();
    bool ok = true;
    // A test run goes through every check and reports each finding on its
    // own line; a real run stops at the first.
    auto fail = [&](const char* Text, bool OwnLine) {
        ErrorMessage = Text;
        ok = false;
        if (IsCheckOnly && OwnLine) ErrorList.push_back(Text);
        return !IsCheckOnly;
    };
    if (CheckActualOrders() && fail("Имеются неактуальные заказы", true)) return false;
    if (!LetStatus0DocInArc && CheckDraftDocs() && fail("Имеются документы в статусе <Черновик>", false)) return false;
    if (CheckOldEntries() &&
        fail("Имеются проводки привязанные к документам ранее новой даты начала периода", true))
        return false;
    if (!CheckWrongAnalytics() && fail("Имеются документы с неуказанной или неверно указанной аналитикой", false))
        return false;
    return ok;
}

// ---------------------------------------------------------------------------
// The new period start

bool TShopSeasonClosing::WriteNewDateSeason() {
    // The dates of actuality and of the document filter as stored: the
    // closing moves them forward to the new start, never back.
    const TSelectedRows stored =
        SelectRows(shop_.DatabaseName(), "SELECT DateActual, DateFiltrDoc FROM Setting");
    auto later = [&](const char* Field, TDateTime Floor, TDateTime Held) {
        TDateTime d = std::max(Floor, Held);
        if (!stored.Empty() && !stored.First(Field).isNull()) d = std::max(d, stored.First(Field).asDateTime());
        return d;
    };
    // The registers open from the day of the opening balances, so that the
    // balance documents the closing wrote are seen among the new period's.
    const TDateTime actual = later("DateActual", NewSeasonDate, shop_.DateActual),
                    filter = later("DateFiltrDoc", NewSeasonDate - 1.0, shop_.DateFiltrDoc);
    TcsExecSQLQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("UPDATE Setting SET MinDate = :MinDate, DateActual = :DateActual, DateFiltrDoc = :DateFiltrDoc");
    q.SetParams({{"MinDate", qx::db::Value(NewSeasonDate)},
                 {"DateActual", qx::db::Value(actual)},
                 {"DateFiltrDoc", qx::db::Value(filter)}});
    if (q.ExecSQL() != 1) {
        ShowError("Ошибка при обновлении даты начала периода");
        return false;
    }
    shop_.MinDate = NewSeasonDate;
    shop_.DateActual = actual;
    shop_.DateFiltrDoc = filter;
    return true;
}

bool TShopSeasonClosing::RunStep(int Number, std::string& ErrorMessage) {
    ErrorMessage.clear();
    if (Number == 1) return CheckBase(ErrorMessage);
    if (Number == 23) return WriteNewDateSeason();
    const auto it = SeasonClosingStepWorks().find(Number);
    if (it == SeasonClosingStepWorks().end() || !it->second) {
        ErrorMessage = "Шаг закрытия периода " + std::to_string(Number) + " в этой версии программы не подключен";
        return false;
    }
    return it->second(*this, ErrorMessage);
}

void TShopSeasonClosing::StartDatabaseTransaction() { shop_.Connection().StartGlobalTransaction(); }
void TShopSeasonClosing::CommitDatabaseTransaction() { shop_.Connection().CommitGlobalTransaction(); }
void TShopSeasonClosing::RollbackDatabaseTransaction() { shop_.Connection().RollbackGlobalTransaction(); }

// ---------------------------------------------------------------------------
// The run

void TShopSeasonClosing::insertArcRow() {
    IdArcPeriod = static_cast<int>(
        SelectOneValue(shop_.DatabaseName(), "SELECT GEN_ID(ARC_SEASONLIST, 1) FROM RDB$DATABASE").asInt64());
    ExecStatement(shop_.DatabaseName(),
                  "INSERT INTO Arc_SeasonList (Id, DateBeforeClose, NewSeasonDate, IsError, IdUser, ComputerName, "
                  "DateBegin) VALUES (:Id, :DateBeforeClose, :NewSeasonDate, 1, :IdUser, :ComputerName, :DateBegin)",
                  {{"Id", qx::db::Value(IdArcPeriod)},
                   {"DateBeforeClose", qx::db::Value(shop_.MinDate)},
                   {"NewSeasonDate", qx::db::Value(NewSeasonDate)},
                   {"IdUser", qx::db::Value(shop_.User ? shop_.User->UserId : 0)},
                   {"ComputerName", qx::db::Value(machineOf(shop_))},
                   {"DateBegin", qx::db::Value(TDateTime::now())}});
}

void TShopSeasonClosing::finishArcRow(bool Ok, const std::string& Error) {
    if (IdArcPeriod <= 0) return;
    ExecStatement(shop_.DatabaseName(),
                  "UPDATE Arc_SeasonList SET IsError = :IsError, DateEnd = :DateEnd, ErrorText = :ErrorText WHERE Id = "
                  ":Id",
                  {{"IsError", qx::db::Value(Ok ? 0 : 1)},
                   {"DateEnd", qx::db::Value(TDateTime::now())},
                   {"ErrorText", Ok ? qx::db::Value::null() : qx::db::Value(StrLeft(Error, 1000))},
                   {"Id", qx::db::Value(IdArcPeriod)}});
}

bool TShopSeasonClosing::RunClosing(TDateTime NewDate) {
    NewSeasonDate = NewDate.datePart();
    ErrorList.clear();
    IdArcPeriod = 0;
    const bool test = IsCheckOnly;
    const std::string on = dateText(NewSeasonDate);
    const bool batches = batchStock(shop_);

    if (!test) {
        if (const std::vector<int> missing = SeasonClosingMissingWorks(batches, DoWriteDocsToArchve); !missing.empty()) {
            const std::string text = "В этой версии доступна только проверка возможности закрытия";
            ErrorList.push_back(text);
            ShowError(text);
            return false;
        }
    }
    // One closing at a time. A real run keeps the claim to its end, and the
    // document steps of other workstations refuse the days it closes; a
    // test run only makes sure that no real run is under way. A claim left
    // by a run that died goes first.
    SeasonClosingInProgress(shop_);
    {
        std::string holder;
        TDateTime since;
        if (!shop_.ClaimProcess(kSeasonClosingProcess, holder, since)) {
            const std::string text = "Закрытие периода запущено на другом компьютере.\rДождитесь завершения, затем "
                                     "повторите попытку\rКомпьютер: " +
                                     holder + "\rНачало работы: " + DateTimeToStrOrEmpty(since);
            ErrorList.push_back(text);
            ShowError(text);
            return false;
        }
        if (test) shop_.ReleaseProcess(kSeasonClosingProcess);
    }
    struct Release {
        TShop& shop;
        ~Release() {
            if (shop.HoldsProcess(kSeasonClosingProcess)) shop.ReleaseProcess(kSeasonClosingProcess);
        }
    } release{shop_};
    // The period start as the database holds it, read once the claim is
    // held: this workstation read it at its start, and another one may have
    // closed a later date since. A closing never takes the start back.
    {
        if (const std::optional<TDateTime> stored = storedMinDate(shop_)) {
            shop_.MinDate = *stored;
            if (NewSeasonDate < shop_.MinDate.datePart()) {
                const std::string text = "Период уже закрыт на другом рабочем месте: начало периода " +
                                         dateText(shop_.MinDate.datePart()) + ", новая дата не может быть раньше";
                ErrorList.push_back(text);
                ShowError(text);
                return false;
            }
        }
    }

    progress_->Caption = (test ? "Проверка возможности закрытия периода на дату: " : "Закрытие периода на дату: ") + on;
    progress_->SetPosition(0);
    progress_->StepTimeRefresh = 5;
    progress_->Msg = "%d из %d";
    progress_->SetMaxValue(0);
    progress_->SetLines({});
    progress_->Show();
    progressLine("Чтение настроек");

    bool ok = false;
    bool transaction = false;
    // Lines of the report that say what was left out, not what is wrong.
    size_t notes = 0;
    std::string error;
    try {
        insertArcRow();
        TakeSettingsFromWindow();
        // The archive takes every column the documents have now; its columns
        // are made before the run's transaction, each committed on its own.
        if (!test && DoWriteDocsToArchve) EnsureArchiveColumns(shop_.Connection().Attachment());
        // Balances and deletions see one state of the data: every document
        // of the closed days is held by the run's transaction before the
        // first balance is read, so a change of one under way elsewhere ends
        // first (and is in the balances) or fails.
        if (!test) {
            StartDatabaseTransaction();
            transaction = true;
            try {
                PeriodDocumentsHeld = holdPeriodDocuments();
            } catch (const std::exception& e) {
                if (!IsLockConflict(e)) throw;
                error = kPeriodDocumentsBusy;
                throw;
            }
        }
        bool stopped = false;
        for (const StepRow& s : kSteps) {
            if (test && s.Kind == StepKind::Write) break;
            const bool saldo = s.Number >= 2 && s.Number <= 4;
            if (saldo && test && IsNotTestSaldo) {
                ErrorList.push_back(kNotDone[s.Number - 2]);
                ++notes;
                continue;
            }
            if (s.Number == 3 && !batches) continue;
            if (s.Number == 9 && !DoWriteDocsToArchve) continue;
            TSeasonClosingStepWork work;
            if (s.Number == 1) work = [](TShopSeasonClosing& c, std::string& e) { return c.CheckBase(e); };
            else if (s.Number == 23) work = [](TShopSeasonClosing& c, std::string&) { return c.WriteNewDateSeason(); };
            else if (auto it = SeasonClosingStepWorks().find(s.Number); it != SeasonClosingStepWorks().end())
                work = it->second;
            // A computation not built yet leaves its part of the report out.
            if (!work) continue;
            progress_->SetMaxValue(0);
            progress_->SetPosition(0);
            if (s.Repaint > 0) progress_->SetStepPositionRefresh(s.Repaint);
            progressLine(s.Caption);
            error.clear();
            if (work(*this, error)) continue;
            if (s.Kind == StepKind::Compute) {
                ErrorList.push_back(std::string(s.Caption) + ". Ошибка: " + error);
                if (!test) {
                    error = ErrorList.back();
                    stopped = true;
                    break;
                }
            } else {
                if (error.empty()) error = std::string(s.Caption) + ": шаг не выполнен";
                stopped = true;
                break;
            }
        }
        if (!test && !stopped) {
            error.clear();
            // The run's record says done in the run's own transaction: a
            // workstation that dies right after the commit leaves a closed
            // period whose record says so, not one taken for interrupted.
            finishArcRow(true, "");
            CommitDatabaseTransaction();
            transaction = false;
            progress_->Close();
            ok = true;
            ShowInfo("Период закрыт. Новая дата начала периода: " + on);
        }
        if (test) ok = ErrorList.size() == notes;
    } catch (const std::exception& e) {
        if (error.empty()) error = TranslateDbError(e.what());
        ErrorList.push_back(error);
        ok = false;
    }
    progress_->Close();
    if (test) {
        // It says what the check found, not only that it ended.
        if (ErrorList.empty())
            ShowInfo("Обработка закончена: ошибок, мешающих закрыть период на дату " + on + ", нет");
        else ShowInfoMemo(ErrorList, "Ошибки при проверке возможности закрытия периода на дату: " + on);
        return ok;
    }
    if (!ok) {
        if (transaction) {
            try {
                RollbackDatabaseTransaction();
            } catch (const std::exception& e) {
                WriteErrorLog("Закрытие периода: откат не выполнен: " + std::string(e.what()));
            }
        }
        try {
            finishArcRow(false, error);
        } catch (const std::exception& e) {
            WriteErrorLog("Закрытие периода: запись об ошибке не сохранена: " + std::string(e.what()));
        }
        ShowError(error);
    }
    PeriodDocumentsHeld = -1;
    if (shop_.HoldsProcess(kSeasonClosingProcess)) shop_.ReleaseProcess(kSeasonClosingProcess);
    if (EndProgramAfterRealRun && SeasonClosingEndProgram()) SeasonClosingEndProgram()();
    return ok;
}

void HoldSeasonClosingGate(TShop& Shop) {
    // A change usually ends within milliseconds; a few seconds are waited,
    // then the caller gives up.
    for (int attempt = 1;; ++attempt) {
        try {
            SelectRows(Shop.DatabaseName(), "SELECT Slot FROM SeasonClosingGate WITH LOCK");
            return;
        } catch (const std::exception& e) {
            if (!IsLockConflict(e) || attempt >= 4) throw;
        }
        // A change whose process died holds its slot until the engine
        // finds out, which it does only while somebody waits for the lock.
        WaitForHeldRow(Shop.Connection().Attachment(), {"SELECT Slot FROM SeasonClosingGate WITH LOCK", {}});
    }
}

int64_t TShopSeasonClosing::holdPeriodDocuments() {
    // The gate first: a change that read the period open before the claim
    // holds a slot of it until it ends, also one that writes a document the
    // run would not see yet (a new one, or one moved into the closed days).
    HoldSeasonClosingGate(shop_);
    return RetryOnLockConflict([&] {
        return static_cast<int64_t>(SelectRows(shop_.DatabaseName(), "SELECT Id FROM Main WHERE DateDoc < :Dat WITH LOCK",
                                               {{"Dat", qx::db::Value(NewSeasonDate)}})
                                        .Rows.size());
    });
}
