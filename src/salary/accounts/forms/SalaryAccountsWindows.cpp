/*
 * Puts concrete forms behind the abstract screen interface of the salary code and registers one
 * object that implements it. Calls come in through the installed screen: some methods build a
 * dialog, fill it, show it modally and copy the answers out before letting the form go, while
 * others pass their arguments on to a window function. Methods that work on a user-defined table
 * first turn its name into an id and give up when that id is not positive. The two choices from a
 * list share one helper, which appends the picked ids to the caller's vector.
 */
#include "salary/accounts/forms/SalaryAccountsWindows.h"

#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "references/AnyTableList.h"
#include "references/AnyTableRecords.h"
#include "salary/accounts/forms/EmployeePrivilege.h"
#include "salary/accounts/forms/IODocument.h"
#include "salary/accounts/forms/IODocumentList.h"
#include "salary/accounts/forms/PABuhSchets.h"
#include "salary/accounts/forms/PersonalAccount.h"
#include "salary/accounts/forms/PersonalAccountKart.h"
#include "salary/accounts/forms/PersonalAccountList.h"
#include "salary/accounts/forms/SalaryEmployeeKartPanelCode.h"
#include "salary/accounts/forms/TaxData.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/payroll/ShopSalary.h"
#include "ui/base/Prompts.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/csPanelCode.h"
#include "ui/base/qxInsertRecord.h"

#include <cstdlib>
#include <memory>
#include <string>

using namespace qx::ui;

namespace {

// A user-defined table's list as a modal choice under a condition: true on
// OK with the marked ids (the chosen row's when none is marked and
// TakeChosen).
bool pickFromList(int IdTypeSpr, const std::string& Condition, const std::string& Caption, bool TakeChosen,
                  std::vector<int>& Ids) {
    // The table id, condition, caption and pick mode are all in place before InitList, so the list
    // is prepared with them from the start.
    auto* list = app().createForm<TfrmAnyTableSprList>("");
    list->Model.IdTypeSpr = IdTypeSpr;
    list->Model.SystemFilterText = Condition;
    list->Model.CaptionOverride = Caption;
    list->PickMode = true;
    list->InitList();
    bool ok = false;
    // A list that is not ready after InitList is not shown, and the caller gets the same false as
    // after a cancel.
    if (list->Ready() && list->showModal() == mr::Ok) {
        ok = true;
        // Marks are texts. atoi gives 0 for one that does not begin with a number, so such marks
        // drop out together with zero and negative ids.
        for (const std::string& m : list->InsertRecord->Marks())
            if (const int k = std::atoi(m.c_str()); k > 0) Ids.push_back(k);
        // Ids should come in empty: marks are appended to it, and the chosen row is taken only
        // while the whole vector is still empty.
        if (TakeChosen && Ids.empty() && list->ChosenId > 0) Ids.push_back(list->ChosenId);
    }
    // Marks and ChosenId belong to the list, so it is freed only after both have been read.
    list->free();
    return ok;
}

class AccountsWindows : public TSalaryAccountsScreen {
public:
    bool Has(TSalaryAccountsWindow Window) const override {
        // A window not named here gives false. WTNormContentsByDay is one, so ShowOffWorkDays
        // leaves out its command by days while this object is the installed screen.
        return Window == TSalaryAccountsWindow::OffWorkDays || Window == TSalaryAccountsWindow::PABuhSchets ||
               Window == TSalaryAccountsWindow::PersonalAccountList || Window == TSalaryAccountsWindow::TaxData ||
               Window == TSalaryAccountsWindow::PersonalAccount || Window == TSalaryAccountsWindow::IODocumentList ||
               Window == TSalaryAccountsWindow::IODocument || Window == TSalaryAccountsWindow::PacketIO ||
               Window == TSalaryAccountsWindow::ConstIOList;
    }

    // The entry card as a dialog: the kind and its values, without an
    // employee and a sheet column of its own.
    bool DescribePacketEntry(TSalaryPacketEntry& Entry) override {
        auto* k = app().createForm<TfrmPersonalAccountKart>("frmPersonalAccountKart");
        k->EntryDataSet = nullptr;
        // The show handler is dropped and FormShow is called by hand below, so no handler can run
        // at showModal and undo the kind selected in between.
        k->OnShow = nullptr;
        k->pnlSheetColumn->setVisible(false);
        k->pnlTNum->setVisible(false);
        k->FormShow();
        k->cmbType_IO->setVisible(true);
        k->cmbType_IO->setItemIndex(0);
        // Called directly, so the rest of the card follows the kind at index 0 without relying on
        // setItemIndex to raise the change event.
        k->cmbType_IOChange();
        k->setActiveControl(k->cmbType_IO);
        const bool ok = k->showModal() == mr::Ok;
        // Entry is written on OK only; after a cancel it keeps what the caller had in it.
        if (ok) {
            Entry.IdInOut = k->pnlIO->IdValue();
            Entry.Summa = k->edtSumma->Exact();
            Entry.Percent = k->edtPercent->Exact();
            Entry.SheetTime = k->edtSheetTime->Exact();
            // The combo counts from 0 and the entry from 1, with 0 for nothing chosen: index -1
            // gives 0, index 0 gives 1, index 2 gives 3.
            Entry.SheetTypeTime = k->cmbTypeOfSheet->itemIndex() < 0 ? 0 : k->cmbTypeOfSheet->itemIndex() + 1;
            Entry.IdSheetColumn = k->pnlSheetColumn->IdValue();
        }
        k->release();
        return ok;
    }

    // The kinds in their list: Space marks, a double click takes the current one.
    bool ChooseInOutKinds(const std::string& Caption, std::vector<int>& Ids) override {
        const int id = AnyTableIdByName("sl_InOutList");
        TAnyTableDefinition definition;
        if (id <= 0 || !ReadAnyTableDefinition(id, definition)) {
            ShowWarning("Не найдено определения справочника <sl_InOutList>");
            return false;
        }
        // The condition needs the name the table has in the list's statement. The alias is used
        // when there is one, else the table name, which gives "sl_InOutList.Status >= 0" and keeps
        // out rows with a negative status.
        return pickFromList(id,
                            (definition.AliasName.empty() ? std::string("sl_InOutList") : definition.AliasName) +
                                ".Status >= 0",
                            Caption, true, Ids);
    }

    // The card's standing accruals, a new one made for the card.
    void ShowConstIOList(int IdEmployeeKart, const std::string& Caption) override {
        const int id = AnyTableIdByName("sl_ConstInOutList");
        TAnyTableDefinition definition;
        // Unlike ChooseInOutKinds, a missing definition ends the call without a warning.
        if (id <= 0 || !ReadAnyTableDefinition(id, definition)) return;
        TfrmAnyTableSprList* list = NewAnyTableSprList(id);
        // The card is given twice: as a parameter for new records and as the filter for the rows
        // shown. For card 17 and an empty alias the filter is "SLCIO.IdEmployeeKart = 17".
        list->Model.Params = {"IdEmployeeKart=" + std::to_string(IdEmployeeKart)};
        list->Model.SystemFilterText = (definition.AliasName.empty() ? std::string("SLCIO") : definition.AliasName) +
                                       ".IdEmployeeKart = " + std::to_string(IdEmployeeKart);
        list->Model.CaptionOverride = Caption;
        list->InitList();
        if (list->Ready()) {
            if (list->itemEnter) {
                list->itemEnter->setVisible(true);
                list->itemEnter->setEnabled(true);
            }
            list->showModal();
        }
        list->free();
    }

    void ShowTaxData(int IdEmployeeKart, int TaxType, int IdSeason, bool PrevWork) override {
        ShowTaxDataWindow(IdEmployeeKart, TaxType, IdSeason, PrevWork);
    }

    // The split of a row over bookkeeping accounts, modal.
    bool EditPABuhSchets(std::string& AccountsText, bool ReadOnly, Currency MaxSumma) override {
        auto* w = app().createForm<TfrmPABuhSchets>("frmPABuhSchets");
        w->SplitText = AccountsText;
        w->IsReadOnly = ReadOnly;
        w->MaxSumma = MaxSumma;
        const bool ok = w->showModal() == mr::Ok;
        // AccountsText is both input and result, and it changes only on OK.
        if (ok) AccountsText = w->SplitText;
        w->release();
        return ok;
    }

    void ShowInputForm(const std::string& TableName, int IdTypeSpr) override {
        EditAnyTableRecord(TableName, IdTypeSpr, 0, 0, false);
    }

    // The days off and holidays in the list of their user-defined table,
    // under the rights of their section, without closing records; its
    // command to the schedules by days once that window is there.
    void ShowOffWorkDays(std::function<void()> EditByDays) override {
        const int id = AnyTableIdByName("sl_OffWorkDays");
        if (id <= 0) return;
        TfrmAnyTableSprList* list = NewAnyTableSprList(id, 4507);
        list->Model.HideStatus = true;
        // An empty EditByDays is refused here because calling an empty std::function throws. The
        // commands are added before InitList.
        if (SalaryAccountsScreen().Has(TSalaryAccountsWindow::WTNormContentsByDay) && EditByDays) {
            std::vector<TAnyTableListCommand>& commands = list->Extension.Commands;
            commands.push_back({.Caption = "-", .Position = 1});
            commands.push_back({.Name = "itemEditWTNormByDays",
                                .Caption = "Редактирование развернутых графиков по дням",
                                .ShortCut = "Ctrl+Ins",
                                .Position = 4,
                                .Run = [EditByDays](TfrmAnyTableSprList&) { EditByDays(); }});
        }
        list->InitList();
        if (!list->Ready()) {
            list->free();
            return;
        }
        // show returns at once, so the list is not freed here as the modal ones are; the global
        // pointer keeps hold of it.
        AnyTableSprListWindow = list;
        list->show();
    }

    bool ShowIODocument(TIODocumentMode Mode, int IdSeason, int IdDocument, int IdInOutGroup, int SectionCode,
                        bool ReadOnly, const std::string& ArcPrefix, int& NewId) override {
        return ShowIODocumentWindow(Mode, IdSeason, IdDocument, IdInOutGroup, SectionCode, ReadOnly, ArcPrefix, NewId);
    }

    void ShowIODocumentList(int IdSeason, int IdInOutGroup, int SectionCode) override {
        ShowIODocumentListWindow(IdSeason, IdInOutGroup, SectionCode);
    }

    void ShowPersonalAccountList(int IdSeason, int SectionCode, bool ChangeInPlace) override {
        ShowPersonalAccountListWindow(IdSeason, SectionCode, ChangeInPlace);
    }

    void ShowPersonalAccount(int IdEmpKartBySeason, bool ReadOnly, const std::string& ArcPrefix,
                             bool ChangeInPlace) override {
        ShowPersonalAccountWindow(IdEmpKartBySeason, ReadOnly, ArcPrefix, ChangeInPlace);
    }

    // The cards of their list, marked with Space and taken with Enter.
    bool ChooseKarts(const std::string& Caption, const std::function<std::string(const std::string&)>& Filter,
                     std::vector<int>& Marked) override {
        const int id = AnyTableIdByName("sl_EmployeeKart");
        if (id <= 0) return false;
        TAnyTableDefinition definition;
        if (!ReadAnyTableDefinition(id, definition)) return false;
        // Filter receives the table's alias, so the caller can prefix its own fields with it; the
        // alias is passed as defined, even if empty. The false means that OK without marks returns
        // true and adds no id, so the caller has to expect an empty choice.
        return pickFromList(id, Filter(definition.AliasName), Caption, false, Marked);
    }

    bool AskPeriod(const std::string& Caption, TDateTime& DateBegin, TDateTime& DateEnd) override {
        return GetPeriodDialog(Caption, DateBegin, DateEnd);
    }
};

} // namespace

// Hands the screen object over to the hook, which owns it from then on, and sets the privilege
// input function. Until this has run, neither leads to the forms here.
void InstallSalaryAccountsWindows() {
    SetSalaryAccountsScreen(std::make_unique<AccountsWindows>());
    SalaryPrivilegeInput() = ShowEmployeePrivilegeGrid;
}
