/*
 * Serves the restaurant print queue from a worker thread and gives the operator's window the
 * functions that settle jobs the thread left behind. Setup attaches to the database and loads this
 * computer's printers, Start launches the thread, and Stop joins it before releasing drivers,
 * printers and the connection. A pass reads the queued jobs, claims one at a time with Status 1
 * and a row lock, hands it to the installed job printer, and then finishes, releases or leaves it
 * claimed by the result. The lock tells a job in a live server's hands from one broken off.
 * Questions to the user go through Synchronize, which makes the worker wait for the main thread.
 */
#include "equipment/RstPrintThread.h"

#include "core/data/CommonUtil.h"
#include "equipment/KkmReceiptState.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/DeadLockMessage.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/PrintQueue.h"
#include "equipment/csCash.h"
#include "equipment/PrintQueueSchema.h"
#include "platform/db/FieldReaders.h"
#include "platform/devices/qxCitizenPrinter.h"
#include "platform/os/ThreadName.h"
#include "platform/ui/Application.h"

#include <chrono>
#include <fstream>

using qx::db::Attachment;
using qx::db::Cursor;
using qx::db::Statement;
using qx::db::Transaction;
using qx::devices::TqxCitizenPrinter;

namespace {

// A plain global is enough here: std::mutex has a constexpr constructor, so it is ready before any
// dynamic initialisation, even for a module that registers early.
std::mutex jobPrinterLock;
// Made on first use: the modules register (and install the job printer)
// while the program's static objects are still being made, so a plain
// global could be made afterwards and drop what was installed.
TPrintJobPrinter& installedJobPrinter() {
    static TPrintJobPrinter printer;
    return printer;
}

// The answer given when nobody can reply. The Ask methods act only on 1, so a cancelled question
// leaves the server enabled.
constexpr int kCancel = 2;
constexpr int64_t kFirstPassDelayMs = 100;
// The thread looks at its flags at least this often.
constexpr int64_t kWakeStepMs = 300;

// A column that is absent from the result set reads like a null one, as an empty string, so a
// caller can't tell the two apart.
std::string rstText(const Cursor& c, std::string_view column) {
    const int i = c.indexOf(column);
    return i < 0 || c[size_t(i)].isNull() ? std::string() : c[size_t(i)].asString();
}

int rstInt(const Cursor& c, std::string_view column) {
    const int i = c.indexOf(column);
    return i < 0 ? 0 : qx::db::intOf(c[size_t(i)]);
}

// A short transaction of one statement, committed when it ran.
int64_t rstExecute(Attachment& att, const std::string& sql, const std::vector<std::pair<std::string, Variant>>& params) {
    Transaction tx(att);
    Statement st(att, sql);
    for (const auto& [name, value] : params) st.set(name, value);
    const int64_t n = st.execute(tx);
    tx.commit();
    return n;
}

// Whether a live server holds the job: its row of RESTAURANT_PRINTQUEUEHOLDS
// is locked by that server's transaction. The lock is tried in a NO WAIT
// transaction of the caller's attachment (Tx, or one of its own): a
// conflict means held; the lock taken in Tx keeps a server from taking the
// job until Tx ends.
bool tryHoldLock(Attachment& Att, int JobId, Transaction& Tx) {
    try {
        Statement st(Att, "SELECT IdPrintQueue FROM RESTAURANT_PRINTQUEUEHOLDS WHERE IdPrintQueue = :Id WITH LOCK");
        st.set("Id", Variant(JobId));
        Cursor c = st.open(Tx);
        c.next();
        return true;
    } catch (const std::exception& e) {
        if (IsLockConflict(e) || UpperCaseRus(e.what()).find("TIME-OUT") != std::string::npos) return false;
        throw;
    }
}

// Answers true while another transaction keeps the job's row locked. For a held job both probes
// run into their one-second limit, so the call takes about two seconds; for a free job the first
// probe ends the loop. Without Tx nothing stays locked afterwards, and the answer can be out of
// date as soon as it is given.
bool jobHeld(Attachment& Att, int JobId, Transaction* Tx = nullptr) {
    // First a lock waited for a moment, twice: the engine finds out that a
    // holder's process is gone only while somebody waits for its lock.
    qx::db::TransactionOptions waiting;
    waiting.wait = true;
    waiting.lockTimeoutSeconds = 1;
    bool free = false;
    for (int attempt = 0; attempt < 2 && !free; ++attempt) {
        // Each attempt has its own transaction, which ends with the loop body, so a successful
        // probe does not itself stand in the way of the lock taken in Tx below.
        Transaction probe(Att, waiting);
        free = tryHoldLock(Att, JobId, probe);
    }
    if (!free) return true;
    // Then in the caller's transaction, kept until it ends.
    return Tx && !tryHoldLock(Att, JobId, *Tx);
}
} // namespace

// ---- settings ---------------------------------------------------------------------

TPrintServerSettings TPrintServerSettings::Read(TcsCommonSetting& s) {
    TPrintServerSettings r;
    const int group = s.IdSettingGroup;
    s.IdSettingGroup = 10;
    const char* sec = "СЕРВЕР_ПЕЧАТИ";
    r.CheckASBStatus = s.ReadBool(sec, "CheckASBStatus", true, "Использовать команды ASB для получения состояния принтера");
    r.COMPortDefaultParams = s.ReadChoice(sec, "COMPortDefaultParams", "Citizen;OL-2300;TM 2000", 1,
                                          "Набор параметров порта для COM принтеров");
    r.CheckIntervalMs = int64_t(s.ReadInteger(sec, "tiCheckInterval", 30,
                                              "Интервал проверки очереди печати  (в секундах). 30")) * 1000;
    r.DisableIntervalMs = int64_t(s.ReadInteger(sec, "tiDisableInterval", 300,
                                                "Интервал проверки очереди печати после ошибки печати (в секундах). 300")) *
                          1000;
    r.PrintOnErrorPauseMs = int64_t(s.ReadInteger(sec, "tiPrintOnErrorPause", 30,
                                                  "Пауза после ошибки печати одного документа (в секундах). 30")) *
                            1000;
    r.CountForCloseDB = s.ReadInteger(sec, "tiCountForCloseDB", 300,
                                      "Разрывать соединение с базой данных после после XXX циклов печати. 300");
    r.PrintAnswerCount =
        s.ReadInteger(sec, "tiPrintAnswerCount", 3, "Количество попыток получить состояние принтера.  2");
    r.PrintCommandBell1 =
        s.ReadInteger(sec, "PrintCommandBell1", 20, "Параметр (первый) команды звонить в звонок или открыть ящик");
    r.PrintCommandBell2 =
        s.ReadInteger(sec, "PrintCommandBell2", 100, "Параметр (второй) команды звонить в звонок или открыть ящик");
    r.PrintAnswerTimeMs = s.ReadInteger(sec, "tiPrintAnswerTime", 100,
                                        "Время для каждой попытки получить состояние принтера (мс). 100");
    r.FRLogoHeight = s.ReadInteger("ПЕЧАТЬ_ЛОГОТИПА", "prnFRLogoHeight", 170,
                                   "Высота логотипа для печати на ФР Штрих (пикс.). Если 0, то логотип не печатается. 170");
    r.IsUseFR = s.ReadBool("ПЕЧАТЬ_ЧЕКОВ", "ISUSEFR", false, "Используется фискальный регистратор");
    s.IdSettingGroup = group;
    // Every receipt printer driver made from now on takes this line profile.
    TqxCitizenPrinter::SetDefaultPortParams(r.COMPortDefaultParams);
    return r;
}

// The database stores a position in this table, not a speed: 2 gives 9600 and 6 gives 115200. An
// index outside 0 to 6, such as -1 or 7, falls back to 19200.
int PrintQueueBaudRate(int Index) {
    static const int speeds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return Index >= 0 && Index < 7 ? speeds[Index] : 19200;
}

void SetPrintJobPrinter(TPrintJobPrinter Printer) {
    std::lock_guard guard(jobPrinterLock);
    installedJobPrinter() = std::move(Printer);
}

// Returns a copy made under the lock, so the caller can run it for as long as a job takes without
// blocking SetPrintJobPrinter.
TPrintJobPrinter PrintJobPrinter() {
    std::lock_guard guard(jobPrinterLock);
    return installedJobPrinter();
}

// ---- printer -------------------------------------------------------------------------

void TRstPrinter::SetState(const std::string& Text) {
    {
        std::unique_lock<std::mutex> guard;
        if (StateLock) guard = std::unique_lock(*StateLock);
        if (Text == State) return;
        State = Text;
    }
    if (OnStateChange) OnStateChange(*this, Text);
}

std::string TRstPrinter::PortText() const { return KindInterface != 0 ? Address : std::to_string(Port); }

std::string TRstPrinter::Text() const {
    if (KindInterface != 0) return "\"" + Name + "\" адрес IP: " + Address;
    return "\"" + Name + "\" порт " + PortName();
}

// ---- thread --------------------------------------------------------------------------

struct TRstPrintThread::PendingPrompt {
    std::function<int()> fn;
    std::atomic<bool> taken{false};
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    int result = kCancel;
    void finish(int r) {
        std::lock_guard guard(lock);
        result = r;
        finished = true;
        done.notify_all();
    }
};

TRstPrintThread::TRstPrintThread(qx::db::ConnectParams Params, std::string ComputerName, TPrintServerSettings Settings)
    : params_(std::move(Params)), computerName_(std::move(ComputerName)), settings_(Settings) {}

TRstPrintThread::~TRstPrintThread() { Stop(); }

void TRstPrintThread::attach() {
    if (db_ && db_->isAttached()) return;
    db_.emplace(Attachment::attach(params_));
}

// Statements and the hold transaction belong to the attachment, so they go before it. Ending the
// transaction also drops the lock on the current job. Errors are logged and passed over, since the
// connection may already be gone, and db_ is emptied in either case so that the next attach starts
// afresh.
void TRstPrintThread::detach() {
    statements_.clear();
    if (holdTx_) {
        try {
            holdTx_->rollback();
        } catch (const std::exception&) {
            LogSwallowedError("TRstPrintThread.detach");
        }
        holdTx_.reset();
    }
    heldJob_ = 0;
    if (!db_) return;
    try {
        if (db_->isAttached()) db_->detach();
    } catch (const std::exception&) {
        LogSwallowedError("TRstPrintThread.detach");
    }
    db_.reset();
}

Attachment& TRstPrintThread::Db() {
    attach();
    return *db_;
}

// The cache is keyed by the SQL text and is emptied by detach. A reference from here is therefore
// good only until the next detach, and code run through withRetry must ask for it again inside the
// work function.
Statement& TRstPrintThread::Prepared(const std::string& Sql) {
    Attachment& att = Db();
    auto& st = statements_[Sql];
    if (!st) st = std::make_unique<Statement>(att, Sql);
    return *st;
}

// Any exception leads to the second try, not only a lost connection, so Work may run twice and
// must reset whatever it collected the first time, as RunPass does with jobs.clear(). The detach
// between the tries also ends the hold on the current job and drops the prepared statements. False
// means that the second try failed as well and was logged.
bool TRstPrintThread::withRetry(const std::function<void(Attachment&)>& Work) {
    try {
        Work(Db());
        return true;
    } catch (const std::exception&) {
        // A lost connection: once more on a fresh attachment.
        detach();
    }
    try {
        Work(Db());
        return true;
    } catch (const std::exception& e) {
        WriteLog(std::string("Ошибка базы данных: ") + e.what());
        return false;
    }
}

// Start does nothing until this has returned true. Missing queue tables or a computer without
// printers give false with the connection closed again, and neither writes a log line; only an
// exception does.
bool TRstPrintThread::Setup() {
    serving_ = false;
    try {
        attach();
        if (!HasPrintQueueTables(*db_)) {
            detach();
            return false;
        }
        if (!loadPrinters()) {
            detach();
            return false;
        }
    } catch (const std::exception& e) {
        WriteLog(e.what());
        detach();
        return false;
    }
    serving_ = true;
    return true;
}

namespace {

const char* const kRstPrintersSql =
    "select s.Id as IdStation, p.Id, p.Name, p.PORT, p.BAUDRATE, p.KINDINTERFACE, p.ADDRESS, p.IDModel,\n"
    "  p.IsNotBeep, p.IsBellorDrawer, p.AdminPass, pm.ISFRREGISTRATOR, pm.NUMCOLUMNS, pm.COMMANDNORMALFONT,\n"
    "  pm.COMMANDBOLDFONT, pm.COMMANDBIGFONT, pm.COMMANDSMALLFONT, pm.COMMANDBEEP, pm.NUMCODEPAGE\n"
    "from restaurant_stations s\n"
    "join restaurant_printers p on p.idstation = s.id\n"
    "left outer join Restaurant_PrinterModels pm on pm.id = p.idModel\n"
    "where s.computername = :ComputerName and coalesce(p.status, 0) >= 0 and coalesce(p.ISVIRTUAL, 0) = 0\n";

std::unique_ptr<TRstPrinter> rstPrinterOf(const Cursor& c) {
    auto p = std::make_unique<TRstPrinter>();
    p->Id = rstInt(c, "ID");
    p->Name = TrimRight(rstText(c, "NAME"));
    p->Port = rstInt(c, "PORT");
    p->BaudRate = PrintQueueBaudRate(rstInt(c, "BAUDRATE"));
    p->KindInterface = rstInt(c, "KINDINTERFACE");
    p->Address = Trim(rstText(c, "ADDRESS"));
    p->IdModel = rstInt(c, "IDMODEL");
    p->IsNotBeep = rstInt(c, "ISNOTBEEP") == 1;
    p->IsBellorDrawer = rstInt(c, "ISBELLORDRAWER") == 1;
    p->AdminPass = rstText(c, "ADMINPASS");
    p->IsFR = rstInt(c, "ISFRREGISTRATOR") == 1;
    p->NumColumns = rstInt(c, "NUMCOLUMNS");
    p->CommandNormalFont = rstInt(c, "COMMANDNORMALFONT");
    p->CommandBoldFont = rstInt(c, "COMMANDBOLDFONT");
    p->CommandBigFont = rstInt(c, "COMMANDBIGFONT");
    p->CommandSmallFont = rstInt(c, "COMMANDSMALLFONT");
    p->CommandBeep = rstInt(c, "COMMANDBEEP");
    // A code page below 1 is replaced by 17, so a printer whose model sets none still gets a
    // usable number.
    p->NumCodePage = rstInt(c, "NUMCODEPAGE") < 1 ? 17 : rstInt(c, "NUMCODEPAGE");
    return p;
}

} // namespace

// The lock is taken only around the clear and the final check. AddPrinter locks the same
// non-recursive mutex for each row, so holding it across the loop would deadlock.
bool TRstPrintThread::loadPrinters() {
    Transaction tx(*db_);
    Statement st(*db_, std::string(kRstPrintersSql) + "order by p.Id");
    st.set("ComputerName", computerName_);
    Cursor c = st.open(tx);
    {
        std::lock_guard guard(printersLock_);
        printers_.clear();
    }
    while (c.next()) {
        idStation_ = rstInt(c, "IDSTATION");
        AddPrinter(rstPrinterOf(c));
    }
    tx.commit();
    std::lock_guard guard(printersLock_);
    return !printers_.empty();
}

// Uses the same query and filters as the initial load, so a printer that is deleted, virtual or
// set up for another computer gives nullptr, and its job stays in the queue unclaimed.
TRstPrinter* TRstPrintThread::loadPrinter(int Id) {
    std::unique_ptr<TRstPrinter> p;
    withRetry([&](Attachment& att) {
        Transaction tx(att);
        Statement st(att, std::string(kRstPrintersSql) + "  and p.Id = :Id");
        st.set("ComputerName", computerName_);
        st.set("Id", Variant(Id));
        Cursor c = st.open(tx);
        if (c.next()) p = rstPrinterOf(c);
        tx.commit();
    });
    return p ? AddPrinter(std::move(p)) : nullptr;
}

void TRstPrintThread::Start() {
    if (!serving_ || thread_.joinable()) return;
    WaitIntervalMs = kFirstPassDelayMs;
    checkNow_ = true;
    thread_ = std::thread([this] { run(); });
}

void TRstPrintThread::run() {
    // Known before the first pass: Start may not have stored the thread yet.
    workerId_ = std::this_thread::get_id();
    qx::os::NameCurrentThread("QuaxelPrintThread");
    // An end set one hour in the past makes the first wait already over, whatever the short
    // starting interval is.
    auto lastEnd = std::chrono::steady_clock::now() - std::chrono::hours(1);
    while (!terminated_) {
        {
            std::unique_lock lock(wakeLock_);
            for (;;) {
                if (terminated_ || checkNow_) break;
                const auto elapsed =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastEnd)
                        .count();
                const int64_t left = WaitIntervalMs - elapsed;
                if (left <= 0) break;
                // CheckNow and SetDisabled change their flags without taking wakeLock_, so a
                // notify can arrive between the test and the wait and be missed. Capping each wait
                // at 300 ms bounds the delay: with 30000 ms left the loop still looks at the flags
                // about three times a second.
                wake_.wait_for(lock, std::chrono::milliseconds(std::min(left, kWakeStepMs)));
            }
        }
        if (terminated_) break;
        try {
            RunPass();
        } catch (const std::exception& e) {
            // A pass that failed is forgotten: the next one starts afresh.
            WriteLog(e.what());
        }
        checkNow_ = false;
        lastEnd = std::chrono::steady_clock::now();
    }
    disabled_ = true;
}

void TRstPrintThread::CheckNow() {
    disabled_ = false;
    checkNow_ = true;
    wake_.notify_all();
}

void TRstPrintThread::SetDisabled(bool Disabled) {
    disabled_ = Disabled;
    wake_.notify_all();
}

// Moves the mark of a live server to JobId, or only removes it for 0. The old lock is rolled back
// first, because the DELETE runs in another transaction and would conflict with it. The new row is
// committed before it is locked: a row not yet committed is invisible to other connections, and
// their probe would take the job for free.
void TRstPrintThread::markHeld(int JobId) {
    try {
        if (holdTx_) {
            holdTx_->rollback();
            holdTx_.reset();
        }
        if (heldJob_ > 0) {
            rstExecute(Db(), "DELETE FROM RESTAURANT_PRINTQUEUEHOLDS WHERE IdPrintQueue = :Id", {{"Id", Variant(heldJob_)}});
            heldJob_ = 0;
        }
        if (JobId <= 0) return;
        rstExecute(Db(), "UPDATE OR INSERT INTO RESTAURANT_PRINTQUEUEHOLDS (IdPrintQueue) VALUES (:Id) MATCHING (IdPrintQueue)",
                   {{"Id", Variant(JobId)}});
        heldJob_ = JobId;
        // The lock lives with this transaction, and the transaction with the
        // attachment: a server that dies lets the job go.
        holdTx_.emplace(Db());
        Statement st(Db(), "SELECT IdPrintQueue FROM RESTAURANT_PRINTQUEUEHOLDS WHERE IdPrintQueue = :Id WITH LOCK");
        st.set("Id", Variant(JobId));
        Cursor c = st.open(*holdTx_);
        c.next();
    } catch (const std::exception&) {
        // Without the mark the job only looks broken off to the operator.
        holdTx_.reset();
        LogSwallowedError("TRstPrintThread.markHeld");
    }
}

// The mark is set before the status. In the opposite order there would be a moment with Status 1
// and no lock, and an operator's list read just then would show the job as broken off.
bool TRstPrintThread::claim(int JobId) {
    markHeld(JobId);
    if (claimJob(JobId)) return true;
    markHeld(0);
    return false;
}

// The WHERE clause makes the claim atomic: of several servers trying, one gets an update count of
// 1. A count of 0 means that the job was claimed or ended since the pass listed it. An error also
// counts as not claimed.
bool TRstPrintThread::claimJob(int JobId) {
    try {
        Statement& st = Prepared(
            "UPDATE Restaurant_PrintQueue SET Status = 1 WHERE Id = :Id AND coalesce(Status,0) = 0 AND DateEnd IS NULL");
        Transaction tx(Db());
        st.set("Id", Variant(JobId));
        const bool claimed = st.execute(tx) == 1;
        tx.commit();
        return claimed;
    } catch (const std::exception&) {
        // Another server claimed it at the same moment (an update conflict).
        return false;
    }
}

// Puts the job back for a later pass. The conditions limit this to a job that is still claimed and
// open, so one that was ended meanwhile is not revived.
void TRstPrintThread::release(int JobId) {
    withRetry([&](Attachment& att) {
        rstExecute(att, "UPDATE Restaurant_PrintQueue SET Status = 0 WHERE Id = :Id AND Status = 1 AND DateEnd IS NULL",
                   {{"Id", Variant(JobId)}});
    });
}

// Setting dateend takes the job out of both the pass's query and the operator's list; status then
// tells a printed job (0) from one given up (-1). If both tries fail, the paper is already out
// while the row still has Status 1, so the log line is written and the operator will find the job
// as broken off.
void TRstPrintThread::finish(int JobId, bool GivenUp) {
    const bool done = withRetry([&](Attachment& att) {
        Statement& st = Prepared("update restaurant_PrintQueue set dateend = current_timestamp, status = :status where id = :Id");
        Transaction tx(att);
        st.set("status", Variant(GivenUp ? -1 : 0));
        st.set("Id", Variant(JobId));
        st.execute(tx);
        tx.commit();
    });
    if (!done) WriteLog("Задание " + std::to_string(JobId) + " напечатано, но не отмечено в очереди");
}

// Called from SetState through the callback that AddPrinter installs. Carriage returns, which the
// prompt texts use as line breaks, become spaces, and the message is cut to 250 characters. A
// failure here is swallowed so that a log row can't interrupt the printing of a job.
void TRstPrintThread::logState(TRstPrinter& Printer, const std::string& Text) {
    std::string message = Text;
    for (char& ch : message)
        if (ch == '\r') ch = ' ';
    message = StrLeft(message, 250);
    try {
        rstExecute(Db(),
                   "insert into restaurant_PrintQueueLogs (id,status,dateaction,idprinter,port,IdStation,MESSAGE,"
                   "Recordcolor)\nvalues(gen_id(restaurant_PrintQueueLogs,1),0,current_timestamp,:idprinter,:port,"
                   ":IdStation,:MESSAGE,:Recordcolor)",
                   {{"idprinter", Variant(Printer.Id)},
                    {"port", Variant(Printer.Port)},
                    {"IdStation", Variant(idStation_)},
                    {"MESSAGE", Variant(message)},
                    {"Recordcolor", Variant(std::string())}});
    } catch (const std::exception&) {
        LogSwallowedError("TRstPrintThread.logState");
    }
}

void TRstPrintThread::RunPass() {
    // Serialises a pass run by hand with the thread's own, since both use the same connection,
    // statements and hold transaction.
    std::lock_guard pass(passLock_);
    // The exchange takes the request and clears it in one step. The reconnection is done here
    // because no statement of a pass is in use at this point.
    if (reattach_.exchange(false)) {
        detach();
        try {
            attach();
        } catch (const std::exception& e) {
            // The pass's own queries try again.
            WriteLog(e.what());
        }
    }
    ++passCount_;
    if (disabled_) {
        printing_ = false;
        refresh();
        return;
    }
    // Printers that failed in this pass. Their later jobs are skipped, which keeps each printer's
    // order: with jobs 11 and 12 on printer 5 and 13 on printer 6, if 11 does not start, 12 is
    // left alone and 13 is still tried. The next pass begins with 11 again.
    failed_.clear();
    printing_ = true;
    checkNow_ = false;
    std::vector<std::pair<int, int>> jobs;
    withRetry([&](Attachment& att) {
        jobs.clear();
        Transaction tx(att);
        // Only jobs begun after today's midnight are printed unasked. Older ones are left to the
        // operator, and ReprintQueueJob brings such a job back here by setting its DateBegin to
        // the current time.
        Statement st(att,
                     "select pqu.id as Id, p.id as Printerid from\n"
                     "restaurant_stations s\n"
                     "join restaurant_printers p on p.idstation = s.id\n"
                     "join restaurant_PrintQueue pqu on pqu.idprinter = p.id\n"
                     "where coalesce(pqu.status,0) = 0 and s.computername = :ComputerName and pqu.datebegin > "
                     "cast('today' as Date) and pqu.dateend is null\n"
                     " and coalesce(p.ISVIRTUAL,0) = 0\n"
                     "order by pqu.id");
        st.set("ComputerName", computerName_);
        Cursor c = st.open(tx);
        while (c.next()) jobs.emplace_back(qx::db::intOf(c[0]), qx::db::intOf(c[1]));
        tx.commit();
    });
    // Copied once, so a job printer installed during the pass takes effect from the next one.
    const TPrintJobPrinter printJob = PrintJobPrinter();
    for (const auto& [id, printerId] : jobs) {
        if (disabled_ || terminated_) break;
        if (id <= 0 || failed_.count(printerId)) continue;
        TRstPrinter* printer = FindPrinter(printerId);
        // A printer added while the program runs is set up on its first job.
        if (!printer) printer = loadPrinter(printerId);
        if (!printer || !claim(id)) continue;
        currentJob_ = id;
        CurrentPrinterText = printer->Text();
        TPrintJobResult result = TPrintJobResult::NotStarted;
        if (!printJob) {
            printer->SetState("Печать заданий на этом рабочем месте не подключена");
        } else {
            try {
                result = printJob(*this, *printer, id);
            } catch (const std::exception& e) {
                // What a register took before the error is not known; a
                // plain printer's job is printed whole once more.
                result = printer->IsFR ? TPrintJobResult::Unknown : TPrintJobResult::NotStarted;
                printer->SetState(e.what());
                WriteLog(e.what());
            }
        }
        {
            // PrinterRows reads these fields for the window from another thread. GivenUp and
            // Finished count as success here, because the printer itself is not what holds up the
            // queue.
            std::lock_guard guard(printersLock_);
            if (result == TPrintJobResult::Printed || result == TPrintJobResult::GivenUp ||
                result == TPrintJobResult::Finished) {
                printer->LastPrintTime = TDateTime::now();
                printer->ErrorCount = 0;
            } else {
                printer->LastErrorTime = TDateTime::now();
                ++printer->ErrorCount;
            }
        }
        // Finished needs no call because the job printer has already written the job's end itself.
        // NotStarted is the only result that returns the job to the queue, since nothing that has
        // to be kept was printed.
        switch (result) {
        case TPrintJobResult::Printed: finish(id, false); break;
        case TPrintJobResult::Finished: break;
        case TPrintJobResult::GivenUp: finish(id, true); break;
        case TPrintJobResult::NotStarted:
            release(id);
            failed_.insert(printerId);
            break;
        case TPrintJobResult::Unknown:
        case TPrintJobResult::Failed:
            // Stays claimed: the operator decides in the print queue window.
            failed_.insert(printerId);
            break;
        }
        // The lock goes last, when the status is settled. A job left at Status 1 becomes visible
        // to ListPrintQueueAttentionJobs as broken off from this point on.
        markHeld(0);
        currentJob_ = 0;
    }
    // Replaces the short starting interval or the longer one set by the Ask methods. If the user
    // has just disabled the server during this pass, the longer interval is kept.
    if (!disabled_ && WaitIntervalMs != settings_.CheckIntervalMs) WaitIntervalMs = settings_.CheckIntervalMs;
    CurrentPrinterText.clear();
    // Dropping the connection after a set number of passes is put off while another check has been
    // asked for. With a limit of 300 it happens at the end of pass 301, and the next use of Db()
    // attaches again.
    if (!checkNow_ && passCount_ > settings_.CountForCloseDB) {
        detach();
        passCount_ = 0;
    }
    printing_ = false;
    refresh();
}

// On the worker this blocks until the window has been redrawn on the main thread. OnRefresh is
// tested again there because it may have been cleared while the call was waiting.
void TRstPrintThread::refresh() {
    if (!windowVisible_ || !OnRefresh) return;
    if (std::this_thread::get_id() == thread_.get_id()) {
        Synchronize([this] {
            if (OnRefresh) OnRefresh();
            return 0;
        });
    } else {
        OnRefresh();
    }
}

void TRstPrintThread::Restart() {
    // The thread reattaches at its next pass: waiting here for a pass that
    // may itself wait for a prompt of this (main) thread would never end.
    disabled_ = true;
    passCount_ = 0;
    reattach_ = true;
    CheckNow();
}

std::vector<TRstPrinterRow> TRstPrintThread::PrinterRows() const {
    std::lock_guard guard(printersLock_);
    std::vector<TRstPrinterRow> rows;
    for (const auto& p : printers_)
        rows.push_back({p->Id, p->Name, p->PortText(), p->ErrorCount, p->State, p->LastPrintTime, p->LastErrorTime});
    return rows;
}

// Takes ownership and returns the stored printer. A second one with the same Id is dropped and the
// first returned; an Id of 0 or less gives nullptr. A network printer gets its own driver, while
// serial printers on one port share a driver, as a port can be opened only once. The first printer
// on the port sets its speed: if 9600 is loaded first, a later one with 19200 uses 9600 as well.
TRstPrinter* TRstPrintThread::AddPrinter(std::unique_ptr<TRstPrinter> p) {
    if (!p || p->Id <= 0) return nullptr;
    std::lock_guard guard(printersLock_);
    for (const auto& existing : printers_)
        if (existing->Id == p->Id) return existing.get();
    p->OnStateChange = [this](TRstPrinter& printer, const std::string& text) { logState(printer, text); };
    p->StateLock = &printersLock_;
    if (p->KindInterface != 0) {
        netDrivers_.push_back(std::make_unique<TqxCitizenPrinter>());
        p->Driver = netDrivers_.back().get();
    } else {
        auto& driver = checkPrinters_[p->PortName()];
        if (!driver) {
            driver = std::make_unique<TqxCitizenPrinter>();
            driver->BaudRate = p->BaudRate;
        }
        p->Driver = driver.get();
    }
    printers_.push_back(std::move(p));
    return printers_.back().get();
}

// The pointer may be used after the lock is released, because the vector holds unique_ptrs and its
// growth does not move the printers. It ends when loadPrinters or Stop empties the list.
TRstPrinter* TRstPrintThread::FindPrinter(int Id) {
    std::lock_guard guard(printersLock_);
    for (const auto& p : printers_)
        if (p->Id == Id) return p.get();
    return nullptr;
}

void TRstPrintThread::WriteLog(const std::string& Message) {
    if (LogFileName.empty()) return;
    std::lock_guard guard(logLock_);
    std::ofstream out(LogFileName, std::ios::app | std::ios::binary);
    out << FormatDateTime("dd.mm.yyyy hh:nn:ss", TDateTime::now()) << " **********************************\n"
        << "Принтер: " << CurrentPrinterText << " Сообщение: " << Message << "\n";
}

// Runs Fn where it may show a window and returns its answer. On the worker it posts Fn to the main
// thread and sleeps until finish is called; an exception in Fn is logged and gives kCancel. On any
// other thread Fn runs directly and its exceptions reach the caller. After Stop has begun, both
// ways return kCancel without running Fn.
int TRstPrintThread::Synchronize(std::function<int()> Fn) {
    // Called outside the server thread (a pass run by hand): at once.
    if (std::this_thread::get_id() != workerId_.load()) {
        {
            std::lock_guard guard(promptLock_);
            if (stopping_) return kCancel;
        }
        return Fn();
    }
    auto prompt = std::make_shared<PendingPrompt>();
    prompt->fn = std::move(Fn);
    {
        // The test and the insertion share one lock with Stop, so a prompt is either refused here
        // or found in the list and cancelled there. Otherwise the worker could wait for an answer
        // while Stop waits for the worker.
        std::lock_guard guard(promptLock_);
        if (stopping_) return kCancel;
        prompts_.push_back(prompt);
    }
    qx::ui::app().postFromThread([prompt] {
        if (prompt->taken.exchange(true)) return;
        int r = kCancel;
        try {
            r = prompt->fn();
        } catch (const std::exception&) {
            LogSwallowedError("TRstPrintThread.Synchronize");
        }
        prompt->finish(r);
    });
    {
        // This lock is released before promptLock_ is taken below. Stop takes them in the opposite
        // order, promptLock_ and then the prompt's own, so holding both here could deadlock.
        std::unique_lock lock(prompt->lock);
        prompt->done.wait(lock, [&] { return prompt->finished; });
    }
    std::lock_guard guard(promptLock_);
    std::erase(prompts_, prompt);
    return prompt->result;
}

// True means that the user chose to disable the server. Passes then only refresh the window, at
// the longer interval, until CheckNow or SetDisabled(false) enables printing again. The text is
// built before the call and captured by value, because it is used on another thread.
bool TRstPrintThread::AskDisableServer() {
    const std::string text = LastCashError.empty()
                                 ? "Не удается открыть порт принтера: \r" + CurrentPrinterText + "\rОтключить сервер печати?"
                                 : LastCashError + "\r" + CurrentPrinterText + "\rОтключить сервер печати?";
    if (Synchronize([text] { return ShowQuest(text); }) != 1) return false;
    disabled_ = true;
    WaitIntervalMs = settings_.DisableIntervalMs;
    return true;
}

bool TRstPrintThread::AskDisableNotReady() {
    const std::string text = "Принтер: \r" + CurrentPrinterText + "\rНе готов.\rОтключить сервер печати?";
    if (Synchronize([text] { return ShowQuest(text); }) != 1) return false;
    disabled_ = true;
    WaitIntervalMs = settings_.DisableIntervalMs;
    return true;
}

void TRstPrintThread::ShowNoPaper() {
    const std::string text = "Принтер: \r" + CurrentPrinterText + "\rНет бумаги";
    Synchronize([text] { return ShowMessage(text); });
}

void TRstPrintThread::ShowLowPaper() {
    const std::string text = "Принтер: \r" + CurrentPrinterText + "\rМало бумаги";
    Synchronize([text] {
        ShowPrinterMessage(text, 2);
        return 0;
    });
}

void TRstPrintThread::ShowCashError(const std::string& Text) {
    WriteLog(Text);
    Synchronize([Text] { return ShowError(Text); });
}

// The order matters: the flags stop the loop after the current job, waiting prompts are cancelled
// so that the join can end, and only then are shared objects released. A further call, such as the
// destructor's, finds no thread and empty lists. Steps with an empty body only write their line to
// the log.
void TRstPrintThread::Stop(const TStopLog& Log) {
    SetDisabled(true);
    terminated_ = true;
    {
        std::lock_guard guard(promptLock_);
        stopping_ = true;
        // A prompt nobody will answer any more gets Cancel, so the thread ends.
        for (const auto& p : prompts_)
            if (!p->taken.exchange(true)) p->finish(kCancel);
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // No running thread has the default id, so later Synchronize calls take the direct way and are
    // refused by stopping_.
    workerId_ = std::thread::id();
    // Each step is written before it runs; one that fails is left behind.
    auto step = [&Log](const char* Line, const std::function<void()>& Release) {
        if (Log) Log(Line);
        try {
            Release();
        } catch (const std::exception&) {
            LogSwallowedError("TRstPrintThread.Stop");
        }
    };
    // The thread has ended, so no pass is running any more.
    step("if isPrinting then", [] {});
    step("q.Close", [this] { statements_.clear(); });
    step("qi.Close", [this] {
        if (holdTx_) holdTx_->rollback();
    });
    {
        std::lock_guard guard(printersLock_);
        // Printers hold plain pointers to these drivers. They may dangle between this loop and the
        // one that erases the printers, which is harmless only because the worker has ended and
        // printersLock_ is held.
        while (!checkPrinters_.empty()) {
            auto first = checkPrinters_.begin();
            if (first->second && first->second->IsConnected())
                step("TqxCitizenPrinter(CheckPrinters.Objects[0]).COMPort.Close", [&] { first->second->CloseComPort(); });
            step("TqxCitizenPrinter(CheckPrinters.Objects[0]).Free", [] {});
            checkPrinters_.erase(first);
        }
        step("FreeAndNil(CheckPrinters)", [this] { netDrivers_.clear(); });
        failed_.clear();
        while (!printers_.empty()) {
            step("TRstPrinter(Printers.Objects[0]).Free", [] {});
            printers_.erase(printers_.begin());
        }
        step("FreeAndNil(Printers)", [] {});
    }
    step("FreeAndNil(q)", [] {});
    step("FreeAndNil(qi)", [] {});
    step("FreeAndNil(db)", [this] {
        Cash.reset();
        detach();
    });
    serving_ = false;
}

// ---- the operator's jobs -----------------------------------------------------------

std::vector<TPrintQueueAttentionJob> ListPrintQueueAttentionJobs(Attachment& Att, const std::string& ComputerName,
                                                                  int BusyJob) {
    std::vector<TPrintQueueAttentionJob> out;
    Transaction tx(Att);
    Statement st(Att,
                 "select pqu.Id, pqu.IdPrinter, p.Name, pqu.DateBegin, coalesce(pqu.Status, 0) as Status, 0\n"
                 "from restaurant_stations s\n"
                 "join restaurant_printers p on p.idstation = s.id\n"
                 "join restaurant_PrintQueue pqu on pqu.idprinter = p.id\n"
                 "where s.computername = :ComputerName and pqu.dateend is null and coalesce(p.ISVIRTUAL,0) = 0\n"
                 "  and (pqu.Status = 1 or (coalesce(pqu.Status,0) = 0 and pqu.datebegin <= cast('today' as Date)))\n"
                 // Jobs whose printer was deleted: no server prints them, so
                 // every server's operator sees them rather than losing them.
                 "union all\n"
                 "select pqu.Id, pqu.IdPrinter, cast(null as varchar(100)), pqu.DateBegin, coalesce(pqu.Status, 0), 1\n"
                 "from restaurant_PrintQueue pqu\n"
                 "where pqu.dateend is null\n"
                 "  and not exists (select 1 from restaurant_printers p where p.id = pqu.idprinter)\n"
                 "order by 1");
    st.set("ComputerName", ComputerName);
    Cursor c = st.open(tx);
    while (c.next()) {
        TPrintQueueAttentionJob j;
        // Columns are read by position because the two halves of the union differ in names. The
        // sixth is a constant, 0 for jobs of this computer's printers and 1 for those whose
        // printer no longer exists. A row with status 1 and constant 0 is thus BrokenOff but not
        // Orphaned.
        j.Id = qx::db::intOf(c[0]);
        // A job a live server is printing is not the operator's.
        if (j.Id == BusyJob || jobHeld(Att, j.Id)) continue;
        j.IdPrinter = qx::db::intOf(c[1]);
        j.PrinterName = c[2].isNull() ? std::string() : TrimRight(c[2].asString());
        j.DateBegin = c[3].isNull() ? TDateTime() : c[3].asDateTime();
        j.BrokenOff = qx::db::intOf(c[4]) == 1;
        j.Orphaned = qx::db::intOf(c[5]) == 1;
        out.push_back(j);
    }
    tx.commit();
    return out;
}

// An empty string means that no receipt state is recorded for this job, so there is nothing to ask
// about.
std::string UnknownReceiptQuestion(Attachment& Att, int JobId) {
    Transaction tx(Att);
    const std::optional<TKkmReceiptState> row = KkmReceiptStateOfJob(Att, tx, JobId);
    tx.commit();
    if (!row) return {};
    return std::string(kReceiptStateUnknown) + " (задание № " + std::to_string(JobId) + ", сумма " +
           FormatMoneyOrEmpty(row->Summa) +
           "). «Спросить ККМ»: сервер печати узнает у ККМ, закрыт ли чек, и напечатает его, только если он не закрыт. "
           "Если ККМ не отвечает, проверьте контрольную ленту: «Напечатать снова» печатает чек еще раз.";
}

// Puts an open job back into the queue as new. The hold is tested inside tx, so an existing mark
// row stays locked until the update is committed and no server can slip in between. False means
// that the job is being printed or has already ended. Deleting the receipt state in the same
// transaction keeps the two changes together: the job is never requeued with the old state still
// in place by mistake.
bool ReprintQueueJob(Attachment& Att, int JobId, bool ForgetReceipt) {
    Transaction tx(Att);
    if (jobHeld(Att, JobId, &tx)) return false;
    Statement st(Att, "UPDATE Restaurant_PrintQueue pqu SET Status = 0, DateBegin = current_timestamp WHERE Id = :Id AND "
                      "DateEnd IS NULL");
    st.set("Id", Variant(JobId));
    if (st.execute(tx) != 1) return false;
    if (ForgetReceipt) {
        // The operator has checked the tape: the job's receipt of unknown
        // end is printed afresh.
        Statement forget(Att, "DELETE FROM KKM_ReceiptState WHERE IdPrintQueue = :Id");
        forget.set("Id", Variant(JobId));
        forget.execute(tx);
    }
    tx.commit();
    return true;
}

// Ends the job without printing it, under the same lock as a reprint. With DateEnd set it leaves
// both the queue and the operator's list. False means that a server holds it or that it had
// already ended.
bool MarkQueueJobDone(Attachment& Att, int JobId) {
    Transaction tx(Att);
    if (jobHeld(Att, JobId, &tx)) return false;
    Statement st(Att, "UPDATE Restaurant_PrintQueue pqu SET Status = 0, DateEnd = current_timestamp WHERE Id = :Id AND "
                      "DateEnd IS NULL");
    st.set("Id", Variant(JobId));
    const bool done = st.execute(tx) == 1;
    tx.commit();
    return done;
}
