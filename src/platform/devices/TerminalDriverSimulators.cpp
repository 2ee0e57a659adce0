/*
 * Imitates eight terminal drivers with one class: the constructor picks a define... method by the
 * driver's name, and that method fills the property bag with the methods and properties the driver
 * answers to. The lambdas capture this and share Records as the terminal's memory, cursor_ as the
 * reading position and Results as scripted outcomes. Calls and property writes pass through the
 * overrides, which log them before handing them to PropertyBagDriver. Values that change as a
 * reading goes on, such as the line's state or the current field, are computed in get. A slow
 * operation starts in busyOr and is completed by finishOperation, at once or from a later query of
 * State.
 */
#include "platform/devices/TerminalDriverSimulators.h"

#include "platform/os/CodePage.h"
#include "platform/os/TextCase.h"

#include <fstream>

namespace qx::devices {

namespace {

bool sameName(std::string_view a, std::string_view b) { return qx::os::lowerLatin(a) == qx::os::lowerLatin(b); }

std::string terminalArgText(const std::vector<Variant>& args) {
    std::string s;
    for (const Variant& a : args) s += " " + a.toString();
    return s;
}

// Kept in busyOp_ between the call that starts an operation and the query of State that ends it.
// None must stay 0, the value busyOp_ starts with.
enum Operation { None = 0, Reading = 1, Clearing = 2, Writing = 3 };

} // namespace

// Names are compared without regard to the case of Latin letters, so "csp2.dll" also selects the
// Csp2 set. A name that matches none of the seven tests gets the ATOL set, which is how
// kAtolTerminalProgId reaches it.
TerminalDriverSimulator::TerminalDriverSimulator(const std::string& name) : PropertyBagDriver(name) {
    if (sameName(name, kHspProgId)) defineCipher720();
    else if (sameName(name, kPdxProgId)) defineZebex();
    else if (sameName(name, kExch7xxLibrary)) defineExch7xx();
    else if (sameName(name, kCipherLabLibrary)) defineCipherLab();
    else if (sameName(name, kScCtProgId)) defineScCt();
    else if (sameName(name, kCitySoftProgId)) defineCitySoft();
    else if (sameName(name, kCsp2Library)) defineCsp2();
    else defineAtol();
}

// Splits one record at its commas and keeps empty fields: "a,,b" gives three fields and an empty
// record gives one empty field. An index past the end gives no fields at all, and callers rely on
// this instead of checking cursor_ themselves.
std::vector<std::string> TerminalDriverSimulator::fields(size_t record) const {
    std::vector<std::string> out;
    if (record >= Records.size()) return out;
    const std::string& r = Records[record];
    size_t from = 0;
    for (;;) {
        const size_t comma = r.find(',', from);
        out.push_back(r.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return out;
}

// Takes the oldest scripted result, or the caller's own when none is left. A call uses up one
// entry, so the order of Results must follow the order of the operations that ask here; methods
// with a fixed answer consume nothing.
int TerminalDriverSimulator::next(int normal) {
    if (Results.empty()) return normal;
    const int code = Results.front();
    Results.pop_front();
    return code;
}

// Replaces the file with one line per record. Binary mode keeps the written "\r\n" as it is on
// every platform, and the text goes out in code page 1251 rather than UTF-8. A path that cannot be
// opened raises nothing here, as the stream then ignores the writes.
void TerminalDriverSimulator::writeFile(const std::string& path) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    for (const std::string& r : Records) f << qx::os::utf8ToCp1251(r) << "\r\n";
}

// A nonzero done is a scripted failure: it goes straight back and no operation starts. Otherwise
// the operation is noted first, because finishOperation looks at busyOp_ to know what to do. With
// Busy at 0 it completes within the call; otherwise the caller gets the busy code and must query
// State until it gives 0.
int TerminalDriverSimulator::busyOr(int done, int busy, int operation) {
    if (done != 0) return done;
    busyOp_ = operation;
    if (Busy != 0) return busy;
    finishOperation();
    return 0;
}

// The effect of a reading or a clearing comes only here, so the file does not appear and the
// records stay while the line is busy. A writing needs nothing more, since its text was stored
// when it began.
void TerminalDriverSimulator::finishOperation() {
    if (busyOp_ == Reading) writeFile(PropertyBagDriver::get("FileName").toString());
    if (busyOp_ == Clearing) Records.clear();
    busyOp_ = None;
}

// Logged before the call, because a method may overwrite its arguments with results; the log shows
// what the caller passed in.
Variant TerminalDriverSimulator::call(std::string_view method, std::vector<Variant>& args) {
    Calls.push_back(std::string(method) + terminalArgText(args));
    return PropertyBagDriver::call(method, args);
}

void TerminalDriverSimulator::set(std::string_view property, const Variant& value) {
    Calls.push_back(std::string(property) + "=" + value.toString());
    PropertyBagDriver::set(property, value);
}

Variant TerminalDriverSimulator::get(std::string_view property) {
    if (sameName(property, "State")) {
        // A busy line stays busy until its count is used up.
        if (busyOp_ == None) return Variant(0);
        // Only a positive count goes down, so -1 never reaches 0. With Busy = 2 a reading answers
        // 81, the first query of State lowers the count to 1 and gives 81, and the second lowers
        // it to 0, writes the file and gives 0.
        if (Busy > 0) --Busy;
        if (Busy != 0) return Variant(busyOp_ == Writing ? 80 : 81);
        finishOperation();
        return Variant(0);
    }
    if (sameName(property, "ReportField")) {
        // The report cursor counts from 1 here: OpenReport sets 0 and the first NextRecord makes
        // it 1, which is Records[0]. Before that, 0 - 1 wraps to the largest size_t, fields
        // returns nothing and the answer is empty text.
        const std::vector<std::string> f = fields(cursor_ - 1);
        const size_t index = static_cast<size_t>(PropertyBagDriver::get("ReportFieldIndex").toInt());
        return Variant(index < f.size() ? f[index] : std::string());
    }
    if (property == "415") return Variant(static_cast<int64_t>(Records.size()));
    if (property == "513") return Variant(static_cast<int64_t>(fields(cursor_ - 1).size()));
    return PropertyBagDriver::get(property);
}

void TerminalDriverSimulator::defineCipher720() {
    for (const char* p : {"wComport", "dwSpeed", "wSocket"}) defineProperty(p, Variant(0));
    defineMethod("Connect", [this](std::vector<Variant>&) { return Variant(next(0)); });
    defineMethod("Disconnect", [](std::vector<Variant>&) { return Variant(0); });
    defineMethod("DataGetCount", [this](std::vector<Variant>&) { return Variant(static_cast<int64_t>(Records.size())); });
    defineMethod("GetExtendedFormat", [](std::vector<Variant>&) { return Variant(0); });
    defineMethod("DBFileMoveFirst", [this](std::vector<Variant>&) {
        cursor_ = 0;
        return Variant(0);
    });
    defineMethod("DBFileMoveNext", [this](std::vector<Variant>&) {
        ++cursor_;
        return Variant(0);
    });
    defineMethod("DBFileGetRecordset", [this](std::vector<Variant>& args) {
        const std::vector<std::string> f = fields(cursor_);
        // Fields go into arguments 2 to 9, and the first two are left alone. For "4600000000011,2"
        // argument 2 gets the code, argument 3 gets "2" and the others are emptied, so nothing
        // remains from the previous record. The cursor moves only with DBFileMoveNext.
        for (size_t i = 2; i < args.size() && i < 10; ++i) args[i] = Variant(i - 2 < f.size() ? f[i - 2] : std::string());
        return Variant(0);
    });
    defineMethod("DataErase", [this](std::vector<Variant>&) {
        Records.clear();
        return Variant(0);
    });
}

void TerminalDriverSimulator::defineZebex() {
    defineProperty("DeviceEnabled", Variant(false));
    defineProperty("ApplicationHandle", Variant(0));
    defineProperty("FormNumber", Variant(1));
    defineProperty("FormFieldCount", Variant(2));
    for (const char* p : {"Field1", "Field2", "Field3"}) defineProperty(p, Variant(""));
    defineMethod("BeginReport", [this](std::vector<Variant>&) {
        cursor_ = 0;
        return Variant(0);
    });
    defineMethod("GetRecord", [this](std::vector<Variant>&) {
        // 1 means the end of the records, and Field1 to Field3 then keep their last values. A
        // successful call gives 0 and moves the cursor itself.
        if (cursor_ >= Records.size()) return Variant(1);
        const std::vector<std::string> f = fields(cursor_++);
        const char* names[] = {"Field1", "Field2", "Field3"};
        // The base's set is called directly, so that the driver filling its own fields does not
        // show up in Calls as if the caller had done it.
        for (size_t i = 0; i < 3; ++i) PropertyBagDriver::set(names[i], Variant(i < f.size() ? f[i] : std::string()));
        return Variant(0);
    });
    defineMethod("EndReport", [](std::vector<Variant>&) { return Variant(0); });
    defineMethod("Clear", [this](std::vector<Variant>&) {
        Records.clear();
        return Variant(0);
    });
    defineMethod("ShowProperties", [](std::vector<Variant>&) { return Variant(0); });
}

void TerminalDriverSimulator::defineExch7xx() {
    defineMethod("ReadDataFile", [this](std::vector<Variant>& args) {
        // The normal result is the number of records. A scripted negative one leaves the file
        // unwritten; the path is the fifth argument.
        const int r = next(static_cast<int>(Records.size()));
        if (r >= 0 && args.size() > 4) writeFile(args[4].toString());
        return Variant(r);
    });
}

void TerminalDriverSimulator::defineCipherLab() {
    defineMethod("GetError", [this](std::vector<Variant>& args) {
        if (!args.empty()) args[0] = Variant(ErrorText);
        return Variant(ErrorCode);
    });
    // Opening succeeds only while ErrorCode is 0; GetError then hands over the same code and its
    // text.
    defineMethod("OpenComm", [this](std::vector<Variant>&) { return Variant(ErrorCode == 0); });
    for (const char* m : {"Ping", "GetFreeMemory", "GetRecordsCount", "Finish", "PutRecord", "ReadRecord", "CloseComm",
                          "delimiter", "ClearDB"})
        defineMethod(m, [](std::vector<Variant>&) { return Variant(0); });
    defineMethod("CheckComm", [](std::vector<Variant>&) { return Variant(true); });
    defineMethod("GetCurrentState", [](std::vector<Variant>&) { return Variant(true); });
    defineMethod("GetDataCount", [this](std::vector<Variant>&) { return Variant(static_cast<int64_t>(Records.size())); });
    defineMethod("ClearDoc", [this](std::vector<Variant>&) {
        Records.clear();
        return Variant(0);
    });
    defineMethod("ReadData", [this](std::vector<Variant>& args) {
        // Here 1 means a record was delivered, into arguments 1 to 8. Results is consulted only
        // once the records have run out, so a scripted code ends the reading rather than
        // interrupting it.
        if (cursor_ >= Records.size()) return Variant(next(0));
        const std::vector<std::string> f = fields(cursor_++);
        for (size_t i = 1; i < args.size() && i < 9; ++i) args[i] = Variant(i - 1 < f.size() ? f[i - 1] : std::string());
        return Variant(1);
    });
}

void TerminalDriverSimulator::defineScCt() {
    defineMethod("SetCommPort", [](std::vector<Variant>&) { return Variant(0); });
    defineMethod("Read", [this](std::vector<Variant>& args) {
        const int r = next(0);
        if (r == 0 && !args.empty()) writeFile(args[0].toString());
        return Variant(r);
    });
}

void TerminalDriverSimulator::defineCitySoft() {
    for (const char* p : {"Baudrate", "Port", "ConnectionType", "LookupDelimiter", "FileDelimiter", "CodePage"})
        defineProperty(p, Variant(0));
    defineProperty("FileName", Variant(""));
    defineMethod("InitComm", [](std::vector<Variant>&) { return Variant(0); });
    defineMethod("CloseComm", [](std::vector<Variant>&) { return Variant(0); });
    defineMethod("Read", [this](std::vector<Variant>& args) {
        // The path is stored before busyOr, since finishOperation takes it from FileName, possibly
        // much later, during a query of State.
        PropertyBagDriver::set("FileName", args.empty() ? Variant("") : args[0]);
        return Variant(busyOr(next(0), 81, Reading));
    });
    defineMethod("DeleteData", [this](std::vector<Variant>&) { return Variant(busyOr(next(0), 81, Clearing)); });
    defineMethod("Write", [this](std::vector<Variant>& args) {
        // Stored before the result is known, so Written holds the text even when the writing is
        // scripted to fail.
        if (!args.empty()) Written = args[0].toString();
        return Variant(busyOr(next(0), 80, Writing));
    });
}

void TerminalDriverSimulator::defineCsp2() {
    for (const char* m : {"csp2Init", "csp2StartPolling", "csp2StopPolling"})
        defineMethod(m, [](std::vector<Variant>&) { return Variant(0); });
    defineMethod("csp2InitEx", [this](std::vector<Variant>&) { return Variant(next(0)); });
    defineMethod("csp2Restore", [](std::vector<Variant>&) { return Variant(0); });
    // The library answers above zero while the terminal holds nothing.
    defineMethod("csp2DataAvailable", [this](std::vector<Variant>&) { return Variant(Records.empty() ? 1 : 0); });
    defineMethod("csp2ReadData", [this](std::vector<Variant>&) { return Variant(static_cast<int64_t>(Records.size())); });
    defineMethod("csp2ClearData", [this](std::vector<Variant>&) {
        Records.clear();
        return Variant(0);
    });
    defineMethod("csp2GetPacket", [this](std::vector<Variant>& args) {
        const size_t index = args.size() > 1 ? static_cast<size_t>(args[1].toInt()) : 0;
        if (index >= Records.size()) return Variant(-1);
        // Length, code type, the code, then a time stamp of three bytes.
        const std::string& code = Records[index];
        std::string packet;
        // The length byte counts the whole packet, itself included: a 13-character code gives 1 +
        // 1 + 13 + 3 = 18, the same number the method returns. The code is the entire record,
        // commas included.
        packet += static_cast<char>(code.size() + 5);
        packet += '\x03';
        packet += code;
        packet += std::string("\x10\x20\x30", 3);
        if (!args.empty()) args[0] = Variant(packet);
        return Variant(static_cast<int64_t>(packet.size()));
    });
}

void TerminalDriverSimulator::defineAtol() {
    defineProperty("DeviceEnabled", Variant(false));
    defineProperty("ApplicationHandle", Variant(0));
    defineProperty("FormNumber", Variant(0));
    defineProperty("ReportFieldIndex", Variant(0));
    defineProperty("2", Variant(""));
    defineMethod("OpenReport", [this](std::vector<Variant>&) {
        cursor_ = 0;
        return Variant(0);
    });
    defineMethod("NextRecord", [this](std::vector<Variant>&) {
        ++cursor_;
        return Variant(0);
    });
    defineMethod("ClearData", [this](std::vector<Variant>&) {
        Records.clear();
        return Variant(0);
    });
    defineMethod("LoadData", [this](std::vector<Variant>& args) {
        if (!args.empty()) Written = args[0].toString();
        const int r = next(0);
        // Property "2" carries the error text of the latest LoadData and is emptied by a success,
        // so an old message does not outlive the failure it belongs to.
        PropertyBagDriver::set("2", Variant(r == 0 ? "" : "Терминал не в режиме загрузки"));
        return Variant(r);
    });
    defineMethod("ShowProperties", [](std::vector<Variant>&) { return Variant(0); });
}

void RegisterTerminalDriverSimulators() {
    DriverRegistry& r = DriverRegistry::instance();
    // The factory copies the pointer, not the loop variable, which is gone by the time it runs;
    // the names are string literals and live as long as the program. Each creation gives a new
    // simulator with its own records and script.
    for (const char* name : {kHspProgId, kPdxProgId, kExch7xxLibrary, kCipherLabLibrary, kScCtProgId, kCitySoftProgId,
                             kCsp2Library, kAtolTerminalProgId})
        r.registerSimulator(name, [name] { return std::make_unique<TerminalDriverSimulator>(name); });
}

} // namespace qx::devices
