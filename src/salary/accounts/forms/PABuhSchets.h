#pragma once

// `TfrmPABuhSchets` "Ввод счетов затрат в лицевой счет": the split of one
// personal-account row over bookkeeping accounts, edited as lines (account,
// analytic, percent, sum). It holds nothing of its own: the opener hands it
// the split text, the row's sum and the read-only flag and on OK takes the
// text back. Each line is edited through the input form "PABUHSCHETSFORM".
//
//   auto* w = app().createForm<TfrmPABuhSchets>("frmPABuhSchets");
//   w->SplitText = text;  w->MaxSumma = sum;
//   if (w->showModal() == mr::Ok) text = w->SplitText;
//   w->release();

#include "core/data/Currency.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <string>

class TBDBGrid;
class TDBNavigator1;
class TSprPopup;
class TcsStatusBar;
namespace qx::ui {
class Button;
} // namespace qx::ui

class TfrmPABuhSchets : public TFormKart {
public:
    explicit TfrmPABuhSchets(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmPABuhSchets"; }

    // "IdBuhSchet,IdBuhAnalit,Percent,Summa,Id,Schet,Analit;" for each line.
    std::string SplitText;
    Currency MaxSumma;
    bool IsReadOnly = false;

    qx::db::ClientDataSet qSchets;
    qx::db::DataSource dsSchets;
    TBDBGrid* grd = nullptr;
    TDBNavigator1* nav = nullptr;
    TSprPopup* ppp = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    qx::ui::Button* BtnOk = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    void FormShow();
    void ReadData();
    // The percent a new line proposes: what the lines lack of 100, 0 when
    // they have it all.
    Currency ProposedPercent();
    // Edits the current line through the input form; false when there is
    // no form or nothing changed.
    bool EditSchet();
    void navBtnInsert();
    void navBtnDelete();
    void BtnOkClick();

private:
    int idInputForm_ = -1;
};
