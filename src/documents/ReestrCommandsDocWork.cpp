// Register commands on the documents, continued: viewing and entering
// through the document form, the additional information, closing and
// reopening, print forms and the grid report, taxes, receipts and the
// check of a document, and the ordered work list of batch commands.

#include "documents/ReestrCommands.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/Reestr.h"
#include "documents/ShopDoc.h"
#include "references/AnyTableRecords.h"
#include "equipment/ShopKKM.h"
#include "platform/db/Field.h"
#include "platform/value/FieldText.h"
#include "core/report/PreviewGrid.h"
#include "reports/PreviewListReport.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Menus.h"

#include <cstdlib>
#include <filesystem>
#include <set>

using qx::db::intOf;

namespace {

// "Док-т № 5 от 01/03/2024: " of a header (the date empty when it has none).
std::string workPrefix(const TSelectedRows& H) {
    // The callers pass a header that was found, so an unreadable document gets no prefix. The text
    // opens a line of the error list, ahead of the reason.
    const TDateTime date = H.First("DateDoc").asDateTime();
    return "Док-т № " + Trim(H.First("NDoc").asString()) + " от " +
           (date.isEmptyDate() ? std::string() : FormatDateTime("dd/mm/yyyy", date)) + ": ";
}


constexpr const char* kCloseGenOperCaption = "Генерация проводок из при закрытии документов";

} // namespace

// Returns document ids as decimal text. An empty result means there is nothing to work on, and the
// callers stop without a message.
std::vector<std::string> TReestrCommands::MakeS_InsertDocsCopy(const std::string& Caption, bool WithOrder) {
    std::vector<std::string> work;
    const int current = R.CurrentId();
    // A register that is not ready, or has no marks, gives the current document alone, and without
    // a current row the list stays empty.
    if (!R.Ready || R.Marks->GetMarkedCount() == 0) {
        if (current > 0) work.push_back(std::to_string(current));
        return work;
    }
    // ChooseWorkList leaves its result in Marks->WorkList, so the list has to be read after the
    // call.
    R.Marks->ChooseWorkList(Caption, current);
    work = R.Marks->WorkList;
    if (!WithOrder || work.size() < 2) return work;
    // The marked documents in the order the grid shows them; marks the grid
    // does not show (filtered away) follow in their own order.
    const std::set<std::string> marked(work.begin(), work.end());
    // Example: work is 7, 3, 9 and the grid shows 9 and then 3. The walk gives 9, 3, and the last
    // loop appends 7, which the grid did not show.
    std::vector<std::string> ordered;
    // Holds the ids already placed. insert().second is true for the first insertion of an id, so a
    // row met twice is entered once.
    std::set<std::string> taken;
    qx::db::DataSet& q = R.QueryReestr;
    if (q.active()) {
        const int keep = current;
        // The walk moves the cursor of the register's own query, so bound controls are switched
        // off. The cursor goes back to the document that was current before they are switched on
        // again.
        q.disableControls();
        for (q.first(); !q.eof(); q.next()) {
            const std::string id = std::to_string(intOf(q, "Id"));
            if (marked.count(id) && taken.insert(id).second) ordered.push_back(id);
        }
        q.locate("Id", qx::db::Value(keep));
        q.enableControls();
    }
    // Also serves an inactive query: nothing has been taken then, and the whole work list passes
    // through in its own order.
    for (const std::string& id : work)
        if (taken.insert(id).second) ordered.push_back(id);
    return ordered;
}

void TReestrCommands::itemEnterClick() {
    if (R.CurrentId() <= 0) return;
    // Mode 0 opens the current document, while OnBtnInsertClick passes 1 for a new one.
    if (!OpenDoc) ShowModuleNotConnected("Форма документа");
    else OpenDoc(0);
}

void TReestrCommands::OnBtnInsertClick() {
    // The restriction blocks entry when the register has no object of its own. With one set in
    // Oper the command goes on.
    if (R.RestrictChangeDoc && R.Oper.Id == 0) {
        ShowInfo("Реестр документов не предназначен для ввода и редактирования информации");
        return;
    }
    if (!OpenDoc) {
        ShowModuleNotConnected("Форма документа");
        return;
    }
    // A register of a kind or of an object enters its own documents (of an
    // object without a kind: a document of kind 0 on the object's side).
    if (R.IdMoves > 0 || R.Oper.Id > 0 || !MainShop) {
        // This branch also runs without MainShop, because the choice on the card needs the shop's
        // script constants.
        OpenDoc(1);
        return;
    }
    // A register without an object: the object, the direction and the kind
    // of the new document are chosen on the card of the input form
    // MAINADDDOC, whose scripts pass them back in script constants.
    const qx::db::Value def =
        SelectOneValue(MainConnectionName, "select Id from DefineSprInAnyTable where TableName ='MAINADDDOC' ");
    // A missing definition reads as null and becomes 0, which the next check reports.
    const int idDef = def.isNull() ? 0 : static_cast<int>(def.asInt64());
    if (idDef <= 0) {
        ShowError("Не найдено определение справочника MAINADDDOC");
        return;
    }
    // Fresh values every time: a card closed without saving must not leave
    // the choice of an earlier document behind.
    MainShop->SetConst("IdTypeOper", Variant(0));
    MainShop->SetConst("IdMoves", Variant(0));
    // The card starts with the register's own direction. A Sign other than "-" counts as "+", and
    // the answer is normalised the same way when it is read back.
    MainShop->SetConst("TypeMove", Variant(std::string(R.Sign == "-" ? "-" : "+")));
    MainShop->SetConst("IsSaved", Variant(0));
    int record = 0;
    InsertAnyTableRecord("MAINADDDOC", idDef, record);
    // The outcome is taken from the constant IsSaved, not from the record number. It was set to 0
    // above, so a value of 1 can only have been written while the card was open.
    if (MainShop->GetConst("IsSaved").asIntOr(0) != 1) return;
    const int idTypeOper = static_cast<int>(MainShop->GetConst("IdTypeOper").asIntOr(0));
    const int idMoves = static_cast<int>(MainShop->GetConst("IdMoves").asIntOr(0));
    const std::string typeMove = Trim(MainShop->GetConst("TypeMove").toString()) == "-" ? "-" : "+";
    Moves move;
    // A chosen kind takes precedence: with idMoves above 0 the object is not read at all. A kind
    // that cannot be read ends the command instead of falling back to the object.
    if (idMoves > 0 && (!MainShop->ReadMoves(idMoves, move) || move.Id <= 0)) {
        ShowInfo("Вид движения не найден");
        return;
    }
    Opers oper;
    // Reached with move.Id at 0 when no kind was chosen. Then an object is required, and it must
    // be found by its id.
    if (move.Id <= 0 && (idTypeOper <= 0 || !MainShop->ReadOpers(idTypeOper, oper) || oper.Id <= 0)) {
        ShowInfo("Не указан объект учета");
        return;
    }
    // The document form takes the chosen kind, object and direction as the
    // register's for this one document.
    struct ChoiceBack {
        // A reference to the register next to copies of its three values. The copies are made as
        // the object is initialised, so it has to stand before the assignments that change the
        // register.
        TfrmReestr& r;
        Moves move;
        Opers oper;
        std::string sign;
        // Runs on leaving the method, also when OpenDoc throws, so the register does not keep the
        // kind, object or direction of one document.
        ~ChoiceBack() {
            r.Move = move;
            r.Oper = oper;
            r.Sign = sign;
        }
    } back{R, R.Move, R.Oper, R.Sign};
    // Without a chosen kind this puts an empty Moves into the register, so that a kind left there
    // earlier does not go to the form along with the chosen object. With a kind, Oper and Sign
    // stay as they were.
    R.Move = move;
    if (move.Id <= 0) {
        R.Oper = oper;
        R.Sign = typeMove;
    }
    OpenDoc(1);
}

void TReestrCommands::itemEditAnyFieldsClick() {
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    try {
        // The header is read anew instead of taken from the grid, because another workstation may
        // have changed or deleted the document since the grid was filled.
        const TSelectedRows h = ReadDocHeaderRow(id);
        if (h.Empty()) {
            ShowInfo("Ошибка открытия документа. Возможно документ удален с другой рабочей станции");
            return;
        }
        // An empty text from HeaderEditRefusal means that editing is allowed. The right with code
        // 27 counts as absent when no HasRight handler is set.
        const std::string refusal =
            HeaderEditRefusal(intOf(h.First("Status")), R.HasRight && R.HasRight(R.IdReestr, 27));
        if (!refusal.empty()) {
            ShowInfo(refusal);
            return;
        }
        TShopDoc& doc = ShopDocOf(*MainShop);
        const int isInvoice = intOf(h.First("IsInvoice"));
        const TDateTime date = h.First("DateDoc").asDateTime();
        // The common date check applies to all documents. The checks of the two sides below are
        // left out in one case: IsInvoice is 1 and CheckInvoicePrivateDateActual is off. Otherwise
        // both sides must pass.
        if (!doc.CheckGlobalDateActual(isInvoice, date)) return;
        if (!(isInvoice == 1 && !doc.CheckInvoicePrivateDateActual) &&
            (!doc.CheckDateActual(intOf(h.First("IdType1")), intOf(h.First("IdSpr1")), date, true) ||
             !doc.CheckDateActual(intOf(h.First("IdType2")), intOf(h.First("IdSpr2")), date, true)))
            return;
        ReportVariables().Set("IdDoc", Variant(id));
        // The set of fields is looked up from the particular to the general: the document's own
        // setting, then the register's kind, then the object. For an object the side matters: when
        // IdType1 equals Oper.Id, IdReestrFields1 is taken, otherwise IdReestrFields2.
        int fields = intOf(h.First("IdReestrFields"));
        if (fields < 1) {
            if (R.IdMoves > 0) fields = R.Move.IdReestrFields;
            else fields = intOf(h.First("IdType1")) == R.Oper.Id ? R.Oper.IdReestrFields1 : R.Oper.IdReestrFields2;
        }
        if (fields <= 0) {
            // Only a kind of movement has the setting on a page of its card.
            ShowInfo(R.IdMoves > 0 ? "Не настроен реестр произвольной информации в документе (\"Настройка\" > \"Виды "
                                     "движения\" > \"" + Trim(R.Move.Name) + "\" > страница \"Интерфейс\" > \"Реестр "
                                     "дополнительной информации вне документа\")"
                                   : std::string("Не настроен реестр произвольной информации в документе"));
            return;
        }
        if (!Links.EditDocFields) {
            ShowModuleNotConnected("Дополнительная информация");
            return;
        }
        // Set just before the editor opens, after the checks that can still end the command, so a
        // refused edit leaves the mode untouched.
        ReportVariables().Set("CurrentDocMode", Variant(5));
        // The row is re-read and the action logged when the editor returns true. A false result
        // leaves both alone.
        if (Links.EditDocFields(id, fields)) {
            R.UpdateCurrentRecord(id, true, true);
            if (MainShop->User)
                MainShop->User->WriteDocAction(R.IdReestr, id, 1, "Main",
                                               "Редактирование доп. информации в реестре документов", 0);
        }
    } catch (const std::exception& e) {
        ReportError("TfrmReestr", "itemEditAnyFieldsClick",
                    std::string("Редактирование дополнительной информации по документу ") + e.what(), true);
    }
}

void TReestrCommands::itemCloseDocClick() {
    const int current = R.CurrentId();
    if (current <= 0 || !MainShop) return;
    // The current document decides the direction for the whole run: status 1 closes, status 2
    // reopens. The marked documents are not sorted by status here. One whose status does not fit
    // is left to the operation itself, which reports it.
    const TSelectedRows row = ReadDocHeaderRow(current);
    const int status = intOf(row.First("Status"));
    if (status != 1 && status != 2) {
        ShowWarning("Режим предназначен для обработки документов в статусе <Чистовик> и <Закрыт>");
        return;
    }
    const bool closing = status == 1;
    const std::string target = closing ? "<Закрыт>" : "<Открыт>";
    // Closing needs the right with code 5 and reopening code 6. Without a HasRight handler the
    // command is refused.
    if (!(R.HasRight && R.HasRight(R.IdReestr, closing ? 5 : 6))) {
        if (closing) ShowInfo("Уточните свои права у администратора");
        else ShowWarning("Уточните свои права у администратора");
        return;
    }
    const std::vector<std::string> work =
        MakeS_InsertDocsCopy(closing ? "Закрытие документа" : "Открытие документа", false);
    if (work.empty()) return;
    // The list belongs to the object and outlives the run, so messages of an earlier run have to
    // go first.
    CloseErrors.clear();
    std::vector<int> closedIds;
    TShopDoc& doc = ShopDocOf(*MainShop);
    for (const std::string& s : work) {
        const int id = std::atoi(s.c_str());
        std::string error;
        // Declared outside the try so that the error line still names the document when the
        // operation throws after the header was read.
        std::string prefix;
        // The try stands inside the loop, so a failure of one document becomes an error line and
        // the next one is still processed.
        try {
            const TSelectedRows h = ReadDocHeaderRow(id);
            if (!h.Empty()) prefix = workPrefix(h);
            // The guarded operation moves the status only from the one it
            // expects and reports a document changed elsewhere.
            if (closing) doc.CloseDoc(id, R.IdReestr, true, "", error);
            else doc.ReopenDoc(id, R.IdReestr, true, "", error);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // An empty error text is the sign of success. Succeeded documents lose their mark, so the
        // failed ones stay marked and the command can be repeated for them alone.
        if (error.empty()) {
            R.Marks->UnmarkRecord(id);
            closedIds.push_back(id);
        } else {
            CloseErrors.push_back(prefix + " " + error);
        }
    }
    // The entries of the documents just closed, when the enterprise books
    // them on closing; a failed run leaves its protocol to read.
    bool showEntryProtocol = false;
    // Entries are generated after the loop, in one call for all documents closed in this run.
    // Reopening does not get here, although closedIds is filled then too.
    if (closing && !closedIds.empty() && MainShop->csCommonSetting &&
        MainShop->csCommonSetting->ReadBool("ГЕНЕРАЦИЯ_ПРОВОДОК", "AutoGenOperByCloseDoc", false,
                                            "Генерация проводок при закрытии документов")) {
        const bool logAction = MainShop->csCommonSetting->ReadBool(
            "ГЕНЕРАЦИЯ_ПРОВОДОК", "WriteDocActionInAutoGO", true, "Записывать в журнал действий авто-генерацию проводок");
        // The protocol goes to the configured folder, otherwise next to the workstation's error
        // log, and to the temporary folder when that log name has no folder part.
        std::filesystem::path folder = ProtocolFolder;
        if (folder.empty()) {
            folder = std::filesystem::path(WorkstationErrorLogName()).parent_path();
            if (folder.empty()) folder = std::filesystem::temp_directory_path();
        }
        GenOperProtocolFile = UnusedFileName((folder / CleanFileName("GO_" + NowFileStamp() + ".prt")).string());
        std::vector<int> done;
        try {
            // A result of false from GenOper asks for the protocol to be shown. The caption is
            // passed with a leading "-" when the setting turns the action log off, so the prefix
            // is a part of the call's contract and not of the title.
            if (!Links.GenOper) ShowModuleNotConnected("Бухгалтерия");
            else
                showEntryProtocol = !Links.GenOper(closedIds, GenOperProtocolFile,
                                                   std::string(logAction ? "" : "-") + kCloseGenOperCaption, done);
        } catch (const std::exception& e) {
            ReportError("TfrmReestr", "itemCloseDocClick", std::string(kCloseGenOperCaption) + " " + e.what(), true);
            // After an exception the protocol may hold what was written up to that point. It is
            // shown further down provided the file exists.
            showEntryProtocol = true;
        }
    }
    // One document needs just its own row re-read, and the cursor must stand on it first. After
    // several documents the whole register is refreshed.
    if (work.size() == 1) {
        if (R.QueryReestr.locate("Id", qx::db::Value(std::atoi(work[0].c_str()))))
            R.UpdateCurrentRecord(std::atoi(work[0].c_str()), false, false);
    } else {
        R.navBtnRefresh();
    }
    // The messages come after the refresh, so the grid behind them already shows the new statuses.
    if (!CloseErrors.empty()) ShowInfoMemo(CloseErrors, "Ошибки при изменение статуса на " + target);
    if (showEntryProtocol && std::filesystem::exists(GenOperProtocolFile) && ShowProtocolFile)
        ShowProtocolFile(GenOperProtocolFile, kCloseGenOperCaption);
}

std::map<std::string, std::string> TReestrCommands::DocReportVariables() const {
    std::map<std::string, std::string> v;
    const int id = R.CurrentId();
    // Without a current row the header stays empty and the map is still built, with IdDoc at "0".
    const TSelectedRows h = id > 0 ? ReadDocHeaderRow(id) : TSelectedRows{};
    const int spr1 = intOf(h.First("IdSpr1")), spr2 = intOf(h.First("IdSpr2"));
    // A register of a kind takes the direction from the kind, another one from its own Sign. For
    // IdSpr1 = 12 and IdSpr2 = 40, "+" gives IdSection 12, "-" gives 40, and any other text gives
    // 0.
    const std::string sign = R.IdMoves > 0 ? R.Move.TypeMove : R.Sign;
    v["IdSection"] = std::to_string(sign == "+" ? spr1 : sign == "-" ? spr2 : 0);
    // Reports read the register under both names.
    v["IdReestr"] = std::to_string(R.IdReestr);
    v["IdReest"] = std::to_string(R.IdReestr);
    v["IdMoves"] = std::to_string(R.IdMoves);
    v["IdType"] = std::to_string(R.Oper.Id);
    v["TABLENAME"] = "MAIN";
    // IdSpr0 is the side the register's Sign points to and IdSpr the opposite one: with "+", 12
    // and 40 from the example above. In a register of a kind, IdSpr is then set again by the
    // kind's TypeMove, so that line has to follow this pair.
    const bool plus = R.Sign == "+";
    v["IdSpr0"] = std::to_string(plus ? spr1 : spr2);
    v["IdSpr"] = std::to_string(plus ? spr2 : spr1);
    if (R.IdMoves > 0) v["IdSpr"] = std::to_string(R.Move.TypeMove == "+" ? spr2 : spr1);
    v["IdDoc"] = std::to_string(id);
    v["NDoc"] = Trim(h.First("NDoc").asString());
    const TDateTime date = h.First("DateDoc").asDateTime();
    v["datedoc"] = date.isEmptyDate() ? std::string() : FormatDateTime("dd mmmm yyyy", date);
    for (const char* n : {"IdType1", "IdSpr1", "IdType2", "IdSpr2", "status"}) v[n] = std::to_string(intOf(h.First(n)));
    for (const char* n : {"NameType1", "NameSpr1", "NameType2", "NameSpr2", "prim", "n_sf", "TypeMove"})
        v[n] = Trim(h.First(n).asString());
    // Amounts go through the scaled integer of the field and not through a double, so no binary
    // rounding enters: 123.45 is held as 1234500 and printed as "123.45".
    const auto money = [&](const char* n) { return Currency::fromRaw(h.First(n).asScaled4()); };
    for (const char* n : {"summa", "summaOpl", "summaBack", "SummaNDS", "SummaNP", "SumZ"}) v[n] = money(n).toFixed(2);
    v["sum_word"] = MoneyInWords(money("summa"));
    const TDateTime srok = h.First("SrokOpl").asDateTime();
    v["SrokOpl"] = srok.isEmptyDate() ? std::string() : FormatDateTime("dd.mm.yyyy", srok);
    v["IsNP"] = intOf(h.First("IsNP")) == 1 ? "1" : "0";
    v["FormCaption"] = R.caption();
    v["IdShop"] = std::to_string(R.IdMoves > 0 ? R.Move.IdShop : R.Oper.IdShop);
    v["dat2"] = FormatDateTime("dd.mm.yyyy", TDateTime::today());
    // Marked documents 4 and 7 give the list "4,7". Without marks it holds the current document
    // alone.
    const std::vector<std::string> marks = R.Marks->Marks();
    std::string list;
    for (const std::string& m : marks.empty() ? std::vector<std::string>{std::to_string(id)} : marks)
        list += (list.empty() ? "" : ",") + m;
    v["InsertRecordList"] = list;
    v["isRefreshReestr"] = "0";
    return v;
}

void TReestrCommands::OnPreviewReportClick(const std::string& PrintForms) {
    if (R.CurrentId() <= 0) return;
    const std::map<std::string, std::string> vars = DocReportVariables();
    // The same values go out twice: into the shared report variables here, and as a map with the
    // preview call. The shared ones stay set after the command.
    for (const auto& [name, value] : vars) ReportVariables().Set(name, Variant(value));
    // Replaces the text "0" from the map by a boolean. It has to be cleared before the reports
    // run, because a report may set it to ask for a refresh and it is read once they are done.
    ReportVariables().Set("isRefreshReestr", Variant(false));
    if (MainShop) {
        // The insert list of the shop gets the marked documents, or the current one when nothing
        // is marked, matching InsertRecordList in the map.
        MainShop->FillInsertDoc("Main", R.Marks->Marks().empty() ? std::vector<std::string>{std::to_string(R.CurrentId())}
                                                                 : R.Marks->Marks());
        MainShop->SetConst("isRefreshReestr", Variant(false));
    }
    // A PreviewListReport set on this object replaces the common one. The leading :: in the
    // default is needed because the member hides the global function of the same name.
    auto preview = PreviewListReport ? PreviewListReport
                                     : std::function<bool(int, const std::map<std::string, std::string>&)>(
                                           [this](int Id, const std::map<std::string, std::string>& V) {
                                               return ::PreviewListReport(Id, V, &R.QueryReestr);
                                           });
    // The print forms are report ids ("5,7"); anything else is skipped.
    std::string item;
    // Handles one collected item and clears it before the checks, so that a skipped item leaves
    // nothing in front of the next. The text "5, x7;9" previews reports 5 and 9.
    auto run = [&] {
        const std::string t = Trim(item);
        item.clear();
        if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return;
        preview(std::atoi(t.c_str()), vars);
    };
    for (char c : PrintForms) {
        if (c == ',' || c == ';') run();
        else item += c;
    }
    // The last item has no separator after it and would be lost without this call.
    run();
    // Either place can carry the request: the report variable or the shop's script constant. One
    // refresh follows however many reports asked for it.
    const bool refresh = ReportVariables().Get("isRefreshReestr").asBoolOr(false) ||
                         (MainShop && MainShop->GetConst("isRefreshReestr").asBoolOr(false));
    if (refresh) R.navBtnRefresh();
}

std::string TReestrCommands::RegisterPrintForms() const {
    // A register limited to its own forms returns them even when the list is empty, with no fall
    // back to the kind or the object.
    if (R.OnlyOwnPrintForms) return R.OwnPrintForms;
    Moves move;
    bool kind = false;
    if (R.IdMoves > 0) {
        move = R.Move;
        kind = true;
    } else {
        // A register without a kind can hold documents that have one, so the kind is looked up
        // through the header of the current document.
        const TSelectedRows h = R.CurrentId() > 0 ? ReadDocHeaderRow(R.CurrentId()) : TSelectedRows{};
        if (const int m = intOf(h.First("IdMoves")); m > 0 && MainShop) kind = MainShop->ReadMoves(m, move);
    }
    // Neither the register nor the document gave a kind, so the object's forms are used.
    if (!kind) return R.Oper.PrintForms;
    // The kind's forms of the register; without them the document's own
    // (the invoice the open document prints), so that the register's
    // buttons print the document whichever list names its form.
    return Trim(move.PrintForms).empty() ? move.PrintFormsInDoc : move.PrintForms;
}

bool TReestrCommands::ButtonPreviewDocClick() {
    const std::string forms = RegisterPrintForms();
    // False tells the caller that no preview was started. True means the list was handed on, even
    // if it held nothing but items that get skipped.
    if (Trim(forms).empty() || R.CurrentId() <= 0) return false;
    OnPreviewReportClick(forms);
    return true;
}

// The cheap counterpart of RegisterPrintForms for the menu: it uses the row in the grid and the
// kind already loaded in CurrentMove, without reading the database. It does not fall back to
// PrintFormsInDoc either.
std::string TReestrCommands::CurrentPrintForms() const {
    if (R.OnlyOwnPrintForms) return R.OwnPrintForms;
    if (R.IdMoves > 0) return R.Move.PrintForms;
    const qx::db::Field* kind = R.QueryReestr.active() ? R.QueryReestr.findField("IdMoves") : nullptr;
    const bool rowHasKind = kind && !kind->isNull() && kind->asInteger() > 0;
    // CurrentMove is used when it belongs to the kind of this row. If it still holds another kind,
    // the object's forms are returned.
    return rowHasKind && R.CurrentMove.Id == kind->asInteger() ? R.CurrentMove.PrintForms : R.Oper.PrintForms;
}

void TReestrCommands::AddReportItems() {
    if (!MainShop) return;
    const std::string forms = CurrentPrintForms();
    // The menu is rebuilt when the list of forms differs from the last one, so moving between rows
    // of the same kind costs nothing.
    if (reportItemsFor_ == forms) return;
    // Remembered before the build. A list whose build failed is therefore not tried again until a
    // different one comes in between.
    reportItemsFor_ = forms;
    TReportHotKeyHost host;
    host.DataSet = &R.QueryReestr;
    // A report key runs through OnPreviewReportClick, so it gets the same variables and the same
    // refresh as the print button.
    host.OnPreviewReport = [this](qx::ui::Component*, const std::string& ReportId) { OnPreviewReportClick(ReportId); };
    try {
        AddReportHotKeys(*MainShop, R.SprPopup, forms, 0, false, host);
    } catch (const std::exception& e) {
        // The register works without its report keys.
        WriteErrorLog(std::string("TfrmReestr.AddReportHotKeys: ") + e.what());
    }
}

void TReestrCommands::navBtnPrint() {
    if (!R.grd) return;
    // Prints the grid as it is, under the register's caption. No document has to be current.
    qx::report::PreviewGrid(*R.grd, R.caption());
}

void TReestrCommands::itemRecalcNalogClick() {
    if (!MainShop) return;
    const std::vector<std::string> work = MakeS_InsertDocsCopy("Пересчет налогов", false);
    if (work.empty()) return;
    RecalcErrors.clear();
    TProgressForm progress;
    progress.Caption = "Пересчет налогов";
    progress.Msg = "Обработано %D документов из %D ";
    progress.SetMaxValue(static_cast<int>(work.size()));
    progress.ShowTime = false;
    progress.StepTimeRefresh = 3;
    progress.SetStepPositionRefresh(10);
    progress.Show();
    // The grid does not follow the query during the run. The controls must be back on before the
    // refresh at the end.
    R.QueryReestr.disableControls();
    TShopDoc& doc = ShopDocOf(*MainShop);
    int n = 0;
    for (const std::string& s : work) {
        progress.SetPosition(++n);
        const int id = std::atoi(s.c_str());
        const TSelectedRows h = ReadDocHeaderRow(id);
        const std::string prefix = h.Empty() ? std::string() : workPrefix(h);
        std::string text;
        bool ok = false;
        try {
            // The try covers one document, so an exception in the calculation becomes its error
            // line and the run goes on with the next.
            ok = doc.RecalcNalog(id, false, text, true, true);
        } catch (const std::exception& e) {
            text = e.what();
        }
        if (ok) R.Marks->UnmarkRecord(id);
        // The text is reported whatever ok says, so a recalculated document can lose its mark and
        // still appear in the list with a remark.
        if (!Trim(text).empty()) RecalcErrors.push_back(prefix + " " + text);
    }
    R.QueryReestr.enableControls();
    progress.Close();
    if (!RecalcErrors.empty()) ShowInfoMemo(RecalcErrors, "Ошибки при пересчете налогов по документу");
    R.navBtnRefresh();
}

void TReestrCommands::itemPrintCheckByKKM() {
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    const TSelectedRows h = ReadDocHeaderRow(id);
    if (h.Empty()) return;
    if (intOf(h.First("Status")) == 0) {
        ShowInfo("Чек нельзя печатать по докуменам в статусе <Черновик>");
        return;
    }
    // IsKKM equal to 1 means a receipt has been printed already. Reprinting is then forbidden
    // unless the setting permits it, and without a settings object it stays forbidden. Where
    // permitted, the user still has to confirm, with the time of the earlier receipt in the
    // question.
    if (intOf(h.First("IsKKM")) == 1) {
        const bool once = !MainShop->csCommonSetting ||
                          MainShop->csCommonSetting->ReadBool("РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "REPRINTCHECKBYDOC", true,
                                                              "Запретить повторную печать чека по документу");
        if (once) {
            ShowInfo("Запрещена повторная печать чека");
            return;
        }
        const TDateTime at = h.First("DateTime_KKM").asDateTime();
        if (!AskQuestion("Печать чека на ККМ", "По текущему документу уже распечатан чек: " +
                                                   FormatDateTime("dd/mm/yyyy  hh:nn:ss", at) +
                                                   ". Вы уверены, что хотите распечатать этот чек еще раз ?"))
            return;
    }
    // The variables of the receipt are set after the refusals, so a declined reprint does not
    // change them.
    ReportVariables().Set("IdDoc", Variant(id));
    ReportVariables().Set("IdMoves", Variant(R.IdMoves));
    ReportVariables().Set("TableLocal", Variant(std::string()));
    // A local copy of the kind, so the payment list chosen below does not reach the register's
    // Move. A register without a kind takes the kind of the document.
    Moves move = R.IdMoves > 0 ? R.Move : Moves{};
    if (move.Id == 0 && intOf(h.First("IdMoves")) > 0) MainShop->ReadMoves(intOf(h.First("IdMoves")), move);
    TShop_KKM& kkm = MainShop->Service<TShop_KKM>();
    // The payment kind of this receipt only; no choice, no receipt.
    std::string payList = move.KKM_PayList;
    // A handler in Links replaces the selection of the cash register service. Both get payList
    // filled with the kind's own list and may change it.
    if (!(Links.SelectPayList ? Links.SelectPayList(move, payList) : kkm.SelectPayList(move, payList))) return;
    move.KKM_PayList = payList;
    move.PayListChosen = true;
    // Subject 0 is passed when the kind does not split documents by subject.
    const int subject = move.SplitDocByIdSubject ? intOf(h.First("IdSubject")) : 0;
    bool printed = false;
    // KindChekKKM selects the receipt: 2 prints a return for the side IdSpr1, 1 and 3 print a
    // receipt for the side IdSpr2. Another value prints nothing.
    if (move.KindChekKKM == 2) printed = kkm.PrintReturnCheckByDoc(intOf(h.First("IdSpr1")), id, move, true, subject);
    else if (move.KindChekKKM == 1 || move.KindChekKKM == 3)
        printed = kkm.PrintCheckByDoc(intOf(h.First("IdSpr2")), id, move.KindChekKKM, move, true, subject);
    if (!printed && !kkm.LastError.empty()) ShowError(kkm.LastError);
    // The row is re-read whether or not printing succeeded, so the grid shows what the document
    // now holds.
    R.UpdateCurrentRecord(id, false, false);
}

void TReestrCommands::itemCheckKoltekClick() {
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    ShopDocOf(*MainShop).CheckDocument(id, true);
}

// The register's print forms of the current document: one is shown at
// once, several are offered in a menu.
void TReestrCommands::InstallPrintFormPreview() {
    // A handler already set is kept, which also makes a repeated call harmless.
    if (PreviewReports) return;
    PreviewReports = [this](const std::string& ReportIds) {
        std::vector<int> ids;
        size_t from = 0;
        // The bound is inclusive and a missing comma counts as the end of the text. For "5,7" from
        // goes 0, 2, 4: the second pass reads "7" up to the end, and 4 is past size 3 and stops
        // the loop. Items that do not give a positive number are left out.
        while (from <= ReportIds.size()) {
            const size_t to = std::min(ReportIds.find(',', from), ReportIds.size());
            if (const int id = StrToIntSafe(Trim(ReportIds.substr(from, to - from))); id > 0) ids.push_back(id);
            from = to + 1;
        }
        if (ids.empty()) return;
        const int idDoc = R.CurrentId();
        // The variables are fixed now and copied into the menu items. A later click prints the
        // document that was current when the menu opened, even if the cursor has moved since.
        const std::map<std::string, std::string> vars = {{"IdDoc", std::to_string(idDoc)},
                                                         {"IdReestr", std::to_string(R.IdReestr)},
                                                         {"IdReest", std::to_string(R.IdReestr)},
                                                         {"IdMoves", std::to_string(R.IdMoves)}};
        if (ids.size() == 1) {
            ::PreviewListReport(ids[0], vars, &R.QueryReestr);
            return;
        }
        // The menu of the previous call is freed before a new one is made under the same name.
        if (popPrintForms) popPrintForms->free();
        popPrintForms = R.make<qx::ui::PopupMenu>("popPrintForms");
        for (int id : ids) {
            // A report that is missing from ListReports, or has no name there, is still offered,
            // with its id as the caption.
            const qx::db::Value name = SelectOneValue(MainConnectionName, "SELECT Name FROM ListReports WHERE Id = :Id",
                                                      {{"Id", qx::db::Value(id)}});
            qx::ui::MenuItem* item = popPrintForms->add(name.isNull() ? std::to_string(id) : Trim(name.asString()), 0,
                                                [this, id, vars](qx::ui::Component*) {
                                                    ::PreviewListReport(id, vars, &R.QueryReestr);
                                                });
            item->setName("R_" + std::to_string(id));
        }
        popPrintForms->popup(300, 300);
    };
}
