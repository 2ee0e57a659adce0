#pragma once

// TfrmPrintQueue: the window of the restaurant print server, which hosts
// the server's thread and lists the printers of the station with their
// state, error count and the times of the last print and the last error.
// It also lists the jobs that wait for the operator (pending from an earlier
// day, or broken off half way) with "Напечатать снова" and "Отметить
// выполненным". Closing it (F10) only hides it; F11 restarts the server.
//
// TfrmRstPrinterMessage is the two-second note at the top right corner of
// the screen ("Мало бумаги"); ShowRstMessage shows a text for a while.

#include "core/report/Report.h"
#include "equipment/RstPrintThread.h"
#include "platform/ui/Form.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TShop;
namespace qx::db {
class ClientDataSet;
class DataSource;
} // namespace qx::db
namespace qx::ui {
class Button;
class DataGrid;
class Image;
class Label;
class ListBox;
class Panel;
class StatusBar;
class Timer;
} // namespace qx::ui

class TfrmPrintQueue : public qx::ui::Form {
public:
    explicit TfrmPrintQueue(qx::ui::Component* owner = nullptr);
    ~TfrmPrintQueue() override;
    std::string className() const override { return "TfrmPrintQueue"; }

    qx::ui::StatusBar* StatusBar1 = nullptr;
    qx::ui::Panel* Panel1 = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnStartQueue = nullptr;
    qx::ui::DataGrid* grdErr = nullptr;
    qx::ui::ListBox* lbJobs = nullptr;
    qx::ui::Button* btnReprint = nullptr;
    qx::ui::Button* btnMarkDone = nullptr;

    // Sets the server up and starts it. False when it serves nothing (no
    // queue tables, no printers of this station): the window stays, idle.
    bool Setup(const qx::db::ConnectParams& Params, const std::string& ComputerName,
               const TPrintServerSettings& Settings, const std::string& LogDir);
    TRstPrintThread* PrintThread() const { return thread_.get(); }
    // A server that serves nothing yet is set up again as Setup was told:
    // the queue's tables or this station's printers may have been made
    // since the program started. True when it serves now.
    bool SetupAgain();

    bool isDisabled() const { return isDisabled_; }
    void setIsDisabled(bool Disabled);
    // The attachment the operator's job list is read from (the main
    // connection's unless set).
    std::function<qx::db::Attachment*()> OperatorDb;

    void acExitExecute();
    void acRefreshExecute();
    void RefreshGrid();
    void RefreshJobs();
    // The jobs lbJobs lists, in its order.
    const std::vector<TPrintQueueAttentionJob>& Jobs() const { return jobs_; }
    void btnReprintClick();
    void btnMarkDoneClick();
    // Stops the server (the program's end).
    void StopServer(const TRstPrintThread::TStopLog& Log = {});

protected:
    void doShow() override;
    void doClose(qx::ui::CloseAction& action) override;

private:
    std::unique_ptr<TRstPrintThread> thread_;
    struct SetupArgs {
        qx::db::ConnectParams Params;
        std::string ComputerName;
        TPrintServerSettings Settings;
        std::string LogDir;
    };
    std::optional<SetupArgs> setup_;
    std::unique_ptr<qx::db::ClientDataSet> rows_;
    std::unique_ptr<qx::db::DataSource> source_;
    std::vector<TPrintQueueAttentionJob> jobs_;
    bool isDisabled_ = false;
};

// The server's window of this instance, when it hosts one.
TfrmPrintQueue* PrintQueueWindow();
// Makes this instance the print server of the enterprise when no other
// instance of the machine is (a machine-wide lock per enterprise database):
// the window is created hidden and the server started. True when this
// instance hosts it.
bool StartPrintQueueServer(const qx::db::ConnectParams& Params, const std::string& ComputerName,
                           const TPrintServerSettings& Settings, const std::string& LogDir);
// The same for the shop's enterprise with its settings, workstation and log
// folder; nothing without a main connection.
bool StartShopPrintQueueServer(TShop& Shop);
// The stop sequence: the server ends, the window goes, the lock is released.
void StopPrintQueueServer(const TRstPrintThread::TStopLog& Log = {});
// The machine-wide lock's name of an enterprise database.
std::string PrintQueueLockName(const qx::db::ConnectParams& Params);

// Producers call it right after queuing a job: the server of this instance,
// when it runs, looks at its queue at once (switched on again when off).
void PrintQueueCheckNow();

class TfrmRstPrinterMessage : public qx::ui::Form {
public:
    explicit TfrmRstPrinterMessage(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmRstPrinterMessage"; }
    qx::ui::Label* lblMessage = nullptr;
    qx::ui::Timer* TimerCloseForm = nullptr;
    qx::ui::Image *imgPrinter = nullptr, *imgPrinterOff = nullptr, *imgPrinterPaper = nullptr, *imgPaperOff = nullptr;
    // The four in the order of their numbers.
    qx::ui::Image* Pictures[4] = {};
    // 0 a printer, 1 a printer switched off, 2 a printer with paper, 3 no paper.
    int Picture = -1;
};

// The popup note for two seconds at the top right corner; several can stand
// one over the other.
TfrmRstPrinterMessage* ShowPrinterMessage(const std::string& Text, int Picture);
// A text shown in a window for the given time (the calling thread waits).
void ShowRstMessage(const std::string& Text, int Milliseconds);

// PRINTQUEUESTART of reports and PrintQueueStart of scripts: PrintQueueCheckNow.
// The report function is a report request; the value stays as it was.
void RegisterPrintQueueFunctions();
void RegisterPrintQueueScriptFunctions();
