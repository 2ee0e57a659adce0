#pragma once

// TfrmEquipment ("Периферийное оборудование"): the EQUIPMENT rows of every
// workstation, one page per device, the device tests and the copy of a row.
// The reading and writing of a row and the lines NAME=value of its memos
// are plain functions below, so that they are tested without a screen.
//
//   ShowSettingsForm(*ProgramEquipment);   // modal; re-reads the devices after a save

#include "ui/base/FormKart.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TcsEquipment;
class TcsScale;
class TqxCombobox;
class TToolButtonsPopup;
class TcsStatusBar;

namespace qx::ui {
class Button;
class CheckBox;
class ComboBox;
class Control;
class Edit;
class Label;
class ListBox;
class Memo;
class PageControl;
class Panel;
class TabSheet;
class ToolBar;
class ToolButton;
} // namespace qx::ui

// The lines NAME=value of a memo column, in their order; names compare with
// letter case ignored.
class TEquipmentParams {
public:
    TEquipmentParams() = default;
    explicit TEquipmentParams(std::string_view Text);
    std::string Value(std::string_view Name) const;
    bool Has(std::string_view Name) const;
    void Set(std::string_view Name, std::string Value);
    const std::vector<std::pair<std::string, std::string>>& Lines() const { return lines_; }
    std::string Text() const;

private:
    std::vector<std::pair<std::string, std::string>> lines_;
};

// Missing or blank values get what a new workstation starts with: the port
// settings of the plain keys (Prefix "") or of a group (Prefix "SCALE_" and
// the like, with its ..._PRESENT "FALSE" and ..._IDTERMINALMODEL "-1").
void FillEquipmentDefaults(TEquipmentParams& Params, std::string_view Prefix);

// One row of table EQUIPMENT.
struct TEquipmentRow {
    std::string ComputerName;
    int IsScaner = 0, IdScanerModel = 0, IdScaner2Model = 0;
    int IsTerminal = 0, IdTerminalModel = 0;
    int IsCash = 0, IdCashModel = 0;
    int IsDisplay = 0, IdDisplayModel = 0;
    std::string ScanerParams, TerminalParams, CashParams, DisplayParams;
    friend bool operator==(const TEquipmentRow&, const TEquipmentRow&) = default;
};

// The computer names of the table in their order.
std::vector<std::string> EquipmentComputerNames(std::string_view DatabaseName);
// The row of a computer (its name compared exactly); false when there is none.
bool ReadEquipmentRow(std::string_view DatabaseName, const std::string& ComputerName, TEquipmentRow& Row);
// Writes a row in one statement: a new one when OldName is empty, else the
// row of OldName (renamed when the name changed). The key refuses a name
// another row has; database errors raise.
void WriteEquipmentRow(std::string_view DatabaseName, const TEquipmentRow& Row, const std::string& OldName);
void DeleteEquipmentRow(std::string_view DatabaseName, const std::string& ComputerName);

// The scanner beep modes and the model lists by stored index.
const std::vector<std::string>& EquipmentCashModels();
const std::vector<std::string>& EquipmentDisplayModels();
const std::vector<std::string>& EquipmentTerminalModels();
const std::vector<std::string>& EquipmentPlatTerminalModels();
const std::vector<std::string>& EquipmentScaleModels();
const std::vector<std::string>& EquipmentBeepModes();

class TfrmEquipment : public TFormKart {
public:
    // Equipment: the running workstation's devices the tests use and that
    // are read again after a save (none: the buttons do nothing).
    explicit TfrmEquipment(qx::ui::Component* owner = nullptr, TcsEquipment* Equipment = nullptr);
    std::string className() const override { return "TfrmEquipment"; }

    enum class EditMode { Browse, Edit, Insert };

    // The six port lists of a device panel.
    struct TPortLists {
        qx::ui::ComboBox *Port = nullptr, *BaudRate = nullptr, *DataBits = nullptr, *StopBits = nullptr,
                         *Parity = nullptr, *FlowControl = nullptr;
        qx::ui::Panel* Box = nullptr;
    };

    TcsEquipment* const Equipment;
    std::string DatabaseName;
    // The workstation the form opens on.
    std::string CurrentComputerName;
    bool SettingsSaved = false;

    qx::ui::ToolBar* TDBNavigator1 = nullptr;
    qx::ui::ToolButton *nbInsert = nullptr, *nbEdit = nullptr, *nbCopy = nullptr, *nbDelete = nullptr,
                       *nbExit = nullptr;
    TToolButtonsPopup* ppp = nullptr;
    TcsStatusBar* StatusBar1 = nullptr;
    qx::ui::ListBox* lstComputers = nullptr;
    qx::ui::Edit* edtComputerName = nullptr;
    qx::ui::PageControl* pcEquipment = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    // "Касса"
    qx::ui::TabSheet* tsCash = nullptr;
    qx::ui::Panel* pnlCash = nullptr;
    qx::ui::CheckBox* cbCash = nullptr;
    TqxCombobox* cmbCashModel = nullptr;
    qx::ui::Edit* edtCasherPassword = nullptr;
    qx::ui::CheckBox *cbCashTestMode = nullptr, *cbSeveralCash = nullptr;
    qx::ui::Edit* edtCashTimeOut = nullptr;
    qx::ui::Label* lblCashTimeOut = nullptr;
    qx::ui::Button* btnCashTest = nullptr;
    TPortLists plCash;
    // "Сканер штрихкодов", "Сканер 2"
    qx::ui::Panel *pnlScaner = nullptr, *pnlScaner2 = nullptr;
    qx::ui::CheckBox *cbScaner = nullptr, *cbScaner2 = nullptr;
    qx::ui::Edit *edtTermChar = nullptr, *edtTermChar2 = nullptr;
    qx::ui::ComboBox *cmbBeepMode = nullptr, *cmbBeepMode2 = nullptr;
    qx::ui::Button *btnScanerTest = nullptr, *btnScaner_2Test = nullptr;
    TPortLists plScaner, plScaner2;
    // "Терминал 1", "Терминал 2"
    qx::ui::Panel *pnlTerminal1 = nullptr, *pnlTerminal2 = nullptr;
    qx::ui::CheckBox *cbTerminal1 = nullptr, *cbTerminal2 = nullptr;
    qx::ui::ComboBox *cmbTerminalModel = nullptr, *cmbTerminalModel2 = nullptr;
    qx::ui::Panel *pnlTerminalForms1 = nullptr, *pnlTerminalForms2 = nullptr;
    qx::ui::Edit *edtReadForm1 = nullptr, *edtWriteForm1 = nullptr, *edtReadForm2 = nullptr, *edtWriteForm2 = nullptr;
    qx::ui::Button *btnTerminal1Test = nullptr, *btnTerminal2Test = nullptr;
    TPortLists plTerminal1, plTerminal2;
    // "Считыватель SmartCard"
    qx::ui::Panel* pnlSmartCard = nullptr;
    qx::ui::CheckBox* cbSmartCard = nullptr;
    qx::ui::Edit* edtSmartCardNumber = nullptr;
    // "Платежный терминал"
    qx::ui::TabSheet* tsPlatTerminal = nullptr;
    qx::ui::Panel* pnlPlatTerminal = nullptr;
    qx::ui::CheckBox* cbPlatTerminal = nullptr;
    qx::ui::ComboBox* cmbPlatTerminalModel = nullptr;
    qx::ui::Edit *edtMerchantId = nullptr, *edtTerminalId = nullptr;
    qx::ui::Panel* pnlInpas = nullptr;
    TPortLists plPlatTerminal;
    // "Дисплей покупателя"
    qx::ui::Panel* pnlDisplay = nullptr;
    qx::ui::CheckBox* cbDisplay = nullptr;
    qx::ui::ComboBox* cmbDisplayModel = nullptr;
    qx::ui::Panel* pnlDisplayCommands = nullptr;
    qx::ui::Edit *edtInitString = nullptr, *edtFirstLine = nullptr, *edtSecondLine = nullptr;
    qx::ui::Button* btnDisplayTest = nullptr;
    TPortLists plDisplay;
    // "Рабочая станция", "Принтер"
    qx::ui::Panel *pnlWorkstation = nullptr, *pnlPrinter = nullptr;
    qx::ui::CheckBox *cbSmallMonitor = nullptr, *cbPowerOff = nullptr, *cbPrintInLinux = nullptr;
    // Where the receipt printers of the print queue are set up, and the
    // button to their service window (shown with the right on it).
    qx::ui::Label* lblReceiptPrinters = nullptr;
    qx::ui::Button* btnPrintersService = nullptr;
    // "Весы"
    qx::ui::Panel* pnlScale = nullptr;
    qx::ui::CheckBox* cbScale = nullptr;
    qx::ui::ComboBox* cmbScaleModel = nullptr;
    qx::ui::Edit* edtScaleTimeOut = nullptr;
    qx::ui::Label* lblScaleTimeOut = nullptr;
    qx::ui::Button* btnScaleTest = nullptr;
    TPortLists plScale;
    // "Принтер этикеток "
    qx::ui::Panel* pnlLabelPrinter = nullptr;
    qx::ui::CheckBox* cbLabelPrinter = nullptr;
    qx::ui::ComboBox* cmbLabelPrinterModel = nullptr;
    qx::ui::Button* btnLabelPrinter = nullptr;
    TPortLists plLabelPrinter;

    EditMode Mode() const { return mode_; }
    // The name of the row the pages show (empty on a new row).
    const std::string& RowName() const { return rowName_; }
    const std::vector<TPortLists*>& PortLists() const { return portLists_; }

    void FormShow();
    // Reads the computers' names again and shows the row of Name (the
    // first when there is none).
    void OpenList(const std::string& Name);
    void LoadRow(const TEquipmentRow& Row);
    // The row the pages hold, over the stored one (whose keys the form
    // does not edit are kept).
    TEquipmentRow RowFromPages() const;
    void bBtnEdit();
    void bBtnInsert();
    void bBtnCopy();
    void bBtnDelete();
    void BtnOk1Click();
    void BtnCancel1Click();
    void pcRefresh();

    // The device tests; each leaves its device as it found it.
    void btnCashTestClick();
    void btnScanerTestClick();
    void btnScaner_2TestClick();
    void btnDisplayTestClick();
    void btnTerminal1TestClick();
    void btnTerminal2TestClick();
    void btnScaleTestClick();
    void btnLabelPrinterClick();

private:
    TPortLists makePortLists(qx::ui::Control& Parent, const std::string& Name, int Left, int Top);
    void setMode(EditMode Mode);
    void rowChosen();
    void scanerTest(bool Second);
    void terminalTest(const TPortLists& Lists, qx::ui::ComboBox& Model);

    EditMode mode_ = EditMode::Browse;
    std::string rowName_;
    TEquipmentRow stored_;
    // The register password as it was read, and its stored text: unchanged,
    // the stored text is written back as it stands.
    std::string loadedPassword_;
    bool loading_ = false;
    std::vector<TPortLists*> portLists_;
    // Captions shown and hidden with their fields.
    std::vector<std::pair<qx::ui::Control*, qx::ui::Control*>> companions_;
};

// TcsEquipment.ShowSettingsForm: the form over the workstation's devices,
// modal; after a save the workstation's row is read again when it closes.
void ShowSettingsForm(TcsEquipment& Equipment);

// The windows of drivers that other parts of the program bring: the scale's
// property dialog and the label printer's search window (none: the scale
// test only opens and closes the scale, the printer button is hidden).
extern std::function<void(TcsScale&)> EquipmentScaleSettings;
extern std::function<void(TcsEquipment&)> EquipmentLabelPrinterSearch;
