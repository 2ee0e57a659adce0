#pragma once

// The staff schedule of the salary section and its orders: the service (its
// settings, the kinds of staff order, the field lists that identify a staff
// unit and that orders may change) and the staff order object the registers
// and the scripts work through. A staff order is a header in
// sl_StaffOrderList with its rows in sl_StaffOrder; the staff units are the
// rows of sl_StaffList.
//
//   auto* staffs = salary.Service<TSalaryStaffs>(TSalaryServiceKind::Staffs);
//   TSalaryStaff& order = staffs->Order();
//   order.SetIdDocument(12);
//   if (!order.ChangeStatus1()) report(order.ErrorMessage);
//
// Posting an order changes nothing of the schedule by itself: the stored
// script of the step calls the schedule operations (CreateStaffByDoc, ...)
// on the object "SalaryStaffOrder" inside the step's transaction.

#include "salary/payroll/SalaryPersonalOrders.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TSalaryStaffs;

class TSalaryStaff : public TSalaryDocument {
public:
    TSalaryStaff(TSalaryStaffs& Staffs, std::string Note = {});
    ~TSalaryStaff() override;

    std::string HeaderTableName() const override { return "sl_StaffOrderList"; }
    std::string RowsTableName() const override { return "sl_StaffOrder"; }
    // The rights code of the staff orders, also the IdReestr of every
    // action-log row the object writes.
    int IdRights() const override { return 4506; }
    int IdTypeSpr() const override;
    std::string ClassName() const override { return "TSalaryStaff"; }
    std::string GetOrderTypeName(int OrderType) override;

    void Clear() { SetIdDocument(0); }
    // Deletes the draft with its rows and the staff units it made that
    // nothing refers to.
    bool DeleteDoc() override;
    // One order per row: every row after the first goes to a copy of the
    // header numbered NDoc + "/" + its place.
    bool SplitDocument();
    // Deletes one staff unit when nothing refers to it; false with the reason.
    bool DeleteStaffUnit(int IdStaff, std::string& ErrorText);

    // What the order does to the staff schedule (they commit nothing: the
    // status change around them takes every row back on false).
    // The unit of each row found by the identifying fields or made, its
    // positions and vacancies raised by the row's; the row linked to it.
    bool CreateStaffByDoc();
    // Takes the rows' positions out of their units again; a unit this
    // order made goes when nothing refers to it.
    bool DeleteStaffByDoc();
    // Positions and vacancies of each row's unit lowered by the row's
    // positions times Koef (1 closes them, -1 gives them back); a count
    // below 0 is refused.
    bool UpdateStaffCountByDoc(int Koef, std::string_view Note = {});
    // The changeable fields of the rows into their units and the units'
    // cards (the units' values kept in the rows' "Old" columns), and back.
    bool UpdateStaffByDoc();
    bool UnUpdateStaffByDoc();

    TSalaryStaffs& Staffs() const { return staffs_; }

protected:
    void StepSettings(int From, int To, int& IdScript, bool& LogFailure) const override;
    void StepBegins() override;
    void StepEnds() override;
    std::unique_ptr<TSalaryDocument> Sibling() override;

private:
    bool updateStaff(bool Apply);
    // Lowers the unit's counts by Count (raises for a negative one).
    void subtract(int IdStaff, int Count);

    TSalaryStaffs& staffs_;
    TSalaryStaff* previous_ = nullptr;
};

class TSalaryStaffs : public TSalaryService {
public:
    explicit TSalaryStaffs(TShopSalary& Salary);
    ~TSalaryStaffs() override;

    // 0 the schedule is kept without orders, 1 orders are allowed, 2 only orders.
    int UseStaffOrders = 0;
    int soIdScriptChangeStatus0 = 0, soIdScriptChangeStatus1 = 0, soIdScriptChangeStatus1_2 = 0,
        soIdScriptChangeStatus2_1 = 0, soIdScriptDeleteDoc = 0;
    bool soDocActionWrongDelete = true, soDocActionWrongStatus0 = true, soDocActionWrongStatus1 = true,
         soDocActionWrongStatus1_2 = true, soDocActionWrongStatus2_1 = true;
    int IdTypeSprStaffOrders = 0, IdTypeSprStaff = 0;
    // Upper-case field names joined by ",": the fields that identify a
    // staff unit, those orders may change (IDDIVISION never) and those of
    // the cards that follow them (each followed by ",").
    std::string MainFieldList, ChangedFieldList, ChangedInKartFieldList;

    // The name of a kind of staff order; empty outside the list.
    std::string GetOrderTypeName(int OrderType);
    // The order a step runs on, else the service's own.
    TSalaryStaff& CurrentStaff() { return current_ ? *current_ : *own_; }
    TSalaryStaff& Order() { return *own_; }
    void SetCurrentStaff(TSalaryStaff* Staff) { current_ = Staff; }
    TSalaryStaff* CurrentStaffRef() const { return current_; }
    // The object "SalaryStaffOrder".
    Variant ScriptObject() override;

    TShopSalary& Salary() const { return salary_; }

private:
    TShopSalary& salary_;
    std::unique_ptr<TSalaryStaff> own_;
    TSalaryStaff* current_ = nullptr;
    std::vector<std::string> types_;
    bool typesRead_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// Fills the script class TSalaryStaff of the salary script library.
void RegisterStaffScriptClass();
