#pragma once

// TfrmSelectKKMPayList: "Укажите вид оплаты" - the cashier picks the payment
// kind of a receipt. Kinds that share a hot key (letter case aside) are one
// row naming both and giving both ids; each row's hot key picks it at once.
//
//   TfrmSelectKKMPayList form;
//   form.Fill(MergePayKinds(kinds));
//   if (form.showModal() == mr::Ok) chosen = form.Chosen();   // "3, 5"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <string>
#include <vector>

namespace qx::ui {
class DataGrid;
class PopupMenu;
} // namespace qx::ui

// One payment kind as the choice shows it.
struct TKKMPayKind {
    int Id = 0;
    std::string ShortName;
    std::string MenuHotKey;
};

// One row of the choice.
struct TKKMPayChoice {
    std::string Name;
    std::string HotKey;  // upper case, trimmed
    std::string ListId;  // "3" or "3, 5"
};

// The rows of the choice: kinds with one hot key (compared without regard
// to case) join into one row, "name, name" and "id, id".
std::vector<TKKMPayChoice> MergePayKinds(const std::vector<TKKMPayKind>& Kinds);

class TfrmSelectKKMPayList : public TFormKart {
public:
    explicit TfrmSelectKKMPayList(qx::ui::Component* owner = nullptr);
    ~TfrmSelectKKMPayList() override;
    std::string className() const override { return "TfrmSelectKKMPayList"; }

    // The rows (once), the first one focused; a row with a hot key gets a
    // menu item with that shortcut.
    void Fill(const std::vector<TKKMPayChoice>& Rows);
    // LISTID of the focused row.
    std::string Chosen() const;

    qx::db::ClientDataSet Table;
    qx::db::DataSource Source;
    qx::ui::DataGrid* Grid = nullptr;
    qx::ui::PopupMenu* Menu = nullptr;
    qx::ui::Button* BtnOk = nullptr;
    qx::ui::Button* BtnCancel = nullptr;
};
