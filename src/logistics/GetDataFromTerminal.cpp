/*
 * Runs the terminal dialog and offers its lines to documents, scripts and reports.
 * GetDataFromTerminal finds the workstation's terminals, hands them to the dialog, copies the
 * confirmed lines out, ends the exchange with the device and then frees the dialog. The documents'
 * reader, the script procedure and the reading report function are thin wrappers over it, so a
 * change in its blank-line rule reaches them too.
 */
#include "logistics/GetDataFromTerminal.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/ReportFunctions.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "core/script/StdClasses.h"
#include "documents/DocTerminalRows.h"
#include "equipment/csScaner.h"
#include "equipment/csTerminal.h"
#include "logistics/LinkToTerminalForm.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListControls.h"
#include "platform/devices/DataTerminal.h"
#include "trade/core/Shop.h"

namespace {

// The shop's own devices go before the program's. The answer may be null, so callers test it.
TcsEquipment* workstationEquipment() { return MainShop && MainShop->Devices ? MainShop->Devices : ProgramEquipment; }

TLinkTerminal presentTerminal(TcsTerminal* T) {
    TLinkTerminal t;
    if (T && T->DeviceUse) t.Device = T;
    return t;
}

} // namespace

int GetDataFromTerminal(std::vector<std::string>& Lines) {
    Lines.clear();
    TcsEquipment* equipment = workstationEquipment();
    TLinkTerminal first = presentTerminal(equipment ? equipment->Terminal1 : nullptr);
    TLinkTerminal second = presentTerminal(equipment ? equipment->Terminal2 : nullptr);
    // Without a described terminal the program's exchange terminal serves,
    // when there is one (a simulator the user switched on).
    if (!first && !second) first.Exchange = qx::devices::CurrentDataTerminal();
    // Taken after the exchange terminal had its turn, so that one counts as present too.
    const bool present = first || second;

    qx::ui::Watch<TfrmLink> dialog(qx::ui::app().createForm<TfrmLink>(""));
    dialog->SetTerminals(first, second);
    if (present && equipment) {
        // The remembered choice counts from 1, the list from 0: a stored 2 selects item 1. With a
        // single terminal listed, 2 is out of range and the first item stays selected.
        const int last = equipment->LastTerminalModel;
        if (last >= 1 && last <= int(dialog->cmbModel->items().size())) dialog->cmbModel->setItemIndex(last - 1);
    }
    int result = -1;
    TLinkTerminal used;
    try {
        const qx::ui::ModalResult answer = dialog->showModal();
        // The watch is tested again because the form may be gone once the modal loop ends; the
        // result then stays -1.
        if (dialog) {
            used = dialog->Chosen();
            if (answer == qx::ui::mr::Ok) {
                for (const std::string& line : dialog->Buffer)
                    if (!Trim(line).empty()) Lines.push_back(line);
                // Blank lines are already dropped, so a buffer of nothing but blanks answers 0. A
                // first line "4600;2" answers 2.
                result = Lines.empty() ? 0 : TerminalLineFieldCount(Lines.front());
                if (present && equipment) equipment->LastTerminalModel = int16_t(dialog->cmbModel->itemIndex() + 1);
            }
        }
    } catch (...) {
        if (dialog) dialog->free();
        throw;
    }
    // The METEOR leaves its exchange mode only when told: the terminal the
    // dialog worked on is told, whatever the answer was.
    if (used.Device && used.Device->Model == 1) {
        // Two separate try blocks: a failure while leaving the mode must not keep the disconnect
        // from being tried, and neither may cost the caller the lines already read.
        try {
            used.Device->SetConnected(true);
            if (used.Device->GetConnected()) used.Device->LeaveMode();
        } catch (...) {
            LogSwallowedError("the closing sequence of the data terminal");
        }
        try {
            used.Device->SetConnected(false);
        } catch (...) {
            LogSwallowedError("disconnecting the data terminal");
        }
    }
    if (dialog) dialog->free();
    return result;
}

int LoadDataInToTerminal(std::vector<std::string>&) {
    ShowWarning("Функция LoadDataInToTerminal не обрабатывается в текущей версии.");
    return -1;
}

void InstallTerminalLinesReader() { SetTerminalLinesReader([](std::vector<std::string>& Lines) { return GetDataFromTerminal(Lines); }); }

void RegisterTerminalScriptFunctions() {
    struct Functions : qx::script::Module {
        explicit Functions(qx::script::Unit& u) {
            u.setOwnerMark(this);
            u.addFunction(
                "procedure GetDataFromTerminal(Barcodes : TStringList)",
                [](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                    // Without an argument the dialog still runs and its lines are dropped. A
                    // cancelled dialog gives no lines, so the script's list ends up empty.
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
                    // The upload goes to the first terminal alone: a second one in use does not
                    // prevent this refusal.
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

void RegisterTerminalReportFunctions() {
    // The name is looked up first, so calling this again leaves the earlier registration in place.
    if (!qx::report::HasReportFunction("LOADDATAFROMTERMINAL"))
        qx::report::RegisterReportFunction("LOADDATAFROMTERMINAL", [](std::vector<Variant>&, Variant& Value) {
            std::vector<std::string> lines;
            GetDataFromTerminal(lines);
            std::string text;
            // The break goes before each line but the first, so none trails at the end. Empty text
            // can stand for "first line" because blank lines never arrive here.
            for (const std::string& l : lines) text += (text.empty() ? "" : "\r\n") + l;
            Value = Variant(text);
        });
    if (!qx::report::HasReportFunction("LOADDATAINTOTERMINAL"))
        qx::report::RegisterReportFunction("LOADDATAINTOTERMINAL", [](std::vector<Variant>&, Variant& Value) {
            std::vector<std::string> lines;
            Value = Variant(LoadDataInToTerminal(lines));
        });
}
