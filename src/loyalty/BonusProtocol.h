#pragma once

// The bonus server's protocol, shared by the workstation's clients and the
// loopback server that stands in for the real one (docs/bonus-protocol.md):
// one POST per call to <address>/<Object>.<Method> with the body
//
//   {"station": "...", "requestId": "...", "args": [...], "records": [{...}]}
//
// and the answer
//
//   {"errorCode": 0, "errorMessage": "", "nativeMessage": "",
//    "records": [{...}], "count": 3, "memTable": "<base64>", "repeated": true}
//
// Values: whole numbers and floating-point numbers as JSON numbers, money as
// decimal text of four places ("1000.0000"), dates as "dd.mm.yyyy hh:nn:ss",
// Null as null. A record keeps the order of its fields.

#include "analysis/Workbook.h"
#include "core/data/Variant.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TJSONbase;
class TJSONobject;

// One record: field names (as the callers spell them) and values, in order.
using TBsRecord = std::vector<std::pair<std::string, Variant>>;

// The value of a field of a record (case ignored); Null when it is absent.
Variant BsField(const TBsRecord& Record, std::string_view Name);
bool BsHasField(const TBsRecord& Record, std::string_view Name);
// Sets (or appends) a field, case ignored.
void BsSetField(TBsRecord& Record, std::string_view Name, Variant Value);

// Transport failures: negative codes are the workstation's own; every code
// the server sends passes through as it is.
inline constexpr int kBsNoAnswer = -1;
inline constexpr int kBsBadAnswer = -2;
inline constexpr int kBsUnreachable = -3;
inline constexpr int kBsHttpError = -4;
// The server's code for a document registered already with other rows.
inline constexpr int kBsConflict = 409;

// What the answer of one call holds.
struct TBsAnswer {
    int ErrorCode = 0;
    std::string ErrorMessage;
    std::string NativeMessage;
    std::vector<TBsRecord> Records;
    long long Count = 0;
    // The bytes of a memory-table stream (reports).
    std::string MemTable;
    // The server gave again the answer it kept under the request's id: the
    // request had been applied before (its first answer was lost).
    bool Repeated = false;
};

// The request of one call.
struct TBsRequest {
    std::string Station;
    std::string RequestId;
    std::vector<Variant> Args;
    std::vector<TBsRecord> Records;
};

// A value as the protocol carries it, and back (text stays text: the caller
// converts money and dates, as it would a variant; a list or an object, which
// the protocol has no value for, reads as Null).
std::unique_ptr<TJSONbase> BsValueToJson(const Variant& Value);
Variant BsValueFromJson(const TJSONbase* Item);

// What reading one request or answer may cost, in the budget type of the
// program's readers: MaxFileBytes its bytes, MaxCells its records and their
// values together, MaxTextBytes its texts. An answer of a few megabytes can
// hold millions of empty records ("{}"), each costing hundreds of bytes once
// read: the count is checked against the text and the budget before
// anything is read.
qx::analysis::WorkbookLimits BsReadLimits();

std::string EncodeBsRequest(const TBsRequest& Request);
// False when the text is not a request of the protocol. Never raises: Why
// (when given) gets the reason.
bool DecodeBsRequest(std::string_view Text, TBsRequest& Request, std::string* Why = nullptr);
bool DecodeBsRequest(std::string_view Text, TBsRequest& Request, std::string* Why,
                     const qx::analysis::WorkbookLimits& Limits);
std::string EncodeBsAnswer(const TBsAnswer& Answer);
// False when the text is not an answer of the protocol (no object, no whole
// "errorCode", records that are not objects, a value that is a list or an
// object, a memory table that is not base64) or is past the budget. Never
// raises: Why (when given) gets the reason.
bool DecodeBsAnswer(std::string_view Text, TBsAnswer& Answer, std::string* Why = nullptr);
bool DecodeBsAnswer(std::string_view Text, TBsAnswer& Answer, std::string* Why,
                    const qx::analysis::WorkbookLimits& Limits);

// Hexadecimal SHA-256 of the records as the protocol writes them: what tells
// one set of rows of a document from another.
std::string BsRecordsDigest(const std::vector<TBsRecord>& Records);
