/*
 * Shows the window of bonus card reports and runs them: a period, and for the by-card reports also
 * a card ID, goes to a bonus client, the answer comes back as bytes, and loadReportData unpacks
 * them into ReportData. RunReport then opens the chosen template in preview or in the designer,
 * with ReportData offered to it through the report manager's DataLinks. Loading a file joins the
 * same path at loadReportData but runs no report. The window keeps a reference to its
 * TcsQuaxelBonus, so that object must outlive it; ShowBonusReportsSection picks it, creating one
 * when the workstation has none.
 */
#include "loyalty/QuaxelBonusReports.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "loyalty/BonusClient.h"
#include "loyalty/MemTableStream.h"
#include "loyalty/QuaxelBonus.h"
#include "loyalty/QuaxelBsCardEditor.h"
#include "loyalty/frmQuaxelBonus.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "reports/csReport.h"
#include "trade/core/Shop.h"
#include "ui/base/WindowHelpers.h"
#include "ui/base/csFileDialog.h"
#include "users/User.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qx::ui;

namespace {

constexpr const char* kReportData = "frDBDataSet";

TDateTime dateOf(const Edit* e) { return StrToDateSafe(Trim(e->text())).datePart(); }

// The error_code form of file_size keeps a missing file from throwing its own exception, so the
// user gets the message below. The size is checked before anything is read, so a file over
// kMemTableMaxBytes is refused without filling memory; one of exactly that size passes.
std::string readAll(const std::string& File) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(File, ec);
    if (ec) throw std::runtime_error("Не удалось открыть файл \"" + File + "\"");
    if (size > kMemTableMaxBytes) throw EMemTableStream();
    std::ifstream in(File, std::ios::binary);
    if (!in) throw std::runtime_error("Не удалось открыть файл \"" + File + "\"");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TDateTime FirstDayOfPrevMonth(TDateTime Date) {
    // Only the year and month are used, so the 31st cannot run into a shorter month: 31.03.2024
    // gives 01.02.2024. January makes month 0, which turns into December of the year before:
    // 15.01.2024 gives 01.12.2023.
    int y = Date.year(), m = Date.month() - 1;
    if (m < 1) {
        m = 12;
        --y;
    }
    return TDateTime::fromDate(y, m, 1);
}

std::string XlsFileName(const std::string& Chosen) {
    if (Chosen.empty()) return {};
    std::filesystem::path p(Chosen);
    if (UpperCaseRus(p.extension().string()) == ".XLS") return Chosen;
    // Replaces the extension rather than adding to it: "moves" and "moves.csv" both become
    // "moves.xls", and "moves.05" loses its "05".
    p.replace_extension(".xls");
    return p.string();
}

std::string AskXlsFileName(const std::string& Title, const std::string& Folder, const std::string& Filter) {
    TcsSaveDialog d;
    d.Title = Title;
    d.InitialDir = Folder;
    d.Filter = Filter;
    d.DefaultExt = ".xls";
    d.FilterIndex = 1;
    if (!d.Execute()) return {};
    return XlsFileName(d.FileName);
}

TfrmQuaxelBonusReports::TfrmQuaxelBonusReports(TcsQuaxelBonus& Bonus, Component* owner)
    : TFormKart(owner), bonus_(Bonus) {
    setName("frmQuaxelBonusReports");
    setCaption("Бонусная система QuaxelBonus. Отчеты");
    setBounds(0, 0, 520, 330);
    GroupBox* params = add<GroupBox>("grpParams");
    params->setCaption("Параметры отчета");
    params->setBounds(8, 8, 500, 110);
    auto edit = [&](const char* name, const char* caption, int x, int y, int w) {
        Label* l = params->add<Label>(std::string("lb") + name);
        l->setCaption(caption);
        l->setBounds(x, y + 2, 110, 17);
        Edit* e = params->add<Edit>(name);
        e->setBounds(x + 112, y, w, 21);
        return e;
    };
    edtDat1 = edit("edtDat1", "Период  с:", 8, 20, 90);
    edtDat2 = edit("edtDat2", "           по:", 230, 20, 90);
    edtCardCode = edit("edtCardCode", "Код карты:", 8, 50, 140);
    edtCardBarCode = edit("edtCardBarCode", "Штрихкод карты:", 8, 78, 140);
    const TDateTime today = TDateTime::today();
    edtDat1->setText(FormatDateTime("dd.mm.yyyy", FirstDayOfPrevMonth(today)));
    edtDat2->setText(FormatDateTime("dd.mm.yyyy", today));
    lblMessage = add<Label>("lblMessage");
    lblMessage->setBounds(8, 124, 500, 34);
    lblMessage->setWordWrap(true);
    auto button = [this](const char* name, const char* caption, int x, int y, std::function<void()> run) {
        Button* b = add<Button>(name);
        b->setCaption(caption);
        b->setBounds(x, y, 240, 25);
        b->OnClick = [run](Component*) { run(); };
        return b;
    };
    btnReport = button("btnReport", "Все операции за период ", 8, 164, [this] { btnReportClick(false); });
    btnReportOlap = button("btnReportOlap", "Все операции за период (OLAP)", 8, 194, [this] { btnReportClick(true); });
    btnReportByCard = button("btnReportByCard", "Операции по карте ", 268, 164, [this] { btnReportByCardClick(false); });
    btnReportByCardPrint =
        button("btnReportByCardPrint", "Операции по карте (печать)", 268, 194, [this] { btnReportByCardClick(true); });
    pnlDesign = add<Panel>("pnlDesign");
    pnlDesign->setBounds(8, 230, 500, 60);
    auto design = [this](const char* name, const char* caption, int x, std::function<void()> run) {
        Button* b = pnlDesign->add<Button>(name);
        b->setCaption(caption);
        b->setBounds(x, 16, 160, 25);
        b->OnClick = [run](Component*) { run(); };
        return b;
    };
    btnSaveDataSet = design("btnSaveDataSet", "Сохранить данные в файл", 4, [this] { btnSaveDataSetClick(); });
    btnLoadDataSet = design("btnLoadDataSet", "Загрузить данные из файла", 168, [this] { btnLoadDataSetClick(); });
    btnDesigner = design("btnDesigner", "Дизайнер отчетов", 332, [this] { ToggleDesigner(); });
    movesInfo_ = CreateBonusClientForWindow("QuaxelBsCOMClient.ReportMovesInfo");
    movesByCard_ = CreateBonusClientForWindow("QuaxelBsCOMClient.ReportMovesByCardInfo");
    updateSaveButton();
    OnClose = [](Component*, CloseAction& action) { action = CloseAction::Free; };
}

// DataLinks holds the plain address of ReportData, a member of this window, so the link must go
// before the member does, or the report manager would be left with a dangling pointer. Links are
// matched by address, not by the name kReportData.
TfrmQuaxelBonusReports::~TfrmQuaxelBonusReports() {
    // The report manager forgets the window's data.
    if (MainShop && MainShop->csReport) {
        auto& links = MainShop->csReport->DataLinks;
        links.erase(std::remove_if(links.begin(), links.end(), [this](const auto& l) { return l.second == &ReportData; }),
                    links.end());
    }
}

// Each button reads its own bit: 3 enables the two reports on all cards, 12 (4 + 8) the two by
// card, 0 none.
void TfrmQuaxelBonusReports::SetReportButtons(int Kinds) {
    btnReport->setEnabled(Kinds & 1);
    btnReportOlap->setEnabled(Kinds & 2);
    btnReportByCard->setEnabled(Kinds & 4);
    btnReportByCardPrint->setEnabled(Kinds & 8);
}

void TfrmQuaxelBonusReports::updateSaveButton() { btnSaveDataSet->setEnabled(ReportData.active()); }

// The barcode wins when both boxes are filled. Failures are told in lblMessage instead of being
// thrown by this method, and LastCardId is overwritten together with the result, so no ID of an
// earlier card survives an empty entry or a refused lookup.
int TfrmQuaxelBonusReports::GetCardId() {
    TQxBsClient* lookUp = nullptr;
    std::string code;
    if (!Trim(edtCardBarCode->text()).empty()) {
        code = NormalizeCardCode(Trim(edtCardBarCode->text()));
        lookUp = &bonus_.CardInfoByBarCode();
    } else if (!Trim(edtCardCode->text()).empty()) {
        code = NormalizeCardCode(Trim(edtCardCode->text()));
        lookUp = &bonus_.CardInfo();
    } else {
        lblMessage->setCaption("Введите код карты или считайте Штриховой код");
        return LastCardId = -1;
    }
    lookUp->Open(code);
    if (lookUp->ErrorCode() != 0) {
        lblMessage->setCaption(GetBsErrorText(*lookUp));
        return LastCardId = -1;
    }
    lblMessage->setCaption("");
    const Variant id = lookUp->GetField("ID");
    return LastCardId = id.isEmpty() ? -1 : static_cast<int>(id.asIntOr(-1));
}

TDateTime TfrmQuaxelBonusReports::PeriodBegin() const { return dateOf(edtDat1); }

// 31.03.2024 gives 01.04.2024 00:00, so operations at any hour of the last day lie before the end
// sent.
TDateTime TfrmQuaxelBonusReports::PeriodEnd() const { return dateOf(edtDat2) + 1.0; }

// Empty bytes leave ReportData closed. The link is added only once per window, as ReportData keeps
// its address from one load to the next. updateSaveButton comes last because it looks at whether
// the load left the data open.
void TfrmQuaxelBonusReports::loadReportData(const std::string& Bytes) {
    ReportData.close();
    if (!Bytes.empty()) LoadMemTableStream(ReportData, Bytes);
    if (MainShop && MainShop->csReport) {
        auto& links = MainShop->csReport->DataLinks;
        if (std::none_of(links.begin(), links.end(), [this](const auto& l) { return l.second == &ReportData; }))
            links.emplace_back(kReportData, &ReportData);
    }
    updateSaveButton();
}

void TfrmQuaxelBonusReports::RunReport(int Id) {
    TcsReport* reports = MainShop ? MainShop->csReport : nullptr;
    if (!reports) throw EQxBsError("Компонент отчетов не подключен");
    if (designer_) reports->DesignReport(Id);
    else reports->PreviewReport(Id);
}

void TfrmQuaxelBonusReports::btnReportByCardClick(bool Print) {
    const int id = GetCardId();
    // GetCardId has already dealt with the message, so there is nothing to throw.
    if (id < 1) return;
    movesByCard_->Open({Variant(id), Variant::date(PeriodBegin(), DatePart::DateTime),
                        Variant::date(PeriodEnd(), DatePart::DateTime)});
    if (movesByCard_->ErrorCode() != 0) throw EQxBsError(GetBsErrorText(*movesByCard_));
    loadReportData(movesByCard_->MemTable());
    RunReport(Print ? bonus_.IdReportByCardPrint : bonus_.IdReportByCard);
}

void TfrmQuaxelBonusReports::btnReportClick(bool Olap) {
    movesInfo_->Open({Variant::date(PeriodBegin(), DatePart::DateTime), Variant::date(PeriodEnd(), DatePart::DateTime)});
    // A refusal by the server is thrown from here, before the old data is closed; only later
    // failures reach the message box below.
    if (movesInfo_->ErrorCode() != 0) throw EQxBsError(GetBsErrorText(*movesInfo_));
    ReportData.close();
    // What goes wrong with the data or the report is said, not swallowed.
    try {
        loadReportData(movesInfo_->MemTable());
        RunReport(Olap ? bonus_.IdReportAllCardsOlap : bonus_.IdReportAllCards);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmQuaxelBonusReports::btnSaveDataSetClick() {
    if (!ReportData.active()) return;
    const std::string file = AskXlsFileName("Укажите имя файла для сохранения");
    if (file.empty()) return;
    // The bytes are made before the file is opened with trunc, so a failure to pack them leaves an
    // existing file as it was. They are in the format LoadMemTableStream reads, whatever the .xls
    // name suggests.
    const std::string bytes = SaveMemTableStream(ReportData);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("Не удалось записать файл \"" + file + "\"");
}

void TfrmQuaxelBonusReports::btnLoadDataSetClick() {
    const std::string file = AskXlsFileName("Укажите имя файла для загрузки данных");
    if (file.empty()) return;
    ReportData.close();
    // The button is brought into line now, since readAll may throw and then loadReportData never
    // gets to do it.
    updateSaveButton();
    loadReportData(readAll(file));
}

void TcsQuaxelBonus::ShowReports(int Kinds) {
    if (!Active) SetActive(true);
    // A window already on screen is only brought to focus: Kinds is not applied to it, so its
    // buttons stay as they were.
    if (Form* f = FindVisibleForm("frmQuaxelBonusReports")) {
        if (auto* k = dynamic_cast<TFormKart*>(f)) k->SetFocus();
        return;
    }
    auto* w = app().createForm<TfrmQuaxelBonusReports>("frmQuaxelBonusReports", *this);
    w->lblMessage->setCaption("");
    w->SetReportButtons(Kinds);
    w->show();
}

void ShowBonusReportsSection() {
    TUser* user = MainShop ? MainShop->User : nullptr;
    const bool all = user && user->HasRight(9, 95), one = user && user->HasRight(9, 319);
    // Right 95 gives 3, right 319 gives 12, both give 15; without a user or rights the window
    // opens with all four report buttons disabled.
    const int kinds = all && one ? 15 : all ? 3 : one ? 12 : 0;
    TcsQuaxelBonus* bonus = WorkstationBonus();
    // Static, because the window keeps a reference to this object and lives on after the function
    // returns.
    static std::unique_ptr<TcsQuaxelBonus> own;
    if (!bonus) {
        // A workstation without equipment still reads reports.
        if (!own) own = std::make_unique<TcsQuaxelBonus>();
        bonus = own.get();
    }
    bonus->ShowReports(kinds);
}
