/*
 * Prints one job of the restaurant print queue, either as ESC/POS bytes on a receipt printer or
 * through a TcsCash driver on a fiscal register. PrintRstJob reads the job into a TRstJob, picks
 * the path by IsFR and turns an exception that escapes it into a result. The fiscal path first
 * settles a receipt left by an earlier attempt, then prints the lines, and registers the payments
 * last, with a receipt-state row written beforehand so that a lost answer can be settled later.
 * Both paths report through the thread's log and the printer's state text and LastErrorTime, and
 * both stop early once the thread is disabled.
 */
#include "equipment/RstPrintJob.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/SettingSecret.h"
#include "core/data/StrProc.h"
#include "equipment/KkmReceiptState.h"
#include "equipment/csCash.h"
#include "platform/db/FieldReaders.h"
#include "platform/devices/qxCitizenPrinter.h"
#include "platform/os/CodePage.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

using qx::db::Attachment;
using qx::db::Cursor;
using qx::db::Statement;
using qx::db::Transaction;
using qx::devices::TqxCitizenPrinter;

namespace {

// The result code that keeps the waits below going: rstWhileBusy repeats its whole operation on
// it, while the connect step of the fiscal path only asks for the status again.
constexpr int kRegisterBusy = 80;
// What a printer's register password is enciphered under.
constexpr const char* kRstAdminPassContext = "RESTAURANT_PRINTERS/ADMINPASS";
// The RegisterReceipt code that ends a job as GivenUp at once. Other nonzero codes go through
// ReceiptFateNow first, since the receipt may have closed all the same.
constexpr int kReceiptRefusedForGood = -3810;

// Null counts as zero. The value passes through a double, so it is rounded to two places, halves
// away from zero: 2.125 gives 2.13 and -2.125 gives -2.13.
Currency rstMoneyOf(const Variant& v) { return v.isNull() ? Currency() : Currency::fromDouble(v.asNumber()).rounded(2, RoundingRule::HalfAwayFromZero); }

Currency rstAbs(Currency c) { return c < Currency() ? -c : c; }

void rstSleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Repeats a register operation while the register answers "busy".
template <class F> int rstWhileBusy(TcsCash& cash, F&& op) {
    // The operation runs once and then up to 600 more times, 100 ms apart, so a busy register can
    // hold the thread for a minute plus the time of the calls. The loop goes by cash.ResultCode(),
    // not by what op returns; the returned code is that of the last attempt, which may still be a
    // busy one.
    int code = op();
    for (int tries = 0; cash.ResultCode() == kRegisterBusy && tries < 600; ++tries) {
        rstSleep(100);
        code = op();
    }
    return code;
}

} // namespace

namespace {

// Gives one row per queue item with the job's columns repeated on each, and a single row for a job
// without items, thanks to the outer join. A job that was ended, or whose status is no longer 1,
// gives no row. readRstJobWith reads the columns by position, so their order here and the indexes
// there must change together. Sorting by i.id fixes the order in which lines are printed.
const char* const kRstJobSql =
    "select pqu.id, pqu.KindCheck, pqu.IdMain as IdAccount, pqu.SummaKKM, pqu.SummaMoney, pqu.IdDepartment,\n"
    "  p.AdminPass, i.Command, i.Line\n"
    "from Restaurant_PrintQueue pqu\n"
    "left outer join Restaurant_Printers p on p.id = pqu.idprinter\n"
    "left outer join Restaurant_PrintQueueItems i on i.idprintqueue = pqu.id\n"
    "where pqu.id = :Id and pqu.status = 1 and pqu.dateend is null and coalesce(p.ISVIRTUAL,0) = 0\n"
    "order by pqu.id, i.id";

// Folds the joined rows into one TRstJob: the job's columns come from the first row, a line from
// each row that has an item. Returns false when there is no row, and Job is then reset to its
// defaults rather than left as it was. The statement must be built from kRstJobSql on the same
// attachment; it comes from the caller so that the print thread can supply its own.
bool readRstJobWith(Attachment& att, Statement& st, int JobId, TRstJob& Job) {
    Transaction tx(att);
    st.set("Id", Variant(JobId));
    Cursor c = st.open(tx);
    bool found = false;
    Job = TRstJob{};
    while (c.next()) {
        if (!found) {
            found = true;
            Job.Id = qx::db::intOf(c[0]);
            Job.KindCheck = qx::db::intOf(c[1]);
            Job.IdAccount = qx::db::intOf(c[2]);
            Job.SummaKKM = rstMoneyOf(c[3]);
            Job.SummaMoney = rstMoneyOf(c[4]);
            Job.IdDepartment = qx::db::intOf(c[5]);
            Job.AdminPass = c[6].isNull() ? std::string() : c[6].asString();
        }
        // A job without items arrives as one row with both item columns null, which must not
        // become a line. An item with only its text null is kept, since commands such as 69 or
        // -101 need no text. Only trailing blanks are cut: leading ones are the indentation that
        // the ESC/POS path prints.
        if (!c[7].isNull() || !c[8].isNull())
            Job.Lines.push_back({qx::db::intOf(c[7]), c[8].isNull() ? std::string() : TrimRight(c[8].asString())});
    }
    c.close();
    tx.commit();
    return found;
}

} // namespace

// For a caller that has just an attachment: the statement lives for this one call. PrintRstJob
// uses the other overload, which takes it from the thread's Prepared.
bool ReadRstJob(Attachment& Att, int JobId, TRstJob& Job) {
    Statement st(Att, kRstJobSql);
    return readRstJobWith(Att, st, JobId, Job);
}

bool ReadRstJob(TRstPrintThread& Thread, int JobId, TRstJob& Job) {
    Statement& st = Thread.Prepared(kRstJobSql);
    return readRstJobWith(Thread.Db(), st, JobId, Job);
}

// Models 6 to 10 give kind 3, 12 to 14 give kind 6, and every other id, 0 and 11 included, falls
// to kind 4. The kind decides more than the driver: PrintRstJobFiscal opens the receipt ahead of
// the text for 3 and 6 but not for 4, and RstRegisterFont numbers the fonts by it.
int RstRegisterKind(int IdModel) {
    if (IdModel >= 6 && IdModel <= 10) return 3;
    if (IdModel >= 12 && IdModel <= 14) return 6;
    return 4;
}

// Compares the item's command with the printer's configured font commands in the order normal,
// bold, big, small, so the earlier one wins when two settings hold the same number. The bold
// command, for example, gives font 3 on kinds 3 and 6 but 4 on kind 4. A command that matches none
// keeps Previous, the font of the line before, which is 0 at the start of a job.
int RstRegisterFont(const TRstPrinter& p, int Kind, int Command, int Previous) {
    if (Command == p.CommandNormalFont) return 1;
    if (Command == p.CommandBoldFont) return Kind == 3 || Kind == 6 ? 3 : Kind == 4 ? 4 : 1;
    if (Command == p.CommandBigFont) return Kind == 3 || Kind == 4 || Kind == 6 ? 2 : 1;
    if (Command == p.CommandSmallFont) return 5;
    return Previous;
}

// Works out the kind, the positive total and the "type=sum" payment strings that RegisterReceipt
// is given. Amount 100 with Money 150 and no rows gives a total of 100 and "0=150.00". Rows of 60
// for type 0 and 40 for type 1 with the same Money give a total of 100, "0=110.00" and "1=40.00".
// A negative Amount turns positive and makes the receipt kind 2.
TRstReceipt RstReceiptPayments(Currency Amount, int Kind, Currency Money,
                               const std::vector<std::pair<int, Currency>>& PayRows) {
    TRstReceipt r;
    r.Kind = Kind;
    r.Money = Money;
    r.Amount = Amount;
    if (r.Amount < Currency()) {
        r.Amount = -r.Amount;
        r.Kind = 2;
    }
    // Kind 2 ignores the money handed over. With Money equal to the total and no payment rows, the
    // surplus step below adds nothing.
    if (r.Kind == 2) r.Money = r.Amount;
    // The payment list keeps the order of the rows; the cash line is found
    // again when the rest of the money is added to it.
    std::vector<std::pair<int, Currency>> lines;
    // When there are payment rows the total is their sum, not the job's amount, so that the total
    // and the payment list agree. Signs are dropped: rows of -30 and -20 make a total of 50.
    if (!PayRows.empty()) {
        r.Amount = Currency();
        for (const auto& [type, sum] : PayRows) {
            r.Amount += rstAbs(sum);
            lines.emplace_back(type, rstAbs(sum));
        }
    }
    // Money above the total goes to the first line of type 0. Without such a line a new one takes
    // the surplus alone, or all of Money when the list is empty: 100 paid by type 1 with Money 120
    // adds "0=20.00". Money that is zero or does not exceed the total changes nothing.
    if (r.Amount > Currency() && r.Amount < r.Money) {
        bool added = false;
        for (auto& [type, sum] : lines)
            if (type == 0) {
                sum += r.Money - r.Amount;
                added = true;
                break;
            }
        if (!added) lines.emplace_back(0, lines.empty() ? r.Money : r.Money - r.Amount);
    }
    // With neither rows nor a surplus the whole total counts as type 0: 100 with Money 0 gives
    // "0=100.00".
    if (r.Amount > Currency() && lines.empty()) lines.emplace_back(0, r.Amount);
    for (const auto& [type, sum] : lines) r.Payments.push_back(std::to_string(type) + "=" + sum.toFixed(2));
    return r;
}

// ---- ESC/POS --------------------------------------------------------------------------

TPrintJobResult PrintRstJobEscPos(TRstPrintThread& t, TRstPrinter& p, const TRstJob& job) {
    TqxCitizenPrinter& d = *p.Driver;
    const TPrintServerSettings& settings = t.Settings();
    // Whether this job has told why the printer is not printing.
    bool told = false;
    // Beyond logging, this sets told, which keeps the general message about a lost connection
    // further down from replacing a more exact reason already given.
    auto logState = [&](const std::string& text) {
        t.WriteLog(text);
        p.SetState(text);
        p.LastErrorTime = TDateTime::now();
        told = true;
    };
    // A network printer is connected anew for each job: the old connection is released first, and
    // finishNet drops the new one before either return. When ConnectNet comes back without a
    // connection, one Reconnect is tried.
    if (p.KindInterface != 0) {
        try {
            d.ReleaseNet();
            d.ConnectNet(p.Address);
            if (!d.IsConnected()) d.Reconnect();
        } catch (const std::exception& e) {
            t.WriteLog(std::string("Не удается подключиться к принтеру:\rIP=") + p.Address + " Порт=" + std::to_string(d.ConnectedPort()) + "\r" + e.what());
            p.SetState("Не удается подключиться к принтеру: IP=" + p.Address + " Порт=" + std::to_string(d.ConnectedPort()) + " " + e.what());
            p.LastErrorTime = TDateTime::now();
            told = true;
            t.AskDisableServer();
        }
    } else if (!d.IsConnected() || d.PortName() != p.PortName()) {
        // A COM port stays open between jobs and is opened again only when it is closed or the
        // printer's port name has changed. After a failed opening it is closed, so that the next
        // job starts with a fresh attempt.
        try {
            d.BaudRate = p.BaudRate;
            d.OpenComPort(p.PortName());
        } catch (const std::exception& e) {
            d.CloseComPort();
            t.WriteLog("Не удается открыть порт принтера: " + p.PortName() + "\r" + e.what());
            p.SetState("Не удается открыть порт принтера: " + p.PortName() + " " + e.what());
            p.LastErrorTime = TDateTime::now();
            told = true;
            t.AskDisableServer();
        }
    }
    auto finishNet = [&] {
        if (p.KindInterface != 0) d.Disconnect();
    };
    // isDisabled is looked at again here and below because the failures above call
    // AskDisableServer. Once the thread is disabled the printer is not asked for anything more.
    if (!t.isDisabled() && d.IsConnected()) d.RequestStatus();
    if (d.IsConnected()) {
        // An offline printer gets two seconds and a second status before it is reported as not
        // ready.
        if (d.flag(TqxCitizenPrinter::Offline)) {
            rstSleep(2000);
            d.RequestStatus();
        }
        // Paper end is tested before near end, so one job shows at most one of the two paper
        // messages. Neither ends the job by itself: after the message the status is asked again,
        // and only a printer still offline, a lost connection or a disabled thread stops it here.
        if (d.flag(TqxCitizenPrinter::PaperEnd1)) {
            logState("Нет бумаги");
            t.ShowNoPaper();
            d.RequestStatus();
        } else if (d.flag(TqxCitizenPrinter::PaperNearEnd1)) {
            logState("Мало бумаги");
            t.ShowLowPaper();
            d.RequestStatus();
        }
        if (d.flag(TqxCitizenPrinter::Offline)) {
            logState("Не готов");
            t.AskDisableNotReady();
            d.RequestStatus();
        }
    }
    if (!t.isDisabled() && !d.IsConnected() && !told) {
        // The connection went while the status was asked: something that
        // answers on the port, but not as a printer, or a printer that hung
        // up. The reason is the driver's.
        const std::string why = d.LastErrorText.empty() || d.LastErrorText == "disconnect"
                                    ? std::string("соединение разорвано")
                                    : d.LastErrorText;
        if (p.KindInterface != 0)
            logState("Не удается подключиться к принтеру: IP=" + p.Address + " Порт=" + std::to_string(d.ConnectedPort()) +
                     " " + why);
        else
            logState("Не удается открыть порт принтера: " + p.PortName() + " " + why);
        t.AskDisableServer();
    }
    // The last check before anything is sent for printing: a NotStarted from here means that the
    // paper is untouched and the job can be taken again from its first line.
    if (t.isDisabled() || !d.IsConnected() || d.flag(TqxCitizenPrinter::Offline)) {
        finishNet();
        return TPrintJobResult::NotStarted;
    }
    d.Initialize();
    // A number below 1 means that no code page is set, and 17 is used, which is PC866 in the
    // ESC/POS tables. The lines are converted to CP866 below, so a configured number has to select
    // that same character set on the printer.
    d.SelectCodePage(p.NumCodePage < 1 ? 17 : p.NumCodePage);
    int mode = -1;
    // When the error flag stays set after a fresh status the job stops.
    auto stuck = [&] {
        // The status is asked only when the flag is up, so lines that go through without an error
        // cost no extra exchange with the printer.
        if (!d.ErrorFlag) return false;
        d.RequestStatus();
        return d.ErrorFlag;
    };
    for (const TRstJobLine& row : job.Lines) {
        if (d.ErrorFlag) d.RequestStatus();
        if (row.Command == 69) {
            // FS p prints image 1 from the printer's own memory, so the logo has to be stored
            // there beforehand.
            d.PrintLine(std::string("\x1c\x70\x01\x30", 4));
        } else if (row.Command == 113) {
            const std::string code = Trim(row.Line);
            if (!code.empty()) d.PrintBarCode(71, code);
        } else if ((p.CommandBeep > 0 && row.Command == p.CommandBeep) || (row.Command == 112 && p.IsBellorDrawer)) {
            // ESC p sends a pulse to the drawer connector, with the two pulse times taken from the
            // settings. The string is built from a list of characters because its third byte is
            // zero, which would cut a plain literal short.
            d.PrintLine(std::string{'\x1b', '\x70', '\0', static_cast<char>(settings.PrintCommandBell1),
                                    static_cast<char>(settings.PrintCommandBell2)});
            if (d.ErrorFlag) {
                rstSleep(100);
                d.RequestStatus();
            }
        } else {
            // ESC ! stays in force until the next one, so it is sent only when the command differs
            // from the last. mode is updated after the error check, and thus holds only a command
            // that went through.
            if (row.Command != mode) {
                d.PrintLine(std::string{'\x1b', '\x21', static_cast<char>(row.Command)});
                if (stuck()) break;
                mode = row.Command;
            }
            d.PrintLine(qx::os::utf8ToCp866(TrimRight(row.Line)) + "\n");
        }
        if (stuck()) break;
    }
    if (d.ErrorFlag) d.RequestStatus();
    // GS V 66 feeds the paper and cuts it. The length is given explicitly because the last byte is
    // zero and would be lost from a plain literal.
    if (!d.ErrorFlag) d.PrintLine(std::string("\x1d\x56\x42\x00", 4));
    if (d.ErrorFlag) d.RequestStatus();
    if (!d.ErrorFlag && !p.IsNotBeep)
        for (int i = 0; i < 3; ++i) d.PrintLine(std::string("\x1b\x1e", 2));
    if (d.ErrorFlag) d.RequestStatus();
    TPrintJobResult result = TPrintJobResult::Printed;
    if (d.ErrorFlag) {
        const std::string text = d.LastErrorText.empty() ? std::string("ошибка печати") : d.LastErrorText;
        p.LastErrorTime = TDateTime::now();
        p.SetState(text);
        t.WriteLog(text);
        result = TPrintJobResult::NotStarted;  // printed whole again next pass
    } else {
        p.SetState("");
    }
    finishNet();
    return result;
}

// ---- fiscal register ---------------------------------------------------------------

namespace {

// A change of the job's receipt row, committed at once: it has to outlive
// the server when the register's answer is lost. A failure is logged (the
// job then goes on as it would without the row).
template <class Work>
void rstReceiptState(TRstPrintThread& t, Work&& W) {
    // Work makes its changes in the transaction it is handed and must leave the commit to this
    // function. It passes results back through its captures, as unsettled and state.Id are filled
    // below. A std::exception ends here and does not reach the caller.
    try {
        Transaction tx(t.Db());
        W(t.Db(), tx);
        tx.commit();
    } catch (const std::exception& e) {
        t.WriteLog(std::string("Состояние чека не записано: ") + e.what());
    }
}

// The document's register columns and the job's end in one transaction,
// once the register has closed the receipt: Finished, or Unknown when they
// could not be written (the receipt is on paper; the operator decides).
// The receipt's row of KKM_ReceiptState (StateId) goes in that transaction.
TPrintJobResult rstRecordReceipt(TRstPrintThread& t, TRstPrinter& p, const TRstJob& job, TcsCash& cash, int account,
                                 int StateId = 0) {
    // The numbers are read from the register before the transaction begins, so a slow register
    // does not keep it open. They are also outside the try: an exception here goes up to
    // PrintRstJob, which answers Unknown for a job with a fiscal sum.
    const std::string kl = cash.GetSessionNumber(), pok = cash.GetCheckNumber(), nkkm = cash.GetRegNumber();
    try {
        Transaction tx(t.Db());
        // The state row, the document and the queue row change together. If any step fails the
        // state row stays, and a later attempt at the job finds it and asks the register instead
        // of printing.
        if (StateId > 0) RemoveKkmReceiptState(t.Db(), tx, StateId);
        if (account > 0) {
            Statement up(t.Db(),
                         "update main set datetime_kkm = current_timestamp, KKM_KL = :KKM_KL, KKM_POK = :KKM_POK, "
                         "KKM_NKKM = :KKM_NKKM, ISKKM = 1 where id = :IdMain");
            up.set("KKM_KL", Variant(kl));
            up.set("KKM_POK", Variant(pok));
            up.set("KKM_NKKM", Variant(nkkm));
            up.set("IdMain", Variant(account));
            up.execute(tx);
        }
        // With dateend set and status 0 the job no longer matches kRstJobSql, so ReadRstJob cannot
        // hand it out for printing again.
        Statement end(t.Db(), "update restaurant_PrintQueue set dateend = current_timestamp, status = 0 where id = :Id");
        end.set("Id", Variant(job.Id));
        end.execute(tx);
        tx.commit();
    } catch (const std::exception& e) {
        // The receipt is on paper but not recorded: never printed again by
        // itself; the operator decides.
        const std::string text = std::string("Чек напечатан, но не записан в документ: ") + e.what();
        t.WriteLog(text);
        p.SetState(text);
        p.LastErrorTime = TDateTime::now();
        return TPrintJobResult::Unknown;
    }
    return TPrintJobResult::Finished;
}

} // namespace

// The order matters: connect and clear the register, settle an earlier receipt of the same job,
// print the lines, then register the payments. Finished means that the queue row has already been
// ended here together with the document; Printed means that the job went out but its row has not
// been touched. Unknown keeps the receipt-state row, so that the question can be put to the
// register again.
TPrintJobResult PrintRstJobFiscal(TRstPrintThread& t, TRstPrinter& p, const TRstJob& job, TcsCash& cash) {
    const std::string port = p.PortName();
    bool openFirst = false;
    int kind = 4;
    try {
        kind = RstRegisterKind(p.IdModel);
        // Kinds 3 and 6 need the receipt open before the first text line, so that the text lies
        // inside it. For kind 4 the lines come first and opening is left to RegisterReceipt.
        openFirst = kind == 3 || kind == 6;
        // One TcsCash serves all fiscal printers of the thread, so it may still be set up for the
        // previous job's register. The device is switched off before its kind changes, and
        // SetPresent(true) below brings it back.
        if (cash.Kind != kind) {
            // Another kind of register: a driver of that kind.
            if (cash.DeviceUse) cash.SetPresent(false);
            cash.SetKind(kind);
        }
        cash.KindName = kind == 4 ? "Штрих-М" : "АТОЛ";
        cash.Params.BaudRate = p.BaudRate;
        cash.Params.Timeout = 100;
        cash.Params.Port = port;
        cash.LastError.clear();
        t.LastCashError.clear();
        if (!cash.DeviceUse) cash.SetPresent(true);
        if (!cash.GetConnected()) cash.SetConnected(true);
        if (!cash.GetConnected()) {
            const std::string text = cash.LastError.empty() ? "Не удается открыть порт ФР: " + port : cash.LastError + " " + port;
            t.WriteLog(text + "\r");
            p.SetState(text + " ");
            // LastCashError holds the reason just while AskDisableServer runs and is cleared right
            // after, so it does not linger into the next job.
            t.LastCashError = text + " ";
            p.LastErrorTime = TDateTime::now();
            t.AskDisableServer();
            t.LastCashError.clear();
            return TPrintJobResult::NotStarted;
        }
        // A receipt left open on the register is cancelled first, or this job's lines would land
        // in it. A register busy with that is polled once a second, up to 60 times. If a code
        // remains, the status is asked once more before CheckResult(0) below decides.
        cash.CancelOpenReceipt();
        for (int tries = 0; cash.ResultCode() == kRegisterBusy && tries < 60; ++tries) {
            rstSleep(1000);
            cash.GetStatus();
        }
        if (cash.ResultCode() != 0) cash.GetStatus();
    } catch (const std::exception& e) {
        t.WriteLog("Не удается открыть порт ФР: " + port + "\r" + e.what());
        p.SetState("Не удается открыть порт ФР: " + port + " " + e.what());
        p.LastErrorTime = TDateTime::now();
        t.AskDisableServer();
    }
    if (t.isDisabled() || !cash.GetConnected() || cash.CheckResult(0) != 0) return TPrintJobResult::NotStarted;
    // A receipt of this job whose end is not known (its close went
    // unanswered, or a server died in the middle of it, also before a
    // restart): the register says whether it closed before anything is
    // printed again.
    std::optional<TKkmReceiptState> unsettled;
    rstReceiptState(t, [&](Attachment& a, Transaction& tx) { unsettled = KkmReceiptStateOfJob(a, tx, job.Id); });
    if (unsettled) {
        // Closed records the document and ends the job without printing. NotClosed drops the row
        // and prints the job from the start. Unknown prints nothing and leaves the row in place,
        // so the next attempt comes back to this question.
        switch (ReceiptFateNow(cash, unsettled->NumberBefore)) {
        case TReceiptFate::Closed:
            t.WriteLog("Чек по заданию " + std::to_string(job.Id) +
                       " был закрыт регистратором, задание не печатается снова");
            return rstRecordReceipt(t, p, job, cash, job.SummaKKM.isZero() ? -1 : job.IdAccount, unsettled->Id);
        case TReceiptFate::NotClosed:
            t.WriteLog("Чек по заданию " + std::to_string(job.Id) + " не был закрыт регистратором, печатается снова");
            rstReceiptState(t, [&](Attachment& a, Transaction& tx) { RemoveKkmReceiptState(a, tx, unsettled->Id); });
            break;
        case TReceiptFate::Unknown: {
            // The operator decides after checking the tape ("Напечатать
            // снова" asks).
            if (unsettled->State != kReceiptStateUnknown)
                rstReceiptState(t, [&](Attachment& a, Transaction& tx) {
                    MarkKkmReceiptUnknown(a, tx, unsettled->Id, unsettled->Note);
                });
            const std::string text = std::string(kReceiptStateUnknown) + ", задание ждет решения оператора";
            t.WriteLog(text + " " + port + "\r");
            p.SetState(text + " " + port + " ");
            p.LastErrorTime = TDateTime::now();
            return TPrintJobResult::Unknown;
        }
        }
    }

    Currency amount, money;
    int checkKind = 0, account = -1, department = 1;
    // Without a fiscal sum amount stays zero, and the lines are printed as a plain document with
    // no receipt. The account of -1 then means that no payments are read and no document is
    // updated. A department below 1 becomes 1.
    if (!job.SummaKKM.isZero()) {
        amount = job.SummaKKM;
        checkKind = job.KindCheck;
        money = job.SummaMoney;
        account = job.IdAccount;
        department = job.IdDepartment < 1 ? 1 : job.IdDepartment;
    }
    // special marks a job with a report or a cash operation. Such a job gets neither a receipt nor
    // the footer, cut and beep of a plain document.
    bool first = true, special = false, anything = false;
    int font = 0;
    for (const TRstJobLine& row : job.Lines) {
        std::string text;
        switch (row.Command) {
        case -101:
        case -102: {
            // The password is kept enciphered; one stored before that reads
            // as it stands, one that cannot be opened as empty.
            const std::string stored = Trim(p.AdminPass);
            const std::string admin =
                stored.empty() ? std::string() : Trim(RevealSettingSecret(stored, kRstAdminPassContext).value_or(""));
            const std::string pass = admin.empty() ? cash.DefaultAdminPassword() : admin;
            rstWhileBusy(cash, [&] { return row.Command == -101 ? cash.PrintReportZ(pass, text) : cash.PrintReportX(pass, text); });
            // Zeroed so that a text line later in the same job does not open a receipt.
            amount = Currency();
            special = true;
            break;
        }
        case -103:
            // For cash in and out the job's SummaKKM is the sum to move, not a receipt total. It
            // is cleared once used, so it can neither open a receipt nor be moved a second time by
            // another item.
            cash.CashIn(amount);
            amount = Currency();
            special = true;
            break;
        case -104:
            cash.CashOut(amount);
            amount = Currency();
            special = true;
            break;
        case 69:
            if (t.Settings().FRLogoHeight > 0) rstWhileBusy(cash, [&] { return cash.PrintPicture(1, t.Settings().FRLogoHeight); });
            break;
        case 113:
            if (!Trim(row.Line).empty()) rstWhileBusy(cash, [&] { return cash.PrintBarCode(Trim(row.Line)); });
            break;
        default:
            // Kind 6 must know the direction before its first line, so the sign is settled here,
            // ahead of RstReceiptPayments: an amount of -50 opens a check of kind 2 and is later
            // registered as 50. With no amount only the header is printed.
            if (first && kind == 6) {
                if (amount < Currency()) {
                    amount = -amount;
                    checkKind = 2;
                }
                if (checkKind == 2) money = amount;
                if (!amount.isZero()) cash.OpenCheck(checkKind);
                else cash.PrintHeader();
                first = false;
            } else if (first && openFirst) {
                if (!amount.isZero()) cash.OpenCheck(checkKind);
                first = false;
            }
            font = RstRegisterFont(p, kind, row.Command, font);
            rstWhileBusy(cash, [&] { return cash.PrintString(Trim(row.Line), font); });
            anything = true;
        }
    }
    (void)anything;
    bool receipt = false, receiptOk = false;
    int receiptCode = 0;
    // Three outcomes meet here: a nonzero amount makes a receipt, a zero one without a special
    // item gets the plain ending below, and a report or cash operation needs neither.
    if (!amount.isZero() && !special) {
        receipt = true;
        std::vector<std::pair<int, Currency>> rows;
        // read is also false when there is no document, and the job then goes on with an empty
        // payment list. Only a failed read for a real document stops it, before anything is
        // registered, because the register would otherwise get a made-up way of payment.
        const bool read = account > 0 && [&] {
            try {
                Transaction tx(t.Db());
                // The query adds 1 to the payment type and the reading takes it off again, so that
                // a missing type stays apart from type 0: a stored 0 travels as 1 and returns as
                // 0, while null is read as 0 and becomes -1.
                Statement st(t.Db(),
                             "select (k.KINDOFPAYKKM + 1) as KINDOFPAYKKM, c.Summa\n"
                             "from main_kkmpaylist c\n"
                             "left outer join KKM_PAYLIST k on k.id = c.idpay\n"
                             "where c.idmain = :IdAccount\n"
                             "order by c.IdPay");
                st.set("IdAccount", Variant(account));
                Cursor c = st.open(tx);
                while (c.next()) rows.emplace_back((c[0].isNull() ? 0 : qx::db::intOf(c[0])) - 1, rstMoneyOf(c[1]));
                tx.commit();
                return true;
            } catch (const std::exception& e) {
                t.WriteLog(std::string("Оплаты документа не прочитаны: ") + e.what());
                return false;
            }
        }();
        if (account > 0 && !read) return TPrintJobResult::NotStarted;
        cash.PrintString(" ", 0);
        const TRstReceipt r = RstReceiptPayments(amount, checkKind, money, rows);
        // The register's receipt number before this one, written down with
        // the receipt before it is registered: a close whose answer is lost
        // (or a server that dies meanwhile) is settled by it, never by
        // printing the receipt again.
        TKkmReceiptState state;
        state.IdMain = account > 0 ? account : 0;
        state.IdPrintQueue = job.Id;
        state.ComputerName = t.ComputerName();
        state.NumberBefore = RegisterReceiptNumber(cash);
        state.Summa = r.Amount;
        rstReceiptState(t, [&](Attachment& a, Transaction& tx) { state.Id = AddKkmReceiptState(a, tx, state); });
        if (state.Id == 0) {
            // Without its record a lost answer could not be settled: the
            // receipt is not registered, and one opened already is cancelled.
            if (openFirst) cash.CancelOpenReceipt();
            t.WriteLog("Чек по заданию " + std::to_string(job.Id) + " не начат: состояние чека не записано");
            return TPrintJobResult::NotStarted;
        }
        // Only for a receipt that did not go through: refused for good, or reported as NotClosed.
        // The row of a closed receipt is removed by rstRecordReceipt along with its other changes,
        // and that of an unknown one has to stay.
        auto forget = [&] {
            rstReceiptState(t, [&](Attachment& a, Transaction& tx) { RemoveKkmReceiptState(a, tx, state.Id); });
        };
        // !openFirst is true for kind 4 alone, because the line loop opens no receipt for it.
        receiptCode = cash.RegisterReceipt(r.Payments, r.Kind != 2, !openFirst, department, "", r.Amount);
        receiptOk = receiptCode == 0;
        if (receiptCode == kReceiptRefusedForGood) {
            forget();
            t.WriteLog("Чек отклонен регистратором (-3810), задание снято");
            p.SetState(cash.LastError.empty() ? "Чек отклонен регистратором" : cash.LastError);
            return TPrintJobResult::GivenUp;
        }
        // An error code does not prove that the receipt failed, since the answer to the close may
        // have been lost. The register is therefore asked, using the number noted beforehand. Only
        // NotClosed gives Failed; Closed sets receiptOk and goes on to the recording below as if
        // the call had succeeded.
        if (!receiptOk) {
            const std::string reason =
                (cash.LastError.empty() ? std::string("ошибка ККМ") : cash.LastError) + " (" + std::to_string(receiptCode) + ")";
            switch (ReceiptFateNow(cash, state.NumberBefore)) {
            case TReceiptFate::Unknown: {
                rstReceiptState(t, [&](Attachment& a, Transaction& tx) { MarkKkmReceiptUnknown(a, tx, state.Id, reason); });
                const std::string text = std::string(kReceiptStateUnknown) + ", задание ждет решения оператора: " + reason;
                t.WriteLog(text + " " + port + "\r");
                p.SetState(text + " " + port + " ");
                p.LastErrorTime = TDateTime::now();
                return TPrintJobResult::Unknown;
            }
            case TReceiptFate::Closed:
                // Closed on the register; only its answer was lost.
                t.WriteLog("Чек по заданию " + std::to_string(job.Id) +
                           " закрыт регистратором, ответ на закрытие потерян");
                receiptOk = true;
                break;
            case TReceiptFate::NotClosed: {
                forget();
                const std::string text = "Чек не напечатан: " + reason;
                t.WriteLog(text + " " + port + "\r");
                p.SetState(text + " " + port + " ");
                p.LastErrorTime = TDateTime::now();
                return TPrintJobResult::Failed;
            }
            }
        }
        if (receiptOk) {
            if (const TPrintJobResult recorded = rstRecordReceipt(t, p, job, cash, account, state.Id);
                recorded != TPrintJobResult::Finished)
                return recorded;
        }
    } else if (!special) {
        // Ends a document that has no receipt. If either driver call throws, footed stays false
        // and the blank lines and CutCheck follow, even when the footer itself was already
        // printed.
        bool footed = false;
        if (kind == 6 && cash.Driver) {
            try {
                std::vector<Variant> none;
                cash.Driver->call("PrintFooter", none);
                cash.Driver->call("PartialCut", none);
                footed = true;
            } catch (const std::exception& e) {
                // A driver without these ends the document as the others do.
                t.WriteLog(e.what());
            }
        }
        if (!footed) {
            for (int i = 0; i < 5; ++i) cash.PrintString(" ", 0);
            cash.CutCheck(1);
        }
        if (!p.IsNotBeep) cash.Beep();
    }
    // For a job without a receipt this code alone decides: 0 gives Printed, anything else
    // NotStarted with the register's error as the printer's state.
    if (cash.CheckResult(0) == 0) {
        p.SetState("");
        if (!receipt) return TPrintJobResult::Printed;
        return receiptOk ? TPrintJobResult::Finished : TPrintJobResult::NotStarted;
    }
    p.LastErrorTime = TDateTime::now();
    t.WriteLog(cash.LastError + " " + port + "\r");
    p.SetState(cash.LastError + " " + port + " ");
    // A receipt registered and recorded stays finished; anything else the
    // register refused was not taken.
    return receiptOk ? TPrintJobResult::Finished : TPrintJobResult::NotStarted;
}

// ---- the job printer ------------------------------------------------------------------

TPrintJobResult PrintRstJob(TRstPrintThread& t, TRstPrinter& p, int JobId) {
    // A printer with neither a port number nor an address cannot be reached, which is settled
    // before the database is asked.
    if (p.Port < 1 && Trim(p.Address).empty()) return TPrintJobResult::NotStarted;
    TRstJob job;
    // Fails when the job stopped waiting in the meantime, for instance because it was ended
    // elsewhere; nothing is printed then.
    if (!ReadRstJob(t, JobId, job)) return TPrintJobResult::NotStarted;
    // Cleared before each job and stamped by the two paths when they meet an error, so a value
    // found afterwards belongs to this job.
    p.LastErrorTime = TDateTime();
    TPrintJobResult result = TPrintJobResult::NotStarted;
    try {
        if (p.IsFR) {
            // Created with the thread's first fiscal job and kept, so the connection outlasts a
            // single job. The log callback holds the thread by reference, which works because the
            // thread owns the object.
            if (!t.Cash) {
                t.Cash = std::make_unique<TcsCash>();
                t.Cash->IsQueueMode = true;
                t.Cash->QueueLog = [&t](const std::string& text) { t.WriteLog(text); };
                t.Cash->DatabaseName = "db_restaurantqueue";
            }
            result = PrintRstJobFiscal(t, p, job, *t.Cash);
        } else {
            result = PrintRstJobEscPos(t, p, job);
        }
    } catch (const std::exception& e) {
        t.WriteLog(e.what());
        t.AskDisableServer();
        // Only a receipt may have been taken by the register half way.
        result = p.IsFR && !job.SummaKKM.isZero() ? TPrintJobResult::Unknown : TPrintJobResult::NotStarted;
    }
    // Also runs after an exception, which skips the finishNet of the ESC/POS path, so the network
    // connection is not held until the next job.
    if (p.KindInterface == 1 && p.Driver) p.Driver->ReleaseNet();
    return result;
}
