#pragma once

// The settings of the import of exchange files ("ИМПОРТ", and the two fields
// of incoming documents the cost price is taken from, which the import reads
// with them): a service of the business object, read with the common
// settings in the import's turn.
//
//   const TImportSettings& s = MainShop->Service<TImportSettings>();
//   if (s.ImportUseInReestr) ...

#include "trade/core/ShopSettings.h"

#include <string>
#include <vector>

class TShop;

struct TImportSettings {
    bool UseDocPriceByImport = false;
    bool ImportUseInReestr = true;
    bool ImportUseDocStatus2 = false;
    bool ImportWithDocStatus2 = false;
    // СЕБЕСТОИМОСТЬ: "CenaSeb" when the price field of incoming documents is
    // CENA, else empty; the field the cost sum is written to.
    std::string FieldCenaIn = "CenaSeb";
    std::string FieldSummaSebIn = "SUMMASEB";
    bool DeleteBarcodes = false;
    bool SaveDocID = false;
    bool SaveDocIDFromOwner = false;
    bool DoCacheOfLabel = true;
    bool DoCacheOfAnyTable = true;
    bool DoCacheOfLabelByBatch = true;
    bool DoCacheOfSprAttr = true;
    bool ImportPriceWithRecalc = true;
    bool DoInsertCommonSpr = true;
    bool DoUpdateCommonSpr = false;
    bool DocPriceInStatus1 = false;
    int DocPriceReWrite = 0;
    bool DoInsertLabel = true;
    bool DoUpdateLabel = false;
    bool DoInsertLabelByBatch = true;
    bool DoUpdateLabelByBatch = false;
    bool ImportLetRewriteLocal = false;
    int ImportLabelByKey = 1;
    int ImportLabelByBatchByKey = 0;
    // What a file may run: its SQL blocks and scripts, only from the trusted
    // bases ("1,7"); its receipts go only through this program.
    bool ImportAllowSQL = false;
    bool ImportAllowScripts = false;
    std::string ImportTrustedBases;
    std::string ImportTransportProgram;
    // The folder receipts are written to; empty: the temporary folder.
    std::string ReceiptDirectory;
};

// The import's settings, in the order they are read.
const std::vector<TShopSettingDefOf<TImportSettings>>& ImportSettingTable();
// Reads the import's settings again into Shop's service, as the load does;
// the importer calls it before every file so a change made meanwhile (another
// workstation, the settings editor) holds for the next file.
void ReadImportSettings(TShop& Shop);
// Registers the import's part of the common settings (the module does).
void RegisterImportSettings();
