// Exchange: import of exchange text files.

#include "core/data/Module.h"
#include "documents/ReestrCommands.h"
#include "exchange/ImportTextUnit.h"
#include "trade/core/Shop.h"

void QuaxelRegisterModule_exchange() {
    using namespace qx::modules;
    Module m;
    m.Name = "exchange";
    m.Depends = {"documents"};
    // The register's command "Импорт из текстового файла".
    ReestrLinks().ImportFiles = [](const std::string& FileName, bool Interactive) {
        if (!MainShop) return false;
        TcsImportFromTextFile import(*MainShop);
        import.ImportFiles(FileName, Interactive);
        return true;
    };
    RegisterModule(std::move(m));
}
