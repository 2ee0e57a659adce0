/*
 * Joins the document register to the entry generator, the entries window and the budget dialog.
 * BookkeepingReestrCommands describes the menu commands; running one builds a fresh set of
 * services and passes it with the register's window to a Reestr function, which does the checks
 * and messages and reaches the bookkeeping through those services. The generator's settings are
 * read again before they decide on a status, a book or the offering of orders. Much of the work
 * hangs on the global MainShop, so it is tested before use, and without it the functions fall back
 * to a refusal, a zero or default settings.
 */
#include "bookkeeping/BookkeepingReestr.h"

#include "bookkeeping/BuhOper.h"
#include "bookkeeping/csShopGenOper.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/FileUtils.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/Reestr.h"
#include "documents/ReestrCommands.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Appends to Done and leaves what is already there. An empty IdDocs runs nothing and still returns
// true; without MainShop the result is false.
bool genOperWithProtocol(const std::vector<int>& IdDocs, const std::string& ProtocolFile, const std::string& Title,
                         std::vector<int>& Done) {
    if (!MainShop) return false;
    TcsShopGenOper& gen = MainShop->Service<TcsShopGenOper>();
    if (MainShop->csCommonSetting) gen.ReadSettings(*MainShop->csCommonSetting);
    gen.ProtocolFileName = ProtocolFile;
    gen.ProtocolCaption = Title;
    gen.ConditionWords = "по документам реестра (" + std::to_string(IdDocs.size()) + ")";
    // Ids are numbers written here, never text from outside.
    std::string list;
    // Ids 12 and 15 give "12,15", so the filter below reads "(Main.Id In (12,15)) ". An empty list
    // would leave "In ()", which is not valid SQL, hence the test before the run.
    for (int id : IdDocs) list += (list.empty() ? "" : ",") + std::to_string(id);
    std::vector<std::string> out;
    bool ok = true;
    // The result travels out through ok because the progress window takes the run as a callback.
    // The callback refers to locals of this function, so it must not be kept and called after the
    // window returns.
    const auto run = [&] { ok = gen.GenOper("(Main.Id In (" + list + ")) ", nullptr, &out); };
    if (!IdDocs.empty()) {
        if (const auto& withWindow = BuhOperWindows().GenOperProgress) withWindow(gen, "", run);
        else run();
    }
    // Copied whatever ok says: a run that failed part of the way still reports the documents it
    // finished.
    for (const std::string& id : out) Done.push_back(std::atoi(id.c_str()));
    return ok;
}

struct EntryCommandSettings {
    int MinStatusForGenOper = 1;
    bool ManualOperInManyBook = false;
    bool UseBuhState = false;
};

// The generator's settings as they are now.
const TcsShopGenOper& freshGenSettings() {
    // Needs MainShop, which both callers test first. The result refers to the service itself, so a
    // later reading of the settings shows through it.
    TcsShopGenOper& gen = MainShop->Service<TcsShopGenOper>();
    if (MainShop->csCommonSetting) gen.ReadSettings(*MainShop->csCommonSetting);
    return gen;
}

// Copies the values out, so they stay the same for the rest of a command. Without MainShop the
// defaults of the struct hold, for example a minimum status of 1.
EntryCommandSettings entryCommandSettings() {
    EntryCommandSettings s;
    if (MainShop) {
        const TcsShopGenOper& gen = freshGenSettings();
        s.MinStatusForGenOper = gen.MinStatusForGenOper;
        s.ManualOperInManyBook = gen.ManualOperInManyBook;
        s.UseBuhState = gen.UseBuhState;
    }
    return s;
}

// The current row's header fields as the grid shows them.
int currentInt(const TfrmReestr& R, std::string_view Name) {
    // A closed or empty query gives 0 instead of a field read with no row under it.
    return R.QueryReestr.active() && !R.QueryReestr.isEmpty() ? qx::db::intOf(R.QueryReestr, Name) : 0;
}

TDateTime currentDate(const TfrmReestr& R, std::string_view Name) {
    return R.QueryReestr.active() && !R.QueryReestr.isEmpty() ? qx::db::dateOf(R.QueryReestr, Name) : TDateTime();
}

// Entries of orders are offered only where the enterprise books orders.
bool entriesOffered(const TfrmReestr& R) {
    // Registers of other kinds pass without a look at the settings; an order register without
    // MainShop is refused.
    const bool orderKind = R.IdMoves > 0 && R.Move.IsInvoice;
    return !orderKind || (MainShop && freshGenSettings().DoGenOperByInvoice);
}

} // namespace

bool ShowBudgetInfo(int IdDoc) {
    if (const auto& show = BuhOperWindows().BudgetInfo) return show(IdDoc);
    ShowInfo("Модуль <Бюджетирование> в системе не подключен");
    return false;
}

TBookkeepingReestrServices BookkeepingReestrServices() {
    TBookkeepingReestrServices s;
    s.GenOper = genOperWithProtocol;
    s.FindTypicalOper = [](const std::string& Debit, const std::string& Credit, TDateTime Date, int& LetManual,
                           std::string& Explanation) {
        if (!MainShop) return 0;
        return MainShop->Service<TcsShopGenOper>().FindTypicalOper(Debit, Credit, Date, LetManual, Explanation);
    };
    s.ShowDocOpers = [](int IdDoc, int IdBuhBook, int Mode) {
        if (!MainShop) return false;
        TBuhOper& entries = MainShop->Service<TBuhOper>();
        // Book and mode are fields of the service, not arguments, so they have to be set before
        // the window opens.
        entries.IdBook = IdBuhBook;
        entries.CodeReestr = Mode;
        return entries.ShowReestrByDoc(IdDoc);
    };
    s.ShowBudgetInfo = ShowBudgetInfo;
    return s;
}

std::optional<int> ReestrEntryBook(int B1, int B2, bool ManualOperInManyBook) {
    // With the flag on there is always a value: books 5 and 5 give 5, while 5 and 7, or 5 and 0,
    // give 0, which the caller passes on as the book. With it off, 5 and 0 give 5, but 5 and 7, or
    // 0 and 0, give nullopt and the caller stops with a warning.
    if (ManualOperInManyBook) return B1 == B2 && B2 > 0 ? B1 : 0;
    if (B1 > 0 && B1 == B2) return B1;
    if (B2 == 0 && B1 > 0) return B1;
    if (B1 == 0 && B2 > 0) return B2;
    return std::nullopt;
}

std::string ReestrGenOper(TfrmReestr& R, const TBookkeepingReestrServices& S) {
    TReestrCommands& c = *R.Commands;
    // Falls back from the set folder to the error log's, then to the temporary one: a log name
    // without a directory, such as "err.log", has an empty parent path.
    std::filesystem::path folder = c.ProtocolFolder;
    if (folder.empty()) {
        folder = std::filesystem::path(WorkstationErrorLogName()).parent_path();
        if (folder.empty()) folder = std::filesystem::temp_directory_path();
    }
    // The name is fixed before the documents are chosen, so the early returns below hand back a
    // name for which no run has taken place.
    const std::string protocol = UnusedFileName((folder / CleanFileName("GO_" + NowFileStamp() + ".prt")).string());

    R.Marks->ChooseWorkList("Генерация проводок", R.CurrentId());
    const std::vector<std::string> work = R.Marks->WorkList;
    if (work.empty()) return protocol;
    if (work.size() > kMaxGenOperDocs) {
        ShowWarning("Для генерация проводок можно отметить не более 1500 документов");
        return protocol;
    }
    std::vector<int> ids;
    // Texts that give no positive number are dropped after the limit was checked on the whole
    // list. If none is left, the usual service does nothing and reports success.
    for (const std::string& s : work)
        if (const int id = std::atoi(s.c_str()); id > 0) ids.push_back(id);

    R.QueryReestr.disableControls();
    bool showProtocol = false;
    std::vector<int> done;
    try {
        if (!S.GenOper) {
            ShowModuleNotConnected("Бухгалтерия");
        } else if (!S.GenOper(ids, protocol, "Генерация проводок из реестра документов", done)) {
            showProtocol = true;
        }
    } catch (const std::exception& e) {
        // A standard exception ends here, so the controls are enabled again below and the protocol
        // written so far can still be shown.
        ReportError("TfrmReestr", "itemGenOperClick", std::string("Генерация проводок по документам ") + e.what(), true);
        showProtocol = true;
    }
    R.QueryReestr.enableControls();
    // Also done after a failed run, so that the marks left are those of documents not reported as
    // done.
    for (int id : done) R.Marks->UnmarkRecord(id);
    if (entryCommandSettings().UseBuhState) R.navBtnRefresh();
    // A run can fail before it writes anything, so the file's existence is tested too.
    if (showProtocol && std::filesystem::exists(protocol) && c.ShowProtocolFile)
        c.ShowProtocolFile(protocol, "Генерация проводок по документам)");
    return protocol;
}

void ReestrOperByDoc(TfrmReestr& R, const TBookkeepingReestrServices& S) {
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    const EntryCommandSettings s = entryCommandSettings();
    const int status = currentInt(R, "Status");
    // With no current row the status reads as 0, which is below the default minimum of 1.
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
    if (!S.FindTypicalOper || !S.ShowDocOpers) {
        ShowModuleNotConnected("Бухгалтерия");
        return;
    }
    const std::string debit = Trim(side1.Code), credit = Trim(side2.Code);
    int letManual = 0;
    std::string explanation;
    if (S.FindTypicalOper(debit, credit, currentDate(R, "DateDoc"), letManual, explanation) <= 0) {
        ShowWarning("Для корреспонденции " + debit + "  " + credit +
                    " не найдена типовая бухгалтерская операция. " + explanation);
        return;
    }
    if (letManual > 0) S.ShowDocOpers(id, *book, 320);
    else ShowWarning("Для типовой бухгалтерской операции запрещен ввод произвольных проводок по документу");
}

void ReestrBudgetInfo(TfrmReestr& R, const TBookkeepingReestrServices& S) {
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    // A refused lock returns before the try block, so only a lock taken here is released. Both
    // ways out below release it, the exception's before it is thrown on.
    if (!MainShop->LockDoc("Main", id, true, 1)) {
        ShowError("Документ заблокирован");
        return;
    }
    try {
        if (!S.ShowBudgetInfo) ShowModuleNotConnected("Бюджетирование");
        else if (S.ShowBudgetInfo(id)) R.UpdateCurrentRecord(id, false, false);
    } catch (...) {
        MainShop->UnLockDoc("Main", id);
        throw;
    }
    MainShop->UnLockDoc("Main", id);
}

std::vector<qx::modules::ReestrCommand> BookkeepingReestrCommands() {
    using qx::modules::ReestrCommandContext;
    // Each runs on the register's window with the program's bookkeeping.
    auto on = [](void (*Command)(TfrmReestr&, const TBookkeepingReestrServices&)) {
        // Only the function pointer is captured; the services are made at each run, and a context
        // without a register does nothing.
        return [Command](ReestrCommandContext& C) {
            if (C.Reestr) Command(*C.Reestr, BookkeepingReestrServices());
        };
    };
    return {{.Name = "itemGenOper",
             .Caption = "Генерация проводок по документу",
             .Visible = [](const ReestrCommandContext& C) {
                 return C.Reestr && C.HasSection(322) && entriesOffered(*C.Reestr);
             },
             .Run = [](ReestrCommandContext& C) {
                 // Written out because ReestrGenOper returns a string and does not fit the void
                 // function that the helper above takes.
                 if (C.Reestr) ReestrGenOper(*C.Reestr, BookkeepingReestrServices());
             },
             .Order = 11},
            {.Name = "itemOperByDoc",
             .Caption = "Проводки по документу",
             .Visible = [](const ReestrCommandContext& C) {
                 return C.Reestr && C.HasSection(320) && entriesOffered(*C.Reestr) && MainShop &&
                        MainShop->Service<TcsShopGenOper>().ManualEntriesOffered();
             },
             .Run = on(ReestrOperByDoc),
             .Order = 12},
            {.Name = "miBudgetInfo",
             .Caption = "Ввод информации для Бюджетирования",
             .Visible = [](const ReestrCommandContext& C) { return C.Reestr && C.Reestr->Rights.Budget; },
             .Run = on(ReestrBudgetInfo),
             .Order = 13}};
}

// The same function serves the menu command, so a change to how it fills Done or reports failure
// reaches both users.
void InstallBookkeepingReestrLinks() { ReestrLinks().GenOper = genOperWithProtocol; }
