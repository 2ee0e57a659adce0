#include "logistics/GetDataFromTerminal.h"

#include "core/data/csDialog.h"
#include "documents/DocTerminalRows.h"
#include "platform/devices/DataTerminal.h"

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
