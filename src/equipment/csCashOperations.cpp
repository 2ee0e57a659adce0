// The fiscal register's free text, service commands, cash in and out,
// reports, numbers, the printed list of gathered rows, whole receipts of one
// amount and the control tape: what each register kind's driver is told.

#include "equipment/csCash.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/value/FieldText.h"

#include <algorithm>

namespace {

const char* const kNotPrintedHere = "Для данной ККМ этот отчет не печатается.";
const char* const kNotThisModel = "Не поддреживается для этой модели ККМ";
const char* const kNotConnected = "Касса не подключена";

// Text right-aligned in Width characters; a longer text stays whole.
std::string alignRight(const std::string& Text, int Width) {
    // Utf8Length counts characters, so Cyrillic names line up although each letter takes two
    // bytes. The comparison also keeps the unsigned cast below from seeing a negative difference.
    // "=50.00" in a width of 10 gets four blanks in front.
    const int n = Utf8Length(Text);
    return n >= Width ? Text : std::string(static_cast<size_t>(Width - n), ' ') + Text;
}

// Shift and receipt numbers below 10000 have four digits.
std::string fourDigits(const std::string& Number) {
    // "42" becomes "0042" and "12345" stays as it is. Empty text and text with anything but digits
    // come back trimmed and unpadded. The size test must stay ahead of the subtraction below,
    // which would wrap around for longer numbers.
    const std::string n = Trim(Number);
    if (n.empty() || n.size() >= 4 || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return n;
    return std::string(4 - n.size(), '0') + n;
}

} // namespace

// ---------------------------------------------------------------- free text

int TcsCash::PrintString(const std::string& Text, int Font) {
    // Having no driver counts as success here and in PrintLines, so a receipt can be composed
    // without a register. The results of the driver calls are not examined in either method.
    // PrintText differs on both points.
    if (!Driver) return 0;
    if (isAtol()) {
        put("Caption", Variant(Text));
        // This depends on Font alone: when the font properties throw below, fonts 2 and 3 still go
        // out through AddField and PrintField.
        const bool field = Font == 2 || Font == 3;
        try {
            put("FontBold", Variant(Font == 3));
            put("FontDblHeight", Variant(Font == 2));
            put("FontDblWidth", Variant(Font == 2));
            put("TextWrap", Variant(1));
        } catch (const std::exception&) {
            // Older drivers have no fonts: the line is printed in the
            // register's own.
        }
        if (field) {
            call("AddField");
            call("PrintField");
        } else {
            call("PrintString");
        }
    } else if (Kind == 4) {
        put("StringForPrinting", Variant(Text));
        put("UseReceiptRibbon", Variant(true));
        // Font 0 or below takes the driver's plain print call; a number above 0 is handed to the
        // driver unchanged as its font type.
        if (Font <= 0) {
            call("PrintString");
        } else {
            put("FontType", Variant(Font));
            call("PrintStringWithFont");
        }
        // The text is a driver property set apart from the print call, so it is emptied to keep
        // this line out of a later command that reads the same property.
        put("StringForPrinting", Variant(""));
    } else if (Kind == 5) {
        call("PrintString", {Variant(Text)});
    }
    return 0;
}

// Each piece is a print command of its own, so a text of 45 characters takes at least three lines,
// whatever the paper's real width.
int TcsCash::PrintLines(const std::string& Text) {
    if (!Driver) return 0;
    for (const std::string& piece : ReceiptTextPieces(Text)) {
        if (isAtol()) {
            put("Caption", Variant(piece));
            call("PrintString");
        } else if (Kind == 4) {
            put("StringForPrinting", Variant(piece));
            put("UseReceiptRibbon", Variant(true));
            call("PrintString");
            put("StringForPrinting", Variant(""));
        } else if (Kind == 5) {
            call("PrintString", {Variant(piece)});
        }
    }
    return 0;
}

// How the text becomes a separate document depends on the kind: kinds 3 and 6 bracket it with
// BeginDocument and EndDocument, kind 4 ends it with a cut, and kind 5 opens and closes a receipt
// for it. Without a driver the result is -1, and LastError is already empty by then.
int TcsCash::PrintText(const std::string& Text) {
    LastError.clear();
    if (!Driver) return -1;
    const std::vector<std::string> lines = SplitTextLines(Text);
    if (isAtol()) {
        call("BeginDocument");
        for (const std::string& line : lines) {
            put("Caption", Variant(line));
            call("PrintString");
        }
        call("EndDocument");
        return CheckResult(0);
    }
    if (Kind == 4) {
        for (const std::string& line : lines) {
            put("StringForPrinting", Variant(line));
            call("PrintString");
        }
        // This is the driver's command, not the CutCheck method below, so CutType and the password
        // keep the values they had before.
        call("CutCheck");
        return CheckResult(0);
    }
    if (Kind == 5) {
        call("OpenReceipt", {Variant(2), Variant(1), Variant(""), Variant(0)});
        // Kind 5 is examined after each step, so the first refused line ends the loop and its code
        // is returned. The branches above examine the closing call.
        if (const int code = CheckResult(0)) return code;
        for (const std::string& line : lines) {
            call("PrintString", {Variant(line)});
            if (const int code = CheckResult(0)) return code;
        }
        call("CloseReceipt");
        return CheckResult(0);
    }
    return -1;
}

// --------------------------------------------------------- service commands

int TcsCash::PrintHeader() {
    if (!Driver) return 0;
    if (isAtol()) {
        call("PrintHeader");
    } else if (Kind == 4) {
        // The password has to be in the driver before the command. One that is no number throws
        // here, so nothing is printed and the caller gets the exception.
        putShtrihPassword(CasherPassword);
        call("PrintHeader");
    }
    return 0;
}

// Partial reaches kind 4 alone. Kind 3 makes a partial cut whatever is asked, and the remaining
// kinds, 6 among them, return 0 without cutting.
int TcsCash::CutCheck(int Partial) {
    if (!Driver) return 0;
    if (Kind == 3) {
        // A register without a cutter answers with an error that changes
        // nothing: the receipt is torn off by hand.
        call("PartialCut");
        return 0;
    }
    if (Kind == 4) {
        put("CutType", Variant(Partial));
        putShtrihPassword(CasherPassword);
        call("CutCheck");
        return CheckResult(0);
    }
    return 0;
}

// First and Last bound the lines of the picture held by the register and are passed on unchecked.
// Kinds other than 4 skip the picture and report success, so a receipt carries on without it.
int TcsCash::PrintPicture(int First, int Last) {
    if (!Driver || Kind != 4) return 0;
    put("FirstLineNumber", Variant(First));
    put("LastLineNumber", Variant(Last));
    putShtrihPassword(CasherPassword);
    call("Draw");
    return CheckResult(0);
}

int TcsCash::Beep() {
    // A register that is not connected is left silent and is not connected just for the sound.
    if (!Driver || !connected_ || Kind == 5) return 0;
    if (Kind == 4) putShtrihPassword(CasherPassword);
    call("Beep");
    return CheckResult(0);
}

void TcsCash::OpenDrawer() {
    if (!DeviceUse || !Driver) return;
    connectIfUsed();
    call(Kind == 5 ? "OpenCashDrawer" : "OpenDrawer");
    CheckResult(0);
}

// One body serves both directions. Kinds 3 and 6 and kind 4 differ by the method name, while kind
// 5 uses one method and tells the direction by the type of the opened document: 4 for cash in, 5
// for cash out.
int TcsCash::cashInOut(Currency Sum, bool In) {
    LastError.clear();
    if (!Driver) return -1;
    const char* method = In ? "CashIncome" : "CashOutcome";
    if (isAtol()) {
        // The register must be in this mode before the sum is sent; a refused mode ends the
        // operation with its own code.
        if (const int code = SetMode(1, CasherPassword)) return code;
        put("Summ", Variant(Sum));
        call(method);
        return CheckResult(0);
    }
    if (Kind == 4) {
        put("Summ1", Variant(Sum));
        call(method);
        return CheckResult(0);
    }
    if (Kind == 5) {
        call("OpenReceipt", {Variant(In ? 4 : 5), Variant(1), Variant(""), Variant(0)});
        if (CheckResult(0) == 0) {
            call("CashInOut", {Variant(0), Variant(Sum), Variant(0)});
            if (CheckResult(0) == 0) call("CloseReceipt");
        }
        // The result examined is that of the last call made: CloseReceipt when all went well,
        // otherwise the step that failed and stopped the chain.
        return CheckResult(0);
    }
    return -1;
}

int TcsCash::CashIn(Currency Sum) { return cashInOut(Sum, true); }

int TcsCash::CashOut(Currency Sum) { return cashInOut(Sum, false); }

// ------------------------------------------------------------------ reports

int TcsCash::atolReport(int Mode, int ReportType, const std::string& Password, std::string& Text) {
    // Any failure to enter the mode is given to the caller as "not connected" with -1, whatever
    // the driver's own code was.
    if (SetMode(Mode, Password) != 0) {
        Text = kNotConnected;
        return -1;
    }
    // An empty password is replaced by the driver's default for this mode, so Mode decides whose
    // password is used.
    put("Password", Variant(modePassword(Mode, Password)));
    put("ReportType", Variant(ReportType));
    call("Report");
    CheckResult(0);
    // The code and its description must be read before ResetMode, which is a driver call too and
    // replaces the result of the report.
    const int code = ResultCode();
    Text = code != 0 ? get("ResultDescription").toString() : std::string();
    call("ResetMode");
    CheckResult(0);
    return code;
}

// Both the mode and the default password are those of mode 3 for each kind 4 report, including the
// ones that do not clear the register.
int TcsCash::shtrihReport(const char* Method, const std::string& Password, std::string& Text) {
    SetMode(3, Password);
    putShtrihPassword(modePassword(3, Password));
    call(Method);
    CheckResult(0);
    const int code = ResultCode();
    // Kind 4 keeps its description under another property name than kinds 3 and 6, which is one
    // reason the two helpers are separate.
    Text = code != 0 ? get("ResultCodeDescription").toString() : std::string();
    return code;
}

// The password given to the report methods is not used for kind 5, so none is accepted here.
int TcsCash::sp101Report(const char* Method, std::string& Text) {
    call(Method, {Variant("")});
    CheckResult(0);
    const int code = ResultCode();
    Text = code != 0 ? GetErrorText() : std::string();
    return code;
}

// Text is emptied before any exit, so a caller reusing the string does not show the reason of an
// earlier report. The other report methods do the same.
int TcsCash::PrintReportX(const std::string& Password, std::string& Text) {
    Text.clear();
    if (!Driver) return -1;
    if (isAtol()) return atolReport(2, 2, Password, Text);
    if (Kind == 4) return shtrihReport("PrintReportWithoutCleaning", Password, Text);
    if (Kind == 5) return sp101Report("XReport", Text);
    return -1;
}

int TcsCash::PrintReportZ(const std::string& Password, std::string& Text) {
    Text.clear();
    if (!Driver) return -1;
    // Mode 3 in place of the 2 used by PrintReportX also changes which default password an empty
    // one stands for.
    if (isAtol()) return atolReport(3, 1, Password, Text);
    if (Kind == 4) return shtrihReport("PrintReportWithCleaning", Password, Text);
    if (Kind == 5) return sp101Report("ZReport", Text);
    return -1;
}

int TcsCash::PrintReportBySection(const std::string& Password, std::string& Text) {
    Text.clear();
    if (!Driver) return -1;
    if (isAtol()) return atolReport(2, 7, Password, Text);
    if (Kind == 4) return shtrihReport("PrintDepartmentReport", Password, Text);
    return -1;
}

int TcsCash::PrintReportByHour(const std::string& Password, std::string& Text) {
    Text.clear();
    if (!Driver) return -1;
    if (isAtol()) return atolReport(2, 10, Password, Text);
    // The refusal goes to the operator or, in queue mode, to the log; Text stays empty, so the
    // caller has only the -1 to go by.
    warn(kNotPrintedHere);
    return -1;
}

int TcsCash::PrintReportByQuantity(const std::string& Password, std::string& Text) {
    Text.clear();
    if (!Driver) return -1;
    if (isAtol()) return atolReport(2, 11, Password, Text);
    warn(kNotPrintedHere);
    return -1;
}

int TcsCash::PrintSessionRangeReport(const std::string& Password, std::string& Text, int FirstSession,
                                     int LastSession) {
    Text.clear();
    if (!Driver) return -1;
    if (!isAtol()) {
        warn(kNotThisModel);
        return -1;
    }
    if (SetMode(6, Password) != 0) {
        Text = kNotConnected;
        return -1;
    }
    // Both bounds are passed as given, without a check of their order, and must be set before
    // Report is called.
    put("Session", Variant(FirstSession));
    put("EndSession", Variant(LastSession));
    put("Password", Variant(modePassword(6, Password)));
    put("ReportType", Variant(24));
    call("Report");
    CheckResult(0);
    const int code = ResultCode();
    Text = code != 0 ? get("ResultDescription").toString() : std::string();
    call("ResetMode");
    return code;
}

// ------------------------------------------------------------------ numbers

std::string TcsCash::GetRegNumber() {
    // The connection is tried first and the driver tested after it. A register that has none gives
    // an empty string, as in the two methods below.
    connectIfUsed();
    if (!Driver) return {};
    if (isAtol()) return get("SerialNumber").toString();
    if (Kind == 4) {
        // The serial number is a property that the status request fills in, so reading it without
        // the request could give an old or empty value.
        call("GetECRStatus");
        return get("SerialNumber").toString();
    }
    if (Kind == 5) {
        // Kind 5 writes the answer into its argument and returns the result code, so the vector
        // needs one slot before the call. The code is kept in SP101Result.
        std::vector<Variant> out(1);
        SP101Result = static_cast<int>(Driver->call("GetRegNumber", out).asIntOr(0));
        return out[0].toString();
    }
    return {};
}

std::string TcsCash::GetSessionNumber() {
    connectIfUsed();
    if (!Driver) return {};
    if (isAtol()) return fourDigits(get("Session").toString());
    if (Kind == 4) return fourDigits(get("SessionNumber").toString());
    if (Kind == 5) {
        std::vector<Variant> out(1);
        SP101Result = static_cast<int>(Driver->call("GetCurrentReportNum", out).asIntOr(0));
        return fourDigits(out[0].toString());
    }
    return {};
}

std::string TcsCash::GetCheckNumber() {
    connectIfUsed();
    if (!Driver) return {};
    if (isAtol()) return fourDigits(get("CheckNumber").toString());
    // Kind 4 tells the number of the last document, so the next one is one higher: 41 gives
    // "0042". A value that cannot be read counts as 0 and gives "0001".
    if (Kind == 4) return fourDigits(std::to_string(get("OpenDocumentNumber").asIntOr(0) + 1));
    if (Kind == 5) {
        std::vector<Variant> out(1);
        SP101Result = static_cast<int>(Driver->call("GetCurrentReceiptNum", out).asIntOr(0));
        return fourDigits(out[0].toString());
    }
    return {};
}

// ------------------------------------------------------ the gathered rows

void TcsCash::PrintPendingRows(bool Compact) {
    // The rows stay in PendingRows after printing; until ClearPendingRows is called a second call
    // prints the same list again.
    if (PendingRows.empty() || !Driver) return;
    const int width = GetLineWidth();
    // SP101-FRK prints every row in the long form.
    const bool compact = Compact && Kind != 5;
    auto print = [&](const std::string& Line) {
        if (isAtol()) {
            put("Caption", Variant(Line));
            call("PrintString");
        } else if (Kind == 4) {
            put("StringForPrinting", Variant(Line));
            call("PrintString");
        } else if (Kind == 5) {
            call("PrintString", {Variant(Line)});
            CheckResult(0);
        }
    };
    if (Kind == 4) put("UseReceiptRibbon", Variant(true));
    // A negative width would turn into a huge unsigned length, hence the floor of 0.
    const std::string separator(static_cast<size_t>(std::max(width, 0)), '-');
    if (!compact) print(separator);
    // The department comes from the current Row, since a gathered row does not carry one. It is
    // padded to three characters, which is why the sums beside it are aligned in width - 3.
    const std::string department =
        PadRightStr(qx::db::formatNumber("0.###", static_cast<double>(Row.Department)), 3, " ");
    for (const std::string& row : PendingRows) {
        // Name, quantity and price; the name's own commas became blanks.
        const size_t priceAt = row.rfind(',');
        // Searching from the right finds the price and then the quantity. A comma at position 0 is
        // excluded because priceAt - 1 would wrap around and search the whole row again.
        const size_t quantityAt = priceAt == std::string::npos || priceAt == 0 ? std::string::npos
                                                                                : row.rfind(',', priceAt - 1);
        // A row with fewer than two commas is left out of the list and the rest still print.
        if (quantityAt == std::string::npos) continue;
        const std::string name = row.substr(0, quantityAt);
        // A quantity or price that does not parse becomes 0; the row is still printed, with a zero
        // sum.
        const Currency quantity = Currency::parse(row.substr(quantityAt + 1, priceAt - quantityAt - 1)).value_or(Currency());
        const Currency price = Currency::parse(row.substr(priceAt + 1)).value_or(Currency());
        const std::string q = qx::db::formatNumber("0.###", quantity.toDouble());
        const std::string p = price.toFixed(2);
        const Currency amount = RoundReceiptSum((quantity * price).toDouble());
        if (quantity == Currency(1)) {
            if (compact) {
                const std::string r = "=" + RoundMoney(price).toFixed(2);
                // With a width of 24 and "=10.50" there is room for 18 characters of the name. A
                // longer name is cut so that the sum stays on the same line.
                const int room = width - Utf8Length(r);
                if (Utf8Length(name) + Utf8Length(r) > width) print(StrLeft(name, room) + r);
                else print(name + alignRight(r, width - Utf8Length(name)));
            } else {
                print(name);
                print(department + alignRight("=" + p, width - 3));
            }
        } else if (compact) {
            print(name);
            // Three pieces at 10.50 give "3*10.50", seven characters; in a width of 24 "=31.50" is
            // then aligned in the remaining 17.
            const std::string l = q + "*" + p;
            print(l + alignRight("=" + amount.toFixed(2), width - Utf8Length(l)));
        } else {
            print(name);
            print(alignRight(q + " * " + p, width));
            print(department + alignRight("=" + amount.toFixed(2), width - 3));
        }
        if (isAtol()) put("Caption", Variant(""));
        else if (Kind == 4) put("StringForPrinting", Variant(""));
    }
    if (!compact) print(separator);
}

// ---------------------------------------------------- a receipt of one sum

int TcsCash::RegisterReceipt(const std::vector<std::string>& Payments, bool IsSale, bool OpenFirst, int Department,
                             const std::string& Name, Currency Total) {
    int type = IsSale ? 1 : 2;
    // A total of -150 becomes a return of 150 even when IsSale is true. The sign must be settled
    // before the receipt is opened, because the type is fixed there.
    if (Total < Currency()) {
        type = 2;
        Total = -Total;
    }
    if (!connected_) SetConnected(true);
    int code = 0;
    // Without OpenFirst the row goes into the receipt the caller has already opened, which must be
    // of the matching type.
    if (OpenFirst) code = OpenCheck(type);
    if (code == 0) {
        // Sale and ReturnSale take their data from the shared Row, so whatever the caller had in
        // it is overwritten and not restored. A quantity of 1 makes the row's sum equal to Total.
        Row.Name = Name;
        Row.Code.clear();
        Row.Price = Total;
        Row.Quantity = 1;
        Row.Department = Department;
        code = type == 1 ? Sale() : ReturnSale();
    }
    // A receipt whose row or payment failed is not closed as paid.
    if (code == 0) code = RegisterPayments(Payments);
    if (code == 0) code = CloseCheck(Total);
    // A register that dropped the link is asked for its status last; after a
    // failed step that answer describes the register, it never turns the
    // failure into success.
    if (!connected_) {
        const int status = GetStatus();
        if (code == 0) code = status;
    }
    // This also covers a refused CloseCheck, which leaves the receipt open, and a receipt that the
    // caller opened.
    if (code != 0) cancelAfterFailure();
    return code;
}

void TcsCash::cancelAfterFailure() {
    // The status request and the cancelling calls below may overwrite both texts, so they are
    // copied first.
    const std::string error = LastError, message = LastMessage;
    try {
        if (Kind == 5) {
            if (!Driver) return;
            if (!connected_) SetConnected(true);
            const int state = GetStatus();
            // States 18 and 19 are the ones treated as an open receipt. The state counts only when
            // SP101Result is 0, meaning the status request itself succeeded.
            if (SP101Result == 0 && (state == 18 || state == 19)) call("BreakReceipt");
        } else {
            CancelOpenReceipt();
        }
    } catch (const std::exception& e) {
        // A failure while cancelling must not replace the first one, so the exception ends here
        // and its text goes to the log if there is one.
        if (QueueLog) QueueLog(e.what());
    }
    // The failure's own text is what the caller reports.
    LastError = error.empty() ? LastError : error;
    // A text that was empty before keeps what the cancelling left in it, so that message shows
    // only where the failure had none of its own.
    LastMessage = message.empty() ? LastMessage : message;
}

// ---------------------------------------------------------- control tape

int TcsCash::ReadControlTape(TKkm_KL& Group) {
    // The exits with an error code all come before the first record is stored, so a nonzero result
    // goes with an empty Group.
    Group.clear();
    LastError.clear();
    if (!isAtol()) return -1;
    connectIfUsed();
    if (!Driver || !connected_) return -1;
    const std::string password = DefaultPassword();
    put("Password", Variant(password));
    if (const int code = SetMode(4, password)) return code;
    put("ReportType", Variant(12));
    if (const int code = CheckResult(0)) return code;
    call("BeginReport");
    if (const int code = CheckResult(0)) return code;
    call("GetRecord");
    // A first record that cannot be read is reported as a failure, but the report is already begun
    // and has to be ended before returning.
    if (const int code = CheckResult(0)) {
        call("EndReport");
        return code;
    }
    // ResultCode is used here instead of CheckResult so that the error marking the end of the tape
    // is not reported to the operator. It must still describe the last GetRecord, so no other
    // driver method may be called between that call and this test.
    while (ResultCode() == 0) {
        TKkm_KlRecord r;
        r.TransactionType = static_cast<int>(get("TransactionType").asIntOr(0));
        r.Day = static_cast<int>(get("Day").asIntOr(0));
        r.Year = static_cast<int>(get("Year").asIntOr(0));
        r.Month = static_cast<int>(get("Month").asIntOr(0));
        r.Minute = static_cast<int>(get("Minute").asIntOr(0));
        r.Hour = static_cast<int>(get("Hour").asIntOr(0));
        r.Operator = static_cast<int>(get("Operator").asIntOr(0));
        r.Quantity = get("Quantity").asDouble();
        r.Percents = static_cast<int>(get("Percents").asIntOr(0));
        r.Summa = get("Summ").toMoney();
        r.Department = static_cast<int>(get("Department").asIntOr(0));
        r.PLUNumber = static_cast<int>(get("PLUNumber").asIntOr(0));
        // Receipt 42 is stored under "0042" and 12345 under "12345". Records of one receipt share
        // the key and stay separate entries in the order read.
        Group.emplace_back(qx::db::formatNumber("#####0000", static_cast<double>(get("CheckNumber").asIntOr(0))), r);
        // The register answers an error past its last record: the end.
        call("GetRecord");
    }
    call("EndReport");
    return 0;
}
