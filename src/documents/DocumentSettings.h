#pragma once

// The settings of documents and of their entry among the common settings: a
// service of the business object, filled by parts read in the turns of the
// sections they belong to, each between the trade core's settings it was
// read between before (ОСНОВНАЯ_НАСТРОЙКА, ДОСТАВКА, РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ,
// ОБОРУДОВАНИЕ, ДОКУМЕНТ around the trade core's quick-entry switch,
// ПРОТОКОЛЫ).
//
//   if (DocumentSettingsOf(*MainShop).SaveDocLocal) ...

#include "trade/core/ShopSettings.h"

#include <string>
#include <vector>

struct TDocumentSettings {
    // ОСНОВНАЯ_НАСТРОЙКА: the reference of managers the registers filter by,
    // and whether a change of status runs on the server.
    int IdTypeSprOfManagers = 9;
    bool UseSTPForChangeStatus = false;
    // ДОСТАВКА: the goods and services whose price is always asked for
    // (read only where the delivery is switched on).
    bool ISUSEDELIVERY = false;
    int IdDeliveryDevision = 0;
    std::string DeliveryLabelList;
    // РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ: the document form in the cash-desk mode.
    bool KPM_HideChangeWindow = true;
    std::string KPM_BeepIfNotFound;
    bool FixRows = true;
    bool RestrictDelKol = true;
    bool RestrictNotEmptyExit = true;
    bool OpenBoxBeforeMoney = true;
    bool SearchF7OnlyFullName = false;
    bool QuickOrderF1F2F3 = false;
    bool KPM_StopInSomeLabel = false;
    // ОБОРУДОВАНИЕ
    bool CloseScannerPort = false;
    // ДОКУМЕНТ
    bool ShowLinkToTerminalMenu = true;
    std::string DocFormulaTXTFileName;
    std::string DocPathToWriteDocInTXT;
    bool BACK_NUM_BY_ESCAPE = false;
    bool DoControlOnSeb = false;
    bool isCalcNDSW4Digit = false;
    bool isControlSubjectByKKMPay = false;
    bool MakeKolOnSpace = false;
    bool RunAScriptInView = false;
    bool MakeUnionLabelInDoc = false;
    bool LetRedKolInUnionDoc = false;
    bool LetEditSectionInFullDoc = false;
    std::string SF_GeneratorFormula = "'DOC_SF2'";
    std::string SF_Formula;
    std::string MainFieldListInBack;
    bool CenaIsFirstInDocKart = false;
    bool KolLargeIsFirstInDocKart = true;
    bool SaveDocLocal = true;
    bool ShowMessageInBadSearch = true;
    bool ShowMessageInZeroKol = true;
    bool DoWriteNacenkaInDoc = false;
    bool LetInputTimeInDoc = false;
    bool UseDocRowPrim = false;
    bool ShowKolFreeLargeFont = false;
    bool DateDocQuickInterface = false;
    // ПРОТОКОЛЫ: the rows' changes of an interactive edit are logged.
    bool DoProtokolDocRow = false;
};

// The documents' settings of a business object: its service, or the defaults
// while it has none (its settings not loaded).
const TDocumentSettings& DocumentSettingsOf(const TShop& Shop);

// Registers the documents' parts of the common settings (the module does).
void RegisterDocumentSettings();
