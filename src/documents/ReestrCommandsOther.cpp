// The register's links to other modules and its document versions.

#include "documents/ReestrCommands.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/ModifySettingU.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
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

// Opens the document-versions form for the register's current document and sends its correction
// print forms to PreviewReports. Both version commands go through showVersions, whose flag decides
// whether a version is saved before the form appears. The helpers supply shared links, file names
// reduced to plain ASCII, and a header row read from Main.
TcsCommonSetting* otherCommandSettings() { return MainShop ? MainShop->csCommonSetting : nullptr; }

} // namespace

// ---------------------------------------------------------------------------
// Links and rules

TReestrLinks& ReestrLinks() {
    // Built on the first call and shared afterwards; the reference lets a caller change the links
    // that later callers see.
    static TReestrLinks links;
    return links;
}

void ShowModuleNotConnected(const std::string& Name) { ShowInfo("Модуль <" + Name + "> в системе не подключен"); }

// Works byte by byte, so a multi-byte letter gives several underscores: "a/b.txt" becomes
// "a_b.txt", ".." becomes "_..", and an empty name becomes "_". Different names can end up the
// same.
std::string CleanFileName(const std::string& Name) {
    std::string r;
    for (unsigned char c : Name)
        r += (std::isalnum(c) && c < 128) || c == '_' || c == '-' || c == '.' ? char(c) : '_';
    // No name of dots alone: it would climb out of the folder.
    if (r.find_first_not_of('.') == std::string::npos) r = "_" + r;
    return r;
}

TSelectedRows ReadDocHeaderRow(int IdDoc) {
    return SelectRows(MainConnectionName, "SELECT * FROM Main WHERE Id = :IdDoc", {{"IdDoc", qx::db::Value(IdDoc)}});
}

// ---------------------------------------------------------------------------
// Document versions

void TReestrCommands::showVersions(bool Save) {
    const int id = R.CurrentId();
    if (id <= 0) return;
    auto* w = app().createForm<TfrmReestrCorrCF>("frmReestrCorrCF");
    qx::ui::Watch<TfrmReestrCorrCF> guard(w);
    try {
        // Without a connection on the register's query the form keeps the database name it already
        // had.
        w->DataBaseName = R.QueryReestr.GetConnection() ? std::string(MainConnectionName) : w->DataBaseName;
        w->IdMain = id;
        w->OpenVersions();
        if (Save) {
            w->SaveVersion();
            // Reopening after the save makes the query read the table again before moving to its
            // last row.
            w->QueryMain.close();
            w->QueryMain.open();
            w->QueryMain.last();
            w->Timer1Timer();
        }
        w->showModal();
    } catch (...) {
        // The guard is asked first because the form may already be gone by now.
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
    // Without settings ids stays empty; the default handler then finds no positive id and shows
    // nothing.
    PreviewReports(ids);
}
