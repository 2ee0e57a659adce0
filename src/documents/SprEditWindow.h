#pragma once

// `TfrmSprEditForm`: one small table in an editable grid with a navigator,
// for browsing, editing or choosing the rows of a simple reference (the
// discount list in choose mode, the kinds of racks ...). The caller fills
// the query and the columns and shows it modally; the window gives new rows
// their id, sets the navigator's buttons by the reference's rights, asks
// the reference links before a deletion and closes on a chosen row in
// choose mode.
//
//   TfrmSprEditForm w;
//   w.created();
//   w.TableName = "StellageKind";
//   w.qSpr.SetSqlText("select * from StellageKind");  w.qSpr.open();
//   w.IdRights = 412;                    // 0: read-only
//   if (w.showModal() == mr::Ok) ...w.CurrentId()...

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <functional>
#include <string>

class TqxDBGrid;
class TShopNavigator;
class TcsStatusBar;

class TfrmSprEditForm : public qx::ui::Form {
public:
    explicit TfrmSprEditForm(qx::ui::Component* owner = nullptr);
    ~TfrmSprEditForm() override;
    std::string className() const override { return "TfrmSprEditForm"; }

    // The edited table: the name of its id generator and of the table the
    // links are asked about before a deletion.
    std::string TableName;
    bool GenerateId = false;
    // Rights id of the reference. Without one the window only shows the
    // rows: no insert, edit or delete. Back to 0 when the window closes.
    int IdRights = 0;
    // Enter or a double click on a saved row (Id above 0) closes with OK.
    bool ChooseMode = false;
    std::function<void()> OnAfterInsert;
    // A reference's own deletion of the current row (its checks, question
    // and statements), in place of the links check and the dataset's delete;
    // the delete right is asked before it.
    std::function<void()> OnDelete;
    // The rights the buttons follow (the logged-in user's by default).
    std::function<bool(int IdRights, int Code)> HasRight;

    TcsQuery qSpr;
    qx::db::DataSource datSpr;
    TShopNavigator* dbNavigator11 = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    qx::ui::PopupMenu* ppp = nullptr;
    TqxDBGrid* grd = nullptr;

    void FormCreate();
    void FormShow();
    void FormClose();
    void qSprAfterInsert();
    void qSprAfterEdit();
    void qSprAfterPost();
    void dbNavigator11BtnEdit();
    void dbNavigator11BtnDelete();
    void DBNavigator11BtnExit() { close(); }
    void grdKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    void grdDblClick();
    // The Id of the current row; 0 for none, an empty list or a new row.
    int CurrentId() const;
};
