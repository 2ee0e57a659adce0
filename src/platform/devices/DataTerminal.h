#pragma once

// Data-collection terminals: hand-held scanners with memory in which a
// warehouse worker collects bar codes and quantities. The program reads the
// collected lines through this interface; a vendor's terminal is one
// implementation, DataTerminalSimulator (prepared lines, or a terminal that
// does not answer) another, for tests and for trying the program out.
//
//   qx::devices::SetDataTerminal(std::make_shared<qx::devices::DataTerminalSimulator>(
//       std::vector<std::string>{"4600000000011;2", "4600000000028;1"}));
//   std::vector<std::string> lines; std::string error;
//   if (qx::devices::DataTerminal* t = qx::devices::CurrentDataTerminal()) t->ReadLines(lines, error);

#include <memory>
#include <string>
#include <vector>

namespace qx::devices {

class DataTerminal {
public:
    virtual ~DataTerminal() = default;
    // The terminal's name as the user sees it.
    virtual std::string Name() const = 0;
    // Reads the collected lines (one text per scanned position); false with
    // the reason when the terminal does not answer.
    virtual bool ReadLines(std::vector<std::string>& Lines, std::string& Error) = 0;
    // Empties the terminal's memory after a reading was taken over.
    virtual void ClearMemory() {}
};

class DataTerminalSimulator : public DataTerminal {
public:
    DataTerminalSimulator() : answers_(false) {}
    explicit DataTerminalSimulator(std::vector<std::string> Lines) : lines_(std::move(Lines)) {}
    std::string Name() const override { return "Симулятор терминала сбора данных"; }
    bool ReadLines(std::vector<std::string>& Lines, std::string& Error) override;
    void ClearMemory() override { lines_.clear(); }
    // Lines the next reading gives.
    void SetLines(std::vector<std::string> Lines) {
        lines_ = std::move(Lines);
        answers_ = true;
    }
    // The terminal stops answering (as when it is not connected).
    void SetAnswers(bool On) { answers_ = On; }

private:
    std::vector<std::string> lines_;
    bool answers_ = true;
};

// The data-collection terminal of the workstation (none: nullptr); gives
// the previous one back.
std::shared_ptr<DataTerminal> SetDataTerminal(std::shared_ptr<DataTerminal> Terminal);
DataTerminal* CurrentDataTerminal();

} // namespace qx::devices
