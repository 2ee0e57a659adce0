// Exchange: import of exchange text files.

#include "core/data/Module.h"
#include "documents/ReestrCommands.h"
#include "exchange/ImportSettings.h"
#include "exchange/ImportTextUnit.h"
#include "trade/core/Shop.h"

void QuaxelRegisterModule_exchange() {
    using namespace qx::modules;
    Module m;
    m.Name = "exchange";
    m.Depends = {"documents"};
    // The document registers' command, for those who may import.
    m.ReestrCommands = {{.Name = "itemTextImport",
                         .Caption = "Импорт из текстового файла",
                         .Visible = [](const ReestrCommandContext& C) { return C.HasSection(393); },
                         .Run =
                             [](ReestrCommandContext& C) {
                                 TcsImportFromTextFile import(C.Shop);
                                 import.ImportFiles("", true);
                             }}};
    // The regrading register's command "Импорт из текстового файла".
    ReestrLinks().ImportFiles = [](const std::string& FileName, bool Interactive) {
        if (!MainShop) return false;
        TcsImportFromTextFile import(*MainShop);
        import.ImportFiles(FileName, Interactive);
        return true;
    };
    RegisterImportSettings();
    RegisterModule(std::move(m));
}
