#pragma once

// TExchangeFile: an exchange text file as the importer reads it, before
// anything of it reaches the database. It decodes the file (code page 1251,
// or 866 when one of its first eleven lines is the marker "866"), joins the
// statements ("SET TERM" runs them over several lines), checks the tags of
// the whole file and keeps what the tags declare: the source base, the
// protocol caption, the receipts the file asks for. A file that fails the
// check keeps no statement, so nothing of it can be applied.
//
//   TExchangeFile file;
//   file.FileName = name;
//   file.Load(bytes);
//   if (!file.CheckStructure(options)) ...   // file.Protocol says why
//   for (const TExchangeStatement& s : file.Statements) ...
//
// Everything here is plain code over the file's bytes; the file is the
// importer's main untrusted input, so it is bounded in size and nesting and
// works in time linear in its length.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One statement of a checked file and the number of its last line in the
// file as a person sees it (from 1, the code-page marker line included).
struct TExchangeStatement {
    std::string Text;
    int LineNo = 0;
};

// A receipt the file asks for: the acknowledgement file written back to the
// sender, its transport, and its lines (the first is the HEADER text).
struct TExchangeReceipt {
    std::string FileName;   // full path inside the receipt folder
    std::string Transport;  // as the file gives it, placeholders replaced
    std::vector<std::string> Lines;
};

// A BLOB body of a record: the column as the opening tag names it, and its
// decoded bytes.
struct TExchangeBody {
    std::string Column;
    std::string Bytes;
};

class TExchangeFile {
public:
    // Files larger than this are refused whole, naming the file.
    static constexpr size_t MaxFileBytes = size_t(1) << 30;
    // "<IF>" blocks nest; deeper than this the check fails.
    static constexpr size_t MaxNesting = 256;

    // What the check needs from outside.
    struct CheckOptions {
        // The local base (its id in the exchange), for "<FOR IDOWNERBASE".
        int64_t LocalBase = 0;
        // The folder receipts are written to; a FILENAME names a file in it.
        std::string ReceiptDirectory;
        // Fills "%FILIALNAME" in a receipt's HEADER.
        std::string FilialName;
        // The time written for "%DATE" ("dd.mm.yyyy hh:nn:ss"); now when empty.
        std::string Now;
        // Registers the condition of an "<IF>" statement; false after it put
        // its message into the protocol. Without one every condition passes.
        std::function<bool(const std::string& Condition)> RegisterCondition;
    };

    std::string FileName;
    // The lines of the file after decoding, the marker line removed.
    std::vector<std::string> Lines;
    // The statements as the check left them; empty until a check passed.
    std::vector<TExchangeStatement> Statements;
    std::vector<std::string> Protocol;
    std::string ProtocolCaption;
    int64_t IdOwnerBaseFrom = 0;
    std::vector<TExchangeReceipt> Receipts;
    // Told how far the decoding and the check are: the progress window's
    // line and message, the line reached and the number of lines.
    std::function<void(const std::string& Line, const std::string& Message, size_t Position, size_t Count)> Progress;

    // Decodes the file's bytes into Lines; false (and its message in the
    // protocol) for a file written in UTF-8 or larger than MaxFileBytes.
    bool Load(std::string_view Bytes);
    // Joins and checks the statements of Lines; on success Statements holds
    // them. The first error found is the only one reported.
    bool CheckStructure(const CheckOptions& Options);

    // Whether Lines had a code-page marker and on which line (from 1).
    int MarkerLine() const { return markerLine_; }

private:
    // Registers the receipt of a "<SEND DATEIMPORT" statement.
    bool openReceipt(const std::string& Statement, const std::string& Upper, const CheckOptions& Options);
    void fail(const std::string& Message) { Protocol.push_back(Message); }

    int markerLine_ = 0;
    // For each line of Lines, its line number in the file.
    std::vector<int> lineNumbers_;
};

// The receipt lines of one import run: which receipt the statements being
// imported write into, and the lines written inside a "<TRANSACTION>" block,
// which stand only once the block is confirmed.
class TExchangeReceipts {
public:
    std::vector<TExchangeReceipt> Receipts;
    int ReceiptIndex = 0;      // the receipt of the open block, from 1; 0 outside one
    int LastReceiptIndex = 0;  // the receipt of the block closed last

    // "<SEND DATEIMPORT": the next block's receipt.
    void OpenReceipt() { ReceiptIndex = LastReceiptIndex + 1; }
    // "</SEND DATEIMPORT>".
    void CloseReceipt() {
        LastReceiptIndex = ReceiptIndex;
        ReceiptIndex = 0;
    }
    // A record written: its line in the open block's receipt, when there is
    // one and KeyText is not empty. Now is "dd.mm.yyyy hh:nn:ss".
    void AddReceiptLine(const std::string& TableName, const std::string& Id, std::string KeyText, bool InTransaction,
                        const std::string& Now);
    // A "<TRANSACTION>" block committed: its lines stand.
    void ConfirmReceiptLines();
    // Drops the lines of records whose document failed or lost rows (keys
    // upper-cased table + "_" + id; DocRowCounts also key + "_DEFINE") and
    // the lines of blocks never committed, takes the keys off the lines that
    // stay, and drops receipts left with their HEADER alone.
    void FilterForSending(const std::map<std::string, int>& DocRowErrors, const std::map<std::string, int>& DocRowCounts);
};

// A receipt's lines as an exchange file's text (lines of UTF-8 text,
// "REM " + HEADER first, document headers inside update blocks).
std::vector<std::string> FormatReceipt(const std::vector<std::string>& Lines);

// The statement of an update block of UpdateTable with the items of other
// tables dropped (the kept items as written): each dropped item adds its two
// protocol lines; the prefix and key items go silently.
std::string FilterUpdateBlockItems(const std::string& Line, const std::string& UpdateTable,
                                   std::vector<std::string>& Protocol);

// The BLOB bodies of table Table in a record's text, in text order. A text
// without any body of the table leaves Bodies as it was (an earlier
// record's); otherwise they are replaced. A body without its closing tag is
// reported in the protocol and skipped.
void ReadBodies(const std::string& Text, const std::string& Table, std::vector<TExchangeBody>& Bodies,
                std::vector<std::string>& Protocol);
// Frees the bodies of a list.
void FreeListObjects(std::vector<TExchangeBody>& Bodies);

// A number as exchange files write it: an optional sign, digits and at most
// one decimal point or comma, blanks around; no exponent, no hexadecimal, no
// "inf" or "nan", at most 18 digits before the point. False for anything else.
bool ParseExchangeNumber(std::string_view Text, double& Value);
// The number of a value as exchange files write it (a decimal point or
// comma); a text that is no such number reads as the program reads any
// number, 0 when it is none.
double ExchangeNumberOf(std::string_view Text);
// A whole number as exchange files write it ("123", "-7", "12,000"), read
// exactly (never through a double). False for a fraction or no number; false
// with TooLarge set for a whole number beyond 64 bits.
bool ParseExchangeInteger(std::string_view Text, int64_t& Value, bool* TooLarge = nullptr);
// The items of a record statement: "TABLE.FIELD=value" pieces between ";",
// each as its upper-case name and its value as written; pieces without "="
// have an empty value.
std::vector<std::pair<std::string, std::string>> SplitExchangeItems(std::string_view Statement);

// Whether the bytes are text in UTF-8 (its mark, or valid multi-byte Cyrillic).
bool LooksLikeUtf8(std::string_view Bytes);
