#pragma once

// `TSalaryEmployeeKartPanelCode` "Справочник сотрудников": the code panel of
// one employee card (sl_EmployeeKart), typed by its personnel number or
// picked from the list, showing the employee's name. Every record it reads
// carries the card's fields and the name as EMPLOYEE_FIO; closed cards are
// found and listed too. Sorted by the name, the list starts from the
// employees, so one without a card is listed with empty card fields.
//
//   auto* p = form->add<TSalaryEmployeeKartPanelCode>("pnlTNum");
//   p->SetCodeText("17");                 // the card of personnel number 17
//   int schedule = p->GetSelectedRecord()->fieldByName("IdWTNorm").asInteger();

#include "ui/grids/csPanelCode.h"

#include <string>

class TSalaryEmployeeKartPanelCode : public TcsPanelCode {
public:
    explicit TSalaryEmployeeKartPanelCode(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TSalaryEmployeeKartPanelCode"; }

    // The list statement: the sort field (given, the list's, or the name),
    // the typed text searched in it when it is a text column of the list
    // (else in the name), bound as a pattern whose "*" stands for any run
    // of characters.
    void InitQuery(const std::string& SortField, const std::string& SearchText) override;

    // What both look-ups start with.
    static const char* const BaseSql;
};
