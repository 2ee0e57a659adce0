#pragma once

// A fiscal register's driver that answers only what every driver of the
// register object answers (no property of a simulator's own), whose link can
// drop in the middle of a receipt: the close is carried out and its answer
// lost with the link, or the link drops before the close reaches the
// register. While the link is down nothing can be asked; a test brings it
// back (the register was never off, only the line to it).

#include "core/data/StrProc.h"
#include "platform/devices/FiscalDriverSimulators.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

template <class Simulator>
class CommonMethodsRegister : public Simulator {
public:
    enum class Drop { None, AfterClose, BeforeClose };
    void dropLink(Drop When) { drop_ = When; }
    void linkBack() { this->Online = true; }

    Variant get(std::string_view Property) override {
        const std::string p = UpperCaseRus(std::string(Property));
        if (p == "LASTRECEIPTNUMBER" || p == "LASTRECEIPTTOTAL")
            throw std::runtime_error("the driver has no property " + std::string(Property));
        return Simulator::get(Property);
    }
    Variant call(std::string_view Method, std::vector<Variant>& Args) override {
        const bool close = UpperCaseRus(std::string(Method)) == "CLOSECHECK";
        if (close && drop_ == Drop::BeforeClose) {
            drop_ = Drop::None;
            this->Online = false;
        }
        Variant result = Simulator::call(Method, Args);
        if (close && drop_ == Drop::AfterClose) {
            drop_ = Drop::None;
            this->Online = false;
            return Variant(this->answer(-1));
        }
        return result;
    }

private:
    Drop drop_ = Drop::None;
};
