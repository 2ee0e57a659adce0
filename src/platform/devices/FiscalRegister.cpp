#include "platform/devices/FiscalRegister.h"

#include <cstdio>

namespace qx::devices {

namespace {

std::string quantityText(double Q) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", Q);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace

int FiscalRegisterSimulator::check(bool Refusable) {
    if (!On) {
        error_ = "Нет связи с ККМ";
        return -1;
    }
    if (Refusable && !refusal_.empty()) {
        error_ = std::move(refusal_);
        refusal_.clear();
        return -1;
    }
    error_.clear();
    return 0;
}

int FiscalRegisterSimulator::line(const char* Kind, const FiscalLine& Line) {
    if (int rc = check(true)) return rc;
    Journal.push_back(std::string(Kind) + " " + Line.Name + " " + quantityText(Line.Quantity) + "*" +
                      Line.Price.toFixed(2) + " отд." + std::to_string(Line.Department));
    return 0;
}

int FiscalRegisterSimulator::discount(Currency Amount) {
    if (int rc = check(true)) return rc;
    Journal.push_back(Amount > Currency() ? "скидка " + Amount.toFixed(2) : "надбавка " + (-Amount).toFixed(2));
    return 0;
}

int FiscalRegisterSimulator::printText(const std::string& Text) {
    if (int rc = check(false)) return rc;
    Journal.push_back("текст " + Text);
    return 0;
}

int FiscalRegisterSimulator::printBarCode(const std::string& Ean13) {
    if (int rc = check(false)) return rc;
    Journal.push_back("штрихкод " + Ean13);
    return 0;
}

int FiscalRegisterSimulator::closeReceipt(Currency Paid, std::string& Number) {
    if (int rc = check(false)) return rc;
    Number = std::to_string(NextNumber++);
    Journal.push_back("закрыт чек " + Number + " оплата " + Paid.toFixed(2));
    return 0;
}

int FiscalRegisterSimulator::printReceipt(bool IsReturn, Currency Amount, std::string& Number) {
    if (int rc = check(false)) return rc;
    Number = std::to_string(NextNumber++);
    Journal.push_back(std::string(IsReturn ? "чек возврата " : "чек продажи ") + Number + " на " + Amount.toFixed(2));
    return 0;
}

int FiscalRegisterSimulator::cancelReceipt() {
    if (int rc = check(false)) return rc;
    Journal.push_back("чек аннулирован");
    return 0;
}

} // namespace qx::devices
