#include "logistics/GetDataFromTerminal.h"

#include "core/data/csDialog.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/StdClasses.h"
#include "documents/DocTerminalRows.h"
#include "equipment/csScaner.h"
#include "equipment/csTerminal.h"
#include "platform/devices/DataTerminal.h"
#include "trade/core/Shop.h"

int GetDataFromTerminal(std::vector<std::string>& Lines) {
    Lines.clear();
    qx::devices::DataTerminal* terminal = qx::devices::CurrentDataTerminal();
    if (!terminal) {
        ShowWarning("Терминал не описан");
        return -1;
    }
    std::string error;
    std::vector<std::string> read;
    if (!terminal->ReadLines(read, error)) {
        ShowError("Ошибка при чтении данных из терминала <" + terminal->Name() + ">: " + error);
        return -1;
    }
    for (std::string& line : read)
        if (!line.empty()) Lines.push_back(std::move(line));
    if (Lines.empty()) return 0;
    return static_cast<int>(SplitTerminalLine(Lines.front()).size());
}

void InstallTerminalLinesReader() { SetTerminalLinesReader([](std::vector<std::string>& Lines) { return GetDataFromTerminal(Lines); }); }

void RegisterTerminalScriptFunctions() {
    struct Functions : qx::script::Module {
        explicit Functions(qx::script::Unit& u) {
            u.setOwnerMark(this);
            u.addFunction(
                "procedure GetDataFromTerminal(Barcodes : TStringList)",
                [](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    qx::script::StringsObject* list = a.empty() ? nullptr : qx::script::stringsOf(a[0]);
                    std::vector<std::string> lines;
                    GetDataFromTerminal(lines);
                    if (list) {
                        // The script's own list object receives the lines.
                        list->lines().clear();
                        list->objects().clear();
                        for (const std::string& l : lines) list->add(l);
                        list->store();
                    }
                    return Variant();
                },
                "Торговое оборудование", "Выгрузка из терминала сбора данных");
            u.addFunction(
                "function PutDataIntoTerminal(AFileName : String) : Integer",
                [](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    TcsEquipment* devices = MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment;
                    if (!devices || !devices->Terminal1 || !devices->Terminal1->DeviceUse) {
                        ShowWarning("Терминал не описан");
                        return Variant(-1);
                    }
                    return Variant(devices->Terminal1->UploadFile(qx::script::toText(a.at(0))));
                },
                "Торговое оборудование", "Загрузка файла в терминал  сбора данных");
        }
    };
    qx::script::registerModuleClass("TTerminalFunctions", [](qx::script::Unit& u) { return std::make_unique<Functions>(u); });
}
