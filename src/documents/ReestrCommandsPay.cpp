// Register commands of the payments module: the payments of a document,
// entering a payment, allocating, storno, advances, the automatic
// allocation over marked documents and the bank-statement import.

#include "documents/ReestrCommands.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/Reestr.h"
#include "reports/PreviewListReport.h"
#include "documents/ShopInvoice.h"
#include "script/library/csScripter.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/ProgressFormU.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"

#include <cmath>
#include <map>

using namespace qx::ui;

namespace {

// Runs the payment commands of the register and decides when their menu items can be seen.
// BuildOrderAndPaymentMenu creates the items hidden and must run before the visibility methods,
// which find them by name in Items. A command usually rereads the header from Main, refuses
// drafts, then calls a function in Links, where an unset entry means the payments module is not
// connected. Sums that come back are written through WritePaidSums, and the register row is
// refreshed after a successful write. The automatic allocation instead walks a list of marked
// documents and gathers its errors in PayErrors until the end.
constexpr const char* kDraftNotPaid = "Документ со статусом <Черновик> не может быть оплачен";
constexpr const char* kDraftForbidden = "Данная операция запрещена для документов со статусом 'Черновик'";

// Queries Main on each call, so checks rest on the stored document and not on the register's
// loaded row. An unknown Id gives an empty set, which the readers below turn into zeros and empty
// values.
TSelectedRows payHeader(int IdDoc) {
    return SelectRows(MainConnectionName, "SELECT * FROM Main WHERE Id = :IdDoc", {{"IdDoc", qx::db::Value(IdDoc)}});
}

// An empty set, an absent column and NULL all read as 0. A document that no longer exists
// therefore has Status 0 and is refused as a draft by the commands that test it.
int payInt(const TSelectedRows& H, std::string_view Name) {
    if (H.Empty() || H.IndexOf(Name) < 0 || H.Field(0, Name).isNull()) return 0;
    return static_cast<int>(H.Field(0, Name).asInt64());
}

double payDouble(const TSelectedRows& H, std::string_view Name) {
    if (H.Empty() || H.IndexOf(Name) < 0 || H.Field(0, Name).isNull()) return 0;
    return H.Field(0, Name).asNumber();
}

// The value passes through double on its way to Currency, and a missing one becomes zero money.
Currency payMoneyOf(const TSelectedRows& H, std::string_view Name) { return Currency::fromDouble(payDouble(H, Name)); }

std::string payText(const TSelectedRows& H, std::string_view Name) {
    if (H.Empty() || H.IndexOf(Name) < 0 || H.Field(0, Name).isNull()) return {};
    return Trim(H.Field(0, Name).asString());
}

TDateTime payDate(const TSelectedRows& H, std::string_view Name) {
    if (H.Empty() || H.IndexOf(Name) < 0 || H.Field(0, Name).isNull()) return {};
    return H.Field(0, Name).asDateTime();
}

// Reads the register's loaded row, not Main, so it can use columns that the register's query
// supplies. A closed or empty query gives an empty string.
std::string payRowText(const TfrmReestr& R, std::string_view Name) {
    if (!R.QueryReestr.active() || R.QueryReestr.isEmpty()) return {};
    const qx::db::Field* f = R.QueryReestr.findField(Name);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

// A zero or negative id, or no MainShop, gives a default Opers, so callers can test its fields
// without checking first.
Opers operOf(int IdType) {
    Opers o;
    if (MainShop && IdType > 0) MainShop->ReadOpers(IdType, o);
    return o;
}

double roundTo5(double V) { return std::round(V * 100000.0) / 100000.0; }

// The payments check. False (with the box shown) when the document takes
// no payments; Found is the object of a side that allowed it (empty when
// the register's object or the row's kind did).
bool paymentsAllowed(const TfrmReestr& R, const TSelectedRows& H, Opers& Found) {
    Found = Opers();
    // An object chosen for the register is enough by itself; its own UsePlat is not looked at
    // here. Found stays empty, and paymentFormKind then takes R.Oper or the movement instead.
    if (R.Oper.Id != 0 || R.CurrentMove.UsePlat) return true;
    // IdType1 is tried first, so when both sides allow payments Found holds the object of side 1.
    for (const char* side : {"IdType1", "IdType2"}) {
        const Opers o = operOf(payInt(H, side));
        if (o.UsePlat) {
            Found = o;
            return true;
        }
    }
    ShowInfo("По этому документу не включена возможность ввода платежей");
    return false;
}

// The kind of movement and the object of accounting a payment form gets.
void paymentFormKind(const TfrmReestr& R, const TSelectedRows& H, const Opers& Found, bool Entering, Moves& Kind,
                     Opers& Oper) {
    // With an object chosen for the register, that object is used whatever the document says. The
    // row's own movement replaces R.Move only when a payment is being entered, the row has a
    // movement, and the register is not limited to one.
    if (R.Oper.Id != 0) {
        Oper = R.Oper;
        Kind = !Entering || R.CurrentMove.Id < 1 || R.IdMoves > 0 ? R.Move : R.CurrentMove;
        return;
    }
    // A document without a movement gives no direction to choose a side by, so the object found by
    // paymentsAllowed is taken.
    if (payInt(H, "IdMoves") < 1) {
        Kind = R.Move;
        Oper = Found;
        return;
    }
    // The direction picks the side: "+" takes the object of IdType1 and "-" that of IdType2. Any
    // other type falls back to Found, which may be empty.
    Kind = R.CurrentMove;
    if (R.CurrentMove.TypeMove == "+")
        Oper = operOf(payInt(H, "IdType1"));
    else if (R.CurrentMove.TypeMove == "-")
        Oper = operOf(payInt(H, "IdType2"));
    else
        Oper = Found;
}

} // namespace

// Allocated sums lower what can still be paid but do not make a document fully paid. With S = 100,
// SummaOpl = 30, SummaBack = 20 and Allocated = 60, unpaid is 50, so FullyPaid is false while
// ToPay is max(0, 50 - 60) = 0.
TSumToPay ReestrSumToPay(const TSumToPayInput& In) {
    TSumToPay r;
    const Currency unpaid = In.S - In.SummaOpl - In.SummaBack;
    const double unpaidV = In.SummaV - In.SummaOplV - In.SummaBackV;
    // The currency part counts only when SummaV is positive. With S and SummaOpl both 100, SummaV
    // = 10 and SummaOplV = 4, the document is still open: ToPay is 0 and ToPayV is 6.
    r.FullyPaid = unpaid.raw() <= 0 && (In.SummaV <= 0 || unpaidV <= 0);
    r.ToPay = std::max(Currency(), unpaid - In.Allocated);
    r.ToPayV = std::max(0.0, unpaidV - In.AllocatedV);
    return r;
}

void TReestrCommands::BuildOrderAndPaymentMenu() {
    MenuItem* invoice = R.SprPopup->add("Работа с заказами", 0, nullptr);
    invoice->setName("itemInvoice");
    invoice->setVisible(false);
    Items["itemInvoice"] = invoice;
    // Adds a hidden child and records it in Items, the map that SprPopupPopup searches. The name
    // given here must match the one used in the visibility code, or the item stays out of its
    // reach.
    auto sub = [this](MenuItem* parent, const char* name, const char* caption, std::function<void()> h) {
        MenuItem* i = parent->add(caption, 0, [h = std::move(h)](Component*) { h(); });
        i->setName(name);
        i->setVisible(false);
        Items[name] = i;
        return i;
    };
    sub(invoice, "itemMakeOutInvoice", "Сформировать накладную по заказу", [this] { itemMakeOutInvoiceClick(); });
    sub(invoice, "itemCloseInvoice", "Закрыть текущий заказ", [this] { itemCloseInvoiceClick(); });
    sub(invoice, "itemAutoCloseInvoice", "Авто-закрытие неактуальных заказов", [this] { itemAutoCloseInvoiceClick(); });
    sub(invoice, "itemOpenInvoice", "Открыть текущий заказ", [this] { itemOpenInvoiceClick(); });

    MenuItem* pay = R.SprPopup->add("Платежи", 0, nullptr);
    pay->setName("itemPlat");
    pay->setVisible(false);
    Items["itemPlat"] = pay;
    sub(pay, "itemPlatByDoc", "Платежи по документу", [this] { itemPlatByDocClick(); });
    sub(pay, "itemDocIsOpl", "Внести оплату по документу", [this] { itemDocIsOplClick(); });
    // This item and the next share one handler, which tells them apart by the name passed in.
    sub(pay, "itemDocByPlat", "Разнести оплату", [this] { itemDocByPlatClick("itemDocByPlat"); });
    sub(pay, "itemDocByPlatInvoice", "Разнести оплату (заказы)", [this] { itemDocByPlatClick("itemDocByPlatInvoice"); });
    sub(pay, "itemPlatByStorno", "Сторнирование оплаты", [this] { itemPlatByStornoClick(); });
    sub(pay, "itemAutoPlatByDoc", "Авто-разноска платежей", [this] { itemAutoPlatByDocClick(); });
    sub(pay, "itemAutoPlatByDocWithDelete", "Авто-разноска платежей с удалением",
        [this] { itemAutoPlatByDocWithDeleteClick(); });
    sub(pay, "itemAvans", "Разнести предоплату", [this] { itemAvansClick(); });
    addButton("btnImportBankPP", "Импорт из КлиентБанка", [this] { btnImportBankPPClick(); });
    // The register's print forms of the current document: one is shown at
    // once, several are offered in a menu.
    if (!PreviewReports)
        PreviewReports = [this](const std::string& ReportIds) {
            std::vector<int> ids;
            size_t from = 0;
            // Splits the list at commas and drops pieces that give no positive number. For "12, 7"
            // the pieces are "12" and " 7"; the second ends at size 5, from becomes 6 and the loop
            // stops. The <= lets the last piece through without a trailing comma.
            while (from <= ReportIds.size()) {
                const size_t to = std::min(ReportIds.find(',', from), ReportIds.size());
                if (const int id = StrToIntSafe(Trim(ReportIds.substr(from, to - from))); id > 0) ids.push_back(id);
                from = to + 1;
            }
            if (ids.empty()) return;
            const int idDoc = R.CurrentId();
            // The values are fixed now and copied into each menu handler, so a form chosen later
            // still gets the document that was current when the menu was built. The query is
            // passed by address and is not frozen in this way.
            const std::map<std::string, std::string> vars = {{"IdDoc", std::to_string(idDoc)},
                                                             {"IdReestr", std::to_string(R.IdReestr)},
                                                             {"IdReest", std::to_string(R.IdReestr)},
                                                             {"IdMoves", std::to_string(R.IdMoves)}};
            if (ids.size() == 1) {
                ::PreviewListReport(ids[0], vars, &R.QueryReestr);
                return;
            }
            // The previous menu is released before a new one takes its place, since popPrintForms
            // holds just one.
            if (popPrintForms) popPrintForms->free();
            popPrintForms = R.make<PopupMenu>("popPrintForms");
            for (int id : ids) {
                const qx::db::Value name = SelectOneValue(MainConnectionName, "SELECT Name FROM ListReports WHERE Id = :Id",
                                                          {{"Id", qx::db::Value(id)}});
                // A report without a name is listed under its number, so it can still be chosen.
                MenuItem* item = popPrintForms->add(name.isNull() ? std::to_string(id) : Trim(name.asString()), 0,
                                                    [this, id, vars](Component*) {
                                                        ::PreviewListReport(id, vars, &R.QueryReestr);
                                                    });
                item->setName("R_" + std::to_string(id));
            }
            popPrintForms->popup(300, 300);
        };
    if (!RunScriptByName)
        RunScriptByName = [](const std::string& Name, std::string& Errors) {
            // Errors is left untouched here, so a caller that shows only non-empty error text
            // stays silent when there is no shop.
            if (!MainShop) return false;
            TcsScripter& scripter = MainShop->scripter();
            const bool ok = scripter.RunScriptByName(Name, true);
            if (!ok) Errors = scripter.ErrorMessage;
            return ok;
        };
}

void TReestrCommands::ReadOrderAndPaymentVisibility() {
    // Viewing and entering payments depend on Rights.Pay, while allocation, storno and advances
    // depend on Rights.PayAllocate.
    const bool pay7 = R.Rights.Pay, pay8 = R.Rights.PayAllocate;
    // A register without an object shows the items in any case, because paymentsAllowed can judge
    // each document by its own sides once a command is chosen.
    const bool usePlat = (R.IdMoves > 0 ? R.Move.UsePlat : R.CurrentMove.UsePlat) || R.Oper.UsePlat || R.Oper.Id == 0;
    SetVisible("itemPlatByDoc", pay7 && usePlat);
    SetVisible("itemDocIsOpl", pay7 && usePlat);
    for (const char* n : {"itemDocByPlat", "itemDocByPlatInvoice", "itemPlatByStorno", "itemAutoPlatByDoc",
                          "itemAutoPlatByDocWithDelete", "itemAvans"})
        SetVisible(n, pay8);
    // The submenu appears when at least one of its items is visible, so this has to follow the
    // settings above.
    bool any = false;
    for (const char* n : {"itemPlatByDoc", "itemDocIsOpl", "itemDocByPlat", "itemDocByPlatInvoice", "itemPlatByStorno",
                          "itemAutoPlatByDoc", "itemAutoPlatByDocWithDelete", "itemAvans"})
        any = any || IsVisible(n);
    SetVisible("itemPlat", any);
    // rfind from position 0 tests the prefix alone: a code of "51.1" matches, "151" does not.
    SetVisible("btnImportBankPP", R.Oper.Id > 0 && R.Oper.Code.rfind("51", 0) == 0);
    // Reopening an order is decided as the popup opens.
    SetVisible("itemOpenInvoice", false);
}

// Gathers the state of the current row and the marks, then leaves the decisions to
// ReestrPopupItems. Without a current row the status and order quantities keep their defaults.
void TReestrCommands::SprPopupPopup() {
    TReestrPopupInput in;
    const int id = R.CurrentId();
    in.HasRow = id > 0;
    in.Marked = R.Marks ? R.Marks->GetMarkedCount() : 0;
    in.StatusRight = R.Rights.Status;
    in.DeleteRight = R.Rights.Delete;
    in.OrderItems = IsVisible("itemCloseInvoice");
    if (in.HasRow) {
        if (qx::db::Field* f = R.QueryReestr.findField("Status"); f && !f->isNull()) in.Status = int(f->asInteger());
        if (in.OrderItems && MainShop) {
            // The setting is read at the first popup that needs it and kept afterwards, so a later
            // change to it is not noticed by this object.
            if (!canOpenInvoices_) {
                TShopInvoice& orders = MainShop->Service<TShopInvoice>();
                orders.ReadSettings();
                canOpenInvoices_ = orders.CanOpenInvoices;
            }
            in.CanOpenInvoices = *canOpenInvoices_;
            if (in.CanOpenInvoices) {
                // The header is queried only when orders may be reopened, which spares other
                // popups a database read.
                const TSelectedRows h = payHeader(id);
                in.KolInvoice = payDouble(h, "KolInvoice");
                in.KolNoActual = payDouble(h, "KolNoActual");
                in.KolInvoiceOut = payDouble(h, "KolInvoiceOut");
            }
        }
    }
    // Names that were not added to Items are skipped, and an empty caption leaves the present text
    // in place.
    for (const auto& [name, look] : ReestrPopupItems(in)) {
        auto it = Items.find(name);
        if (it == Items.end()) continue;
        it->second->setVisible(look.Visible);
        it->second->setEnabled(look.Enabled);
        if (!look.Caption.empty()) it->second->setCaption(look.Caption);
    }
}

// ---------------------------------------------------------------------------
// Payments of a document

void TReestrCommands::itemPlatByDocClick() {
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    // The draft check comes before the lock, so a refused document is never locked by this
    // command.
    if (payInt(payHeader(id), "Status") == 0) {
        ShowWarning(kDraftNotPaid);
        return;
    }
    // Nothing happens without the document's lock.
    if (!MainShop->LockDoc("Main", id, true, 0)) return;
    // The exception is caught and reported here so that control still reaches UnLockDoc below;
    // letting it out would leave the document locked.
    try {
        ShowPlatByDoc();
    } catch (...) {
        ReportError("TfrmReestr", "itemPlatByDocClick", "Платежи по документу", true);
    }
    MainShop->UnLockDoc("Main", id);
}

void TReestrCommands::ShowPlatByDoc() {
    const int id = R.CurrentId();
    if (id <= 0) return;
    // The header is read again although itemPlatByDocClick has just checked it, as the document
    // could have changed before its lock was taken.
    const TSelectedRows h = payHeader(id);
    if (payInt(h, "Status") == 0) {
        ShowWarning(kDraftNotPaid);
        return;
    }
    Opers found;
    if (!paymentsAllowed(R, h, found)) return;
    if (!Links.ShowPlatByDoc) {
        ShowModuleNotConnected("Платежи");
        return;
    }
    Moves kind;
    Opers oper;
    paymentFormKind(R, h, found, false, kind, oper);
    std::string caption = "Платежи по документу " + payText(h, "NDoc") + " от " +
                          FormatDateTime("dd/mm/yyyy", payDate(h, "DateDoc"));
    // Chooses whose name goes into the caption: side 2 for an incoming movement, or for no
    // movement with an object of kind 1; otherwise side 1.
    const bool side2 = (kind.Id > 0 && kind.TypeMove == "+") ||
                       (kind.Id < 1 && oper.TypeKontrAgent == 1);
    caption += side2 ? " " + payText(h, "NameType2") + " " + payText(h, "NameSpr2")
                     : " " + payText(h, "NameType1") + " " + payText(h, "NameSpr1");
    const bool incoming = (kind.Id > 0 && kind.TypeMove == "+") || (kind.Id == 0 && oper.TypeKontrAgent == 1);
    // Summa2 joins the total only for a document that is not incoming, and only when the payments
    // module says it counts. With Summa = 100 and Summa2 = 20 the form gets 120, otherwise 100.
    Currency s = payMoneyOf(h, "Summa");
    if (!incoming && Links.PlatWithSumma2 && Links.PlatWithSumma2(true)) s += payMoneyOf(h, "Summa2");
    Currency paid;
    double paidV = 0;
    bool changed = false;
    if (Links.ShowPlatByDoc(id, kind, oper, caption, s, paid, paidV, changed)) {
        // The form's totals are compared with the stored ones after rounding, so a tiny difference
        // between doubles does not cause a write.
        const bool same = payMoneyOf(h, "SummaOpl") == RoundMoney(paid.toDouble()) &&
                          roundTo5(payDouble(h, "SummaOplV")) == roundTo5(paidV);
        // The changed flag forces a write even when the totals agree.
        if (changed || !same) {
            std::string error;
            // The false goes with full totals; itemDocIsOplClick passes true with just the payment
            // entered. Swapping the flag would change how the sums are taken.
            if (Links.WritePaidSums && Links.WritePaidSums(id, RoundMoney(paid.toDouble()), paidV, false, error))
                R.UpdateCurrentRecord(id, false, false);
            else
                ShowWarning("Не удается обновить <Сумма оплачено по документу>");
        }
    }
    GlobalWaitMessage().HideMessage();
}

// ---------------------------------------------------------------------------
// Entering a payment

void TReestrCommands::itemDocIsOplClick() {
    const int id = R.CurrentId();
    if (id <= 0 || !MainShop) return;
    const TSelectedRows h = payHeader(id);
    // Set once the card returns a positive sum; it decides at the end whether the script runs.
    bool paymentEntered = false;
    if (payInt(h, "Status") == 0) {
        ShowWarning(kDraftNotPaid);
    } else {
        Opers found;
        if (!paymentsAllowed(R, h, found)) return;
        // The direction comes from the register's movement, the row's movement or, in a register
        // without a movement, the row's Vid column. One "+" among them is enough to leave Summa2
        // out.
        const bool rowIncoming = (R.IdMoves > 0 && R.Move.TypeMove == "+") ||
                                 (R.CurrentMove.Id > 0 && R.CurrentMove.TypeMove == "+") ||
                                 (R.IdMoves == 0 && payRowText(R, "Vid") == "+");
        TSumToPayInput in;
        in.S = payMoneyOf(h, "Summa");
        if (!rowIncoming && Links.PlatWithSumma2 && Links.PlatWithSumma2(true)) in.S += payMoneyOf(h, "Summa2");
        in.SummaOpl = payMoneyOf(h, "SummaOpl");
        in.SummaBack = payMoneyOf(h, "SummaBack");
        in.SummaV = payDouble(h, "SummaV");
        in.SummaOplV = payDouble(h, "SummaOplV");
        in.SummaBackV = payDouble(h, "SummaBackV");
        // Allocated sums are still zero at this point, so this asks only whether payments and
        // returns cover the document. The second call below works out the amount to offer.
        if (ReestrSumToPay(in).FullyPaid) {
            ShowInfo("Документ оплачен полностью");
        } else {
            GlobalWaitMessage().ShowMessage("Инициализация формы");
            // What this document has already allocated as a payment.
            if (payInt(h, "IdMoves") > 0) {
                // An incoming document is checked on side 2, which must be of kind 2, and an
                // outgoing one on side 1, which must be of kind 1. A mismatch leaves 0, and no
                // allocated sums are asked for.
                int kind = 0;
                if (R.Move.TypeMove == "+" || R.CurrentMove.TypeMove == "+")
                    kind = operOf(payInt(h, "IdType2")).TypeKontrAgent == 2 ? 2 : 0;
                else if (R.Move.TypeMove == "-" || R.CurrentMove.TypeMove == "-")
                    kind = operOf(payInt(h, "IdType1")).TypeKontrAgent == 1 ? 1 : 0;
                if (kind > 0) {
                    if (Links.GetPlatSummaV) in.AllocatedV = Links.GetPlatSummaV(id, kind);
                    Currency sum;
                    // Without this link sum stays zero, so nothing is deducted from the amount to
                    // pay.
                    if (Links.CheckSummaToOpl) Links.CheckSummaToOpl(id, sum, true, kind);
                    in.Allocated = sum;
                }
            }
            const TSumToPay pay = ReestrSumToPay(in);
            if (!Links.ShowPlatByDocKart) {
                GlobalWaitMessage().HideMessage();
                ShowModuleNotConnected("Платежи");
                return;
            }
            TPaymentCardInput card;
            card.IdDoc = id;
            paymentFormKind(R, h, found, true, card.Kind, card.Oper);
            // Without settings, or when the option is not stored, the card is told not to accept
            // more than the document's sum.
            card.AllowAnySumma = MainShop->csCommonSetting &&
                                 MainShop->csCommonSetting->ReadBool("ПЛАТЕЖИ", "IsAllowInputAnySumma", false,
                                                                     "Разрешить ввод суммы оплаты больше суммы документа");
            card.SummaToPay = pay.ToPay;
            card.SummaToPayV = pay.ToPayV;
            Currency paid;
            double paidV = 0;
            // The wait message is taken down before the card opens, as it is on the early return
            // above.
            GlobalWaitMessage().HideMessage();
            // A payment in money, or in the currency alone where only the
            // currency part is open.
            if (Links.ShowPlatByDocKart(card, paid, paidV) && (paid.raw() > 0 || paidV > 0)) {
                // Set before the sums are written, so the script also runs when that write fails
                // and the user is told about it.
                paymentEntered = true;
                std::string error;
                if (Links.WritePaidSums && Links.WritePaidSums(id, paid, paidV, true, error))
                    R.UpdateCurrentRecord(id, false, false);
                else
                    ShowInfo("Не удается обновить 'Сумма оплачено по документу'");
                // Done after the write, and only in a register of one movement that is not itself
                // an order, when the shop works with orders. The side passed is 1 for "+" and 2
                // otherwise.
                if (MainShop->UseInvoice && R.IdMoves > 0 && !R.Move.IsInvoice && Links.MovePlatFromInvoice) {
                    std::string moveError;
                    if (!Links.MovePlatFromInvoice(id, R.Move.TypeMove != "+" ? 2 : 1, moveError))
                        ShowWarning(moveError);
                }
            }
        }
    }
    // The script after a payment runs only when a payment was entered.
    if (paymentEntered && R.Move.RunScriptAfterPay >= 1) {
        // The variables are filled before the script starts, so it can read the document and its
        // sides from them. The side ids come from the header read before the payment.
        ReportVariables().Set("IdMoves", Variant(R.IdMoves));
        ReportVariables().Set("IdDoc", Variant(id));
        for (const char* n : {"IdType1", "IdSpr1", "IdType2", "IdSpr2"}) ReportVariables().Set(n, Variant(payInt(h, n)));
        std::string errors;
        // A failure without error text is not shown.
        if (RunScript && !RunScript(R.Move.RunScriptAfterPay, errors) && !errors.empty()) ShowError(errors);
    }
}

// ---------------------------------------------------------------------------
// Allocation, storno and advances

void TReestrCommands::itemDocByPlatClick(const std::string& ItemName) {
    const int id = R.CurrentId();
    if (id <= 0) return;
    if (payInt(payHeader(id), "Status") == 0) {
        // In automatic mode a draft is skipped without a message, so no box interrupts the run.
        if (!AutoPlatByDoc) ShowInfo(kDraftForbidden);
        return;
    }
    if (!Links.AllocatePayment) {
        ShowModuleNotConnected("Платежи");
        return;
    }
    // The item's name is the only thing that separates orders from other documents here, compared
    // without regard to case.
    const bool forOrders = UpperCaseRus(ItemName) == "ITEMDOCBYPLATINVOICE";
    // The option of the payment's object of accounting: the register's, else
    // that of either side of the payment.
    bool askDelete = R.Oper.AskDeletePlatOutDoc;
    if (R.Oper.Id == 0) {
        const TSelectedRows h = payHeader(id);
        askDelete = operOf(payInt(h, "IdType1")).AskDeletePlatOutDoc || operOf(payInt(h, "IdType2")).AskDeletePlatOutDoc;
    }
    // The allocation runs first whatever the grid holds. The row is reread only if the grid has
    // one of these columns, since otherwise the new sums would not be seen.
    if (Links.AllocatePayment(id, forOrders, askDelete, AutoPlatByDoc) && R.grd &&
        (R.grd->ColumnByField("SummaToOpl1") || R.grd->ColumnByField("SummaToOpl2")))
        R.UpdateCurrentRecord(id, false, false);
    GlobalWaitMessage().HideMessage();
}

void TReestrCommands::itemPlatByStornoClick() {
    const int id = R.CurrentId();
    if (id <= 0) return;
    if (payInt(payHeader(id), "Status") == 0) {
        ShowInfo(kDraftForbidden);
        return;
    }
    if (!Links.StornoPayment) {
        ShowModuleNotConnected("Платежи");
        return;
    }
    // As in itemDocByPlatClick, the refresh depends on the grid's columns, but the storno itself
    // does not.
    if (Links.StornoPayment(id) && R.grd &&
        (R.grd->ColumnByField("SummaToStorno1") || R.grd->ColumnByField("SummaToStorno2")))
        R.UpdateCurrentRecord(id, false, false);
    GlobalWaitMessage().HideMessage();
}

void TReestrCommands::itemAvansClick() {
    const int id = R.CurrentId();
    if (id <= 0) return;
    if (payInt(payHeader(id), "Status") == 0) {
        ShowInfo(kDraftForbidden);
        return;
    }
    if (!Links.AllocateAdvances) {
        ShowModuleNotConnected("Платежи");
        return;
    }
    // An advance affects the paid sum, so SummaOpl is the column that calls for a refresh here.
    if (Links.AllocateAdvances(id) && R.grd && R.grd->ColumnByField("SummaOpl")) R.UpdateCurrentRecord(id, false, false);
    GlobalWaitMessage().HideMessage();
}

// ---------------------------------------------------------------------------
// Automatic allocation over the marked documents

void TReestrCommands::itemAutoPlatByDocClick() { autoAllocate(false); }

void TReestrCommands::itemAutoPlatByDocWithDeleteClick() { autoAllocate(true); }

// Runs one pass to allocate, or two when old allocations are deleted first. A problem with one
// document is noted in PayErrors and the run goes on to the next.
void TReestrCommands::autoAllocate(bool WithDelete) {
    PayErrors.clear();
    R.Marks->ChooseWorkList(WithDelete ? "Авто-разноска платежей с удалением ранее разнесенной оплаты"
                                       : "Авто-разноска платежей",
                            R.CurrentId());
    // A copy, so unmarking documents during the run cannot disturb the list being walked.
    const std::vector<std::string> work = R.Marks->WorkList;
    if (work.empty()) return;
    // Checked before the progress window opens; the delete link is required only when deletion was
    // asked for.
    if (!Links.AutoAllocateDoc || (WithDelete && !Links.DeleteByPlat)) {
        ShowModuleNotConnected("Платежи");
        return;
    }
    TProgressForm progress;
    progress.Caption = "Авто-разноска платежей по документам";
    progress.Msg = "Обработано %D документов из %D ";
    progress.SetStepPositionRefresh(10);
    progress.StepTimeRefresh = 3;
    progress.SetMaxValue(int(work.size()));
    progress.Show();
    // The counterparty kind of each object, read once per run.
    std::map<int, int> kinds;
    // Many documents share the same objects, so a lookup is made once for each IdType and later
    // answers come from the map.
    auto kindOf = [&](int IdType) {
        auto it = kinds.find(IdType);
        if (it == kinds.end()) it = kinds.emplace(IdType, operOf(IdType).TypeKontrAgent).first;
        return it->second;
    };
    try {
        // Pass 0 deletes and pass 1 allocates; without deletion the loop starts at 1. Old
        // allocations are removed across the whole list before the first new one is made, so sums
        // freed by a later document are available to an earlier one.
        for (int pass = WithDelete ? 0 : 1; pass < 2; ++pass) {
            progress.SetPosition(0);
            if (WithDelete) progress.SetLines({pass == 0 ? "Удаление привязки платежей" : "Привязка платежей"});
            for (const std::string& item : work) {
                // Moved before the checks, so skipped documents count as processed too.
                progress.SetPosition(progress.Position() + 1);
                const int id = StrToIntSafe(item);
                if (id <= 0) {
                    PayErrors.push_back("ID документа не указан");
                    continue;
                }
                TSelectedRows h = payHeader(id);
                if (h.Empty()) {
                    PayErrors.push_back(
                        "Документ не найден в БД (возможно удален с другой рабочей станции) Id=" + std::to_string(id));
                    continue;
                }
                const std::string prefix =
                    "Док-т № " + payText(h, "NDoc") + " от " + FormatDateTime("dd/mm/yyyy", payDate(h, "DateDoc")) + ": ";
                if (payInt(h, "Status") == 0) {
                    PayErrors.push_back(prefix + "Документы в статусе <Черновик> не обрабатываются");
                    continue;
                }
                bool ok = true;
                for (int side : {1, 2}) {
                    // A side takes part only when its object's kind equals the side's number. With
                    // kinds 1 and 2 both sides are handled, with kinds 2 and 1 neither is.
                    if (kindOf(payInt(h, side == 1 ? "IdType1" : "IdType2")) != side) continue;
                    std::string error;
                    if (pass == 0) {
                        if (!Links.DeleteByPlat(id, side, "Авто-разноска платежей с удалением", error)) {
                            PayErrors.push_back(prefix + "Ошибка при удалении старой разноски: " + error);
                            ok = false;
                        }
                        continue;
                    }
                    if (WithDelete && Links.CheckSummaToOpl) {
                        Currency sum;
                        Links.CheckSummaToOpl(id, sum, true, side);
                        // The header is read again after the sums were checked, so side 2 is
                        // tested against the row as it stands now.
                        h = payHeader(id);
                    }
                    if (!Links.AutoAllocateDoc(id, side, error)) {
                        PayErrors.push_back(prefix + "Ошибка при запуске процедуры разноски платежа: " + error);
                        ok = false;
                    }
                }
                // Documents that failed or were skipped keep their mark, so they can be chosen for
                // another run. One with no matching side has nothing to fail and is unmarked.
                if (pass == 1 && ok) R.Marks->UnmarkRecord(id);
            }
        }
    } catch (const std::exception&) {
        // The try surrounds both passes, so an exception ends the run; the remaining documents are
        // not processed, but the errors gathered so far are still shown.
        PayErrors.push_back("При выполнении процедуры авто-разноски платежей возникла ошибка: " +
                            GetErrorText(std::current_exception()));
    }
    progress.Close();
    R.navBtnRefresh();
    if (!PayErrors.empty()) {
        // The memo gets its own copy, so PayErrors keeps what was collected until the next run
        // clears it.
        std::vector<std::string> lines = PayErrors;
        ShowInfoMemoLines(lines, WithDelete ? "Ошибки при авто разноске платежей с удалением"
                                            : "Ошибки при авто разноске платежей");
    }
    GlobalWaitMessage().HideMessage();
}

void TReestrCommands::btnImportBankPPClick() {
    std::string errors;
    // An error is shown only when the script failed and gave a text; an unset RunScriptByName does
    // nothing.
    if (RunScriptByName && !RunScriptByName("ICB_MAIN", errors) && !errors.empty()) ShowError(errors);
}
