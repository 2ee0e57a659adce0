/*
 * Plays three fiscal register drivers in memory, so that cash desk code can run against them
 * without hardware. A caller writes properties, then calls a method by name; the base class traces
 * the call, applies the link state and any scripted code, and only then runs the handler that a
 * constructor registered for that name. Handlers read their input from the property bag (ATOL,
 * Shtrih-M) or from the argument list (SP101-FRK), change the current device's receipt and shift,
 * add lines to the tape and end by setting a result code. Handlers use the bag directly, so their
 * own reads and writes leave no mark in the trace.
 */
#include "platform/devices/FiscalDriverSimulators.h"

#include "platform/value/Currency.h"
#include "platform/value/DateTime.h"

#include <cstdio>
#include <functional>

namespace qx::devices {

namespace {

// Folds only A to Z, whatever the locale; bytes of Cyrillic text pass unchanged. Method and
// property names go through it before they are compared or used as queue keys, so a script for
// "Registration" also meets a call to "REGISTRATION".
std::string lower(std::string_view s) {
    std::string k(s);
    for (char& c : k)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return k;
}

// Three decimals, then trailing zeros and a bare point go: 1.500 gives "1.5", 10.000 gives "10".
// The point stops the loop, so the zeros of a whole number such as 100 survive.
std::string quantityText(double q) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", q);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Doubles take the short form, so a traced quantity reads "Quantity=1.5" and tests can compare it
// as text.
std::string valueText(const Variant& v) {
    if (v.is<double>()) return quantityText(v.get<double>());
    return v.toString();
}

} // namespace

// Starts with one register, its shift closed and its counters at zero. The properties named here
// are shared by the drivers; each derived constructor adds its own and overwrites some of these
// defaults.
FiscalDriverSimulator::FiscalDriverSimulator(std::string name) : PropertyBagDriver(std::move(name)) {
    Devices.push_back({"00101234", false, 0, 0, 0});
    for (const char* p : {"ResultCode", "Password", "Price", "Quantity", "Department", "UModel", "SerialNumber",
                          "DefaultPassword", "DefaultAdminPassword"})
        defineProperty(p, Variant(0));
}

// An index outside the list falls back to the first register instead of failing, so with one
// device an index of 5 still gives device 0. The list must hold at least one device: at() throws
// when it is empty.
FiscalDriverSimulator::Device& FiscalDriverSimulator::current() {
    const int i = currentIndex();
    return Devices.at(i >= 0 && i < static_cast<int>(Devices.size()) ? static_cast<size_t>(i) : 0);
}

// Names answered here come from the current device and hide a bag property of the same name:
// writing SerialNumber changes the bag, yet reading it still gives the device's Serial. Other
// names fall through to the bag.
Variant FiscalDriverSimulator::get(std::string_view property) {
    const std::string k = lower(property);
    if (k == "serialnumber") return Variant(current().Serial);
    if (k == "sessionopened" || k == "isfmsessionopen") return Variant(current().SessionOpened);
    if (k == "checkstate") return Variant(current().CheckState);
    if (k == "checknumber") return Variant(current().CheckNumber);
    if (k == "session" || k == "sessionnumber") return Variant(current().Session);
    if (k == "opendocumentnumber") return Variant(current().CheckNumber);
    if (k == "devicecount" || k == "ldcount") return Variant(static_cast<int>(Devices.size()));
    // The last receipt closed, read from the register: nothing (null) when
    // it cannot be reached or a test scripted a failure of the read.
    if (k == "lastreceiptnumber") {
        // Reads take codes from the same queues as methods, under the key "lastreceipt". With {0,
        // -1} the first read gives the number, the second null, and the third the number again, as
        // the queue is then empty. A code is used up even while the link is off, and ResultCode is
        // left as it was.
        auto& queue = scripted_["lastreceipt"];
        const int code = queue.empty() ? 0 : queue.front();
        if (!queue.empty()) queue.pop_front();
        if (!Online || code != 0) return Variant::null();
        return Variant(current().CheckNumber);
    }
    // Depends on the link alone; codes scripted for the number do not touch the total.
    if (k == "lastreceipttotal") return Online ? Variant(current().LastTotal) : Variant::null();
    return PropertyBagDriver::get(property);
}

// The value is stored and traced whether or not the link is up. Offline, enabling the device
// therefore leaves DeviceEnabled true and reports the failure through the result code -1. Other
// writes leave the last result code alone.
void FiscalDriverSimulator::set(std::string_view property, const Variant& value) {
    PropertyBagDriver::set(property, value);
    Trace.push_back(std::string(property) + "=" + valueText(value));
    // Enabling the ATOL driver opens its port: without a link it fails.
    if (lower(property) == "deviceenabled" && value.asBoolOr(false)) answer(Online ? 0 : -1);
}

// The order of the steps matters: trace, link, scripted code, handler, lost answer. A call that
// fails is still traced and so still counted by count(), and codes queued for a method wait while
// the link is off.
Variant FiscalDriverSimulator::call(std::string_view method, std::vector<Variant>& args) {
    const std::string k = lower(method);
    // A method with arguments is kept with them: "OpenReceipt(2,1,,0)".
    std::string traced(method);
    // Arguments are written down before the handler runs, because some handlers put their output
    // into the same vector; the trace shows what the caller passed.
    if (!args.empty()) {
        traced += '(';
        for (size_t i = 0; i < args.size(); ++i) traced += (i ? "," : "") + valueText(args[i]);
        traced += ')';
    }
    Trace.push_back(traced);
    if (!Online) return Variant(answer(-1));
    const auto it = scripted_.find(k);
    // Each call takes one code from the front. {-3807, 0} refuses the first call without running
    // its handler and lets the second through; later calls find an empty queue and run as usual.
    if (it != scripted_.end() && !it->second.empty()) {
        const int code = it->second.front();
        it->second.pop_front();
        if (code != 0) return Variant(answer(code));
    }
    Variant result = PropertyBagDriver::call(method, args);
    // Reached only after the handler has run, so the receipt, counters and tape have already
    // changed. The queued code replaces the handler's answer in the return value and in ResultCode
    // alike. A call stopped earlier, by the link or a scripted code, leaves this queue untouched.
    if (const auto lost = lost_.find(k); lost != lost_.end() && !lost->second.empty()) {
        const int code = lost->second.front();
        lost->second.pop_front();
        return Variant(answer(code));
    }
    return result;
}

// Each request adds one entry, so two requests spoil the answers of the next two calls that get as
// far as the handler.
void FiscalDriverSimulator::loseAnswer(const std::string& method, int code) { lost_[lower(method)].push_back(code); }

// Codes are added behind those still waiting; a second script does not replace the first.
void FiscalDriverSimulator::scriptResults(const std::string& method, std::vector<int> codes) {
    auto& queue = scripted_[lower(method)];
    queue.insert(queue.end(), codes.begin(), codes.end());
}

// Tells writes from calls by which sign comes first. "Price=10" is dropped, "PrintString(a=b)"
// stays because its bracket precedes the equals sign, and "Caption=a(b)" is dropped because there
// the equals sign comes first.
std::vector<std::string> FiscalDriverSimulator::Calls() const {
    std::vector<std::string> calls;
    for (const std::string& t : Trace) {
        const size_t eq = t.find('=');
        if (eq == std::string::npos || t.find('(') < eq) calls.push_back(t);
    }
    return calls;
}

// Compares the part before the bracket without regard to case, so "OpenReceipt(2,1)" counts as
// OpenReceipt. A property write keeps its "=value" and does not match a plain method name.
int FiscalDriverSimulator::count(std::string_view method) const {
    int n = 0;
    for (const std::string& t : Trace)
        if (lower(t.substr(0, t.find('('))) == lower(method)) ++n;
    return n;
}

// Fallback for codes a driver has no words for; the overrides end here in their default branch.
std::string FiscalDriverSimulator::describe(int code) const {
    return code == 0 ? "Ошибок нет" : "Ошибка " + std::to_string(code);
}

// Writes straight into the bag, which keeps results out of Trace. The description is skipped when
// the driver named no property for it, as with SP101-FRK.
void FiscalDriverSimulator::onResult(int code) {
    PropertyBagDriver::set("ResultCode", Variant(code));
    if (!descriptionProperty_.empty()) PropertyBagDriver::set(descriptionProperty_, Variant(describe(code)));
}

// Rounding happens per row, before the row joins the total: 0.333 of a 19.99 item is 6.65667 and
// counts as 6.66. Rounding the sum of the rows instead could differ by a kopeck.
Currency FiscalDriverSimulator::rowAmount() {
    // A register rounds each line to kopecks.
    return Currency::fromDouble(PropertyBagDriver::get("Quantity").asDouble() *
                                PropertyBagDriver::get("Price").toMoney().toDouble())
        .rounded(2, RoundingRule::HalfAwayFromZero);
}

// The total is saved to LastTotal before it is cleared. The number steps up before it is printed,
// so the first receipt of a new register is number 1, and the same value then answers
// LastReceiptNumber. Callers work out the change beforehand, since the total is zero afterwards.
void FiscalDriverSimulator::closeReceipt(Currency Change) {
    current().LastTotal = current().Total;
    current().CheckState = 0;
    current().Total = {};
    ++current().CheckNumber;
    Tape.push_back("закрыт чек " + std::to_string(current().CheckNumber) +
                   (Change.isZero() ? std::string() : " сдача " + Change.toFixed(2)));
}

// Handlers return through this, so the code the caller receives and the ResultCode it can read
// afterwards agree.
int FiscalDriverSimulator::answer(int code) {
    setResultCode(code);
    onResult(code);
    return code;
}

// ATOL holds the item text in Name, while the Shtrih-M handlers use StringForPrinting. SP101-FRK
// passes rows as arguments and builds its tape lines itself.
std::string FiscalDriverSimulator::line(const char* kind) {
    return std::string(kind) + " " + PropertyBagDriver::get(driverName() == kAtolProgId ? "Name" : "StringForPrinting").toString() +
           " " + quantityText(PropertyBagDriver::get("Quantity").asDouble()) + "*" +
           Currency::fromDouble(PropertyBagDriver::get("Price").asDouble()).toFixed(2) + " отд." +
           std::to_string(PropertyBagDriver::get("Department").asIntOr(0));
}

// ------------------------------------------------------------------- ATOL

AtolDriverSimulator::AtolDriverSimulator() : FiscalDriverSimulator(kAtolProgId) {
    for (const char* p : {"DeviceEnabled", "CurrentDeviceIndex", "Mode", "ReportType", "CheckType", "TypeClose",
                          "Summ", "Destination", "CharLineLength", "Day", "Month", "Year", "Hour", "Minute",
                          "Second", "Operator"})
        defineProperty(p, Variant(0));
    for (const char* p : {"Name", "ResultDescription", "BadParamDescription", "Caption", "BarCode"})
        defineProperty(p, Variant(""));
    // Fonts and bar codes of printed lines, control-tape records, captions.
    for (const char* p : {"FontBold", "FontDblHeight", "FontDblWidth", "TextWrap", "PrintPurpose", "Alignment", "Height",
                          "PrintBarcodeText", "BarcodeControlCode", "AutoSize", "BarcodeType", "EndSession",
                          "TransactionType", "Percents", "PLUNumber", "CaptionPurpose", "Session"})
        defineProperty(p, Variant(0));
    // Must be set before answer(0) below, or the description would stay empty until the first
    // later result.
    descriptionProperty_ = "ResultDescription";
    PropertyBagDriver::set("DefaultPassword", Variant(std::string("30")));
    PropertyBagDriver::set("DefaultAdminPassword", Variant(std::string("0")));
    PropertyBagDriver::set("CharLineLength", Variant(36));
    PropertyBagDriver::set("UModel", Variant(57));
    answer(0);

    // The handlers keep a pointer to this object, so it has to stay at the address where it was
    // built; the registry's factories hold it by unique_ptr.
    auto ok = [this](std::vector<Variant>&) { return Variant(answer(0)); };
    // True only when the mode matches and the device is enabled; the Z report asks for both.
    auto needsMode = [this](int mode) {
        return PropertyBagDriver::get("Mode").asIntOr(0) == mode && PropertyBagDriver::get("DeviceEnabled").asFlag();
    };
    // Refreshes the clock fields and puts the open receipt's total into Summ. Summ is also the
    // input of CloseCheck, discounts and cash operations, so a sum written before GetStatus is
    // lost and must be written after it.
    defineMethod("GetStatus", [this](std::vector<Variant>&) {
        // The register's clock runs with the computer's unless it was set.
        if (!clockSet_) {
            const TDateTime now = TDateTime::now();
            int h = 0, n = 0, sec = 0, ms = 0;
            now.decodeTime(h, n, sec, ms);
            PropertyBagDriver::set("Day", Variant(now.day()));
            PropertyBagDriver::set("Month", Variant(now.month()));
            PropertyBagDriver::set("Year", Variant(now.year()));
            PropertyBagDriver::set("Hour", Variant(h));
            PropertyBagDriver::set("Minute", Variant(n));
            PropertyBagDriver::set("Second", Variant(sec));
        }
        PropertyBagDriver::set("Summ", Variant(current().Total));
        return Variant(answer(0));
    });
    // Refuses an empty password with -3809. The handler does not change Mode itself: the mode in
    // force is whatever the caller wrote to that property.
    defineMethod("SetMode", [this](std::vector<Variant>&) {
        if (PropertyBagDriver::get("Password").toString().empty()) return Variant(answer(-3809));
        return Variant(answer(0));
    });
    defineMethod("ResetMode", ok);
    defineMethod("OpenCheck", [this](std::vector<Variant>&) {
        current().CheckState = PropertyBagDriver::get("CheckType").asIntOr(1);
        current().SessionOpened = true;
        return Variant(answer(0));
    });
    // Builds a handler for one kind of row. The inner lambda copies kind and sign, as the outer
    // call has long ended when the handler runs. A row without an open receipt starts a sale.
    // Returns add to the total like sales, and only a storno subtracts: 2 x 10.00 followed by a
    // storno of 1 x 10.00 leaves 10.00.
    auto row = [this](const char* kind, int sign) {
        return [this, kind, sign](std::vector<Variant>&) {
            if (current().CheckState == 0) current().CheckState = 1;
            current().SessionOpened = true;
            current().Total += rowAmount() * sign;
            Tape.push_back(line(kind));
            return Variant(answer(0));
        };
    };
    defineMethod("Registration", row("продажа", 1));
    defineMethod("Return", row("возврат", 1));
    defineMethod("Storno", row("сторно", -1));
    // Drops the receipt without stepping its number or touching LastTotal, so the last closed
    // receipt reads as before.
    defineMethod("CancelCheck", [this](std::vector<Variant>&) {
        current().CheckState = 0;
        current().Total = {};
        Tape.push_back("чек аннулирован");
        return Variant(answer(0));
    });
    defineMethod("CloseCheck", [this](std::vector<Variant>&) {
        // Cash received below the total is the register's refusal too.
        const Currency paid = PropertyBagDriver::get("Summ").toMoney();
        // Zero in Summ means exact payment. With a total of 150, Summ 200 closes with change of
        // 50, Summ 0 closes without change, and Summ 100 answers -3835 and leaves the receipt open
        // for another try.
        if (!paid.isZero() && paid < current().Total) return Variant(answer(-3835));
        closeReceipt(paid.isZero() ? Currency() : paid - current().Total);
        return Variant(answer(0));
    });
    // Type 1 closes the shift and needs mode 3 on an enabled device; otherwise it answers -3801
    // and the shift stays as it was. Session steps up before printing, so the first Z report is
    // number 1. Other types only add a tape line.
    defineMethod("Report", [this, needsMode](std::vector<Variant>&) {
        const int type = PropertyBagDriver::get("ReportType").asIntOr(0);
        if (type == 1) {
            if (!needsMode(3)) return Variant(answer(-3801));
            current().SessionOpened = false;
            ++current().Session;
            Tape.push_back("Z-отчет " + std::to_string(current().Session));
        } else {
            Tape.push_back("отчет " + std::to_string(type));
        }
        return Variant(answer(0));
    });
    // One flag serves date and time: after either call GetStatus stops refreshing all six clock
    // fields, and what the caller wrote into them stays.
    defineMethod("SetDate", [this](std::vector<Variant>&) {
        clockSet_ = true;
        return Variant(answer(0));
    });
    defineMethod("SetTime", [this](std::vector<Variant>&) {
        clockSet_ = true;
        return Variant(answer(0));
    });
    // Takes the property's name at definition but reads its value at each call, so the text
    // printed is the one last written.
    auto printed = [this](const char* property) {
        return [this, property](std::vector<Variant>&) {
            Tape.push_back("текст " + PropertyBagDriver::get(property).toString());
            return Variant(answer(0));
        };
    };
    defineMethod("PrintString", printed("Caption"));
    defineMethod("PrintField", printed("Caption"));
    defineMethod("PrintBarcode", [this](std::vector<Variant>&) {
        Tape.push_back("штрихкод " + PropertyBagDriver::get("BarCode").toString());
        return Variant(answer(0));
    });
    // Leaves its trace on the tape alone; the receipt total and the shift do not change.
    auto cash = [this](const char* kind) {
        return [this, kind](std::vector<Variant>&) {
            Tape.push_back(std::string(kind) + " " + Currency::fromDouble(PropertyBagDriver::get("Summ").asDouble()).toFixed(2));
            return Variant(answer(0));
        };
    };
    defineMethod("CashIncome", cash("внесение"));
    defineMethod("CashOutcome", cash("выдача"));
    // Moves before the first record, so the next GetRecord gives record 0.
    defineMethod("BeginReport", [this](std::vector<Variant>&) {
        tapeAt_ = -1;
        return Variant(answer(0));
    });
    // Past the last record GetRecord answers "no records".
    defineMethod("GetRecord", [this](std::vector<Variant>&) {
        // With two records the third call is refused. The position does not move then, so
        // CheckNumber goes on telling the last record's receipt until EndReport or a new
        // BeginReport.
        if (tapeAt_ + 1 >= static_cast<int>(ControlTape.size())) return Variant(answer(-3832));
        const TapeRecord& r = ControlTape[static_cast<size_t>(++tapeAt_)];
        // These fields are all integers, which is why Quantity and Summ are set apart below.
        // CheckNumber is not copied to the bag: get() reads it from the record at the current
        // position.
        for (auto [name, value] : {std::pair<const char*, int>{"TransactionType", r.TransactionType}, {"Day", r.Day},
                                   {"Month", r.Month}, {"Year", r.Year}, {"Hour", r.Hour}, {"Minute", r.Minute},
                                   {"Operator", r.Operator}, {"Percents", r.Percents}, {"Department", r.Department},
                                   {"PLUNumber", r.PLUNumber}})
            PropertyBagDriver::set(name, Variant(value));
        PropertyBagDriver::set("Quantity", Variant(r.Quantity));
        PropertyBagDriver::set("Summ", Variant(r.Summ));
        return Variant(answer(0));
    });
    defineMethod("EndReport", [this](std::vector<Variant>&) {
        tapeAt_ = -1;
        return Variant(answer(0));
    });
    // The sign turns one handler into two: with a total of 100 and Summ 5, SummDiscount leaves 95
    // and SummCharge 105.
    auto discount = [this](int sign) {
        return [this, sign](std::vector<Variant>&) {
            current().Total -= PropertyBagDriver::get("Summ").toMoney() * sign;
            return Variant(answer(0));
        };
    };
    defineMethod("SummDiscount", discount(1));
    defineMethod("SummCharge", discount(-1));
    // These succeed and change no receipt state. Payment in particular records nothing; CloseCheck
    // looks at Summ alone.
    for (const char* m : {"Payment", "ShowProperties", "Beep", "AddField", "BeginDocument", "EndDocument",
                          "PrintHeader", "PartialCut", "OpenDrawer", "SetCaption"})
        defineMethod(m, ok);
}

// The record's number wins only while a control-tape position is held, that is after a successful
// GetRecord; otherwise the name gives the current device's counter.
Variant AtolDriverSimulator::get(std::string_view property) {
    // A control-tape record tells its receipt's number.
    if (tapeAt_ >= 0 && tapeAt_ < static_cast<int>(ControlTape.size()) && lower(property) == "checknumber")
        return Variant(ControlTape[static_cast<size_t>(tapeAt_)].CheckNumber);
    return FiscalDriverSimulator::get(property);
}

// The bag's get() is not const, hence the cast. Naming the base class also goes past the overrides
// of get(), which themselves call current() and would come back here.
int AtolDriverSimulator::currentIndex() const {
    return static_cast<int>(const_cast<AtolDriverSimulator*>(this)->PropertyBagDriver::get("CurrentDeviceIndex").asIntOr(0));
}

// Only codes listed here have ATOL's wording; another code, say -5, becomes "Ошибка -5".
std::string AtolDriverSimulator::describe(int code) const {
    switch (code) {
    case 0: return "Ошибок нет";
    case -1: return "Нет связи";
    case -6: return "Недопустимое значение";
    case -12: return "Неверный параметр";
    case -3807: return "Нет бумаги";
    case -3809: return "Неверный пароль";
    case -3810: return "Неверная цена";
    case -3822: return "Смена превысила 24 часа";
    case -3801: return "Неверный режим";
    case -3832: return "Нет записей";
    case -3835: return "Вносимая сумма меньше суммы чека";
    default: return FiscalDriverSimulator::describe(code);
    }
}

// --------------------------------------------------------------- Shtrih-M

ShtrihDriverSimulator::ShtrihDriverSimulator() : FiscalDriverSimulator(kShtrihProgId) {
    for (const char* p : {"ComNumber", "BaudRate", "Timeout", "ECRMode", "ECRMode8Status", "LDIndex", "Summ1", "Summ2",
                          "Summ3", "Summ4", "Time", "Date", "ReportType"})
        defineProperty(p, Variant(0));
    for (const char* p : {"StringForPrinting", "ResultCodeDescription", "BarCode"}) defineProperty(p, Variant(""));
    for (const char* p : {"UseReceiptRibbon", "FontType", "CutType", "FirstLineNumber", "LastLineNumber"})
        defineProperty(p, Variant(0));
    // As with ATOL, named before the first answer so that the description is filled from the
    // start.
    descriptionProperty_ = "ResultCodeDescription";
    PropertyBagDriver::set("DefaultPassword", Variant(std::string("30")));
    PropertyBagDriver::set("DefaultAdminPassword", Variant(std::string("30")));
    PropertyBagDriver::set("UModel", Variant(0));
    // The handlers below move this mode: a row sets 8, closing or cancelling a receipt returns it
    // to 2, and a Z report sets 4. Refused closings leave it as it is.
    PropertyBagDriver::set("ECRMode", Variant(2));
    answer(0);

    auto ok = [this](std::vector<Variant>&) { return Variant(answer(0)); };
    defineMethod("Connect", ok);
    defineMethod("Disconnect", ok);
    defineMethod("GetECRStatus", ok);
    // There is no separate opening method in this set, so the first row opens the receipt and the
    // shift. Amounts and signs work as in the ATOL rows; here the mode changes as well.
    auto row = [this](const char* kind, int sign) {
        return [this, kind, sign](std::vector<Variant>&) {
            current().CheckState = current().CheckState == 0 ? 1 : current().CheckState;
            current().SessionOpened = true;
            current().Total += rowAmount() * sign;
            PropertyBagDriver::set("ECRMode", Variant(8));
            Tape.push_back(line(kind));
            return Variant(answer(0));
        };
    };
    defineMethod("Sale", row("продажа", 1));
    defineMethod("ReturnSale", row("возврат", 1));
    defineMethod("Storno", row("сторно", -1));
    // One handler under two names; an ordinary and an administrator's cancellation have the same
    // effect here.
    auto cancel = [this](std::vector<Variant>&) {
        current().CheckState = 0;
        current().Total = {};
        PropertyBagDriver::set("ECRMode", Variant(2));
        Tape.push_back("чек аннулирован");
        return Variant(answer(0));
    };
    defineMethod("CancelCheck", cancel);
    defineMethod("SysAdminCancelCheck", cancel);
    // Adds up four kinds of payment. For a total of 150, Summ1 100 with Summ2 50 closes without
    // change, while 100 alone answers 69 and leaves the receipt open. Unlike ATOL, zero does not
    // stand for exact payment. The sums are not cleared afterwards, so the caller writes them anew
    // for the next receipt.
    defineMethod("CloseCheck", [this](std::vector<Variant>&) {
        Currency paid;
        for (const char* summ : {"Summ1", "Summ2", "Summ3", "Summ4"}) paid += PropertyBagDriver::get(summ).toMoney();
        if (paid < current().Total) return Variant(answer(69));
        PropertyBagDriver::set("ECRMode", Variant(2));
        closeReceipt(paid - current().Total);
        return Variant(answer(0));
    });
    // Puts the total into Summ1, where CloseCheck and Discount take their input. A discount called
    // next without a new Summ1 would take off the whole total.
    defineMethod("CheckSubTotal", [this](std::vector<Variant>&) {
        PropertyBagDriver::set("Summ1", Variant(current().Total));
        return Variant(answer(0));
    });
    auto discount = [this](int sign) {
        return [this, sign](std::vector<Variant>&) {
            current().Total -= PropertyBagDriver::get("Summ1").toMoney() * sign;
            return Variant(answer(0));
        };
    };
    defineMethod("Discount", discount(1));
    defineMethod("Charge", discount(-1));
    // Closes the shift whatever the mode was; the next row sets mode 8 again.
    defineMethod("PrintReportWithCleaning", [this](std::vector<Variant>&) {
        current().SessionOpened = false;
        ++current().Session;
        PropertyBagDriver::set("ECRMode", Variant(4));
        Tape.push_back("Z-отчет " + std::to_string(current().Session));
        return Variant(answer(0));
    });
    defineMethod("CheckResultCode", ok);
    auto printed = [this](std::vector<Variant>&) {
        Tape.push_back("текст " + PropertyBagDriver::get("StringForPrinting").toString());
        return Variant(answer(0));
    };
    defineMethod("PrintString", printed);
    defineMethod("PrintStringWithFont", printed);
    defineMethod("PrintBarcode", [this](std::vector<Variant>&) {
        Tape.push_back("штрихкод " + PropertyBagDriver::get("BarCode").toString());
        return Variant(answer(0));
    });
    auto cash = [this](const char* kind) {
        return [this, kind](std::vector<Variant>&) {
            Tape.push_back(std::string(kind) + " " + Currency::fromDouble(PropertyBagDriver::get("Summ1").asDouble()).toFixed(2));
            return Variant(answer(0));
        };
    };
    defineMethod("CashIncome", cash("внесение"));
    defineMethod("CashOutcome", cash("выдача"));
    // Unlike the report with cleaning, leaves the shift, its number and the mode alone.
    defineMethod("PrintReportWithoutCleaning", [this](std::vector<Variant>&) {
        Tape.push_back("X-отчет");
        return Variant(answer(0));
    });
    // Accepted without effect on the state. SetActiveLD does not pick a register either: the
    // LDIndex property does.
    for (const char* m : {"ContinuePrint", "SetTime", "SetDate", "ConfirmDate",
                          "EnumLD", "SetActiveLD", "ShowProperties", "Beep", "PrintHeader", "CutCheck", "Draw",
                          "OpenDrawer", "PrintDepartmentReport"})
        defineMethod(m, ok);
}

// Same reading of the bag as in the ATOL driver, from this driver's own index property.
int ShtrihDriverSimulator::currentIndex() const {
    return static_cast<int>(const_cast<ShtrihDriverSimulator*>(this)->PropertyBagDriver::get("LDIndex").asIntOr(0));
}

std::string ShtrihDriverSimulator::describe(int code) const {
    switch (code) {
    case 0: return "Ошибок нет";
    case -1: return "Нет связи";
    case 80: return "Идет печать предыдущей команды";
    case 88: return "Ожидание команды продолжения печати";
    case 107: return "Нет чековой ленты";
    case 108: return "Нет контрольной ленты";
    case 115: return "Команда не поддерживается в данном режиме";
    case 69: return "Сумма всех типов оплаты меньше итога чека";
    default: return FiscalDriverSimulator::describe(code);
    }
}

// -------------------------------------------------------------- SP101-FRK

Sp101DriverSimulator::Sp101DriverSimulator() : FiscalDriverSimulator(kSp101ProgId) {
    answer(0);
    auto ok = [this](std::vector<Variant>&) { return Variant(answer(0)); };
    defineMethod("Connect", [this](std::vector<Variant>& args) {
        Port = args.empty() ? 0 : static_cast<int>(args[0].asIntOr(0));
        return Variant(answer(0));
    });
    defineMethod("Init", ok);
    // GetStatus (out fatal, out current, out receipt state, ...): 0 no receipt,
    // 18 a sale receipt open, 19 a return receipt open.
    defineMethod("GetStatus", [this](std::vector<Variant>& args) {
        // Cash in and cash out (states 3 and 4) report 0, the same as no receipt.
        const int state = current().CheckState == 1 ? 18 : current().CheckState == 2 ? 19 : 0;
        // Makes room for the three outputs when the caller passed fewer; a longer list keeps its
        // size.
        if (args.size() < 3) args.resize(3);
        args[0] = Variant(0);
        args[1] = Variant(0);
        args[2] = Variant(state);
        return Variant(answer(0));
    });
    defineMethod("BreakReceipt", [this](std::vector<Variant>&) {
        current().CheckState = 0;
        current().Total = {};
        Tape.push_back("чек аннулирован");
        return Variant(answer(0));
    });
    // Types 2 sale, 3 return, 4 cash in, 5 cash out.
    defineMethod("OpenReceipt", [this](std::vector<Variant>& args) {
        // Without arguments a sale is opened. The driver's type becomes the state in Device: 3
        // gives 2, 4 gives 3, 5 gives 4, and anything else 1.
        const int64_t type = args.empty() ? 2 : args[0].asIntOr(2);
        current().CheckState = type == 3 ? 2 : type == 4 ? 3 : type == 5 ? 4 : 1;
        current().SessionOpened = true;
        return Variant(answer(0));
    });
    // Uses argument 0 as the text, 2 as the quantity, 3 as the price and 4 as the department;
    // fewer than five arguments answer -12 and change nothing. Each row is rounded on its own, as
    // in rowAmount(). The kind is compared through a string_view because comparing two char
    // pointers would compare addresses, not text.
    auto article = [this](const char* kind) {
        return [this, kind](std::vector<Variant>& args) {
            if (args.size() < 5) return Variant(answer(-12));
            const Currency price = args[3].toMoney();
            current().Total += Currency::fromDouble(args[2].asDouble() * price.toDouble())
                                   .rounded(2, RoundingRule::HalfAwayFromZero) *
                               (std::string_view(kind) == "сторно" ? -1 : 1);
            Tape.push_back(std::string(kind) + " " + args[0].toString() + " " + quantityText(args[2].asDouble()) + "*" +
                           price.toFixed(2) + " отд." + std::to_string(args[4].asIntOr(0)));
            return Variant(answer(0));
        };
    };
    // Sale or return is decided at each call from the open receipt, since it is not known when the
    // handler is defined.
    defineMethod("AddArticle", [this, article](std::vector<Variant>& args) {
        return article(current().CheckState == 2 ? "возврат" : "продажа")(args);
    });
    defineMethod("StornoArticle", article("сторно"));
    // Compares no payment with the total and prints no change; Payment below is accepted without
    // being recorded.
    defineMethod("CloseReceipt", [this](std::vector<Variant>&) {
        closeReceipt(Currency());
        return Variant(answer(0));
    });
    // Returns the text itself instead of a result code and does not call answer(), so asking about
    // an error leaves ResultCode as it was.
    defineMethod("GetErrorMesageRU", [this](std::vector<Variant>& args) {
        return Variant(describe(args.empty() ? 0 : static_cast<int>(args[0].asIntOr(0))));
    });
    defineMethod("PrintString", [this](std::vector<Variant>& args) {
        Tape.push_back("текст " + (args.empty() ? std::string() : args[0].toString()));
        return Variant(answer(0));
    });
    // The direction comes from the receipt, not from the arguments: a payout needs OpenReceipt
    // with type 5 first, and other states count as cash in. The sum is argument 1, or zero when it
    // is absent.
    defineMethod("CashInOut", [this](std::vector<Variant>& args) {
        const double sum = args.size() > 1 ? args[1].asDouble() : 0;
        Tape.push_back(std::string(current().CheckState == 4 ? "выдача " : "внесение ") +
                       Currency::fromDouble(sum).toFixed(2));
        return Variant(answer(0));
    });
    defineMethod("ZReport", [this](std::vector<Variant>&) {
        current().SessionOpened = false;
        ++current().Session;
        Tape.push_back("Z-отчет " + std::to_string(current().Session));
        return Variant(answer(0));
    });
    defineMethod("XReport", [this](std::vector<Variant>&) {
        Tape.push_back("X-отчет");
        return Variant(answer(0));
    });
    // Numbers come back in the first argument.
    auto number = [this](std::function<Variant()> value) {
        return [this, value](std::vector<Variant>& args) {
            if (args.empty()) args.resize(1);
            args[0] = value();
            return Variant(answer(0));
        };
    };
    defineMethod("GetRegNumber", number([this] { return Variant(current().Serial); }));
    defineMethod("GetCurrentReportNum", number([this] { return Variant(current().Session); }));
    defineMethod("GetCurrentReceiptNum", number([this] { return Variant(current().CheckNumber); }));
    for (const char* m : {"SetDate", "DiscountTotal", "ExtraTotal", "SubTotal", "Payment", "OpenCashDrawer"})
        defineMethod(m, ok);
}

std::string Sp101DriverSimulator::describe(int code) const {
    switch (code) {
    case 0: return "Ошибок нет";
    case -1: return "Нет связи с ККМ";
    case 8: return "Нет бумаги";
    case 10: return "Смена превысила 24 часа";
    default: return FiscalDriverSimulator::describe(code);
    }
}

// Each factory call builds a new simulator, so receipts, traces and scripts are not shared between
// the drivers created.
void RegisterFiscalDriverSimulators() {
    DriverRegistry& r = DriverRegistry::instance();
    r.registerSimulator(kAtolProgId, [] { return std::make_unique<AtolDriverSimulator>(); });
    r.registerSimulator(kShtrihProgId, [] { return std::make_unique<ShtrihDriverSimulator>(); });
    r.registerSimulator(kSp101ProgId, [] { return std::make_unique<Sp101DriverSimulator>(); });
}

} // namespace qx::devices
