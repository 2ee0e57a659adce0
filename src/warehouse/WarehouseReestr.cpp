/*
 * Adds the warehouse commands to the document register and carries them out.
 * WarehouseReestrCommands supplies the menu entries, whose visibility depends on the kind of
 * movement and the shop's settings. When run, most of them pass the register's window and a fresh
 * TStockReestrServices to one of the Reestr functions, which reach the stock only through those
 * services. The batch functions work through a list chosen from the register's marks and gather
 * errors instead of stopping at the first one. The shop-dependent parts rely on the global
 * MainShop.
 */
#include "warehouse/WarehouseReestr.h"

#include "core/data/IdList.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/Reestr.h"
#include "documents/ReestrCommands.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "stock/ShopKartByBatch.h"
#include "stock/ShopKartByCell.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/qxInsertRecord.h"
#include "warehouse/AlcoholParties.h"
#include "warehouse/CellRevision.h"
#include "warehouse/ShopScannerAccept.h"

#include <cstdlib>

using qx::db::intOf;

namespace {

using qx::modules::ReestrCommandContext;

constexpr const char* kBatchSection = "ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА";

// A header date; none when the column is missing, NULL or an empty date.
std::optional<TDateTime> headerDate(const TSelectedRows& R, std::string_view Name) {
    const TDateTime d = R.First(Name).asDateTime();
    if (d.isEmptyDate()) return std::nullopt;
    return d;
}

// The batch service of the business object (its settings and scheme).
TShopKartByBatch& batches() {
    // Used while there is no MainShop. It is static so that the returned reference stays valid
    // after the call.
    static TShopKartByBatch unattached;
    return MainShop ? MainShop->Service<TShopKartByBatch>() : unattached;
}

bool useKartByBatch(TShop& Shop) {
    return Shop.csCommonSetting &&
           Shop.csCommonSetting->ReadBool(kBatchSection, "UseKartByBatch", false, "Использовать параллельную картотеку");
}

// Without common settings the scheme is 0, the same as the setting's default.
int batchScheme(TShop& Shop) {
    return Shop.csCommonSetting
               ? Shop.csCommonSetting->ReadInteger(kBatchSection, "KartByBatchScheme", 0, "Схема параллельной картотеки")
               : 0;
}

// The kind is one of the listed ids of a setting.
bool kindListed(const Moves& Kind, const std::string& List) { return Kind.Id > 0 && IdInCommaList(Kind.Id, List); }

// Without common settings the list stays empty. A kind whose Id is not positive is refused before
// the list is searched.
bool kindInSetting(TShop& Shop, const Moves& Kind, const char* Name, const char* Caption) {
    std::string list;
    if (Shop.csCommonSetting) Shop.csCommonSetting->ReadString(kBatchSection, Name, list, "", Caption);
    return kindListed(Kind, list);
}

// Re-forming the batches of one side: its own kind, or either kind under a
// scheme of the card index.
bool reformOffered(const ReestrCommandContext& C, const char* Sign) {
    // With scheme 0 a "-" kind is offered only the outgoing command; with scheme 1 or 2 it is
    // offered the incoming one as well.
    return useKartByBatch(C.Shop) && C.Kind.Id > 0 && (C.Kind.TypeMove == Sign || batchScheme(C.Shop) != 0);
}

// Runs a command on the register's window with the program's stock.
auto onWindow(void (*Command)(TfrmReestr&, const TStockReestrServices&)) {
    // Only the function pointer is captured, and the services are built anew at each run. Without
    // a register window the command does nothing.
    return [Command](ReestrCommandContext& C) {
        if (C.Reestr) Command(*C.Reestr, StockReestrServices());
    };
}

} // namespace

// The batch lambdas call batches() when they run, not when they are built, so they use the
// MainShop of that moment.
TStockReestrServices StockReestrServices() {
    TStockReestrServices s;
    s.ReadDocBatches = [](int IdDoc, std::vector<std::string>& Batches, std::string& Error) {
        return batches().ReadDocBatches(IdDoc, Batches, Error);
    };
    s.AssignBatchesForDocIn = [](int IdDoc, const std::vector<std::string>& Params,
                                 const std::vector<std::string>& Batches, int IdShop, int IdSection,
                                 std::string& Error) {
        return batches().AssignBatchesForDocIn(IdDoc, Params, Batches, IdShop, IdSection, Error);
    };
    s.AssignBatchesForDocOut = [](int IdDoc, bool Reserve, std::string& Error) {
        return batches().AssignBatchesForDocOut(IdDoc, Reserve, Error);
    };
    s.AutoPickBatchesForDocIn = [](int IdDoc, std::string& Error) {
        return batches().MakeDocInByLastBatch(IdDoc, Error);
    };
    s.ShowAssignDocByBatch = [](int IdDoc, int IdSection, std::string& Error) {
        return batches().ShowAssignDocByBatch(IdDoc, IdSection, Error);
    };
    s.MakeCellRevisionDoc = [](int IdSection, int IdPart, int IdMoves, int Begin, int End, std::string& Error) {
        // The cell service lives for one call only, on the main connection.
        TShopKartByCell cells(ConnectionByName(MainConnectionName));
        return cells.MakeCellRevisionDoc(IdSection, IdPart, IdMoves, Begin, End, Error);
    };
    return s;
}

// Builds NAME=value lines. DATEDOC and SROKOPL are left out when the date is empty, and N_SF when
// the kind does not use it, so a reader must look lines up by name and not by position.
std::vector<std::string> ReestrBatchParams(const TSelectedRows& Header, const Moves& Move) {
    std::vector<std::string> p;
    p.push_back("IDDOC=" + std::to_string(intOf(Header.First("Id"))));
    if (auto d = headerDate(Header, "DateDoc")) p.push_back("DATEDOC=" + FormatDateTime("dd/mm/yyyy", *d));
    if (auto d = headerDate(Header, "SrokOpl")) p.push_back("SROKOPL=" + FormatDateTime("dd/mm/yyyy", *d));
    p.push_back("NDOC=" + Trim(Header.First("NDoc").asString()));
    if (Move.UseSF) p.push_back("N_SF=" + Trim(Header.First("N_SF").asString()));
    // The pair is taken from side 2 for "+" and from side 1 otherwise: with IdType1 = 3 and
    // IdType2 = 7, a "+" kind gives IDTYPE=7 and a "-" kind IDTYPE=3.
    if (Move.TypeMove != "+") {
        p.push_back("IDTYPE=" + std::to_string(intOf(Header.First("IdType1"))));
        p.push_back("IDSPR=" + std::to_string(intOf(Header.First("IdSpr1"))));
    } else {
        p.push_back("IDTYPE=" + std::to_string(intOf(Header.First("IdType2"))));
        p.push_back("IDSPR=" + std::to_string(intOf(Header.First("IdSpr2"))));
    }
    return p;
}

std::vector<std::string> ReestrReDocInByBatch(TfrmReestr& R, const TStockReestrServices& S) {
    const std::string caption = "Формирование параллельной картотеки по документам прихода";
    R.Marks->ChooseWorkList(caption, R.CurrentId());
    // The list is copied because the loop removes marks through the same Marks object.
    const std::vector<std::string> work = R.Marks->WorkList;
    std::vector<std::string> failed;
    if (work.empty() || !MainShop) return failed;
    const int scheme = batchScheme(*MainShop);
    // Documents are skipped below with continue, not return, so the loop still reaches
    // enableControls and HideMessage, which undo these two steps.
    R.QueryReestr.disableControls();
    GlobalWaitMessage().ShowMessage("Формирование параллельной картотеки ");
    int counter = 0;
    for (const std::string& s : work) {
        GlobalWaitMessage().ShowMessage("Формирование параллельной картотеки : " + std::to_string(++counter));
        // atoi gives 0 for text that is not a number, and such an entry is skipped without a
        // failure line, though the counter has already moved.
        const int id = std::atoi(s.c_str());
        if (id <= 0) continue;
        const TSelectedRows h = ReadDocHeaderRow(id);
        // A document that is gone or whose Status is not 0 is passed over: it keeps its mark and
        // is not listed as failed.
        if (h.Empty() || intOf(h.First("Status")) != 0) continue;
        Opers side1, side2;
        MainShop->ReadOpers(intOf(h.First("IdType1")), side1);
        MainShop->ReadOpers(intOf(h.First("IdType2")), side2);
        // A "+" kind always goes on. Any other kind needs rows on side 1 and a real transfer:
        // under scheme 1 between different sections (IdSpr1 5 and IdSpr2 8 pass, 5 and 5 do not),
        // under scheme 2 between different types belonging to different shops.
        const bool go = R.Move.TypeMove == "+" ||
                        (scheme == 1 && intOf(h.First("IdSpr1")) != intOf(h.First("IdSpr2")) && side1.Has_row == 1) ||
                        (scheme == 2 && intOf(h.First("IdType1")) != intOf(h.First("IdType2")) && side1.Has_row == 1 &&
                         side1.IdShop != side2.IdShop);
        if (!go) continue;
        // The scheme sets how finely batches are kept. For shop 2 and section 5, scheme 1 passes 2
        // and 5, scheme 2 passes 2 and 0, and any other scheme passes 0 and 0.
        const int group = scheme == 1 || scheme == 2 ? side1.IdShop : 0;
        const int section = scheme == 1 ? intOf(h.First("IdSpr1")) : 0;
        std::vector<std::string> list;
        std::string error;
        // A service that is not set counts as a failure. The batches must be read first, since the
        // assignment receives them in list.
        bool ok = S.ReadDocBatches && S.ReadDocBatches(id, list, error);
        if (ok)
            ok = S.AssignBatchesForDocIn &&
                 S.AssignBatchesForDocIn(id, ReestrBatchParams(h, R.Move), list, group, section, error);
        // Only a finished document loses its mark, so the failed ones stay marked for another run.
        if (ok) R.Marks->UnmarkRecord(id);
        else failed.push_back("Документ Id=" + std::to_string(id) + ": " + error);
    }
    R.QueryReestr.enableControls();
    GlobalWaitMessage().HideMessage();
    if (!failed.empty()) ShowInfoMemo(failed, caption);
    return failed;
}

// Has the same frame as the incoming run, but reads no header and checks no Status here: each
// document is handed whole to ReformDocOutByBatch.
std::vector<std::string> ReestrReDocOutByBatch(TfrmReestr& R, const TStockReestrServices& S) {
    const std::string caption = "Формирование параллельной картотеки по документам расхода";
    R.Marks->ChooseWorkList(caption, R.CurrentId());
    const std::vector<std::string> work = R.Marks->WorkList;
    std::vector<std::string> failed;
    if (work.empty() || !MainShop) return failed;
    R.QueryReestr.disableControls();
    GlobalWaitMessage().ShowMessage("Формирование параллельной картотеки ");
    int counter = 0;
    for (const std::string& s : work) {
        GlobalWaitMessage().ShowMessage("Формирование параллельной картотеки : " + std::to_string(++counter));
        const int id = std::atoi(s.c_str());
        if (id <= 0) continue;
        // Each document starts from a fresh copy of the register's kind, so a change made to move
        // cannot reach R.Move or the next document.
        Moves move = R.Move;
        std::string error;
        // The right is passed as a callback, so it is asked for only if ReformDocOutByBatch needs
        // it; without a HasRight handler the answer is no. The second callback assigns batches
        // with Reserve false.
        const bool ok = ReformDocOutByBatch(
            id, move, R.IdReestr, [&R] { return R.HasRight && R.HasRight(R.IdReestr, 4); },
            [&S](int IdDoc, std::string& Error) {
                return S.AssignBatchesForDocOut && S.AssignBatchesForDocOut(IdDoc, false, Error);
            },
            caption, error);
        if (ok) R.Marks->UnmarkRecord(id);
        else failed.push_back("Документ Id=" + std::to_string(id) + ": " + error);
    }
    R.QueryReestr.enableControls();
    GlobalWaitMessage().HideMessage();
    if (!failed.empty()) ShowInfoMemo(failed, caption);
    return failed;
}

// Unlike the two runs above, this one leaves the marks in place, and its error lines are the
// service's own text without the document's Id.
void ReestrAutoPickBatches(TfrmReestr& R, const TStockReestrServices& S) {
    R.Marks->ChooseWorkList("Авто-подбор карточек по документам прихода", R.CurrentId());
    const std::vector<std::string> work = R.Marks->WorkList;
    if (work.empty()) return;
    std::vector<std::string> errors;
    R.QueryReestr.disableControls();
    GlobalWaitMessage().ShowMessage("Формирование параллельной картотеки ");
    int counter = 0;
    for (const std::string& s : work) {
        GlobalWaitMessage().ShowMessage("Формирование параллельной картотеки : " + std::to_string(++counter));
        const int id = std::atoi(s.c_str());
        if (id <= 0) continue;
        std::string error;
        if (!(S.AutoPickBatchesForDocIn && S.AutoPickBatchesForDocIn(id, error))) errors.push_back(error);
    }
    R.QueryReestr.enableControls();
    GlobalWaitMessage().HideMessage();
    if (!errors.empty()) ShowInfoMemo(errors, "Авто-подбор карточек партий по документам прихода");
}

void ReestrAssignDocByBatch(TfrmReestr& R, const TStockReestrServices& S, bool Incoming) {
    const int id = R.CurrentId();
    // With no current document, or no service set, the command ends silently.
    if (id < 1 || !S.ShowAssignDocByBatch) return;
    std::string error;
    // An incoming document is distributed in the section of its side 1, an outgoing one in that of
    // side 2.
    const int section = intOf(ReadDocHeaderRow(id).First(Incoming ? "IdSpr1" : "IdSpr2"));
    // A refusal with an empty error shows no message.
    if (!S.ShowAssignDocByBatch(id, section, error) && !error.empty()) ShowError(error);
}

void ReestrCellRevision(TfrmReestr& R, const TStockReestrServices& S) {
    auto* dialog = qx::ui::app().createForm<TfrmReestrCellRevision>("frmReestrCellRevision");
    // The guard tells whether the dialog still exists, so it is not freed a second time if it has
    // already been destroyed.
    qx::ui::Watch<TfrmReestrCellRevision> guard(dialog);
    int section = 0, part = 0, begin = 0, end = 0;
    qx::ui::ModalResult result = qx::ui::mr::None;
    try {
        // The section type has to be set before the dialog is shown, and the choices are copied
        // out before it is freed.
        dialog->IdTypeSection = R.Move.IdTypeSection;
        result = dialog->showModal();
        section = dialog->IdSection;
        part = dialog->PartSection();
        begin = dialog->StellageBegin();
        end = dialog->StellageEnd();
    } catch (...) {
        // The dialog is freed on this path too, then the exception goes on to the caller.
        if (auto* d = guard.get()) d->free();
        throw;
    }
    if (auto* d = guard.get()) d->free();
    if (result != qx::ui::mr::Ok) return;
    std::string error;
    // An error is shown but does not end the function: the register is refreshed after any
    // accepted dialog, whether or not the document was made.
    if (S.MakeCellRevisionDoc && !S.MakeCellRevisionDoc(section, part, R.IdMoves, begin, end, error) &&
        !error.empty())
        ShowError(error);
    R.navBtnRefresh();
}

std::vector<qx::modules::ReestrCommand> WarehouseReestrCommands() {
    using qx::modules::ReestrPlace;
    // Shared by the re-forming and the auto-picking entries, so both appear under the same
    // condition.
    auto reformIn = [](const ReestrCommandContext& C) { return reformOffered(C, "+"); };
    return {
        {.Name = "btnInputAlcohol",
         .Caption = "Алкоголь",
         .Place = ReestrPlace::Bar,
         .Visible = [](const ReestrCommandContext& C) { return C.Reestr && C.Reestr->Rights.InputAlcohol; },
         .Run = [](ReestrCommandContext& C) {
             if (C.IdDoc > 0) ShowAlcoholParties(C.Shop, 0, C.IdDoc);
         },
         .Order = 15},
        {.Name = "itemReDocInByBatch",
         .Caption = "Переформировать параллельную картотеку по приходу",
         .Visible = reformIn,
         .Run = [](ReestrCommandContext& C) {
             if (C.Reestr) ReestrReDocInByBatch(*C.Reestr, StockReestrServices());
         },
         .Order = 21},
        // Auto-picking goes with re-forming incoming documents.
        {.Name = "itemReDocInByBatchByLast",
         .Caption = "Авто-подбор карточек для приходных документов",
         .Visible = reformIn,
         .Run = onWindow(ReestrAutoPickBatches),
         .Order = 22},
        {.Name = "itemReDocOutByBatch",
         .Caption = "Переформировать параллельную картотеку по расходу",
         .Visible = [](const ReestrCommandContext& C) { return reformOffered(C, "-"); },
         .Run = [](ReestrCommandContext& C) {
             if (C.Reestr) ReestrReDocOutByBatch(*C.Reestr, StockReestrServices());
         },
         .Order = 23},
        {.Name = "itemAssignDocInByBatch",
         .Caption = "Распределение приходного документа по партиям",
         .Visible = [](const ReestrCommandContext& C) {
             // The parallel card index must be switched on and the register's kind must be in the
             // setting's list; this entry and the outgoing one below read separate lists.
             return useKartByBatch(C.Shop) &&
                    kindInSetting(C.Shop, C.Kind, "MovesForAssignDocIn",
                                  "Виды движения для распределения приходных документов по партиям");
         },
         .Run = [](ReestrCommandContext& C) {
             if (C.Reestr) ReestrAssignDocByBatch(*C.Reestr, StockReestrServices(), true);
         },
         .Order = 24},
        {.Name = "itemAssignDocOutByBatch",
         .Caption = "Распределение расходного документа по партиям",
         .Visible = [](const ReestrCommandContext& C) {
             return useKartByBatch(C.Shop) &&
                    kindInSetting(C.Shop, C.Kind, "MovesForAssignDocOut",
                                  "Виды движения для распределения расходных документов по партиям");
         },
         .Run = [](ReestrCommandContext& C) {
             if (C.Reestr) ReestrAssignDocByBatch(*C.Reestr, StockReestrServices(), false);
         },
         .Order = 25},
        // Counting by scanner, or checking, for the kinds the enterprise
        // lists; orders are not counted.
        {.Name = "itemShopScannerAccept",
         .Caption = "Подтверждение количества ТМЦ в накладной",
         .Visible = [](const ReestrCommandContext& C) {
             // Being in either of the two lists is enough, but an invoice kind is refused even
             // when listed.
             return C.Kind.Id > 0 && !C.Kind.IsInvoice &&
                    (kindListed(C.Kind, C.Shop.MovesForUseScannerAccept) ||
                     kindListed(C.Kind, C.Shop.MovesForUseDocCheck));
         },
         .Run = [](ReestrCommandContext& C) {
             if (C.IdDoc <= 0) return;
             // The report variable is set before the scanner run, so it already holds this
             // document's Id while the run lasts.
             ReportVariables().Set("IdDoc", Variant(C.IdDoc));
             TShopScannerAccept(C.Shop).Run(C.IdDoc);
         },
         .Order = 26},
        {.Name = "itemCellRevision",
         .Caption = "Сформировать документ по отсеку",
         .Visible = [](const ReestrCommandContext& C) {
             // All four conditions must hold: cell accounting in the shop, a stored kind, an
             // outgoing movement and the kind's own permission for the revision.
             return C.Shop.UseKartByCell && C.Kind.Id > 0 && C.Kind.TypeMove == "-" && C.Kind.LetCellRevision;
         },
         .Run = onWindow(ReestrCellRevision),
         .Order = 29},
    };
}
