// Register commands of other modules: accounting entries, claims, the
// alcohol declaration, budgeting and document versions.

#include "documents/ReestrCommands.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/DocVersions.h"
#include "documents/Reestr.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

using namespace qx::ui;

namespace {

TcsCommonSetting* otherCommandSettings() { return MainShop ? MainShop->csCommonSetting : nullptr; }

int currentInt(const TfrmReestr& R, std::string_view Name) {
    if (!R.QueryReestr.active() || R.QueryReestr.isEmpty()) return 0;
    const qx::db::Field* f = R.QueryReestr.findField(Name);
    return f && !f->isNull() ? f->asInteger() : 0;
}

TDateTime currentDate(const TfrmReestr& R, std::string_view Name) {
    if (!R.QueryReestr.active() || R.QueryReestr.isEmpty()) return {};
    const qx::db::Field* f = R.QueryReestr.findField(Name);
    return f && !f->isNull() ? f->asDateTime() : TDateTime();
}

struct EntryCommandSettings {
    int MinStatusForGenOper = 1;
    bool ManualOperInManyBook = false;
    bool UseBuhState = false;
};

EntryCommandSettings entryCommandSettings() {
    EntryCommandSettings s;
    if (TcsCommonSetting* c = otherCommandSettings()) {
        s.MinStatusForGenOper = c->ReadChoice("ГЕНЕРАЦИЯ_ПРОВОДОК", "MinStatusForGenOper", "Черновик;Чистовик;Закрыт", 1,
                                              "Минимальный статус документа для генерации проводок");
        s.ManualOperInManyBook = c->ReadBool("ГЕНЕРАЦИЯ_ПРОВОДОК", "ManualOperInManyBook", false,
                                             "Ручные проводки по документу в нескольких книгах");
        s.UseBuhState = c->ReadBool("ГЕНЕРАЦИЯ_ПРОВОДОК", "UseBuhState", false,
                                    "Использовать состояние документа по бухгалтерии");
    }
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Links and rules

TReestrLinks& ReestrLinks() {
    static TReestrLinks links;
    return links;
}

void ShowModuleNotConnected(const std::string& Name) { ShowInfo("Модуль <" + Name + "> в системе не подключен"); }

std::optional<int> ReestrEntryBook(int B1, int B2, bool ManualOperInManyBook) {
    if (ManualOperInManyBook) return B1 == B2 && B2 > 0 ? B1 : 0;
    if (B1 > 0 && B1 == B2) return B1;
    if (B2 == 0 && B1 > 0) return B1;
    if (B1 == 0 && B2 > 0) return B2;
    return std::nullopt;
}

std::string CleanFileName(const std::string& Name) {
    std::string r;
    for (unsigned char c : Name)
        r += (std::isalnum(c) && c < 128) || c == '_' || c == '-' || c == '.' ? char(c) : '_';
    // No name of dots alone: it would climb out of the folder.
    if (r.find_first_not_of('.') == std::string::npos) r = "_" + r;
    return r;
}

// ---------------------------------------------------------------------------
// Entries

void TReestrCommands::itemGenOperClick() {
    std::filesystem::path folder = ProtocolFolder;
    if (folder.empty()) {
        folder = std::filesystem::path(WorkstationErrorLogName()).parent_path();
        if (folder.empty()) folder = std::filesystem::temp_directory_path();
    }
    GenOperProtocolFile = (folder / CleanFileName("GO_" + NowFileStamp() + ".prt")).string();
    std::error_code ec;
    std::filesystem::remove(GenOperProtocolFile, ec);

    R.Marks->ChooseWorkList("Генерация проводок", R.CurrentId());
    const std::vector<std::string> work = R.Marks->WorkList;
    if (work.empty()) return;
    if (work.size() > kMaxGenOperDocs) {
        ShowWarning("Для генерация проводок можно отметить не более 1500 документов");
        return;
    }
    std::vector<int> ids;
    for (const std::string& s : work)
        if (const int id = std::atoi(s.c_str()); id > 0) ids.push_back(id);

    R.QueryReestr.disableControls();
    bool showProtocol = false;
    std::vector<int> done;
    try {
        if (!Links.GenOper) {
            ShowModuleNotConnected("Бухгалтерия");
        } else if (!Links.GenOper(ids, GenOperProtocolFile, "Генерация проводок из реестра документов", done)) {
            showProtocol = true;
        }
    } catch (const std::exception& e) {
        ReportError("TfrmReestr", "itemGenOperClick", std::string("Генерация проводок по документам ") + e.what(), true);
        showProtocol = true;
    }
    R.QueryReestr.enableControls();
    for (int id : done) R.Marks->UnmarkRecord(id);
    if (entryCommandSettings().UseBuhState) R.navBtnRefresh();
    if (showProtocol && std::filesystem::exists(GenOperProtocolFile) && ShowProtocolFile)
        ShowProtocolFile(GenOperProtocolFile, "Генерация проводок по документам)");
}

void TReestrCommands::itemOperByDocClick() {
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    const EntryCommandSettings s = entryCommandSettings();
    const int status = currentInt(R, "Status");
    if (status < s.MinStatusForGenOper) {
        ShowWarning("Минимальный статус для формирования проводок по документу: <" +
                    TShop::GetStatusName(s.MinStatusForGenOper) + "> " + "\r" + "Cтатус документа: <" +
                    TShop::GetStatusName(status) + ">");
        return;
    }
    Opers side1, side2;
    MainShop->ReadOpers(currentInt(R, "IdType1"), side1);
    MainShop->ReadOpers(currentInt(R, "IdType2"), side2);
    const std::optional<int> book = ReestrEntryBook(side1.IdBuhBook, side2.IdBuhBook, s.ManualOperInManyBook);
    if (!book) {
        ShowWarning("Ошибка при определении кода бухгалтерской книги");
        return;
    }
    if (!Links.FindTypicalOper || !Links.ShowDocOpers) {
        ShowModuleNotConnected("Бухгалтерия");
        return;
    }
    const std::string debit = Trim(side1.Code), credit = Trim(side2.Code);
    int letManual = 0;
    std::string explanation;
    if (Links.FindTypicalOper(debit, credit, currentDate(R, "DateDoc"), letManual, explanation) <= 0) {
        ShowWarning("Для корреспонденции " + debit + "  " + credit +
                    " не найдена типовая бухгалтерская операция. " + explanation);
        return;
    }
    if (letManual > 0) Links.ShowDocOpers(id, *book, 320);
    else ShowWarning("Для типовой бухгалтерской операции запрещен ввод произвольных проводок по документу");
}

// ---------------------------------------------------------------------------
// Budget, claim, alcohol

void TReestrCommands::miBudgetInfoClick() {
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    if (!MainShop->LockDoc("Main", id, true, 1)) {
        ShowError("Документ заблокирован");
        return;
    }
    try {
        if (!Links.ShowBudgetInfo) ShowModuleNotConnected("Бюджетирование");
        else if (Links.ShowBudgetInfo(id)) R.UpdateCurrentRecord(id, false, false);
    } catch (...) {
        MainShop->UnLockDoc("Main", id);
        throw;
    }
    MainShop->UnLockDoc("Main", id);
}

void TReestrCommands::btnShowPretensionClick() {
    const int id = R.CurrentId();
    if (id <= 0) return;
    if (!Links.ShowPretensionByDoc) ShowModuleNotConnected("Договоры и претензии");
    else Links.ShowPretensionByDoc(id, 1);
}

void TReestrCommands::btnInputAlcoholClick() {
    const int id = R.CurrentId();
    if (id <= 0) return;
    if (Links.ShowAlcoholParties) Links.ShowAlcoholParties("", id);
    else ShowModuleNotConnected("Алкогольная декларация");
}

// ---------------------------------------------------------------------------
// Document versions

void TReestrCommands::showVersions(bool Save) {
    const int id = R.CurrentId();
    if (id <= 0) return;
    auto* w = app().createForm<TfrmReestrCorrCF>("frmReestrCorrCF");
    qx::ui::Watch<TfrmReestrCorrCF> guard(w);
    try {
        w->DataBaseName = R.QueryReestr.GetConnection() ? std::string(MainConnectionName) : w->DataBaseName;
        w->IdMain = id;
        w->OpenVersions();
        if (Save) {
            w->SaveVersion();
            w->QueryMain.close();
            w->QueryMain.open();
            w->QueryMain.last();
            w->Timer1Timer();
        }
        w->showModal();
    } catch (...) {
        if (TfrmReestrCorrCF* f = guard.get()) f->free();
        throw;
    }
    if (TfrmReestrCorrCF* f = guard.get()) f->free();
}

void TReestrCommands::btnCorrectCFClick() { showVersions(false); }

void TReestrCommands::miSaveVersionClick() { showVersions(true); }

void TReestrCommands::miPrintCorrSFClick() {
    if (!PreviewReports || R.CurrentId() <= 0) return;
    std::string ids;
    if (TcsCommonSetting* c = otherCommandSettings())
        c->ReadTableSet("ДОКУМЕНТ", "LISTIDCORRSFREPORT", ids,
                        "TableName=LISTREPORTS;FieldId=Id;FieldName=Name;OrderBy=NAME;FILTERTEXT=NAME <> ''", "",
                        "Шаблоны отчетов для печати корректировочной СФ");
    PreviewReports(ids);
}
