#include "platform/devices/DataTerminal.h"

namespace qx::devices {

namespace {
std::shared_ptr<DataTerminal>& terminal() {
    static std::shared_ptr<DataTerminal> t;
    return t;
}
} // namespace

bool DataTerminalSimulator::ReadLines(std::vector<std::string>& Lines, std::string& Error) {
    if (!answers_) {
        Error = "Терминал сбора данных не отвечает";
        return false;
    }
    Lines = lines_;
    return true;
}

std::shared_ptr<DataTerminal> SetDataTerminal(std::shared_ptr<DataTerminal> Terminal) {
    std::shared_ptr<DataTerminal> previous = std::move(terminal());
    terminal() = std::move(Terminal);
    return previous;
}

DataTerminal* CurrentDataTerminal() { return terminal().get(); }

} // namespace qx::devices
