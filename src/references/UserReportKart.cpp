/*
 * Runs a user report, first asking for its parameters in a card when the report has any defined.
 * RunUserReport and RunUserReportDialog look up the report row and hand it to runDefinition, which
 * either goes straight to RunReportInMode or fills and shows the one card held in openCard. On Ok
 * the card checks its controls, copies them into the shared ReportVariables, runs the write script
 * and then calls RunReportInMode, which previews, prints or exports to text. The values thus
 * travel through ReportVariables, not through arguments, so they must be set before the report
 * runs.
 */
#include "references/UserReportKart.h"

#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/ReportExport.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/CardPageControl.h"
#include "references/DesignerEditScript.h"
#include "ui/base/WindowHelpers.h"
#include "reports/PreviewListReport.h"
#include "reports/ReportUserFunctions.h"
#include "reports/csReport.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <cmath>
#include <filesystem>

#include <unistd.h>

using namespace qx::ui;

namespace {

// The card on screen; reads as null once it is gone, whoever freed it.
Watch<TfrmUserReportKart> openCard;

// A flag the script never set, or one that doesn't convert to a boolean, counts as false, so a
// card without a script runs its report and stays open.
bool scriptFlag(TcsControlsFromBase& Controls, const char* Name) {
    const TReportVariables& v = Controls.Interpreter.Variables;
    return v.Exists(Name) && v.Get(Name).asBoolOr(false);
}

} // namespace

TfrmUserReportKart::TfrmUserReportKart(Component* owner) : TFormKart(owner) {
    setClientSize(520, 360);
    setHelpContext(*this, 21);
    SetShowHintBar(true);
    auto* bottom = add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setBounds(0, 320, 520, 40);
    bottom->setCaption("");
    BtnOk = bottom->add<Button>("BtnOk");
    BtnOk->setCaption("Ok");
    BtnOk->setBounds(320, 8, 90, 25);
    // The card stays open after a run unless its script asks otherwise.
    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    btnDesigner = bottom->add<Button>("btnDesigner");
    btnDesigner->setCaption("Дизайнер");
    btnDesigner->setBounds(10, 8, 90, 25);
    btnDesigner->OnClick = [this](Component*) { btnDesignerClick(); };
    BtnCancel1 = bottom->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(420, 8, 90, 25);
    BtnCancel1->setCancel(true);
    BtnCancel1->OnClick = [this](Component*) { close(); };
    OkButton = BtnOk;
    sbFields = add<ScrollBox>("sbFields");
    sbFields->setAlign(Align::Client);
    Controls = make<TcsControlsFromBase>("ControlsFromBase");
    Controls->HostForm = this;
    // Besides the parameters, the write script may set whether the report
    // runs and whether the card closes after it.
    Controls->Interpreter.IsVariableName = [fields = Controls->Interpreter.IsVariableName](const std::string& Name) {
        // Matching is done on the upper-cased name, so a script may write autoCloseDialog in any
        // case. Other names go unchanged to the handler that was installed before, which is
        // captured by value because this assignment replaces it; it may be empty.
        const std::string name = UpperCaseRus(Name);
        return name == "DISABLEPREVIEW" || name == "AUTOCLOSEDIALOG" || (fields && fields(Name));
    };
    // The controls get a look at the key, but false is returned whatever they did with it, so the
    // key is not reported as consumed here.
    OnShortCut = [this](KeyCode key, ShiftState shift) {
        Controls->HandleFormKeyDown(key, shift);
        return false;
    };
}

// Builds the parameter controls and gives them their starting values. DefinitionId must be set by
// now, since the field definitions are read by it.
void TfrmUserReportKart::FormShow() {
    btnDesigner->setVisible(MainShop && MainShop->User && MainShop->User->HasRight(3, 380));
    FieldDefs = ReadFieldDefinitions("USERREPORT", DefinitionId);
    // Parameters of a report count whatever their status.
    int height = 0;
    Control* first = nullptr;
    Controls->HostKind.clear();
    Controls->DrawForm(FieldDefs, sbFields, height, first);
    if (Controls->PageControl && Controls->PageControl->pageCount() > 0) Controls->PageControl->setActivePageIndex(0);
    if (first && first->canFocus()) first->setFocus();
    // As tall as the parameters with the buttons below, at most the screen
    // less a margin (the parameters then scroll); centred vertically.
    const int screenHeight = app().screen().height;
    // With a screen 1080 high, parameters 300 high and ScaleToScreen(27) giving 27, the card is 40
    // + 300 + 27 = 367 high and its top is 356. With parameters of 980 or more the card is 980
    // high and its top is 50.
    const int cardHeight = height < screenHeight - 100 ? 40 + height + ScaleToScreen(27) : screenHeight - 100;
    setClientSize(520, cardHeight);
    setTop(int(std::nearbyint((screenHeight - cardHeight) / 2.0)));
    // A parameter named like a report variable that holds a value starts with it.
    std::vector<std::string> lines;
    for (const TUserFieldDefinition& d : FieldDefs) {
        // Each lookup has its own try, so a parameter whose variable can't be read just gets no
        // starting line and the rest still get theirs.
        try {
            const ::Variant v = ReportVariables().Get(d.FieldName);
            if (!v.isEmpty()) lines.push_back(d.FieldName + "=" + v.asString());
        } catch (const std::exception&) {
        }
    }
    // The script runs on the freshly drawn controls and again after ReadValues, so that its second
    // run sees the loaded values.
    Controls->RunActivateScript();
    Controls->ReadValues(FieldDefs, sbFields, lines);
    Controls->RunActivateScript();
}

// Returns false only when a control fails the check, before any variable is set or script is run.
// True doesn't mean that a report was produced: the result of RunReportInMode is not passed on.
bool TfrmUserReportKart::BtnOkClick() {
    if (Control* bad = Controls->CheckData(FieldDefs, "", sbFields, 0)) {
        if (bad->visible() && bad->canFocus()) bad->setFocus();
        return false;
    }
    // The order matters: the script runs with the new variables in place, and both flags are read
    // only after it has had the chance to set them. DISABLEPREVIEW stops every run mode, not just
    // the preview.
    setReportVariables();
    Controls->RunWriteDataScript();
    if (!scriptFlag(*Controls, "DISABLEPREVIEW")) RunReportInMode(ReportId, RunMode);
    if (scriptFlag(*Controls, "AUTOCLOSEDIALOG")) close();
    return true;
}

// Turns the controls into name=value lines and stores each as a report variable typed by its
// field. A parameter without a line is still set, from empty text, so a value from an earlier run
// doesn't linger.
void TfrmUserReportKart::setReportVariables() {
    TRecordStrings values;
    Controls->WriteData(FieldDefs, sbFields, false, false, values);
    for (const TUserFieldDefinition& d : FieldDefs) {
        const int line = values.IndexOfName(d.FieldName);
        const std::string text = line < 0 ? std::string() : TRecordStrings::ValueOf(values[line].Text);
        ReportVariables().Set(d.FieldName, ReportParameterValue(d.FieldType, text));
    }
}

void TfrmUserReportKart::btnDesignerClick() {
    // The visibility set in FormShow from the user's right also decides here, as the designer is
    // then opened through the NoCheck call.
    if (!btnDesigner->visible()) return;
    setReportVariables();
    if (TcsReport* report = MainReport()) report->DesignReportNoCheck(ReportId);
}

// Mode 0 previews, 1 prints without preview, 2 saves text to a chosen file, 3 writes text to a
// temporary file and opens it. Another value runs nothing and returns false.
bool RunReportInMode(int ReportId, int Mode) {
    switch (Mode) {
    case 0: return PreviewReportById(ReportId);
    case 1: {
        const TUser* user = MainShop ? MainShop->User : nullptr;
        if (!CheckReportRight(user, ReportId, true)) return false;
        return PrintListReportNoPreview(ReportId);
    }
    case 2: {
        const TUser* user = MainShop ? MainShop->User : nullptr;
        if (!CheckReportRight(user, ReportId, true)) return false;
        FileDialogRequest r;
        r.kind = FileDialogRequest::Kind::Save;
        r.title = "Сохранить отчет в текстовый файл";
        r.defaultExt = "txt";
        r.filter = "Текстовый файл|*.txt";
        // Cancelling the dialog gives the same false as a failed export, but without a message.
        if (!runFileDialog(r) || r.fileName.empty()) return false;
        return ExportUserReportText(ReportId, r.fileName);
    }
    case 3: {
        const TUser* user = MainShop ? MainShop->User : nullptr;
        if (!CheckReportRight(user, ReportId, true)) return false;
        // Each run its own file: an earlier one may still be open in a viewer.
        static int runs = 0;
        // The second run in process 4321 for report 12 gives report_12_4321_2.txt; the process id
        // keeps two running copies of the program apart.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() /
            ("report_" + std::to_string(ReportId) + "_" + std::to_string(::getpid()) + "_" + std::to_string(++runs) + ".txt");
        if (!ExportUserReportText(ReportId, file.string())) return false;
        return UserReportTextViewer()(file.string());
    }
    default: return false;
    }
}

bool ExportUserReportText(int ReportId, const std::string& FileName) {
    qx::report::TfrPreparedReport prepared;
    std::string title;
    if (!PrepareListReport(ReportId, {}, nullptr, prepared, title)) return false;
    qx::report::TfrExportFilter* text = qx::report::FindExportFilter("TXT");
    if (!text) {
        ShowError("Не найден фильтр экспорта в текстовый файл");
        return false;
    }
    // A write error, such as a full disk, is shown with the file name and becomes false, so
    // callers need not catch it.
    try {
        text->Export(prepared, FileName);
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при записи отчета в файл '") + FileName + "': " + e.what());
        return false;
    }
    return true;
}

// Hands out a reference to the one stored function, so assigning to the result replaces the viewer
// for all later runs. An empty function must not be assigned, as calling it would throw.
std::function<bool(const std::string& FileName)>& UserReportTextViewer() {
    static std::function<bool(const std::string&)> viewer = [](const std::string& FileName) {
        std::string error;
        if (qx::os::openWithDesktop(FileName, error)) return true;
        ShowError(error);
        return false;
    };
    return viewer;
}

namespace {
void runDefinition(const TSelectedRows& rows, int IdTreeTask, const std::string& Caption);
}

void RunUserReport(int IdTreeTask, const std::string& Caption) {
    const TSelectedRows rows = SelectRows(MainConnectionName,
                                          "SELECT Id, TypeReport, Name FROM UserReportList WHERE IdTreeTask = :Task",
                                          {{"Task", qx::db::Value(IdTreeTask)}});
    if (rows.Empty()) return;
    // Several rows only cause a warning; the run goes on with the first one.
    if (rows.Rows.size() > 1)
        ShowWarning("Внимание !!! Ошибка: Группа отчетов " + std::to_string(IdTreeTask) +
                    " привязана к нескольким реестрам");
    runDefinition(rows, IdTreeTask, Caption);
}

// Looks up by the row's own Id and skips rows with a negative Status. True means the row was found
// and handed on, even if the report then fails or its card is cancelled.
bool RunUserReportDialog(int IdDialog) {
    const TSelectedRows rows =
        SelectRows(MainConnectionName,
                   "SELECT Id, TypeReport, Name, IdTreeTask FROM UserReportList WHERE Id = :Id AND Status >= 0",
                   {{"Id", qx::db::Value(IdDialog)}});
    if (rows.Empty()) {
        ShowError("Диалог отчета (ID=" + std::to_string(IdDialog) + ") не найден");
        return false;
    }
    const qx::db::Value task = rows.Field(0, "IDTREETASK");
    runDefinition(rows, task.isNull() ? 0 : int(task.asInt64()), std::string());
    return true;
}

namespace {
// Expects at least one row and uses only the first. A null type means mode 0, and a null name
// falls back to Caption.
void runDefinition(const TSelectedRows& rows, int IdTreeTask, const std::string& Caption) {
    const int id = int(rows.Field(0, "ID").asInt64());
    const int mode = rows.Field(0, "TYPEREPORT").isNull() ? 0 : int(rows.Field(0, "TYPEREPORT").asInt64());
    const std::string name = rows.Field(0, "NAME").isNull() ? Caption : Trim(rows.Field(0, "NAME").asString());
    const TSelectedRows fields = SelectRows(MainConnectionName,
                                            "SELECT Id FROM DefineSprFields WHERE TableName = :TableName AND "
                                            "IdTypeSpr = :IdTypeSpr\n\tORDER BY Nomer",
                                            {{"TableName", qx::db::Value("USERREPORT")}, {"IdTypeSpr", qx::db::Value(id)}});
    // The query serves only to tell whether parameters exist; without them there is nothing to ask
    // and no card appears.
    if (fields.Empty()) {
        RunReportInMode(IdTreeTask, mode);
        return;
    }
    // One card for the program: a second choice brings a new one.
    if (openCard) openCard->free();
    openCard = Watch<TfrmUserReportKart>(app().createForm<TfrmUserReportKart>("frmUserReportKart"));
    openCard->setCaption(name);
    // Two different ids: the report is run by its tree task, while its parameters are found by the
    // row's Id.
    openCard->ReportId = IdTreeTask;
    openCard->DefinitionId = id;
    openCard->RunMode = mode;
    // Dropping the reference at closing keeps the next choice from freeing a card that is already
    // on its way out.
    openCard->OnClose = [](Component*, CloseAction& action) {
        action = CloseAction::Free;
        openCard = {};
    };
    // Called after the ids are set and before show(), so the card appears already filled, sized
    // and placed.
    openCard->FormShow();
    openCard->show();
    if (openCard->windowState() == WindowState::Minimized) openCard->setWindowState(WindowState::Normal);
}
} // namespace

void TfrmUserReportKart::keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) {
    if (Controls) Controls->HandleFormKeyUp(key, shift);
    // A key that is zero by now counts as handled and doesn't reach the base form.
    if (key) TFormKart::keyUp(key, shift);
}
