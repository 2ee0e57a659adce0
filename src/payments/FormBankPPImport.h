#pragma once

// `TcsFormBankPPImport`: the dialog through which a stored script imports
// the operations of a bank statement file. The script reads the file into
// cds (beside the shown fields it defines idTypeOper and idSpr), gives
// "Загрузить файл" and "Импортировать данные" their actions and writes what
// the user confirmed; the dialog itself picks the file name and, per row,
// the object of accounting and its analytic record.
//
//   F := TcsFormBankPPImport.Create(Application);
//   F.cds.FieldDefs.Add('idTypeOper', ftInteger); ... F.cds.CreateDataSet;
//   F.ShowModal; F.Free;

#include "platform/db/DataSource.h"
#include "platform/ui/ListControls.h"
#include "ui/base/csDialogForm.h"

#include <memory>
#include <string>

namespace qx::db {
class ClientDataSet;
}

class TFormLayout;
class TShopAnyTableSprPanelCode;
class TShopCommonSprPanelCode;
class TcsButtonEdit;
class TcsDateTimeEdit;
class TcsDbNavigator;
class TcsInsertRecord;
class TcsOpenDialog;
class TcsPanelCode;
class TcsQueryComponent;
class TqxDBGrid;

class TcsFormBankPPImport : public TcsForm {
public:
    explicit TcsFormBankPPImport(qx::ui::Component* owner = nullptr);
    ~TcsFormBankPPImport() override;
    std::string className() const override { return "TcsFormBankPPImport"; }
    QX_ANCESTRY(TcsFormBankPPImport, TcsForm)

    qx::ui::Panel* pnlFile = nullptr;
    TcsButtonEdit* edtFileName = nullptr;
    TShopAnyTableSprPanelCode* pcAccount = nullptr;
    qx::ui::ComboBox* cmbKindProgram = nullptr;
    qx::ui::Button* btnLoadFile = nullptr;
    qx::ui::Panel* pnlParams = nullptr;
    TcsDateTimeEdit* edtDateBegin = nullptr;
    TcsDateTimeEdit* edtDateEnd = nullptr;
    TcsPanelCode* pcTypeOper = nullptr;
    TShopCommonSprPanelCode* pcAnalit = nullptr;
    qx::ui::Button* btnImportData = nullptr;
    TShopCommonSprPanelCode* pcCorrAnalit = nullptr;
    TcsPanelCode* pcCorrOper = nullptr;
    TcsDbNavigator* csDbNavigator = nullptr;
    TqxDBGrid* grid = nullptr;
    qx::ui::Panel* pnlBottom = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    TcsInsertRecord* csInsertRecord = nullptr;
    TcsQueryComponent* Query = nullptr;
    qx::db::DataSource DataSource;
    std::unique_ptr<qx::db::ClientDataSet> cds;
    qx::db::DataSource ds;
    TFormLayout* FormLayout = nullptr;
    TcsOpenDialog* OpenDialog = nullptr;

    void edtFileNamePropertiesButtonClick();
    // The object of accounting of the import: its corresponding objects
    // narrow the row-object picker, and import needs one chosen.
    void pcTypeOperAfterUserSetCode();
    // The button of the row column "Объект учета".
    void tvGridColumn12PropertiesButtonClick();
    // The button of the row column "Аналитика".
    void tvGridColumn13PropertiesButtonClick();
    void csDbNavigatorBtnExit();
    void BDBGridGetIconIndex(int Row, int& Index);
    void BDBGridKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);

protected:
    void doCreate() override;

private:
    // The row's analytic emptied (its object has no analytic reference).
    void clearRowAnalytic();
    // Type_Spr of the record pcCorrOper stands on (0 without one).
    int corrOperAnalyticKind();
};

// The filter of the row-object picker for a CORROPER list: the ids (each
// an integer, else std::invalid_argument) joined by OR over "Id"; empty for
// an empty list.
std::string CorrOperFilter(std::string_view CorrOper);

// Registers the dialog's class for scripts (the payments module's script classes).
void RegisterFormBankPPImportScriptClass();
