#pragma once

// What the script classes of the salary orders (personnel and staff) share
// of their document: its queries, state, warning switch, error text and
// note, reached through the class's own accessor of the current document.

#include "salary/payroll/csSalaryFunctions.h"

#include <vector>

class TSalaryDocument;

using TSalaryDocumentOf = TSalaryDocument& (*)(const Variant& Self);

// "Q_Rows", "Q_Header", "DocumentState", "DoShowWarning", "ErrorMessage",
// "Note" in this order.
std::vector<TSalaryScriptProperty> SalaryDocumentProperties(TSalaryDocumentOf Of);
