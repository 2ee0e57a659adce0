#pragma once

// The storage-cell windows of a goods item: the cells holding it in a
// section (TfrmKartByCell, "Распределение товара на стеллажах"), the card of
// one cell (TfrmKartByCellKart) and the dialog that asks one place
// (TfrmKartByCellDocIn, "Места хранения").
//
//   TfrmKartByCell w;
//   w.Setup(IdSection, IdLabel, KolTek);
//   w.showModal();

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/value/DateTime.h"
#include "ui/base/FormKart.h"

#include <optional>
#include <string>

class TEditNumber;
class TqxDBGrid;
namespace qx::ui {
class Button;
class Label;
class Panel;
} // namespace qx::ui

// A cell card whose opening or current quantity is not 0 stays; the
// warning that says so, or nullopt when it may go.
std::optional<std::string> KartByCellDeleteRefusal(double Kol0, double KolTek);

// Opening quantities of cells are not changed once the enterprise works
// past its start: with a date of actuality later than the program start
// date the warning that refuses the edit, else nullopt.
std::optional<std::string> KartByCellEditRefusal(TDateTime MinDate, TDateTime DateActual);

// Writes a cell card: a new one (Id 0) with KolTek = Kol0, or an existing
// one whose place changes and whose KolTek moves by the change of Kol0 in
// the same statement. The card's id.
int SaveKartByCellCard(int Id, int IdSection, int IdLabel, int IdPartSection, int IdStellage, int IdCell,
                       double OldKol0, double Kol0);

// The place dialog: part, rack and cell as whole numbers.
class TfrmKartByCellDocIn : public TFormKart {
public:
    explicit TfrmKartByCellDocIn(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmKartByCellDocIn"; }

    TEditNumber* edtPartSection = nullptr;
    TEditNumber* edtStellage = nullptr;
    TEditNumber* edtCell = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    int PartSection() const;
    int Stellage() const;
    int Cell() const;
    void SetPlace(int Part, int Stellage, int Cell);
};

// The card of one cell: the place and the opening quantity.
class TfrmKartByCellKart : public TfrmKartByCellDocIn {
public:
    explicit TfrmKartByCellKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmKartByCellKart"; }

    qx::ui::Label* lblKol = nullptr;
    TEditNumber* edtKol0 = nullptr;
};

class TfrmKartByCell : public qx::ui::Form {
public:
    explicit TfrmKartByCell(qx::ui::Component* owner = nullptr);
    ~TfrmKartByCell() override;
    std::string className() const override { return "TfrmKartByCell"; }

    // The section, the goods item and its stock in the card index; opens
    // the list.
    void Setup(int IdSection, int IdLabel, double KolTek);

    TcsQuery qKartByCell;
    qx::db::DataSource dsKartByCell;
    TqxDBGrid* grdKartByCell = nullptr;
    qx::ui::Panel* pnlButtons = nullptr;
    qx::ui::Button *btnInsert = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnRefresh = nullptr,
                   *btnExit = nullptr;

    void BtnInsertClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnRefreshClick();

    int IdSection() const { return idSection_; }
    int IdLabel() const { return idLabel_; }

private:
    // Shows the card for a new card (Id 0) or the current one.
    void editCard(bool New);
    int idSection_ = 0;
    int idLabel_ = 0;
    double kolTek_ = 0;
    // The item had no cell card when the list was opened: the first new
    // card starts with its card-index stock.
    bool firstCard_ = false;
};
