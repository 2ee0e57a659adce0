#pragma once

// `TfrmEmployeePrivilege` "Ввод льгот по сотрудникам": the tax privileges of
// many employees in one grid, a row per employee and a column per privilege
// kind, each cell the number of the employee's privilege rows of that kind.
// Everything is edited in memory; OK (or "Да" of the save question) writes
// the differences to sl_EmployeePrivilege in one transaction. A cell with
// more than one row opens `TfrmEmployeePrivilege2`, the list of those rows.
// Values are typed into the input form "POCKETPRIVILEGE" through the script
// constants. Modal.
//
//   ShowEmployeePrivilegeGrid(",12,", "");   // the employees of division 12

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <map>
#include <string>
#include <vector>

class TqxDBGrid;
class TqxInsertRecord;
class TShopNavigator;
class TDBNavigator1;
class TBDBGrid;
class TSprPopup;
class TcsStatusBar;
namespace qx::ui {
class Button;
class Memo;
class MenuItem;
class Panel;
} // namespace qx::ui

// A privilege kind shown as a column.
struct TPrivilegeKind {
    int Id = 0;
    std::string Caption;  // code, a blank and name
    bool ForRelative = false;  // PrivilegeType1 = 2
    std::string Column() const { return "L_" + std::to_string(Id); }
};

// One privilege row as a line: "Id,DateBegin,DateEnd,IdRelative,Relative_FIO"
// (Id 0 for a row not written yet, dates "dd.mm.yyyy" or empty).
using TPrivilegeEntries = std::vector<std::string>;

class TfrmEmployeePrivilege : public TFormKart {
public:
    explicit TfrmEmployeePrivilege(qx::ui::Component* owner = nullptr);
    ~TfrmEmployeePrivilege() override;
    std::string className() const override { return "TfrmEmployeePrivilege"; }

    std::string DivisionList, EmployeeList;
    int PrivilegeFormId = 0;
    std::vector<TPrivilegeKind> Kinds;
    // By "IdEmployee_IdPrivilege".
    std::map<std::string, TPrivilegeEntries> PrivilegeEntries;
    bool IsWritten = false;
    bool Changed = false;

    void FormShow();
    void CachePrivilegeColumnList();
    void ReadData();
    void DrawColumns();
    // Writes the differences in one transaction; false (nothing written)
    // with the error shown.
    bool WriteData();

    void itemEnterClick();
    void itemPacketInputClick();
    void itemDeleteByRowClick();
    void itemDeleteByColumnClick();
    void navBtnInsert();
    void navBtnDelete();
    void EditList2();
    void grdColEnter();
    void BtnOk1Click();
    void BtnCancel1Click();

    // The kind of the grid's current column, null for another column.
    const TPrivilegeKind* CurrentKind() const;
    int CurrentEmployee() const;
    std::vector<int> MarkedEmployees() const;

    qx::db::ClientDataSet qPrivilege;
    qx::db::DataSource dsPrivilege;
    TqxDBGrid* grd = nullptr;
    qx::ui::Memo* memo = nullptr;
    TShopNavigator* nav = nullptr;
    TSprPopup* ppp = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    TqxInsertRecord* InsertRecord = nullptr;
    qx::ui::Panel* pnlMarks = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
    qx::ui::MenuItem* itemEnter = nullptr;
    qx::ui::MenuItem* itemPacketInput = nullptr;
    qx::ui::MenuItem* itemDeleteByRow = nullptr;
    qx::ui::MenuItem* itemDeleteByColumn = nullptr;

private:
    void setCell(int IdEmployee, const TPrivilegeKind& Kind, int Count);
    std::string key(int IdEmployee, const TPrivilegeKind& Kind) const;
    bool closing_ = false;
};

// The rows of one employee of one kind.
class TfrmEmployeePrivilege2 : public TFormKart {
public:
    explicit TfrmEmployeePrivilege2(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmEmployeePrivilege2"; }

    TPrivilegeEntries* Entries = nullptr;
    int IdEmployee = 0;
    int PrivilegeFormId = 0;
    bool IsRelativeVisible = false;
    int RowCounter = 0;

    void FormShow();
    void ReadData();
    // The current row through the input form; false when not saved.
    bool EditSchet();
    void navBtnInsert();
    void navBtnEdit();
    void navBtnDelete();
    void BtnOkClick();

    qx::db::ClientDataSet qList;
    qx::db::DataSource dsList;
    TBDBGrid* grd = nullptr;
    TDBNavigator1* nav = nullptr;
    TSprPopup* ppp = nullptr;
    qx::ui::Button* BtnOk = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
};

// The grid for the divisions' or the employees' privileges (comma lists of
// ids; both empty: everyone), modal.
void ShowEmployeePrivilegeGrid(std::string_view DivisionList, std::string_view EmployeeList);
