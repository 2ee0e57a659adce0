#pragma once

// The employees of the salary section in the list window of user-defined
// tables: the list of employees as persons (section 4206), the card index of
// their employee cards (4204, per division as well) and the vacation
// schedule (4509, per division as well), each with the salary commands in
// its popup; the cards of a person and of an employee card, the person's
// privileges, military and education records, and the deletion of a person
// with the relatives and privileges that belong to it.

#include <string>

class TfrmAnyTableSprList;

// The windows (null when the table's definition is missing).
TfrmAnyTableSprList* ShowEmployeeList();
TfrmAnyTableSprList* ShowEmployeeKarts(int IdDivision, int SectionCode);
TfrmAnyTableSprList* ShowHolidaySchedule(int IdDivision, int SectionCode);

// The list of a salary table for a division's entry (0: all): the filter of
// the division and Caption followed by its name (Caption alone for all),
// the division handed to the card scripts as the parameter IdDivision. Null
// when the table's definition is missing.
TfrmAnyTableSprList* NewSalaryDivisionList(const char* Table, int IdDivision, int SectionCode,
                                           const std::string& Caption);
// Initialises and shows a list made so (null when it did not come up).
TfrmAnyTableSprList* ShowSalaryList(TfrmAnyTableSprList* List);

// The card of a person (sl_EmployeeList), for editing.
void ShowEmployeeInfo(int IdEmployee);
// The card of an employee card: read-only when the card index is kept only
// through personnel orders or the user lacks the edit right of 4204.
void ShowEmployeeKart(int IdEmployeeKart);
bool EmployeeKartReadOnly();
// The person's privileges, modal; with a card, refused when its status
// allows none.
void ShowEmployeePrivilegeList(int IdEmployee, int IdEmployeeKart);
// The person's one record of military registration (vu_EmployeeMilitary)
// or of education and languages (sl_EmployeeList2), a new one when none.
void ShowEmployeeMilitary(int IdEmployee);
void ShowEmployeeEducation(int IdEmployee);

// Deletes a person who has nothing but relatives and privileges, those with
// it, in one transaction, after the question; true also when the user
// answers "Нет". The record lock is released only when this call took it.
bool DeleteEmployee(int IdEmployee, bool ShowErrors, std::string& ErrMsg);
