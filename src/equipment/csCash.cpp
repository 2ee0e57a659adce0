#include "equipment/csCash.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"

#include <cstdio>

std::vector<std::string> ReceiptTextPieces(const std::string& Text) {
    std::vector<std::string> pieces;
    const int length = Utf8Length(Text);
    size_t at = 0;
    for (int done = 0; done < length; done += 20) {
        size_t end = at;
        for (int n = 0; n < 20 && end < Text.size(); ++n) {
            ++end;
            while (end < Text.size() && (static_cast<unsigned char>(Text[end]) & 0xC0) == 0x80) ++end;
        }
        pieces.push_back(Text.substr(at, end - at));
        at = end;
    }
    return pieces;
}

std::string Ean13OfNumber(const std::string& Number) {
    std::string code = Trim(Number);
    if (code.size() < 12) code = std::string(12 - code.size(), '0') + code;
    code = code.substr(code.size() - 12);
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (code[i] - '0') * (i % 2 ? 3 : 1);
    return code + static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string TCheckRow::GetPrintName() const {
    const std::string name = Trim(Name);
    return name.empty() ? Trim(Code) : name;
}

void TcsCash::AddSummaryLine(const std::string& PrintName, Currency Price, double Quantity) {
    TCheckRow row;
    row.Name = PrintName;
    row.Price = Price;
    row.Quantity = Quantity;
    SummaryLines.push_back(std::move(row));
}

int TcsDriverCash::PrintReceiptText(const std::string& Text) {
    for (const std::string& piece : ReceiptTextPieces(Text))
        if (int rc = driver_->printText(piece)) return rc;
    return 0;
}

int TcsDriverCash::CancelCheck() {
    SummaryLines.clear();
    return driver_->cancelReceipt();
}

namespace {

std::string money(Currency c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", c.toDouble());
    return buf;
}

} // namespace

int TcsCashSimulator::refuse() { return On ? 0 : -1; }

int TcsCashSimulator::RegisterSumDiscount(Currency Amount) {
    if (!On) return refuse();
    Journal.push_back((Amount > Currency() ? "скидка " + money(Amount) : "надбавка " + money(-Amount)));
    return 0;
}

int TcsCashSimulator::PrintReceiptText(const std::string& Text) {
    if (!On) return refuse();
    for (const std::string& piece : ReceiptTextPieces(Text)) Journal.push_back("текст " + piece);
    return 0;
}

int TcsCashSimulator::PrintBarCode(const std::string& Text) {
    if (!On) return refuse();
    Journal.push_back("штрихкод " + Ean13OfNumber(Text));
    return 0;
}

int TcsCashSimulator::CloseCheck(Currency Paid, std::string& Number) {
    if (!On) return refuse();
    Number = std::to_string(NextNumber++);
    Journal.push_back("закрыт чек " + Number + " оплата " + money(Paid));
    return 0;
}

int TcsCashSimulator::PrintCheck(bool IsReturn, Currency Amount, std::string& Number) {
    if (!On) return refuse();
    Number = std::to_string(NextNumber++);
    Journal.push_back(std::string(IsReturn ? "чек возврата " : "чек продажи ") + Number + " на " + money(Amount));
    return 0;
}

int TcsCashSimulator::CancelCheck() {
    Journal.push_back("чек аннулирован");
    return 0;
}
