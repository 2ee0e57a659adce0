#pragma once

// The registers of the personnel orders: the list windows of the order
// tables, opened by the sections 4504 (personnel orders), 4505 (other
// orders) and 4510 (orders of past periods) and by their per-division
// entries, with every change of an order going through the order object of
// the orders service: status changes and deletion of one order or of the
// marked ones, editing in the order card, splitting, merging and the batch
// input of privileges.

#include "core/data/Module.h"

#include <functional>
#include <string>
#include <vector>

class TfrmAnyTableSprList;
class TSalaryDocument;

// The registers (null when the orders service or the definition is absent).
TfrmAnyTableSprList* ShowPersonalOrders(int IdDivision, int RightsCode);
TfrmAnyTableSprList* ShowOtherOrders(int IdDivision, int RightsCode);
TfrmAnyTableSprList* ShowPastOrders(int IdDivision, int RightsCode);
// The staff schedule and the list of staff orders (null without the staff
// service; the orders' list also while the settings keep the schedule
// without orders, which a box says).
TfrmAnyTableSprList* ShowStaffList(int IdDivision, int RightsCode);
TfrmAnyTableSprList* ShowStaffOrders(int IdDivision, int RightsCode);

// The opener of a section code of the salary windows (empty: no window yet).
TSectionOpener SalarySectionOpener(int Code);

// The batch frame of document registers: one id runs Operation with the
// document's own warning; several run it from the last to the first under a
// progress window without warnings, unmark each success and list each
// failure (the document's info, ": " and its reason) under ErrorsCaption.
void RunSalaryDocumentBatch(TfrmAnyTableSprList& List, const std::vector<int>& Ids, TSalaryDocument& Document,
                            const std::string& ProgressCaption, const std::string& ErrorsCaption,
                            const std::function<bool()>& Operation);

// The employees' privileges of an order's rows: the list of
// sl_EmployeePrivilege of those employees, modal.
void ShowOrderEmployeePrivileges(const std::vector<int>& Employees);
