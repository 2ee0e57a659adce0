/*
 * Shows the dates that limit work with documents and writes them to the database and to the shop
 * object. doShow reads the Setting row, remembers it in read_ and fills the edits; OK sets the
 * modal result, and doClose then calls SaveDates, which can keep the window open. SaveDates locks
 * the row, compares it with read_ and with what was typed, updates both settings tables and
 * commits before it touches the dates in Shop. Shop falls back to MainShop, so a caller that wants
 * another shop must set it before the window is shown.
 */
#include "shell/SetDateActual.h"
#include "ui/base/FormLayout.h"

#include "closing/ShopSeasonClosing.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/LockedState.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "users/User.h"
#include "trade/core/Shop.h"

namespace ui = qx::ui;

namespace {

// A field that holds no date yields the fallback, so SaveDates takes today for a date edit left
// blank.
TDateTime dateOf(const Variant& v, TDateTime fallback) {
    if (const TDateTime* d = v.asDate()) return d->datePart();
    return fallback;
}

qx::db::Value dateValue(TDateTime d) { return qx::db::Value::date(d.datePart(), DatePart::Date); }

// No row, no such column and NULL all come back as the empty date, which the callers treat as not
// stored.
TDateTime rowDate(const TSelectedRows& rows, std::string_view column) {
    if (rows.Empty() || rows.IndexOf(column) < 0) return {};
    const qx::db::Value& v = rows.Field(0, column);
    if (v.isNull()) return {};
    return v.asDateTime().datePart();
}

constexpr const char* kDatesChangedElsewhere =
    "Даты изменены на другой рабочей станции. Откройте окно установки дат заново";

// Turns the empty date back into NULL, so a date that was never set is not written as a real day.
qx::db::Value storedValue(TDateTime d) { return d.isEmptyDate() ? qx::db::Value::null() : dateValue(d); }

ui::Label* label(TFormKart* form, const char* name, const char* caption, int top) {
    auto* l = form->add<ui::Label>(name);
    l->setCaption(caption);
    l->setBounds(12, top + 3, 300, 18);
    return l;
}

} // namespace

TfrmSetDateActual::TfrmSetDateActual(ui::Component* owner) : TFormKart(owner) {
    setName("frmSetDateActual");
    setCaption("Установка даты актуальности");
    setHelpContext(*this, 387);
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::FormPosition::ScreenCenter);
    setClientSize(470, 250);

    Label1 = label(this, "Label1", "Дата актуальности :", 12);
    dtpDateActual = add<TcsDateTimeEdit>("dtpDateActual");
    dtpDateActual->setBounds(330, 12, 120, 24);
    dtpDateActual->setHint("Дата ранее которой запрещены изменения документов");
    Label2 = label(this, "Label2", "Дата фильтрации :", 44);
    dtpDateFiltr = add<TcsDateTimeEdit>("dtpDateFiltr");
    dtpDateFiltr->setBounds(330, 44, 120, 24);
    dtpDateFiltr->setHint("Дата фильтрации по умолчанию в реестре документов ");
    Label3 = label(this, "Label3", "Дата начала работы  с программой:", 76);
    dtpMinDate = add<TcsDateTimeEdit>("dtpMinDate");
    dtpMinDate->setBounds(330, 76, 120, 24);
    dtpMinDate->setHint(
        "Внимание!!! При  наличии документов с более ранней датой может некорректно рассчитываться себестоимость");
    Label4 = label(this, "Label4", "Минимально возможная дата просмотра документов:", 108);
    edtMinDateDocView = add<TEditDate>("edtMinDateDocView");
    edtMinDateDocView->setBounds(330, 108, 120, 24);
    edtMinDateDocView->setHint("Минимально возможная дата просмотра документов");
    lblWarning = add<ui::Label>("lblWarning");
    // Reads the hint back from dtpMinDate, so that hint must be set first; the two texts then stay
    // the same.
    lblWarning->setCaption(dtpMinDate->hint());
    lblWarning->setWordWrap(true);
    lblWarning->setBounds(12, 140, 446, 36);

    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(272, 186, 85, 25);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(365, 186, 85, 25);
    OkButton = BtnOk1;
    SetShowHintBar(true);
    keepPlace(*this);
}

void TfrmSetDateActual::doShow() {
    TFormKart::doShow();
    if (!Shop) Shop = MainShop;
    const TDateTime today = TDateTime::today();
    TSelectedRows rows;
    if (Shop) {
        TcsViewQuery q;
        q.SetSQLConnection(&Shop->Connection());
        q.SetSQL("SELECT * FROM Setting");
        rows = OpenRows(q);
    }
    const TDateTime minDate = rowDate(rows, "MinDate");
    const TDateTime actual = rowDate(rows, "DateActual");
    const TDateTime filter = rowDate(rows, "DateFiltrDoc");
    // Cleared first, so that a second showing without a usable row does not compare against the
    // dates of the first.
    read_.reset();
    if (!rows.Empty() && rows.IndexOf("Id") >= 0)
        read_ = StoredDates{.Id = rows.Field(0, "Id"), .Actual = actual, .Filter = filter, .Min = minDate};
    // The defaults are proposals for the edits alone: read_ keeps the empty date. Since a proposal
    // then differs from what was read, take in SaveDates counts it as a change and OK stores it.
    dtpMinDate->SetTextDate(minDate.isEmptyDate() ? today : minDate);
    dtpDateActual->SetTextDate(actual.isEmptyDate() ? today - 365 : actual);
    dtpDateFiltr->SetTextDate(filter.isEmptyDate() ? today - 365 : filter);
    const TDateTime viewDate = Shop ? Shop->MinDateDocView : TDateTime();
    // A view date up to 01.01.1901 counts as not set and leaves the edit blank.
    if (viewDate > TDateTime::fromDate(1901, 1, 1)) edtMinDateDocView->SetDate(viewDate.datePart());
    else edtMinDateDocView->SetDate(Variant::null());
    if (dtpDateActual->canFocus()) setActiveControl(dtpDateActual);
}

bool TfrmSetDateActual::dialogKey(ui::KeyCode key, ui::ShiftState shift) {
    // Handles plain Enter while OK is enabled and no result is set yet; with a modifier held the
    // base class gets the key.
    if (key == ui::vk::Return && ui::shift::keys(shift) == ui::shift::None && BtnOk1->enabled() &&
        modalResult() == ui::mr::None) {
        // Leaving the date first takes what was typed into it.
        BtnOk1->setFocus();
        // When the focus did not move to the button, nothing is clicked; the key is still used up
        // and the window stays open.
        if (activeControl() == BtnOk1) BtnOk1->click();
        return true;
    }
    return TFormKart::dialogKey(key, shift);
}

void TfrmSetDateActual::doClose(ui::CloseAction& action) {
    TFormKart::doClose(action);
    // The save waits until the base class has agreed to the close. A failed save turns the action
    // to None, which leaves the window open with what was typed.
    if (modalResult() == ui::mr::Ok && action != ui::CloseAction::None && !SaveDates()) action = ui::CloseAction::None;
}

bool TfrmSetDateActual::SaveDates() {
    if (!Shop) Shop = MainShop;
    if (!Shop) return false;
    const TDateTime today = TDateTime::today();
    const TDateTime actual = dateOf(dtpDateActual->TextDate(), today);
    const TDateTime filter = dateOf(dtpDateFiltr->TextDate(), today);
    const TDateTime minDate = dateOf(dtpMinDate->TextDate(), today);
    const Variant viewValue = edtMinDateDocView->GetDate();
    const std::string viewText = viewValue.asDate() ? FormatDateTime("dd.mm.yyyy", *viewValue.asDate()) : "";

    TqxSqlConnection& conn = Shop->Connection();
    // Composed now, while Shop still has the old dates; they are overwritten at the end.
    const std::string before = "До редактирования: Дата актуальности: " + FormatDateTime("dd.mm.yyyy", Shop->DateActual) +
                               "Дата начала работы с программой: " + FormatDateTime("dd.mm.yyyy", Shop->MinDate);
    // What the settings row holds once OK is through: the dates typed here
    // where they were changed, the stored ones elsewhere.
    TDateTime storedActual = actual, storedFilter = filter, storedMin = minDate;
    try {
        conn.StartGlobalTransaction();
        try {
            // A change of a document checks the dates before it writes and
            // again, holding a slot of the closing's gate, before it
            // commits: with the whole gate held, one under way ends first,
            // and any later one reads the dates written here.
            HoldSeasonClosingGate(*Shop);
            // Without a remembered row there is nothing to compare with, and the typed dates are
            // written as they are.
            if (read_) {
                // A closing may have moved the dates since the window read
                // them: what was not changed here keeps the stored value, and
                // a date changed both here and there is not decided here.
                const TSelectedRows now = LockStateRow(conn, {.Table = "Setting",
                                                              .KeyColumn = "Id",
                                                              .Key = read_->Id,
                                                              .Columns = "DateActual, DateFiltrDoc, MinDate",
                                                              .Allows = {},
                                                              .Refusal = {},
                                                              .Busy = {}});
                // Chooses the value to write for one date. Say 01.03 was read: typed 01.03 and
                // stored 15.03 gives 15.03; typed 10.03 and stored 01.03 gives 10.03; typed 10.03
                // and stored 15.03 throws, and so does typing the very date the other side stored.
                // A date that was not set when read takes the typed one as long as it is still
                // unset.
                auto take = [&](TDateTime Typed, TDateTime Read, const char* Column) {
                    const TDateTime stored = rowDate(now, Column);
                    if (!Read.isEmptyDate() && Typed == Read) return stored;
                    if (stored != Read) throw TStateRefused(kDatesChangedElsewhere);
                    return Typed;
                };
                // All three are settled before the first UPDATE, so a refusal of the last one
                // comes before any date is written.
                storedActual = take(actual, read_->Actual, "DateActual");
                storedFilter = take(filter, read_->Filter, "DateFiltrDoc");
                storedMin = take(minDate, read_->Min, "MinDate");
            }
            TcsExecSQLQuery setting;
            setting.SetSQLConnection(&conn);
            setting.SetSQL("UPDATE Setting \n\tSET DateActual = :DateActual, DateFiltrDoc = :DateFiltrDoc, MinDate = :MinDate");
            setting.ParamByName("DateActual") = storedValue(storedActual);
            setting.ParamByName("DateFiltrDoc") = storedValue(storedFilter);
            setting.ParamByName("MinDate") = storedValue(storedMin);
            setting.ExecSQL();

            TcsExecSQLQuery common;
            common.SetSQLConnection(&conn);
            common.SetSQL("UPDATE CommonSetting \n\tSET VarValue = :MinDateDocView\n\tWHERE VarName = :VarName\n\tAND "
                          "Section = :Section");
            common.ParamByName("MinDateDocView") = qx::db::Value(viewText);
            common.ParamByName("VarName") = qx::db::Value("MINDATEDOCVIEW");
            common.ParamByName("Section") = qx::db::Value("ОСНОВНАЯ_НАСТРОЙКА");
            common.ExecSQL();

            if (Shop->User) Shop->User->WriteDocAction(387, 0, 1, "Setting", before, 0);
            conn.CommitGlobalTransaction();
        } catch (...) {
            // The failure may come from starting the transaction itself, so the rollback is made
            // only while one is open. The rethrow passes the error to the handlers below, which
            // show it.
            if (conn.IsGlobalTransaction) conn.RollbackGlobalTransaction();
            throw;
        }
    } catch (const TStateRefused& e) {
        // A refusal has its own text for the user and gets a plain message; other errors go
        // through ReportError.
        ShowError(e.what());
        return false;
    } catch (const std::exception& e) {
        ReportError("TfrmSetDateActual", "SaveDates", e.what(), true);
        return false;
    }

    // A date still unset in the database leaves the business object's own.
    if (!storedMin.isEmptyDate()) Shop->MinDate = storedMin;
    if (!storedActual.isEmptyDate()) Shop->SetDateActual(storedActual);
    if (!storedFilter.isEmptyDate()) Shop->DateFiltrDoc = storedFilter;
    // Unlike the three dates above, a blank edit clears this one.
    Shop->MinDateDocView = viewValue.asDate() ? viewValue.asDate()->datePart() : TDateTime();
    return true;
}

void ShowSetDateActual() {
    ui::Watch<TfrmSetDateActual> form(ui::app().createForm<TfrmSetDateActual>("frmSetDateActual"));
    try {
        // Returns after the window has closed, with any saving already done in doClose, so the
        // modal result is not needed here.
        form->showModal();
    } catch (...) {
        // The watch is asked again, since the form may have been destroyed while it was running.
        if (TfrmSetDateActual* f = form.get()) f->free();
        throw;
    }
    if (TfrmSetDateActual* f = form.get()) f->free();
}
