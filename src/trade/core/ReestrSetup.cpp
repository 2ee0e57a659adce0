/*
 * Keeps the installed window factory in a function-local static, built on first use and so
 * independent of static initialisation order.
 */
#include "trade/core/ReestrSetup.h"

namespace {

ReestrWindowFactory& factory() {
    static ReestrWindowFactory f;
    return f;
}

} // namespace

ReestrWindowFactory SetReestrWindowFactory(ReestrWindowFactory Factory) {
    ReestrWindowFactory previous = std::move(factory());
    factory() = std::move(Factory);
    return previous;
}

const ReestrWindowFactory& CurrentReestrWindowFactory() { return factory(); }
