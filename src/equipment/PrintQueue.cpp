#include "equipment/PrintQueue.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"
#include "core/data/ModifySettingU.h"
#include "core/data/qxSqlConnection.h"
#include "core/report/ReportFunctions.h"
#include "equipment/PrintServerSwitch.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/os/NamedMutex.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Components.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"
#include "ui/base/csCommonBitmap.h"

#include <chrono>
#include <filesystem>
#include <thread>

using namespace qx::ui;

namespace {

Watch<TfrmPrintQueue>& printQueueWindow() {
    static Watch<TfrmPrintQueue> window;
    return window;
}

std::unique_ptr<qx::os::NamedMutex>& printQueueLock() {
    static std::unique_ptr<qx::os::NamedMutex> lock;
    return lock;
}

// The window's title while the queue serves; a stopped queue says so instead.
const char* const kServingCaption = "Сервис чековых принтеров. Очередь печати";

std::string queueTime(TDateTime t) { return t.Value > 0 ? FormatDateTime("hh:nn:ss", t) : std::string(); }

} // namespace

TfrmPrintQueue::TfrmPrintQueue(Component* owner)
    : Form(owner), rows_(std::make_unique<qx::db::ClientDataSet>()), source_(std::make_unique<qx::db::DataSource>()) {
    setName("frmPrintQueue");
    setCaption(kServingCaption);
    setFormStyle(FormStyle::StayOnTop);
    setClientSize(560, 330);
    setKeyPreview(true);
    StatusBar1 = add<StatusBar>("StatusBar1");
    StatusBar1->setAlign(Align::Bottom);
    StatusBar1->setSimplePanel(true);
    Panel1 = add<Panel>("Panel1");
    Panel1->setAlign(Align::Bottom);
    Panel1->setBounds(0, 0, 560, 36);
    btnOk = Panel1->add<Button>("btnOk");
    btnOk->setCaption("F10-Выход");
    btnOk->setBounds(8, 5, 110, 26);
    btnOk->OnClick = [this](Component*) { acExitExecute(); };
    btnStartQueue = Panel1->add<Button>("btnStartQueue");
    btnStartQueue->setCaption("F11-Перезапуск");
    btnStartQueue->setBounds(124, 5, 130, 26);
    btnStartQueue->OnClick = [this](Component*) { acRefreshExecute(); };
    OnShortCut = [this](KeyCode key, ShiftState shift) {
        if (shift != shift::None) return false;
        if (key == vk::F10) acExitExecute();
        else if (key == vk::F11) acRefreshExecute();
        else return false;
        return true;
    };

    rows_->addFieldDef("NAME", qx::db::FieldType::String, 100);
    rows_->addFieldDef("PORT", qx::db::FieldType::String, 50);
    rows_->addFieldDef("ERRORCOUNT", qx::db::FieldType::Integer);
    rows_->addFieldDef("STATE", qx::db::FieldType::String, 250);
    rows_->addFieldDef("LASTPRINT", qx::db::FieldType::String, 10);
    rows_->addFieldDef("LASTERROR", qx::db::FieldType::String, 10);
    rows_->createDataSet();
    source_->setDataSet(rows_.get());
    grdErr = add<DataGrid>("grdErr");
    grdErr->setBounds(0, 0, 560, 180);
    grdErr->setReadOnly(true);
    grdErr->setDataSource(source_.get());
    const struct {
        const char* field;
        const char* title;
        int width;
        const char* band;
    } columns[] = {{"NAME", "Название", 130, "Принтер"},
                   {"PORT", "Порт", 80, "Принтер"},
                   {"ERRORCOUNT", "Ошибок", 50, "Принтер"},
                   {"STATE", "Состояние", 150, ""},
                   {"LASTPRINT", "Печати", 60, "Время последней"},
                   {"LASTERROR", "Ошибки", 60, "Время последней"}};
    for (const auto& c : columns) {
        GridColumn* col = grdErr->addColumn(c.field, c.title, c.width);
        col->setTitleAlignment(Alignment::Center);
        col->setBandCaption(c.band);
    }

    lbJobs = add<ListBox>("lbJobs");
    lbJobs->setBounds(0, 184, 400, 106);
    btnReprint = add<Button>("btnReprint");
    btnReprint->setCaption("Напечатать снова");
    btnReprint->setBounds(404, 184, 152, 26);
    btnReprint->OnClick = [this](Component*) { btnReprintClick(); };
    btnMarkDone = add<Button>("btnMarkDone");
    btnMarkDone->setCaption("Отметить выполненным");
    btnMarkDone->setBounds(404, 214, 152, 26);
    btnMarkDone->OnClick = [this](Component*) { btnMarkDoneClick(); };
    OperatorDb = []() -> qx::db::Attachment* {
        return MainConnection && MainConnection->Connected() ? &MainConnection->Attachment() : nullptr;
    };
    // The top right corner of the screen.
    setBounds(app().screen().width - width() - 2, 1, width(), height());
}

TfrmPrintQueue::~TfrmPrintQueue() { StopServer(); }

void TfrmPrintQueue::StopServer(const TRstPrintThread::TStopLog& Log) {
    if (!thread_) return;
    setIsDisabled(true);
    thread_->OnRefresh = nullptr;
    thread_->Stop(Log);
    thread_.reset();
    if (printQueueWindow().get() == this) {
        SetPrintServerSwitch({});
        SetPrintQueueWindowOpener({});
    }
}

bool TfrmPrintQueue::Setup(const qx::db::ConnectParams& Params, const std::string& ComputerName,
                           const TPrintServerSettings& Settings, const std::string& LogDir) {
    setup_ = SetupArgs{Params, ComputerName, Settings, LogDir};
    if (thread_) {
        thread_->OnRefresh = nullptr;
        thread_->Stop();
    }
    thread_ = std::make_unique<TRstPrintThread>(Params, ComputerName, Settings);
    if (!LogDir.empty()) thread_->LogFileName = (std::filesystem::path(LogDir) / "Quaxel_Printers.log").string();
    thread_->OnRefresh = [this] { RefreshGrid(); };
    if (!thread_->Setup()) {
        StatusBar1->setSimpleText("Очередь печати этого рабочего места не обслуживается");
        return false;
    }
    thread_->Start();
    RefreshGrid();
    return true;
}

bool TfrmPrintQueue::SetupAgain() {
    if (thread_ && thread_->Serving()) return true;
    if (!setup_) return false;
    const SetupArgs args = *setup_;
    if (!Setup(args.Params, args.ComputerName, args.Settings, args.LogDir)) return false;
    StatusBar1->setSimpleText("");
    return true;
}

void TfrmPrintQueue::setIsDisabled(bool Disabled) {
    const bool changedState = Disabled != isDisabled_;
    isDisabled_ = Disabled;
    if (thread_ && thread_->Disabled() != Disabled) {
        if (Disabled) thread_->SetDisabled(true);
        else thread_->CheckNow();
    }
    if (changedState) setCaption(Disabled ? "Сервис чековых принтеров. Очередь печати остановлена" : kServingCaption);
}

void TfrmPrintQueue::doShow() {
    Form::doShow();
    if (thread_) thread_->SetWindowVisible(true);
    RefreshGrid();
}

void TfrmPrintQueue::doClose(CloseAction& action) {
    Form::doClose(action);
    // The server goes on; the window only hides.
    action = CloseAction::Hide;
    if (thread_) thread_->SetWindowVisible(false);
}

void TfrmPrintQueue::acExitExecute() {
    if (thread_) thread_->SetWindowVisible(false);
    hide();
}

void TfrmPrintQueue::acRefreshExecute() {
    // A server that served nothing looks again for its tables and printers.
    if (thread_ && !thread_->Serving()) SetupAgain();
    else if (thread_) {
        thread_->Restart();
        isDisabled_ = false;
        setCaption(kServingCaption);
    }
    RefreshGrid();
}

void TfrmPrintQueue::RefreshGrid() {
    const std::vector<TRstPrinterRow> printers = thread_ ? thread_->PrinterRows() : std::vector<TRstPrinterRow>{};
    rows_->disableControls();
    rows_->emptyDataSet();
    for (const TRstPrinterRow& r : printers) {
        rows_->append();
        (*rows_)["NAME"].setAsString(r.Name);
        (*rows_)["PORT"].setAsString(r.Port);
        (*rows_)["ERRORCOUNT"].setAsInteger(r.ErrorCount);
        (*rows_)["STATE"].setAsString(r.State);
        (*rows_)["LASTPRINT"].setAsString(queueTime(r.LastPrintTime));
        (*rows_)["LASTERROR"].setAsString(queueTime(r.LastErrorTime));
        rows_->post();
    }
    rows_->first();
    rows_->enableControls();
    RefreshJobs();
}

void TfrmPrintQueue::RefreshJobs() {
    jobs_.clear();
    qx::db::Attachment* db = OperatorDb ? OperatorDb() : nullptr;
    if (db && thread_ && thread_->Serving()) {
        try {
            jobs_ = ListPrintQueueAttentionJobs(*db, thread_->ComputerName(), thread_->CurrentJob());
        } catch (const std::exception&) {
            LogSwallowedError("TfrmPrintQueue.RefreshJobs");
        }
    }
    std::vector<std::string> lines;
    for (const TPrintQueueAttentionJob& j : jobs_)
        lines.push_back("№ " + std::to_string(j.Id) + "  " +
                        (j.Orphaned ? "принтер удален (Id=" + std::to_string(j.IdPrinter) + ")" : j.PrinterName) + "  " +
                        FormatDateTime("dd.mm.yyyy hh:nn", j.DateBegin) + "  " +
                        (j.Orphaned    ? "задание без принтера"
                         : j.BrokenOff ? "печать прервана"
                                       : "не напечатано в свой день"));
    lbJobs->setItems(lines);
    btnReprint->setEnabled(!jobs_.empty());
    btnMarkDone->setEnabled(!jobs_.empty());
}

void TfrmPrintQueue::btnReprintClick() {
    const int i = lbJobs->itemIndex();
    qx::db::Attachment* db = OperatorDb ? OperatorDb() : nullptr;
    if (i < 0 || i >= int(jobs_.size()) || !db) return;
    if (jobs_[size_t(i)].Orphaned) {
        ShowInfo("Принтер задания удален: задание можно только отметить выполненным");
        return;
    }
    // A receipt that may be on paper already: the register is asked first,
    // or the operator, having checked the tape, prints it afresh.
    bool forget = false;
    if (const std::string question = UnknownReceiptQuestion(*db, jobs_[size_t(i)].Id); !question.empty()) {
        const int answer = AnyDialog("Напечатать снова", question,
                                     "Спросить ККМ(bkOk),Напечатать снова(bkOk),!Отмена(bkCancel)");
        if (answer != 1 && answer != 2) return;
        forget = answer == 2;
    }
    if (!ReprintQueueJob(*db, jobs_[size_t(i)].Id, forget)) ShowInfo("Задание уже выполнено");
    else PrintQueueCheckNow();
    RefreshJobs();
}

void TfrmPrintQueue::btnMarkDoneClick() {
    const int i = lbJobs->itemIndex();
    qx::db::Attachment* db = OperatorDb ? OperatorDb() : nullptr;
    if (i < 0 || i >= int(jobs_.size()) || !db) return;
    if (!MarkQueueJobDone(*db, jobs_[size_t(i)].Id)) ShowInfo("Задание уже выполнено");
    RefreshJobs();
}

TfrmPrintQueue* PrintQueueWindow() { return printQueueWindow().get(); }

std::string PrintQueueLockName(const qx::db::ConnectParams& Params) {
    std::string identity = Params.database;
    // One embedded database reached by two spellings of its path is one enterprise.
    if (identity.find(':') == std::string::npos || identity.find(':') == 1) {
        std::error_code ec;
        const auto canonical = std::filesystem::weakly_canonical(identity, ec);
        if (!ec) identity = canonical.string();
    }
    return "Global\\Quaxel.PrintQueue." + identity;
}

bool StartPrintQueueServer(const qx::db::ConnectParams& Params, const std::string& ComputerName,
                           const TPrintServerSettings& Settings, const std::string& LogDir) {
    if (PrintQueueWindow()) return true;
    auto& lock = printQueueLock();
    lock = std::make_unique<qx::os::NamedMutex>(PrintQueueLockName(Params));
    if (!lock->tryLock()) {
        lock.reset();
        return false;
    }
    auto* w = app().createForm<TfrmPrintQueue>();
    printQueueWindow() = w;
    SetPrintServerSwitch([](bool Disabled) {
        if (TfrmPrintQueue* q = PrintQueueWindow()) q->setIsDisabled(Disabled);
    });
    SetPrintQueueWindowOpener([] {
        if (TfrmPrintQueue* q = PrintQueueWindow()) q->show();
    });
    w->Setup(Params, ComputerName, Settings, LogDir);
    return true;
}

bool StartShopPrintQueueServer(TShop& Shop) {
    if (!MainConnection || !MainConnection->Connected() || !Shop.csCommonSetting) return false;
    return StartPrintQueueServer(MainConnection->Params, Shop.ComputerName, TPrintServerSettings::Read(*Shop.csCommonSetting),
                                 Shop.LogDir);
}

void StopPrintQueueServer(const TRstPrintThread::TStopLog& Log) {
    if (TfrmPrintQueue* w = PrintQueueWindow()) {
        w->StopServer(Log);
        if (Log) Log("FreeAndnil(PrintThread)");
        w->free();
    }
    printQueueWindow() = nullptr;
    printQueueLock().reset();
}

void PrintQueueCheckNow() {
    try {
        TfrmPrintQueue* w = PrintQueueWindow();
        if (!w || !w->PrintThread()) return;
        // The job may be for a printer of this station that was set up after
        // the start, when the server found nothing to serve.
        if (!w->PrintThread()->Serving() && !w->SetupAgain()) return;
        if (w->isDisabled()) w->setIsDisabled(false);
        w->PrintThread()->CheckNow();
    } catch (const std::exception&) {
        LogSwallowedError("PrintQueueCheckNow");
    }
}

// ---- printer messages ------------------------------------------------------------

TfrmRstPrinterMessage::TfrmRstPrinterMessage(Component* owner) : Form(owner) {
    // No name: several notes stand on the screen at once.
    setCaption("Очередь печати");
    setBorderStyle(BorderStyle::Dialog);
    setFormStyle(FormStyle::StayOnTop);
    setClientSize(300, 90);
    setAlphaBlendValue(180);
    // The four pictures stand at one place; the note shows one of them.
    const char* names[] = {"imgPrinter", "imgPrinterOff", "imgPrinterPaper", "imgPaperOff"};
    for (int i = 0; i < 4; ++i) {
        Pictures[i] = add<Image>(names[i]);
        Pictures[i]->setBounds(12, 29, 32, 32);
        Pictures[i]->setPictureData(PrinterNotePicture(i));
    }
    imgPrinter = Pictures[0];
    imgPrinterOff = Pictures[1];
    imgPrinterPaper = Pictures[2];
    imgPaperOff = Pictures[3];
    auto* panel = add<Panel>("Panel1");
    panel->setBounds(60, 0, 240, 90);
    lblMessage = panel->add<Label>("lblMessage");
    lblMessage->setWordWrap(true);
    lblMessage->setBounds(4, 4, 232, 82);
    TimerCloseForm = make<Timer>("TimerCloseForm");
    TimerCloseForm->setInterval(2000);
    TimerCloseForm->setEnabled(false);
    TimerCloseForm->OnTimer = [this](Component*) {
        TimerCloseForm->setEnabled(false);
        close();
    };
    OnClose = [](Component*, CloseAction& action) { action = CloseAction::Free; };
}

TfrmRstPrinterMessage* ShowPrinterMessage(const std::string& Text, int Picture) {
    auto* f = app().createForm<TfrmRstPrinterMessage>();
    f->Picture = Picture >= 0 && Picture <= 3 ? Picture : -1;
    for (int i = 0; i < 4; ++i) f->Pictures[i]->setVisible(i == f->Picture);
    f->setBounds(app().screen().width - f->width() - 10, 10, f->width(), f->height());
    f->lblMessage->setCaption(Text);
    f->show();
    f->TimerCloseForm->setEnabled(true);
    return f;
}

void ShowRstMessage(const std::string& Text, int Milliseconds) {
    auto f = makeForm<Form>(nullptr);
    f->setName("frmRstMessage");
    f->setCaption("Выполнение");
    f->setBorderStyle(BorderStyle::Dialog);
    f->setPosition(FormPosition::ScreenCenter);
    f->setClientSize(420, 120);
    auto* panel = f->add<Panel>("Panel1");
    panel->setAlign(Align::Client);
    auto* label = panel->add<Label>("lblMessage");
    label->setWordWrap(true);
    label->setBounds(8, 8, 404, 104);
    Font font = label->font();
    font.name = "Arial";
    font.size = 16;
    label->setFont(font);
    label->setCaption(Text);
    f->show();
    app().processMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
    f->close();
}

// ---- reports and scripts ---------------------------------------------------------

void RegisterPrintQueueFunctions() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    qx::report::RegisterReportFunction("PRINTQUEUESTART", [](std::vector<Variant>&, Variant&) { PrintQueueCheckNow(); });
}

void RegisterPrintQueueScriptFunctions() {
    struct Functions : qx::script::Module {
        explicit Functions(qx::script::Unit& u) {
            u.setOwnerMark(this);
            u.addFunction(
                "procedure PrintQueueStart",
                [](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>&) {
                    PrintQueueCheckNow();
                    return Variant();
                },
                "Торговое оборудование", "Запуск проверки очережи печати");
        }
    };
    qx::script::registerModuleClass("TPrintQueueFunctions", [](qx::script::Unit& u) { return std::make_unique<Functions>(u); });
}
