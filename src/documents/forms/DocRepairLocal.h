#pragma once

// `TfrmDocRepairLocal` "Восстановление документа с локального диска": the
// user's rows files of the temporary folder (name, size, type, date; a click
// on a column head sorts by it, a second click turns the order), a look into
// the chosen file with its row count and sum, and "Загрузить документ" to
// take its rows into the open document.
//
//   TfrmDocRepairLocal dlg(shop, user.UserId, document.LocalTableName);
//   dlg.created();
//   if (dlg.showModal() == mr::Ok) document.RestoreLocalRows(dlg.ChosenTable(), ...);

#include "documents/DocRestoreLocal.h"
#include "platform/db/DataSource.h"
#include "platform/db/LocalTable.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>
#include <vector>

class TShop;
namespace qx::ui {
class Button;
class CheckBox;
class DataGrid;
class Label;
class ListBox;
class PopupMenu;
class MenuItem;
} // namespace qx::ui

class TfrmDocRepairLocal : public TFormKart {
public:
    // OwnTable, the open document's own rows table, is not offered.
    TfrmDocRepairLocal(TShop& Shop, int IdUser, std::string OwnTable, qx::ui::Component* owner = nullptr);
    ~TfrmDocRepairLocal() override;
    std::string className() const override { return "TfrmDocRepairLocal"; }

    // Reads the folder again and lists the files in the present order.
    void ReadFiles();
    // A click on column Column's head (0 name, 1 size, 2 type, 3 date).
    void SetSortColumn(int Column);
    // The file at Index of the list is looked into.
    void FileListSelectItem(int Index);
    // The chosen file's table ("" when none).
    std::string ChosenTable() const;
    bool WithCells() const;

    std::vector<TDocLocalFile> Files;
    int SortColumn = 0, SortDirection = 1;

    qx::ui::ListBox* FileList = nullptr;
    qx::ui::Button* btnColumns[4] = {};
    qx::ui::DataGrid* grdDefinespr = nullptr;
    qx::ui::Label *Label1 = nullptr, *lblCountRow = nullptr, *lblSum = nullptr;
    qx::ui::Button *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
    qx::ui::CheckBox* chbIsKartByCell = nullptr;
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem *itemMakeDoc = nullptr, *itemExit = nullptr;

private:
    void showList();
    TShop& shop_;
    int idUser_ = 0;
    std::string ownTable_;
    std::unique_ptr<qx::db::LocalDatabase> ownLocal_;
    qx::db::LocalDatabase* local_ = nullptr;
    std::unique_ptr<qx::db::LocalTable> tblDocLocal_;
    qx::db::DataSource datDocLocal_;
    int chosen_ = -1;
};
