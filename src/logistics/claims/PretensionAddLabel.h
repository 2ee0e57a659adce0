#pragma once

// `TfrmPretensionAddLabel` ("Список ТМЦ из документа. Отметьте пробелом
// строки для переноса в претензию"): the rows of a claim's source document
// with their goods, the columns its kind of movement shows, and marks; the
// claim takes the marked rows.

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "trade/core/Moves.h"
#include "ui/base/FormKart.h"
#include "userfields/UserFieldsInfo.h"

#include <string>
#include <vector>

class TqxDBGrid;
class TqxInsertRecord;
class TFormLayout;
namespace qx::ui {
class Button;
}

// What the picker's statement depends on.
struct TPretensionAddLabelSql {
    bool UsePriceGroups = false;
    bool ShowKoltek = false;
    // The goods' user fields: "NAME=caption;width" lines, a name may be
    // "TABLE.FIELD".
    TUserFieldStrings SelectList;
    TUserFieldStrings RefLinks, DependentFields, AdditionTables;
};
std::string PretensionAddLabelSql(const TPretensionAddLabelSql& In);

// One column of the picker's grid.
struct TPretensionAddLabelColumn {
    std::string Field, Caption;
    int Width = 0;
    bool Visible = true;
    std::string FooterFormat;  // empty: no footer sum
    bool CheckBox = false;
};
// The settings of the program the columns depend on besides the kind.
struct TPretensionAddLabelSettings {
    bool UseBarCode = false;
    std::string BarCodeName;
    bool UseInvoice = false;
    bool UseLargeEd = false;
    std::string LargeKoefName;
    bool UseDocRowPrim = false;
    std::string NameCena1, NameCena2;
};
std::vector<TPretensionAddLabelColumn> PretensionAddLabelColumns(const Moves& Move,
                                                                 const TPretensionAddLabelSettings& Settings,
                                                                 const TPretensionAddLabelSql& Fields,
                                                                 const TUserFieldStrings& YesNoFields);

class TfrmPretensionAddLabel : public TFormKart {
public:
    explicit TfrmPretensionAddLabel(qx::ui::Component* owner = nullptr);
    ~TfrmPretensionAddLabel() override;
    std::string className() const override { return "TfrmPretensionAddLabel"; }

    int IdDoc = 0;
    int IdSection = 0;
    Moves Move;
    TPretensionAddLabelSql Fields;
    TUserFieldStrings YesNoFields;

    TcsQuery qLabel;
    qx::db::DataSource dsLabel;
    TqxDBGrid* grd = nullptr;
    TqxInsertRecord* qxInsertRecord1 = nullptr;
    qx::ui::Button *BtnOk = nullptr, *BtnCancel = nullptr;
    TFormLayout* Layout = nullptr;

    // Reads the goods' user fields and builds the statement and the columns.
    void BuildQuery();
    void BuildColumns();
    void OpenRows();
};
