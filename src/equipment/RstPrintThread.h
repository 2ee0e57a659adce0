#pragma once

// The restaurant print server: the thread of one workstation that prints
// the queued jobs of its printers (Restaurant_PrintQueue). Any workstation
// queues a job for a printer; the server of the station that printer hangs
// on picks it up, prints it and marks it finished. Workstations meet only
// through the queue tables.
//
// The thread has its own attachment to the enterprise database and never
// touches the main connection. Each job is claimed before it is printed
// (Status 1), so two servers never print one job; a job whose outcome is
// unknown (a fiscal receipt broken off half way) stays claimed until the
// operator says whether to print it again. Pending jobs of an earlier day are
// never printed by themselves either: the print queue window lists both.
//
// Everything that shows a window runs in the main thread while the server
// thread waits (Synchronize); stopping the server answers such prompts with
// Cancel.

#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "platform/db/Firebird.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class TcsCash;
class TcsCommonSetting;
namespace qx::devices {
class TqxCitizenPrinter;
}

// The server's settings (СЕРВЕР_ПЕЧАТИ and two of the printing groups),
// intervals in milliseconds.
struct TPrintServerSettings {
    bool CheckASBStatus = true;
    int COMPortDefaultParams = 1;
    int64_t CheckIntervalMs = 30000;
    int64_t DisableIntervalMs = 300000;
    int64_t PrintOnErrorPauseMs = 30000;
    int CountForCloseDB = 300;
    int PrintAnswerCount = 3;
    int PrintCommandBell1 = 20;
    int PrintCommandBell2 = 100;
    int PrintAnswerTimeMs = 100;
    int FRLogoHeight = 170;
    bool IsUseFR = false;

    // Reads them, creating missing ones in settings group 10.
    static TPrintServerSettings Read(TcsCommonSetting& Settings);
};

// Serial speed of the printers' BAUDRATE index (19200 for an unknown one).
int PrintQueueBaudRate(int Index);

// One printer of the station.
class TRstPrinter {
public:
    int Id = 0;
    std::string Name;
    int Port = 0;
    int BaudRate = 19200;
    int KindInterface = 0;  // 0 serial port, 1 network
    std::string Address;
    int IdModel = 0;
    bool IsFR = false;
    bool IsNotBeep = false;
    bool IsBellorDrawer = false;
    int NumColumns = 0;
    int CommandNormalFont = 64, CommandBoldFont = 74, CommandBigFont = 57, CommandSmallFont = 65, CommandBeep = 112;
    int NumCodePage = 17;
    std::string AdminPass;  // as stored

    TDateTime LastPrintTime;  // 0: never
    TDateTime LastErrorTime;  // 0: never
    int ErrorCount = 0;       // failed attempts since the last success
    std::string State;
    qx::devices::TqxCitizenPrinter* Driver = nullptr;
    std::function<void(TRstPrinter&, const std::string&)> OnStateChange;
    // Guards State against the window reading it while the server writes.
    std::mutex* StateLock = nullptr;

    // Stores a new state text and tells OnStateChange; the same text again
    // changes nothing.
    void SetState(const std::string& Text);
    // "Порт" of the window: the address of a network printer, else the port number.
    std::string PortText() const;
    // How messages name it: "\"Бар\" порт COM3" or "\"Кухня\" адрес IP: 10.0.0.7".
    std::string Text() const;
    // The serial port's settings name ("COM3").
    std::string PortName() const { return "COM" + std::to_string(Port); }
};

// What became of a job the job printer was handed.
enum class TPrintJobResult {
    Printed,     // finished
    NotStarted,  // nothing reached paper or register: pending again
    Unknown,     // broken off half way: stays claimed for the operator
    GivenUp,     // refused for good (Status -1)
    Finished,    // printed and already marked finished by the job printer
    Failed,      // the register did not take it (it says so): stays claimed for the operator
};

class TRstPrintThread;
using TPrintJobPrinter = std::function<TPrintJobResult(TRstPrintThread& Thread, TRstPrinter& Printer, int JobId)>;
// The job printer of every server made afterwards (the equipment module
// installs the real one).
void SetPrintJobPrinter(TPrintJobPrinter Printer);
TPrintJobPrinter PrintJobPrinter();

// A row of the printers' grid.
struct TRstPrinterRow {
    int Id = 0;
    std::string Name;
    std::string Port;
    int ErrorCount = 0;
    std::string State;
    TDateTime LastPrintTime;
    TDateTime LastErrorTime;
};

// A job that waits for the operator: pending from an earlier day, or
// broken off half way.
struct TPrintQueueAttentionJob {
    int Id = 0;
    int IdPrinter = 0;
    std::string PrinterName;
    TDateTime DateBegin;
    bool BrokenOff = false;  // claimed and never finished
    bool Orphaned = false;   // its printer was deleted: it can only be marked done
};

class TRstPrintThread {
public:
    TRstPrintThread(qx::db::ConnectParams Params, std::string ComputerName, TPrintServerSettings Settings);
    ~TRstPrintThread();
    TRstPrintThread(const TRstPrintThread&) = delete;
    TRstPrintThread& operator=(const TRstPrintThread&) = delete;

    // Attaches "db_restaurantqueue" and reads this station's printers. False
    // (attachment released, nothing to serve) when the database has no queue
    // tables, the station has no printers, or set-up failed (written to the
    // printers log).
    bool Setup();
    bool Serving() const { return serving_; }
    // Starts the thread: the first pass 100 ms later.
    void Start();
    // Switches off, ends the thread (pending prompts answered with Cancel)
    // and releases drivers and attachment. Log, when given, gets a line
    // before each release step (the program's shutdown log: the last line
    // written names the step a hung close is in).
    using TStopLog = std::function<void(std::string_view Line)>;
    void Stop(const TStopLog& Log = {});

    // Asks for a pass now, also of a switched-off server, which it switches on.
    void CheckNow();
    void SetDisabled(bool Disabled);
    bool Disabled() const { return disabled_; }
    bool IsPrinting() const { return printing_; }
    // F11: the next pass, at once, runs on a fresh attachment.
    void Restart();
    // One pass on the calling thread (the thread's body runs it too).
    void RunPass();
    int PassCount() const { return passCount_; }
    void SetWindowVisible(bool Visible) { windowVisible_ = Visible; }
    // Runs in the main thread after each pass while the window is visible.
    std::function<void()> OnRefresh;

    const TPrintServerSettings& Settings() const { return settings_; }
    const std::string& ComputerName() const { return computerName_; }
    std::atomic<int64_t> WaitIntervalMs{60000};
    std::string LogFileName;

    std::vector<TRstPrinterRow> PrinterRows() const;
    TRstPrinter* FindPrinter(int Id);
    int CurrentJob() const { return currentJob_; }

    // ---- for the job printer --------------------------------------------------
    // The server's own attachment (attached when it was not).
    qx::db::Attachment& Db();
    // A statement of the attachment prepared once and kept while it lasts.
    qx::db::Statement& Prepared(const std::string& Sql);
    // The printer in hand as messages name it, and the register's last error.
    std::string CurrentPrinterText;
    std::string LastCashError;
    // The server's own fiscal register (made by the job printer on its first
    // fiscal job); never the workstation's.
    std::unique_ptr<TcsCash> Cash;
    // Sets a printer up from a job's row when it came after the start (its
    // driver made as at the start); the printer, or null when Id is unknown.
    TRstPrinter* AddPrinter(std::unique_ptr<TRstPrinter> Printer);
    bool isDisabled() const { return disabled_; }
    // Appends to the printers log file.
    void WriteLog(const std::string& Message);
    // Runs Fn in the main thread and waits for its result; 2 (Cancel) when
    // the server is stopping.
    int Synchronize(std::function<int()> Fn);
    // The prompts; the first two switch the server off on Ok.
    bool AskDisableServer();
    bool AskDisableNotReady();
    void ShowNoPaper();
    void ShowLowPaper();
    void ShowCashError(const std::string& Text);

private:
    void run();
    void attach();
    void detach();
    // Runs Work on the attachment; on a failure reattaches once and runs it
    // again. False when the retry failed too.
    bool withRetry(const std::function<void(qx::db::Attachment&)>& Work);
    bool loadPrinters();
    TRstPrinter* loadPrinter(int Id);
    // Claims a job and marks this attachment as its holder.
    bool claim(int JobId);
    bool claimJob(int JobId);
    // The holder mark of this attachment: the job, or none for 0.
    void markHeld(int JobId);
    void release(int JobId);
    void finish(int JobId, bool GivenUp);
    void logState(TRstPrinter& Printer, const std::string& Text);
    void refresh();

    qx::db::ConnectParams params_;
    std::string computerName_;
    TPrintServerSettings settings_;
    std::optional<qx::db::Attachment> db_;
    // The transaction that holds the lock of the job being printed
    // (RESTAURANT_PRINTQUEUEHOLDS), and that job.
    std::optional<qx::db::Transaction> holdTx_;
    int heldJob_ = 0;
    std::map<std::string, std::unique_ptr<qx::db::Statement>> statements_;
    bool serving_ = false;
    int idStation_ = 0;

    mutable std::mutex printersLock_;
    std::vector<std::unique_ptr<TRstPrinter>> printers_;
    std::map<std::string, std::unique_ptr<qx::devices::TqxCitizenPrinter>> checkPrinters_;
    std::vector<std::unique_ptr<qx::devices::TqxCitizenPrinter>> netDrivers_;
    std::set<int> failed_;

    std::atomic<bool> checkNow_{false};
    std::atomic<bool> disabled_{false};
    std::atomic<bool> windowVisible_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> printing_{false};
    std::atomic<bool> reattach_{false};
    std::atomic<int> passCount_{0};
    std::atomic<int> currentJob_{0};
    std::mutex passLock_;  // one pass at a time (the thread's, or F11's)

    std::mutex wakeLock_;
    std::condition_variable wake_;
    std::thread thread_;
    // The server thread's id, set by the thread itself.
    std::atomic<std::thread::id> workerId_{};

    struct PendingPrompt;
    std::mutex promptLock_;
    std::vector<std::shared_ptr<PendingPrompt>> prompts_;
    bool stopping_ = false;
    std::mutex logLock_;
};

// The jobs of this workstation's printers that wait for the operator
// (pending from before today, or broken off), oldest first, on an
// attachment of the caller. A job a live server holds (this one's or
// another's) is being printed and is not listed.
std::vector<TPrintQueueAttentionJob> ListPrintQueueAttentionJobs(qx::db::Attachment& Attachment,
                                                                  const std::string& ComputerName, int BusyJob = 0);
// The question "Напечатать снова" asks first about a job whose receipt's end
// is not known (the register could not say whether it closed); empty when
// there is none.
std::string UnknownReceiptQuestion(qx::db::Attachment& Attachment, int JobId);
// "Напечатать снова": the job is pending again as of now. A receipt of it
// whose end is not known is settled with the register first (printed only
// when it did not close), unless ForgetReceipt (the operator checked the
// tape): then it is printed afresh. False when it was finished meanwhile or
// a live server holds it.
bool ReprintQueueJob(qx::db::Attachment& Attachment, int JobId, bool ForgetReceipt = false);
// "Отметить выполненным": the job is finished without printing (not one
// a live server holds).
bool MarkQueueJobDone(qx::db::Attachment& Attachment, int JobId);
