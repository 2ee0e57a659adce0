// The register's filter: its values at opening (the user's kept file or the
// enterprise's filter date), the dialog, the removal, the words of the
// caption and the keeping of the values at closing.

#include "payments/BankPPFiltr.h"
#include "payments/BankPPReestr.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"
#include "documents/ReestrNavigator.h"
#include "documents/ReestrSettings.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <filesystem>

namespace {

bool rememberFilter(TShop* Shop) { return Shop && Shop->Service<TReestrSettings>().RememberFiltrOnReestr; }

// LoadFilter and SaveFilter both take the name from here, so what one writes the other finds.
std::string filterFile(const TShop* Shop) {
    return BankPPFilterFile(Shop && Shop->User ? Shop->User->ProfilePath : std::string());
}

} // namespace

// Starts from empty values, so nothing of an earlier filter survives when the file is not to be
// used. FilterOn is set even if no condition results: SetFilterSql then leaves out WHERE by
// itself.
void TfrmBankPPReestr::LoadFilter() {
    Filter = TBankPPFilter();
    if (rememberFilter(Shop)) LoadBankPPFilter(filterFile(Shop), Filter);
    // Never earlier than the enterprise's filter date (when it has one).
    const TDateTime least = Shop ? Shop->DateFiltrDoc.datePart() : TDateTime();
    // A missing start date is filled in and an earlier one raised: with a least date of 01.03, a
    // kept 15.01 becomes 01.03, while a kept 10.04 stays.
    if (!least.isEmptyDate() && (!Filter.DateDoc1 || *Filter.DateDoc1 < least)) Filter.DateDoc1 = least;
    FilterOn = true;
}

// Only rewrites the text and the parameters; navBtnFilter and navBtnFilterOff close qPlatBank
// before it and open it after. The values go in after the text that names their parameters. The
// Filter-off button shows only while there is a condition to take off.
void TfrmBankPPReestr::SetFilterSql() {
    const TSqlCondition c = FilterOn ? BankPPFilterCondition(Filter) : TSqlCondition{};
    qPlatBank.SetSqlText("SELECT * FROM PlatBank\n" + (c.Empty() ? std::string() : "WHERE " + c.Text) +
                         "\nORDER BY DateDoc, Id");
    c.ApplyTo(qPlatBank.params());
    const TButtonSet1 shown = nav->VisibleButtons();
    nav->SetVisibleButtons(c.Empty() ? (shown & ~NavBit(nbFilterOff1)) : (shown | NavBit(nbFilterOff1)));
}

void TfrmBankPPReestr::SetCaptionByFilter() {
    const std::string words = GetRussianFilterText();
    setCaption(words.empty() ? baseCaption_ : baseCaption_ + " Фильтр: " + words);
}

std::string TfrmBankPPReestr::GetRussianFilterText() const {
    if (!FilterOn || !Shop) return {};
    const std::string db = Shop->DatabaseName();
    return BankPPFilterWords(Filter, [&](const char* Table, const IdList& Ids) {
        return GetNameFromCommaString(Ids.Joined(), db, Table, "Id", "Name", " ИЛИ ");
    });
}

void TfrmBankPPReestr::navBtnFilter() {
    if (!Shop) return;
    if (!frmFiltr) frmFiltr = make<TfrmBankPPFiltr>("frmBankPPFiltr");
    // The payees offered: the correspondents of the bank objects.
    IdList payees;
    const TSqlCondition banks = SQLWhereFromCommaString(IdList::Parse(Shop->IDOPERS).Joined(), "Id");
    // With no bank objects the query would end in a bare WHERE, so it is skipped and no payees are
    // offered.
    if (!banks.Empty()) {
        TcsQuery q;
        q.SetDatabaseName(Shop->DatabaseName());
        q.SetSqlText("SELECT CorrOper FROM Type_oper WHERE " + banks.Text);
        banks.ApplyTo(q.params());
        q.open();
        for (; !q.eof(); q.next()) payees.Add(IdList::Parse(q.fieldByName("CORROPER").asString()));
        q.close();
    }
    // With the filter off the dialog opens blank, though Filter still holds the last values.
    frmFiltr->Prepare(FilterOn ? Filter : TBankPPFilter(), Shop->IDOPERS, payees.Joined());
    if (frmFiltr->showModal() == qx::ui::mr::Ok) {
        Filter = frmFiltr->Values();
        FilterOn = true;
        qPlatBank.close();
        SetFilterSql();
        qPlatBank.open();
        SetCaptionByFilter();
    }
    setActiveControl(grd);
}

// Filter keeps its values; only the flag drops, which is enough for an empty condition and for
// SaveFilter to write nothing.
void TfrmBankPPReestr::navBtnFilterOff() {
    qPlatBank.close();
    FilterOn = false;
    SetFilterSql();
    qPlatBank.open();
    setCaption(baseCaption_);
}

void TfrmBankPPReestr::SaveFilter() {
    if (!rememberFilter(Shop)) return;
    try {
        const std::string file = filterFile(Shop);
        // The error code keeps remove from throwing; the check below decides whether the old file
        // is really gone before a new one is written.
        std::error_code ec;
        std::filesystem::remove(file, ec);
        if (std::filesystem::exists(file)) ShowInfo("Ошибка при удалении файла '" + file + "'");
        // After Filter-off the next opening starts from the filter date again.
        else if (FilterOn) SaveBankPPFilter(file, Filter);
    } catch (const std::exception& e) {
        LogSwallowedError("the save of the payment orders' filter: " + std::string(e.what()));
    }
}
