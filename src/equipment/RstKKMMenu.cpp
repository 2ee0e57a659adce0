/*
 * Lets an administrator open and close the cash shifts of a workstation's printers, print X and Z
 * reports, record cash put in or taken out, and use the bank terminal. The free functions do the
 * database work, each in its own transaction, and use row locks or conditional updates so that
 * workstations do not overrun one another's shifts. The window calls them with the printer chosen
 * in cmbCash and then rereads everything through Refresh, so its buttons follow the database
 * rather than its own guesses. Shift reports and cash slips are not printed directly: a job is
 * written to the database, committed, and then PrintQueueCheckNow is called.
 */
#include "equipment/RstKKMMenu.h"

#include "core/data/AppHooks.h"
#include "core/data/GenId.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "equipment/FelixControl.h"
#include "equipment/PrintQueue.h"
#include "equipment/csPlatTerminal.h"
#include "equipment/csScaner.h"
#include "platform/db/DbError.h"
#include "platform/db/Firebird.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/VirtualNumKeyboard.h"
#include "ui/base/WindowHelpers.h"
#include "users/User.h"

#include <stdexcept>

using namespace qx::ui;

namespace {

// The left joins give nulls for a printer without an open shift. They become 0 here, and showShift
// takes an IdShift below 1 as no open shift.
int rstInt(const Variant& V) { return V.isNull() ? 0 : static_cast<int>(V.asInt64()); }
Currency rstMoney(const Variant& V) { return V.isNull() ? Currency() : V.toMoney(); }

// Shift statements wait for a workstation that holds the printer's row a
// while, then give up.
qx::db::TransactionOptions lockingOptions() {
    qx::db::TransactionOptions o;
    o.wait = true;
    // OpenRstShift may run into this wait twice, so a printer row held elsewhere can keep the user
    // waiting for about 30 seconds before the error appears.
    o.lockTimeoutSeconds = 15;
    return o;
}

// The line that goes into a fiscal printer's queue item. CashOut has no case of its own, so any
// value other than the three named ones also gets the withdrawal text.
const char* commandLine(int Kind) {
    switch (Kind) {
    case rstcash::ZReport: return "Печать Z Отчета ";
    case rstcash::XReport: return "Печать X Отчета ";
    case rstcash::CashIn: return "Внесение в кассу";
    default: return "Выдача из кассы";
    }
}

// Takes design units and scales them here, so callers must not scale beforehand. The height is 50
// units for all these buttons.
Button* bigButton(Control* Parent, const char* Name, const char* Caption, int Left, int Top, int Width) {
    auto* b = Parent->add<Button>(Name);
    b->setCaption(Caption);
    b->setBounds(ScaleToScreen(Left), ScaleToScreen(Top), ScaleToScreen(Width), ScaleToScreen(50));
    Font f = b->font();
    f.size = 12;
    b->setFont(f);
    return b;
}

} // namespace

// Gives one entry per printer of the workstation, together with its open shift if there is one. A
// printer with two open shifts would appear twice, which the check in OpenRstShift is there to
// prevent. The condition on p.status also drops the empty row of a workstation without printers,
// since a null fails the comparison.
std::vector<TRstCashPrinter> ReadRstCashPrinters(qx::db::Attachment& Att, const std::string& ComputerName) {
    qx::db::Transaction tx(Att);
    // Adding 0 to the id is a Firebird idiom that keeps the optimizer from using the index on that
    // column; the condition itself is still id > 0.
    qx::db::Statement st(Att,
                         "select sh.id as IdShift, sh.SummaBegin, sh.SummaEnd, sh.SummaIn, sh.SummaOut, sh.DateBegin,\n"
                         "  p.Id, p.Name, pm.ISFRREGISTRATOR\n"
                         "from restaurant_stations s\n"
                         "left outer join restaurant_printers p on p.idstation = s.id\n"
                         "left outer join Restaurant_PrinterModels pm on pm.id = p.idModel\n"
                         "left outer join KKM_Shifts sh on (sh.idPrinter = p.id) and (sh.id + 0 > 0) and "
                         "(sh.DateEnd is null)\n"
                         "where s.computername = :ComputerName and p.status >= 0\n"
                         "order by p.Id");
    st.set("ComputerName", qx::db::Value(ComputerName));
    std::vector<TRstCashPrinter> out;
    qx::db::Cursor c = st.open(tx);
    // Columns are read by position, so a change in the select list must be carried over to the
    // indexes below.
    while (c.next()) {
        TRstCashPrinter p;
        p.IdShift = rstInt(c[0]);
        p.SummaBegin = rstMoney(c[1]);
        p.SummaEnd = rstMoney(c[2]);
        p.SummaIn = rstMoney(c[3]);
        p.SummaOut = rstMoney(c[4]);
        if (!c[5].isNull()) p.DateBegin = c[5].asDateTime();
        p.Id = rstInt(c[6]);
        p.Name = c[7].isNull() ? std::string() : Trim(c[7].asString());
        // A printer without a model gives null, hence 0, and counts as a receipt printer.
        p.IsFiscal = rstInt(c[8]) == 1;
        out.push_back(p);
    }
    return out;
}

// Refusals the user can understand come back as false with a text in Error, while a database
// failure on the second attempt is thrown. If stations A and B press together, A gets the row and
// inserts; B waits, and on a conflict starts again, counts one open shift and reports "Смена уже
// открыта".
bool OpenRstShift(qx::db::Attachment& Att, int IdPrinter, int IdUser, std::string& Error) {
    // Two workstations may press the button together: the printer's row is
    // held for the whole check-and-insert, and a wait that ends in a conflict
    // is tried once more, when the other's shift is seen.
    for (int attempt = 0;; ++attempt) {
        try {
            // Each attempt needs a new transaction, because the failed one may not see what the
            // other workstation has committed since.
            qx::db::Transaction tx(Att, lockingOptions());
            {
                qx::db::Statement lock(Att, "select Id from Restaurant_Printers where Id = :IdPrinter with lock");
                lock.set("IdPrinter", qx::db::Value(IdPrinter));
                qx::db::Cursor c = lock.open(tx);
                // In Firebird a "with lock" row is locked when it is fetched, so this call takes
                // the lock as well as checking that the printer exists.
                if (!c.next()) {
                    Error = "Принтер не найден";
                    return false;
                }
            }
            {
                qx::db::Statement open(Att, "select count(*) from KKM_Shifts where IdPrinter = :IdPrinter and "
                                            "(Id + 0 > 0) and (DateEnd is null)");
                open.set("IdPrinter", qx::db::Value(IdPrinter));
                qx::db::Cursor c = open.open(tx);
                if (c.next() && c[0].asInt64() > 0) {
                    Error = "Смена уже открыта";
                    return false;
                }
            }
            // The drawer's money carries over from the closed shift that began last. If that one
            // ended with 1500.00, the new shift begins with 1500.00; a printer's first shift
            // begins with zero.
            Currency begin;
            {
                qx::db::Statement last(Att, "select SummaEnd from KKM_Shifts where IdPrinter = :IdPrinter and "
                                            "(not DateEnd is null) order by DateBegin desc");
                last.set("IdPrinter", qx::db::Value(IdPrinter));
                qx::db::Cursor c = last.open(tx);
                if (c.next()) begin = rstMoney(c[0]);
            }
            qx::db::Statement ins(Att,
                                  "insert into KKM_Shifts (id, IdPrinter, DateBegin, DateEnd, IdUserBegin, IdUserEnd, "
                                  "SummaBegin, SummaEnd, SummaIn, SummaOut, Status) values (gen_id(KKM_Shifts, 1), "
                                  ":IdPrinter, current_timestamp, null, :IdUserBegin, 0, :SummaBegin, :SummaEnd, 0, "
                                  "0, 0)");
            ins.set("IdPrinter", qx::db::Value(IdPrinter));
            ins.set("IdUserBegin", qx::db::Value(IdUser));
            ins.set("SummaBegin", qx::db::Value(begin));
            // With nothing put in or taken out yet the end equals the beginning, which keeps the
            // sum shown by showShift true: begin + in - out = end.
            ins.set("SummaEnd", qx::db::Value(begin));
            ins.execute(tx);
            tx.commit();
            return true;
        } catch (const qx::db::DbError&) {
            // Any database error, not only a lock conflict, is tried once more; the second one
            // goes to the caller.
            if (attempt >= 1) throw;
        }
    }
}

namespace {

// What the window showed as the printer's open shift is not the open shift
// any more: another workstation closed it (and perhaps opened the next).
std::string shiftGoneText(int IdShift) {
    return "Смена № " + std::to_string(IdShift) + " уже закрыта на другом рабочем месте";
}

} // namespace

// The check that the shift is still open is part of the update itself, so no other workstation can
// come between checking and closing. IdShift must be the shift the user saw, so that a newer shift
// opened meanwhile is not closed by mistake.
bool CloseRstShift(qx::db::Attachment& Att, int IdPrinter, int IdShift, int IdUser, std::string& Error) {
    qx::db::Transaction tx(Att, lockingOptions());
    qx::db::Statement st(Att, "update KKM_Shifts set DateEnd = current_timestamp, IdUserEnd = :IdUserEnd "
                              "where Id = :IdShift and IdPrinter = :IdPrinter and (DateEnd is null)");
    st.set("IdUserEnd", qx::db::Value(IdUser));
    st.set("IdShift", qx::db::Value(IdShift));
    st.set("IdPrinter", qx::db::Value(IdPrinter));
    // No row changed means that the shift is closed already or does not belong to this printer.
    if (st.execute(tx) == 0) {
        tx.rollback();
        Error = shiftGoneText(IdShift);
        return false;
    }
    tx.commit();
    return true;
}

// Writes the print job and, for cash, the operation in one transaction, so neither can exist
// without the other. Failures are thrown, and the caller must not report success before this
// returns. IdOperation is used only for CashIn and CashOut; reports pass 0.
void RstPrintDocInCash(qx::db::Attachment& Att, const TRstCashPrinter& Printer, int Kind, Currency Amount,
                       int IdUser, int64_t IdOperation) {
    const bool cash = Kind == rstcash::CashOut || Kind == rstcash::CashIn;
    // Reports hold no shift row, so they run with the default transaction options.
    qx::db::Transaction tx(Att, cash ? lockingOptions() : qx::db::TransactionOptions{});
    if (cash) {
        // The money goes into the shift the window shows, held until the
        // operation is written: a closing on another workstation waits for
        // it, and a shift closed meanwhile takes no more money.
        qx::db::Statement held(Att, "select Id from KKM_Shifts where Id = :IdShift and IdPrinter = :IdPrinter and "
                                    "(DateEnd is null) with lock");
        held.set("IdShift", qx::db::Value(Printer.IdShift));
        held.set("IdPrinter", qx::db::Value(Printer.Id));
        qx::db::Cursor c = held.open(tx);
        // Thrown before anything is written, so a closed shift leaves neither a job nor an
        // operation behind.
        if (!c.next()) throw std::runtime_error(shiftGoneText(Printer.IdShift));
    }
    if (Printer.IsFiscal) {
        // The id is drawn first because the item, inserted before its head, already refers to it.
        // Firebird generators do not roll back, so a failed job merely leaves a gap in the
        // numbers.
        int64_t queueId = 0;
        {
            qx::db::Statement gen(Att, "select gen_id(Restaurant_PrintQueue, 1) from rdb$database");
            qx::db::Cursor c = gen.open(tx);
            if (c.next()) queueId = c[0].asInt64();
        }
        qx::db::Statement item(Att, "insert into Restaurant_PrintQueueItems (id, IdPrintQueue, Command, Line) "
                                    "values (gen_id(Restaurant_PrintQueueItems, 1), :IdQueue, :Command, :Line)");
        item.set("IdQueue", qx::db::Value(queueId));
        // The rstcash value itself is stored as the command, so renumbering those constants would
        // change the meaning of queued jobs.
        item.set("Command", qx::db::Value(Kind));
        item.set("Line", qx::db::Value(commandLine(Kind)));
        item.execute(tx);
        qx::db::Statement head(Att, "insert into Restaurant_PrintQueue (id, IdPrinter, DateBegin, SummaKKM) "
                                    "values (:Id, :IdPrinter, current_timestamp, :SummaKKM)");
        head.set("Id", qx::db::Value(queueId));
        head.set("IdPrinter", qx::db::Value(Printer.Id));
        head.set("SummaKKM", qx::db::Value(Amount));
        head.execute(tx);
    } else {
        // A receipt printer prints what the server's procedure makes of the
        // operation.
        std::string sql;
        // The procedure's first argument is 1 for money taken out and 0 for money put in, the same
        // coding as KindOper below.
        if (Kind == rstcash::CashOut || Kind == rstcash::CashIn)
            sql = std::string("execute procedure PRINTCHECKBYCASHOPER(") + (Kind == rstcash::CashOut ? "1" : "0") +
                  ", :IdPrinter, current_timestamp, :Summa, :IdUser)";
        else if (Kind == rstcash::XReport)
            sql = "execute procedure PrintCheckXReport(:IdPrinter, current_timestamp)";
        else
            sql = "execute procedure PrintCheckZReport(:IdPrinter, current_timestamp)";
        qx::db::Statement st(Att, sql);
        st.set("IdPrinter", qx::db::Value(Printer.Id));
        // Only the cash statement contains :Summa and :IdUser; the report statements have no such
        // parameters to set.
        if (Kind == rstcash::CashOut || Kind == rstcash::CashIn) {
            st.set("Summa", qx::db::Value(Amount));
            st.set("IdUser", qx::db::Value(IdUser));
        }
        st.execute(tx);
    }
    if (cash) {
        qx::db::Statement op(Att, "insert into KKM_OPERATIONS (id, IdShift, KindOper, IdPrinter, DateDoc, Summa, "
                                  "IdUser) values (:Id, :IdShift, :KindOper, :IdPrinter, current_timestamp, :Summa, "
                                  ":IdUser)");
        op.set("Id", qx::db::Value(IdOperation));
        op.set("IdShift", qx::db::Value(Printer.IdShift));
        // Summa is stored as a positive amount in both directions, so this column alone tells a
        // withdrawal (1) from a deposit (0).
        op.set("KindOper", qx::db::Value(Kind == rstcash::CashOut ? 1 : 0));
        op.set("IdPrinter", qx::db::Value(Printer.Id));
        op.set("Summa", qx::db::Value(Amount));
        op.set("IdUser", qx::db::Value(IdUser));
        op.execute(tx);
    }
    // Makes the job and the operation visible together and releases the shift row to a closing
    // that waits for it.
    tx.commit();
}

// Raw amounts have four decimals. 12.50 is raw 125000: "00" makes it 12500000, that is 1250.00,
// and "+" makes it 135000, that is 13.50. "-" leaves an amount below 1, such as 0.50, as it is, so
// the result never drops below zero that way. Other keys change nothing.
Currency RstKeypadAmount(Currency Amount, const std::string& Key) {
    if (Key == "00") return Currency::fromRaw(Amount.raw() * 100);
    if (Key == "+") return Currency::fromRaw(Amount.raw() + Currency(1).raw());
    if (Key == "-" && Amount >= Currency(1)) return Currency::fromRaw(Amount.raw() - Currency(1).raw());
    return Amount;
}

// ------------------------------------------------------------------ window

TfrmRstKKMMenu::TfrmRstKKMMenu(Component* owner) : Form(owner), ShowMessageFor(ShowRstMessage) {
    setName("frmRstKKMMenu");
    setCaption("Администратор ККМ");
    setBorderStyle(BorderStyle::Dialog);
    setBounds(0, 0, ScaleToScreen(760), ScaleToScreen(620));
    auto* lblCash = add<Label>("lblCash");
    lblCash->setCaption("ККМ:");
    lblCash->setBounds(ScaleToScreen(10), ScaleToScreen(18), ScaleToScreen(50), ScaleToScreen(24));
    cmbCash = add<ComboBox>("cmbCash");
    cmbCash->setStyle(ComboBox::Style::DropDownList);
    cmbCash->setBounds(ScaleToScreen(64), ScaleToScreen(8), ScaleToScreen(440), ScaleToScreen(50));
    // Choosing another printer only shows what the last Refresh read; the database is not asked
    // again.
    cmbCash->OnChange = [this](Component*) { showShift(); };

    gbShift = add<GroupBox>("gbShift");
    gbShift->setCaption("Смена");
    gbShift->setBounds(ScaleToScreen(10), ScaleToScreen(66), ScaleToScreen(494), ScaleToScreen(130));
    btnOpenShift = bigButton(gbShift, "btnOpenShift", "Открыть смену", 10, 22, 230);
    btnCloseShift = bigButton(gbShift, "btnCloseShift", "Закрыть смену", 250, 22, 230);
    lblShiftInfo = gbShift->add<Label>("lblShiftInfo");
    lblShiftInfo->setBounds(ScaleToScreen(10), ScaleToScreen(78), ScaleToScreen(470), ScaleToScreen(44));

    gbReports = add<GroupBox>("gbReports");
    gbReports->setCaption("Отчеты");
    gbReports->setBounds(ScaleToScreen(10), ScaleToScreen(200), ScaleToScreen(494), ScaleToScreen(80));
    btnXReport = bigButton(gbReports, "btnXReport", "X отчет", 10, 22, 230);
    btnZReport = bigButton(gbReports, "btnZReport", "Z отчет", 250, 22, 230);

    gbOperations = add<GroupBox>("gbOperations");
    gbOperations->setCaption("Операции");
    gbOperations->setBounds(ScaleToScreen(10), ScaleToScreen(284), ScaleToScreen(494), ScaleToScreen(130));
    btnCashIn = bigButton(gbOperations, "btnCashIn", "Внесение денег", 10, 22, 230);
    btnCashOut = bigButton(gbOperations, "btnCashOut", "Выдача денег", 250, 22, 230);
    auto* lblSumma = gbOperations->add<Label>("lblSumma");
    lblSumma->setCaption("Сумма:");
    lblSumma->setBounds(ScaleToScreen(10), ScaleToScreen(86), ScaleToScreen(70), ScaleToScreen(24));
    edSumma = gbOperations->add<TEditNumber>("edSumma");
    edSumma->SetDecimalCount(2);
    // The direction comes from the button pressed, so the amount itself carries no sign.
    edSumma->SetLetMinus(false);
    edSumma->SetMaxLength(11);
    edSumma->setBounds(ScaleToScreen(90), ScaleToScreen(80), ScaleToScreen(200), ScaleToScreen(36));
    edSumma->OnEnter = [this](Component*) { edSumma->selectAll(); };

    btnTerminalRefund = bigButton(this, "btnTerminalRefund", "Платежный терминал возврат платежа", 10, 420, 494);
    btnTerminalTape = bigButton(this, "btnTerminalTape", "Платежный терминал. Контрольная лента", 10, 474, 494);
    btnTerminalResume = bigButton(this, "btnTerminalResume", "Платежный терминал. Сверка итогов", 10, 528, 494);

    NumKeyBoard = add<TNumKeyBoard>("NumKeyBoard");
    NumKeyBoard->setLeft(ScaleToScreen(530));
    NumKeyBoard->setTop(ScaleToScreen(66));
    // Only the three keys that calculate are handled here; for the others this handler does
    // nothing.
    NumKeyBoard->OnBtnClick = [this](Component* Sender) {
        if (Sender == NumKeyBoard->btn_00) KeypadClick("00");
        else if (Sender == NumKeyBoard->btn_plus) KeypadClick("+");
        else if (Sender == NumKeyBoard->btn_minus) KeypadClick("-");
    };
    btnExit = bigButton(this, "btnExit", "Выход", 530, 528, 208);
    btnExit->setModalResult(mr::Cancel);
    btnExit->setCancel(true);

    btnOpenShift->OnClick = [this](Component*) { OpenShiftClick(); };
    btnCloseShift->OnClick = [this](Component*) { CloseShiftClick(); };
    // Reports carry no money, so a zero amount is passed and checkIdCash does not look at the
    // amount field for them.
    btnXReport->OnClick = [this](Component*) { PrintDocInCash(rstcash::XReport, Currency()); };
    btnZReport->OnClick = [this](Component*) { PrintDocInCash(rstcash::ZReport, Currency()); };
    btnCashIn->OnClick = [this](Component*) {
        // The amount is read at the moment of the click and passed on in the same four-decimal raw
        // form.
        PrintDocInCash(rstcash::CashIn, Currency::fromRaw(edSumma->valueScaled4()));
    };
    btnCashOut->OnClick = [this](Component*) {
        PrintDocInCash(rstcash::CashOut, Currency::fromRaw(edSumma->valueScaled4()));
    };
    btnTerminalRefund->OnClick = [this](Component*) { TerminalRefundClick(); };
    btnTerminalTape->OnClick = [this](Component*) { TerminalTapeClick(); };
    btnTerminalResume->OnClick = [this](Component*) { TerminalResumeClick(); };
    // ShowRstKKMMenu has already called Refresh, so this reads again only when the list is still
    // empty.
    OnShow = [this](Component*) {
        if (printers_.empty()) Refresh();
    };
}

TfrmRstKKMMenu::~TfrmRstKKMMenu() = default;

// Points into printers_, so the result must not be kept across Refresh, which replaces that
// vector. It is null when nothing is selected.
const TRstCashPrinter* TfrmRstKKMMenu::Current() const {
    const int i = cmbCash->itemIndex();
    return i >= 0 && static_cast<size_t>(i) < printers_.size() ? &printers_[static_cast<size_t>(i)] : nullptr;
}

void TfrmRstKKMMenu::Refresh() {
    // Once Db is set this block is skipped, so whoever sets Db beforehand must also supply
    // ComputerName and IdUser. Values already present are not overwritten.
    if (!Db) {
        TqxSqlConnection* conn = FindConnection(MainShop ? MainShop->DatabaseName() : MainConnectionName);
        if (conn) Db = &conn->Attachment();
        if (MainShop) {
            if (ComputerName.empty()) ComputerName = MainShop->ComputerName;
            if (IdUser == 0 && MainShop->User) IdUser = MainShop->User->UserId;
        }
    }
    // The selection is kept by printer id, not by position. With printers 3 and 7 and 7 chosen, a
    // new printer 5 moves the choice from index 1 to 2. If the chosen printer is gone, the first
    // one is taken.
    const int keep = Current() ? Current()->Id : 0;
    // Without a connection the list is empty, the index becomes -1 and the window shows no open
    // shift.
    printers_ = Db ? ReadRstCashPrinters(*Db, ComputerName) : std::vector<TRstCashPrinter>();
    std::vector<std::string> names;
    int index = printers_.empty() ? -1 : 0;
    for (size_t i = 0; i < printers_.size(); ++i) {
        names.push_back(printers_[i].Name);
        if (printers_[i].Id == keep) index = static_cast<int>(i);
    }
    cmbCash->setItems(names);
    cmbCash->setItemIndex(index);
    showShift();
}

// The shift buttons follow the chosen printer: opening is offered only without an open shift,
// closing and cash only with one. With no printer at all the open button stays enabled, but
// checkIdCash stops the click.
void TfrmRstKKMMenu::showShift() {
    const TRstCashPrinter* p = Current();
    const bool open = p && p->IdShift >= 1;
    btnOpenShift->setEnabled(!open);
    btnCloseShift->setEnabled(open);
    btnCashIn->setEnabled(open);
    btnCashOut->setEnabled(open);
    if (!open) {
        lblShiftInfo->setCaption("Смена не открыта");
        return;
    }
    // The second line reads as a sum, for example "Деньги: 100.00+50.00-30.00=120.00". All four
    // numbers come from the database; nothing is added up here.
    lblShiftInfo->setCaption("Смена № " + std::to_string(p->IdShift) + " открыта " +
                             FormatDateTime("dd.mm.yyyy hh:nn", p->DateBegin) + ".\n" + "Деньги: " +
                             p->SummaBegin.toFixed(2) + "+" + p->SummaIn.toFixed(2) + "-" + p->SummaOut.toFixed(2) +
                             "=" + p->SummaEnd.toFixed(2));
}

// Every operation needs a chosen printer with a valid id; cash also needs an amount above zero. A
// failed check gives no message, so the click simply has no effect on the shift or the queue.
bool TfrmRstKKMMenu::checkIdCash(int Kind) {
    const TRstCashPrinter* p = Current();
    if (!p || p->Id < 1) return false;
    if (Kind == rstcash::CashIn || Kind == rstcash::CashOut)
        return Currency::fromRaw(edSumma->valueScaled4()) > Currency();
    return true;
}

void TfrmRstKKMMenu::OpenShiftClick() {
    // XReport is passed only to check the printer, since a shift can be opened or closed with an
    // empty amount field.
    if (checkIdCash(rstcash::XReport) && Db) {
        std::string error;
        if (!OpenRstShift(*Db, Current()->Id, IdUser, error)) ShowError(error);
    }
    // Also runs after a refusal, so that a shift opened on another workstation shows up at once.
    Refresh();
}

void TfrmRstKKMMenu::CloseShiftClick() {
    if (checkIdCash(rstcash::XReport) && Db) {
        std::string error;
        // Passes the shift id from the last Refresh, which lets CloseRstShift notice that the
        // shift has been closed elsewhere in the meantime.
        if (!CloseRstShift(*Db, Current()->Id, Current()->IdShift, IdUser, error)) ShowError(error);
    }
    Refresh();
}

// Returns true only when the job was committed. CashIn and CashOut first need an id for the
// operation; reports go straight to the queue.
bool TfrmRstKKMMenu::PrintDocInCash(int Kind, Currency Amount) {
    bool queued = false;
    if (checkIdCash(Kind) && Db) {
        // A copy, because Refresh replaces the elements that Current() points to.
        const TRstCashPrinter printer = *Current();
        try {
            int64_t idOperation = 0;
            if (Kind == rstcash::CashIn || Kind == rstcash::CashOut) {
                // The shop's generator is preferred; the local one, bound to the same database
                // name, serves only when there is no shop or it has none.
                TGenId own;
                own.DataBaseName = MainShop ? MainShop->DatabaseName() : MainConnectionName;
                TGenId& gen = MainShop && MainShop->GenId ? *MainShop->GenId : own;
                idOperation = gen.NextId("KKM_OPERATIONS");
            }
            RstPrintDocInCash(*Db, printer, Kind, Amount, IdUser, idOperation);
            queued = true;
            if (Kind == rstcash::CashIn || Kind == rstcash::CashOut) ShowMessageFor("Операция зарегистрирована", 1000);
        } catch (const std::exception& e) {
            // Nothing of the operation was written; the administrator must
            // know that no job is waiting at the printer.
            ShowError(std::string("Операция не выполнена\r\n") + e.what());
        }
        // The shift and its sums are read again after success and failure alike, since a failure
        // often means that the shown shift was out of date.
        Refresh();
    }
    // Must come after the commit in RstPrintDocInCash, because the job cannot be seen by other
    // transactions before that.
    PrintQueueCheckNow();
    if (queued) ShowMessageFor("Отчет отправлен на печать", 1000);
    return queued;
}

// Refunds a card payment in a fixed order: right, amount, confirmation, terminal. The receipt and
// the log entry follow only when the terminal reports success. Without a terminal the click does
// nothing, and without a signed-in user the refund is refused just like a missing right.
void TfrmRstKKMMenu::TerminalRefundClick() {
    TcsEquipment* devices = MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment;
    TcsPlatTerminal* terminal = devices ? devices->BankTerminal : nullptr;
    if (!terminal) return;
    const bool allowed = MainShop && MainShop->User && MainShop->User->HasRight(3, 345);
    if (!allowed) {
        ShowError("Нет прав на возврат платежа через платежный терминал");
        return;
    }
    Currency amount;
    std::string typed;
    // The question is asked only after an amount was entered; cancelling either step ends the
    // refund before the terminal is called.
    if (!AskCashSumm(amount, typed) ||
        !AskQuestion("Возврат платежа", "Вернуть на карту покупателя " + amount.toFixed(2) + "?"))
        return;
    std::string receipt;
    const int code = terminal->Refund(0, receipt, 0, amount);
    // Zero means success. Any other code is shown to the user, and nothing is printed or logged
    // for the refund.
    if (code != 0) {
        ShowError("Ошибка: " + std::to_string(code) + "\r\nВозврат суммы не прошел");
        return;
    }
    PrintBankTerminalTextByQueue(-1, 2, receipt);
    // The log receives the text as typed, whereas the terminal receives the parsed amount.
    if (MainShop && MainShop->User)
        MainShop->User->WriteDocAction(0, 0, 370, "PLATTERMINAL", "Возврат денег. Сумма: " + typed, 0);
    PrintQueueCheckNow();
}

// Serves both terminal buttons, which differ only in the terminal call and the error text. The
// receipt is queued only when the terminal returns 0.
void TfrmRstKKMMenu::terminalReport(bool Resume) {
    TcsEquipment* devices = MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment;
    TcsPlatTerminal* terminal = devices ? devices->BankTerminal : nullptr;
    if (!terminal) return;
    std::string receipt;
    const int code = Resume ? terminal->ResumeByDay(receipt) : terminal->CurrentReport(receipt);
    if (code != 0) {
        ShowError("Ошибка: " + std::to_string(code) + "\r\n" +
                  (Resume ? "Сверка итогов не прошла" : "Контрольная лента не распечатана"));
        return;
    }
    PrintBankTerminalTextByQueue(-1, 0, receipt);
    PrintQueueCheckNow();
}

void TfrmRstKKMMenu::TerminalTapeClick() { terminalReport(false); }
void TfrmRstKKMMenu::TerminalResumeClick() { terminalReport(true); }

void TfrmRstKKMMenu::KeypadClick(const std::string& Key) {
    // Focus comes first because OnEnter selects the whole text; the caret read below is then the
    // one that has to be restored.
    if (!edSumma->focused()) edSumma->setFocus();
    const std::string before = edSumma->text();
    const int caret = edSumma->caret();
    edSumma->setValueScaled4(RstKeypadAmount(Currency::fromRaw(edSumma->valueScaled4()), Key).raw());
    const int length = static_cast<int>(utf8Length(edSumma->text()));
    // When the text grows or shrinks the old position no longer fits, so the caret goes to the
    // end: "9.00" with "+" becomes "10.00", five characters instead of four. From "12.00" to
    // "13.00" the length stays and the caret returns to where it was.
    if (length != static_cast<int>(utf8Length(before)))
        edSumma->setSelection(length, 0);
    else if (edSumma->caret() != caret)
        edSumma->setSelection(caret, 0);
}

void ShowRstKKMMenu() {
    auto form = makeForm<TfrmRstKKMMenu>(nullptr);
    // Filled before showing, so that the window opens with its printers and button states in
    // place.
    form->Refresh();
    form->showModal();
}
