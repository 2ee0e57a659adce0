#pragma once

// The writes of the typical operations' editor: a header of Codop and the
// rows of Codopa that the entry generator reads. Each change is one
// transaction carrying its own action log (table "CODOP", the header's id),
// so a header and its rows are saved, copied and deleted whole or not at
// all.
//
//   TCodopHeader h; h.Name = "Поступление товаров"; h.Dt_Schet = "SKL"; ...
//   SaveCodopHeader(shop, h, true);           // h.Id from the generator
//   const int copy = CopyCodop(shop, h.Id);   // with its rows

#include "bookkeeping/csShopGenOper.h"
#include "platform/value/DateTime.h"

#include <optional>
#include <string>
#include <vector>

class TShop;
namespace qx::db {
class DataSet;
}

// The register the editor's actions are logged under.
constexpr int kTypicalOperRights = 323;

struct TCodopHeader {
    int Id = 0;
    std::string Name;
    // Codes of the objects of accounting (Type_oper.Code) of the two sides.
    std::string Dt_Schet, Kt_Schet;
    TDateTime DateBegin, DateEnd;
    int LetManualOperByDoc = 0, LetInvoice = 0, UseBuhOperBuffer = 0;
    std::string Condition;
};

// A row of a typical operation with its keys.
struct TCodopRow : TcsShopGenOper::TOperRow {
    int Id = 0;
    int IdParent = 0;
};

// The header at the current row of a query over Codop; the row likewise.
TCodopHeader CodopHeaderOf(const qx::db::DataSet& Query);
TCodopRow CodopRowOf(const qx::db::DataSet& Query);
std::optional<TCodopHeader> ReadCodopHeader(TShop& Shop, int Id);
std::vector<TCodopRow> ReadCodopRows(TShop& Shop, int IdParent);

// "Дебет: SKL Кредит: POST": how the log names a header.
std::string CodopLogText(const TCodopHeader& Header);

// A new header takes its id from the generator "Codop"; empty dates become
// 01.01.2000 and 01.01.2050. Logged with action 2 (new) or 1 and LogText.
void SaveCodopHeader(TShop& Shop, TCodopHeader& Header, bool IsNew, const std::string& LogText);
// A new row takes its id from the generator "CodOpa". Logged under the
// header's id with the text given.
void SaveCodopRow(TShop& Shop, TCodopRow& Row, bool IsNew, const std::string& LogText);
void DeleteCodopRow(TShop& Shop, const TCodopRow& Row);
// The header and every row of it, or nothing; false when it was gone.
bool DeleteCodop(TShop& Shop, int Id);
// A copy of the header (name + " (Копия)", the same condition and period,
// no objects of accounting and no flags, so the generator does not take it
// until they are set) with copies of all its rows; the new header's id.
int CopyCodop(TShop& Shop, int Id);
// A copy of one row under the same header; the new row's id.
int CopyCodopRow(TShop& Shop, const TCodopRow& Row);

// The aliases of the row sources ("MAINOPL1", "DOC", ...) that the
// formulas of a row use together, in the order the sources are listed
// (MAINOPL1, MAINOPL2, DOCOPL1, DOCOPL2, MAINWITHOPL, DOCWITHOPL, DOC,
// DOC_Z, MAINSTORNO1, MAINSTORNO2); a formula with
// "SELECT " is a query of its own and is not looked into. A formula counts
// when the generator uses it: the account, analytic and content formulas
// while their plain value is blank, the sum formula always.
std::vector<std::string> RowFormulaAliases(const TCodopRow& Row);
// The warning of a row whose formulas use more than one alias; empty when
// the row may be saved.
std::string RowAliasWarning(const TCodopRow& Row);
