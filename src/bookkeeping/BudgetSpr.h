#pragma once

// Budgeting: the budget reference tables (periods, articles and their
// groups and chapters, divisions, owners) and the budget rows of documents
// (BUD_OPER), user-defined tables of the setting group "Бюджетирование".
// The installer writes their definitions, lets the business object create
// the tables and columns, and adds the indexes and the trigger that keeps a
// document's budget rows on its date. Every part is made only when missing,
// so the installer may run again at any time.

#include <string>
#include <vector>

class TShop;

// Writes the definitions and creates what is missing; the texts of the
// parts that failed (empty: all done).
std::vector<std::string> CreateBudgetSpr(TShop& Shop);

// The budget tables' installer as the reference designer's command
// "Формирование записей для бюджетирования".
void InstallBudgetReferenceSet();

// The rows of a document and their default period: the latest budget
// period with status 1.
inline constexpr const char* kBudgetRowsSql = "select * from BUD_OPER where IDMAIN = :IdDoc order by id";
inline constexpr const char* kBudgetDefaultPeriodSql =
    "select id from Bud_Budget where Status = 1 order by YearBud desc, MonthBud desc";
