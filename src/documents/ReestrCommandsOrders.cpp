// Register commands of orders: shipment documents from the current or the
// marked orders, closing and reopening orders and the automatic closing of
// orders that are no longer actual.

#include "documents/ReestrCommands.h"
#include "platform/db/FieldReaders.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/DocFormLinks.h"
#include "documents/OrderShipmentDraft.h"
#include "documents/Reestr.h"
#include "documents/ShopDoc.h"
#include "documents/ShopInvoice.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/qxInsertRecord.h"
#include "users/User.h"

#include <cmath>

using namespace qx::ui;

using qx::db::intOf;

namespace {

constexpr const char* kNoKindRight = "У вас нет прав на формирование документов в выбранном виде движения";
constexpr const char* kNoActualityRight =
    "У вас нет прав на управление актуальностью заказа. \rУточните свои права у администратора!!!";

// Brings quantities to three decimals before they are compared. Sums of doubles carry binary
// noise: 0.1 + 0.2 is slightly more than 0.3, and after rounding the two are equal.
double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// Key is either the id of a register or the IdRights of a kind. Without a HasRight handler the
// answer is no, so the commands are refused.
bool userHasRight(const TfrmReestr& R, int Key, int Code) { return R.HasRight && R.HasRight(Key, Code); }

} // namespace

// ---------------------------------------------------------------------------
// Kinds offered for shipment

std::vector<std::pair<int, std::string>> TReestrCommands::InvoiceOutKinds() {
    // Lists the kinds that can ship the current order: same direction, section type and NPInCena
    // as the register's kind, not invoices themselves, and permitted by LetInvoiceOut. The result
    // is in the order of Nomer, and empty without a current row.
    std::vector<std::pair<int, std::string>> kinds;
    const int id = R.CurrentId();
    if (id <= 0) return kinds;
    const TSelectedRows h = ReadDocHeaderRow(id);
    // The type of one side of the order is looked for in the kinds: IdType1 for a register whose
    // kind is not "+", IdType2 for one that is.
    const int n = intOf(h.First(R.Move.TypeMove != "+" ? "IdType1" : "IdType2"));
    const std::string w = MainShop ? MainShop->LikeSymbol : std::string("%");
    const std::string ns = std::to_string(n);
    // CorrOper is text, so the type is searched in it by patterns. With type 5 and the wildcard
    // "%" they are "5%", "%5%" and "%5", plus the exact "5", which together accept the number at
    // the start, inside, at the end or alone.
    const TSelectedRows rows = SelectRows(
        MainConnectionName,
        std::string("SELECT id,NAme FROM Moves \n"
                    "\tWHERE TypeMove = :TypeMove AND IsInvoice = 0 AND Status >= 0 AND IdTypeSection = :IdTypeSection AND \n"
                    "\tNPInCena = ") +
            (R.Move.NPInCena ? "1" : "0") +
            " AND LetInvoiceOut = 1 AND \n"
            "\t((Moves.CorrOper LIKE :IdType1) OR (Moves.CorrOper LIKE :IdType2) OR \n"
            "\t(Moves.CorrOper = :IdType) or  (Moves.CorrOper LIKE :IdType3)) \n"
            "\tORDER BY Nomer",
        {{"TypeMove", qx::db::Value(R.Move.TypeMove)},
         {"IdTypeSection", qx::db::Value(R.Move.IdTypeSection)},
         {"IdType", qx::db::Value(ns)},
         {"IdType1", qx::db::Value(ns + w)},
         {"IdType2", qx::db::Value(w + ns + w)},
         {"IdType3", qx::db::Value(w + ns)}});
    for (size_t i = 0; i < rows.Rows.size(); ++i)
        kinds.emplace_back(static_cast<int>(rows.Field(i, "ID").asInt64()), Trim(rows.Field(i, "NAME").asString()));
    return kinds;
}

// OnChoose may run before this method returns, when there is one kind, or later from the menu, or
// not at all. Callers therefore put the rest of their work into the callback and nothing after the
// call.
void TReestrCommands::SelectIdMovesInvoiceOut(std::function<void(int IdMoves)> OnChoose) {
    if (R.CurrentId() <= 0) return;
    GlobalWaitMessage().ShowMessage("Инициализация формы");
    const auto kinds = InvoiceOutKinds();
    // Hidden before a message, the callback or the menu can appear, so the wait window does not
    // stay over them.
    GlobalWaitMessage().HideMessage();
    if (kinds.empty()) {
        ShowInfo("Не найдено видов движения для формирования документов");
        return;
    }
    if (kinds.size() == 1) {
        OnChoose(kinds.front().first);
        return;
    }
    // The menu of an earlier choice goes first (never from inside its own
    // click handler).
    if (popInvoiceOut) popInvoiceOut->free();
    popInvoiceOut = R.make<PopupMenu>("popInvoiceOut");
    for (const auto& [id, name] : kinds) {
        // OnChoose is captured by value, because the click comes after this method has returned
        // and its parameter is gone.
        MenuItem* item = popInvoiceOut->add(name, 0, [OnChoose](Component* sender) {
            // The kind's id follows the first "_" of the item's name.
            const std::string itemName = sender->name();
            // For the item "I_12" the underscore is at position 1, and the text from position 2
            // gives 12. The name set below must keep this form.
            OnChoose(StrToIntSafe(itemName.substr(itemName.find('_') + 1, 20)));
        });
        item->setName("I_" + std::to_string(id));
    }
    popInvoiceOut->popup(300, 300);
}

// ---------------------------------------------------------------------------
// The shipment command

void TReestrCommands::itemMakeOutInvoiceClick() {
    R.Marks->ChooseWorkList("Формирование накладных на основании заказа", R.CurrentId());
    if (R.Marks->WorkList.empty()) return;
    const bool byBatch = MainShop && MainShop->csCommonSetting &&
                         MainShop->csCommonSetting->ReadBool("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false,
                                                             "Использовать параллельную картотеку");
    // The batch route is taken for several orders, for any marks at all, even a single one, and
    // whenever the parallel card file is on. The rest of the method deals with one unmarked order.
    if (R.Marks->WorkList.size() > 1 || R.Marks->GetMarkedCount() > 0 || byBatch) {
        SelectIdMovesInvoiceOut([this](int kind) { itemMakeOutInvoicePopupClick2(kind); });
        return;
    }
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    const TSelectedRows h = ReadDocHeaderRow(id);
    // An order has nothing left to ship when the shipped and the no longer actual quantities cover
    // the ordered one. With 10 ordered, 7 shipped and 3 not actual, 10 <= 10 holds and the order
    // must be reopened first. With 2 not actual, 10 <= 9 fails and shipment goes on.
    if (round3(h.First("KolInvoice").asNumber()) <=
        round3(h.First("KolInvoiceOut").asNumber() + h.First("KolNoActual").asNumber())) {
        TShopInvoice& orders = MainShop->Service<TShopInvoice>();
        // The settings are read before CanOpenInvoices is consulted. Without that permission the
        // order is refused and the question is not asked.
        orders.ReadSettings();
        if (!orders.CanOpenInvoices) {
            ShowWarning("Заказ не актуален");
            return;
        }
        if (ShowQuest("Простите пожалуйста,\rмне очень жаль что так случилось,\rочень не хотела Вас расстраивать,\rно все равно Вы рано или поздно узнаете, но...\rЗаказ не актуален. :-( Отгрузить заказ?") != mr::Ok)
            return;
        std::string error;
        // A refused reopening ends the command, and with an empty error text it does so without a
        // message.
        if (!orders.ReopenOrder(id, error)) {
            if (!error.empty()) ShowWarning("Отгрузка по заказу\rОшибка при попытке открыть заказ:\r" + error);
            return;
        }
    }
    // The status is read again instead of taken from h, since reopening may have changed the order
    // in between. Drafts, with status 0, are not shipped.
    if (intOf(ReadDocHeaderRow(id).First("Status")) > 0)
        SelectIdMovesInvoiceOut([this](int kind) { itemMakeOutInvoicePopupClick(kind); });
    else
        ShowWarning("Документы в статусе <Черновик> не обрабатываются");
}

void TReestrCommands::itemMakeOutInvoicePopupClick2(int IdMoves) {
    if (IdMoves <= 0 || !MainShop) return;
    Moves kind;
    MainShop->ReadMoves(IdMoves, kind);
    // The right is checked on the chosen kind, not on the register, because the documents will be
    // created in that kind.
    if (!userHasRight(R, kind.IdRights, 2)) {
        ShowWarning(kNoKindRight);
        return;
    }
    InvoiceErrors.clear();
    // A copy, so that removing marks during the loop cannot change the list being walked.
    const std::vector<std::string> work = R.Marks->WorkList;
    TProgressForm progress;
    progress.Caption = "Формирование документов отгрузки по заказам";
    progress.Msg = "Обработано %D из %D ";
    progress.SetStepPositionRefresh(10);
    progress.StepTimeRefresh = 3;
    progress.SetMaxValue(int(work.size()));
    progress.Show();
    int made = 0;
    try {
        TShopInvoice& orders = MainShop->Service<TShopInvoice>();
        orders.ReadSettings();
        for (const std::string& item : work) {
            const int id = StrToIntSafe(item);
            std::string error;
            // A result below 1 counts as a failure, and the order keeps its mark for another
            // attempt. Otherwise made grows by one per order, whatever number the call returned.
            if (orders.MakeShipmentDocs(id, IdMoves, error) < 1) {
                InvoiceErrors.push_back(error);
            } else {
                ++made;
                R.Marks->UnmarkRecord(id);
            }
            progress.SetPosition(progress.Position() + 1);
        }
    } catch (...) {
        // An exception ends the batch, unlike an error text, which costs one order. Orders shipped
        // before it remain counted, and the progress window and the summary below still follow.
        ReportError("TfrmReestr", "itemMakeOutInvoicePopupClick2", "Формирование накладных на основе заказов", true);
    }
    progress.Close();
    if (!InvoiceErrors.empty()) {
        // The heading goes into a copy, so InvoiceErrors keeps the bare messages.
        std::vector<std::string> lines = InvoiceErrors;
        lines.insert(lines.begin(), "При формировании документов отгрузки обнаружены следующие ошибки:");
        ShowInfoMemoLines(lines, "Формирование документов отгрузки по заказам");
    } else {
        ShowInfo("Сформировано документов: " + std::to_string(made));
    }
    // Without a single success nothing in the register has changed, and the refresh is saved.
    if (made > 0) R.navBtnRefresh();
}

void TReestrCommands::itemMakeOutInvoicePopupClick(int IdMoves) {
    if (IdMoves <= 0 || !MainShop) return;
    // Taken once at the start, so that the row updated at the end is the order the document was
    // made from, even if the cursor moves while the form is open.
    const int idOrder = R.CurrentId();
    Moves kind;
    MainShop->ReadMoves(IdMoves, kind);
    if (!userHasRight(R, kind.IdRights, 2)) {
        ShowWarning(kNoKindRight);
        return;
    }
    GlobalWaitMessage().ShowMessage("Формирование документа на основе заказа");
    // Marks the register as busy. MakeS_InsertDocsCopy, for one, ignores the marks in this state.
    R.Ready = false;
    int newId = 0;
    // Tells the cleanup at the end whether the lock is still held here. It is declared outside the
    // try so that the cleanup sees it after an exception too.
    bool locked = false;
    try {
        std::string message;
        // Header, rows and reservations in one transaction: on any failure
        // nothing of the new document stays.
        newId = MakeOrderShipmentDraft(*MainShop, idOrder, kind, R.Move, message);
        if (newId <= 0) {
            GlobalWaitMessage().HideMessage();
            ShowInfo(message);
        } else {
            // A message can accompany a document that was created. It is shown, and the work goes
            // on.
            if (!message.empty()) ShowError(message);
            // If the lock is not obtained, ok stays false and the draft is discarded below.
            locked = MainShop->LockDoc("Main", newId, true, 0);
            bool ok = false;
            if (locked) {
                GlobalWaitMessage().HideMessage();
                // A form given through OpenNewDocForm works under the lock taken here. The common
                // form locks the document itself, so the lock is released for it first.
                if (OpenNewDocForm) {
                    ok = OpenNewDocForm(newId, kind);
                } else {
                    // The document form takes the lock itself.
                    MainShop->UnLockDoc("Main", newId);
                    // Cleared at once, so that the cleanup does not release a lock the form has
                    // taken meanwhile.
                    locked = false;
                    if (DocFormLinks().OpenDoc) ok = DocFormLinks().OpenDoc(*MainShop, newId, false);
                    else ShowModuleNotConnected("Форма документа");
                }
            }
            // True when the form accepted the document. A cancelled form, a failed lock and a form
            // that is not connected all end in the other branch, which removes the draft.
            if (ok) {
                if (MainShop->User)
                    MainShop->User->WriteDocAction(R.IdReestr, newId, 2, "Main",
                                                   "Автоформирование документа отгрузки по заказу", 0);
                // A kind whose default status is 1 gets it now, after the form, because the
                // document was created as a draft.
                if (kind.DefaultStatus == 1) {
                    std::string error;
                    ShopDocOf(*MainShop).ChangeStatus(newId, R.IdReestr, kind,
                                                      "Формирование документа отгрузки по одному заказу", error, true);
                    // The document stays a draft; the user is told why.
                    if (!error.empty()) ShowWarning(error);
                }
                // Re-reads the row of the order, not of the new document, since the shipment
                // changes the order's quantities.
                R.UpdateCurrentRecord(idOrder, false, false);
            } else {
                std::string error;
                if (!DiscardOrderShipmentDraft(*MainShop, newId, error)) ShowError(error);
            }
        }
    } catch (...) {
        ReportError("TfrmReestr", "itemMakeOutInvoicePopupClick", "Формирование документа на основе заказа", true);
    }
    // The lock, the wait message and the busy state go in every case.
    if (locked) MainShop->UnLockDoc("Main", newId);
    GlobalWaitMessage().HideMessage();
    R.Ready = true;
}

// ---------------------------------------------------------------------------
// Closing and reopening orders

namespace {

void orderActuality(TReestrCommands& C, TfrmReestr& R, bool Close) {
    // The right with code 23 is looked up on the kind when the current row belongs to the
    // register's own kind, and on the register in other cases.
    const bool own = R.CurrentMove.Id > 0 && R.CurrentMove.Id == R.IdMoves;
    if (!userHasRight(R, own ? R.CurrentMove.IdRights : R.IdReestr, 23)) {
        ShowWarning(kNoActualityRight);
        return;
    }
    const std::string caption = Close ? "Закрытие заказов" : "Открытие заказов";
    R.Marks->ChooseWorkList(caption, R.CurrentId());
    const std::vector<std::string> work = R.Marks->WorkList;
    std::vector<std::string> errors;
    int processed = 0, last = 0;
    if (MainShop) {
        TShopInvoice& orders = MainShop->Service<TShopInvoice>();
        orders.ReadSettings();
        const int n = int(work.size());
        // The list is processed from its end, while the message counts upwards: of three orders, k
        // = 2 shows 1 and k = 0 shows 3. After the loop last holds the first order of the list.
        for (int k = n - 1; k >= 0; --k) {
            GlobalWaitMessage().ShowMessage("Обработка документа: " + std::to_string(n - k) + " из " + std::to_string(n));
            const int id = StrToIntSafe(work[size_t(k)]);
            last = id;
            std::string error;
            // Success is the returned value here, not an empty error text. A failed order keeps
            // its mark and adds its message to the list.
            if (Close ? orders.CloseOrder(id, error) : orders.ReopenOrder(id, error)) {
                R.Marks->UnmarkRecord(id);
                ++processed;
            } else {
                errors.push_back(error);
            }
        }
    }
    GlobalWaitMessage().HideMessage();
    if (!errors.empty()) ShowInfoMemoLines(errors, caption);
    // A full refresh is made after any success, or when the current row is not the order handled
    // last. Otherwise a single order failed, and its row alone is re-read.
    if (processed > 0 || R.CurrentId() != last)
        R.navBtnRefresh();
    else if (R.CurrentId() > 0)
        R.UpdateCurrentRecord(R.CurrentId(), false, false);
    (void)C;
}

} // namespace

void TReestrCommands::itemCloseInvoiceClick() { orderActuality(*this, R, true); }

void TReestrCommands::itemOpenInvoiceClick() { orderActuality(*this, R, false); }

void TReestrCommands::itemAutoCloseInvoiceClick() {
    // The right is asked on the register, without the kind of the current row, because this
    // command does not depend on a row or on marks.
    if (!userHasRight(R, R.IdReestr, 23)) {
        ShowWarning(kNoActualityRight);
        return;
    }
    if (MainShop) {
        TShopInvoice& orders = MainShop->Service<TShopInvoice>();
        orders.ReadSettings();
        // The service chooses the orders itself. No result comes back, so the register is
        // refreshed in any case.
        orders.AutoCloseOrders();
    }
    R.navBtnRefresh();
}

// ---------------------------------------------------------------------------
// The order menu and what the popup shows as it opens

void TReestrCommands::BuildOrderMenu() {
    // The item names are keys: visibility is set and queried by them, and SprPopupPopup finds the
    // items by them, so a renamed item must be renamed in those places too.
    MenuItem* invoice = submenu("itemInvoice", "Работа с заказами");
    submenuItem(invoice, "itemMakeOutInvoice", "Сформировать накладную по заказу",
                [this] { itemMakeOutInvoiceClick(); });
    submenuItem(invoice, "itemCloseInvoice", "Закрыть текущий заказ", [this] { itemCloseInvoiceClick(); });
    submenuItem(invoice, "itemAutoCloseInvoice", "Авто-закрытие неактуальных заказов",
                [this] { itemAutoCloseInvoiceClick(); });
    submenuItem(invoice, "itemOpenInvoice", "Открыть текущий заказ", [this] { itemOpenInvoiceClick(); });
}

void TReestrCommands::ReadOrderVisibility() {
    // Reopening an order is decided as the popup opens.
    SetVisible("itemOpenInvoice", false);
}

// Collects the state of the register into one structure, lets ReestrPopupItems decide how the
// items look, and applies the answer. The rules themselves are not here.
void TReestrCommands::SprPopupPopup() {
    TReestrPopupInput in;
    const int id = R.CurrentId();
    in.HasRow = id > 0;
    in.Marked = R.Marks ? R.Marks->GetMarkedCount() : 0;
    in.StatusRight = R.Rights.Status;
    in.DeleteRight = R.Rights.Delete;
    // The visibility of the closing item stands for the whole order group: where it is hidden, the
    // order data below is not read.
    in.OrderItems = IsVisible("itemCloseInvoice");
    if (in.HasRow) {
        // A query without a Status field, or a null in it, leaves the default status of the
        // structure in place.
        if (qx::db::Field* f = R.QueryReestr.findField("Status"); f && !f->isNull()) in.Status = int(f->asInteger());
        if (in.OrderItems && MainShop) {
            // The permission is read on the first opening that needs it and kept, so later
            // openings do not read the settings again.
            if (!canOpenInvoices_) {
                TShopInvoice& orders = MainShop->Service<TShopInvoice>();
                orders.ReadSettings();
                canOpenInvoices_ = orders.CanOpenInvoices;
            }
            in.CanOpenInvoices = *canOpenInvoices_;
            // The quantities matter only where reopening is permitted, so the header query is
            // spared otherwise.
            if (in.CanOpenInvoices) {
                const TSelectedRows h = ReadDocHeaderRow(id);
                in.KolInvoice = h.First("KolInvoice").asNumber();
                in.KolNoActual = h.First("KolNoActual").asNumber();
                in.KolInvoiceOut = h.First("KolInvoiceOut").asNumber();
            }
        }
    }
    for (const auto& [name, look] : ReestrPopupItems(in)) {
        auto it = Items.find(name);
        // The answer may name items this register's menu does not have, and they are passed over.
        if (it == Items.end()) continue;
        it->second->setVisible(look.Visible);
        it->second->setEnabled(look.Enabled);
        // An empty caption means no change, so the item keeps the text it has.
        if (!look.Caption.empty()) it->second->setCaption(look.Caption);
    }
}
