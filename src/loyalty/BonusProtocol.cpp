/*
 * Turns requests, answers and records into JSON text and back. Encoding builds a tree from the
 * value helpers and serialises it. Decoding runs inside guarded: parse applies the budget and
 * builds the tree, then the fields are checked and copied, and any failure becomes false with a
 * reason. No state is kept between calls. The digest is taken over the same JSON that encoding
 * writes, so a change to how a value or record is written also changes the digests.
 */
#include "loyalty/BonusProtocol.h"

#include "core/data/JSON.h"
#include "platform/os/Base64.h"
#include "platform/os/TextCase.h"
#include "platform/value/DateTime.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>

namespace {

bool sameName(std::string_view a, std::string_view b) { return qx::os::sameTextLatin(a, b); }

// Fields are added in the record's own order, which the digest depends on: the same fields in
// another order make another text.
std::unique_ptr<TJSONbase> recordToJson(const TBsRecord& r) {
    auto o = std::make_unique<TJSONobject>();
    for (const auto& [name, value] : r) o->Add(name, BsValueToJson(value));
    return o;
}

// A JSON null counts as scalar and later reads as Null; a null pointer does not, so callers need
// no separate test for it.
bool scalar(const TJSONbase* item) { return item && item->SelfType() != jsList && item->SelfType() != jsObject; }

// A record's values are plain: a list or an object is no value of the protocol.
bool recordFromJson(const TJSONbase* item, TBsRecord& r) {
    // A failure further down leaves in r the fields read so far, so r is of use only when the
    // result is true.
    if (!item || item->SelfType() != jsObject) return false;
    r.clear();
    for (int i = 0; i < item->Count(); ++i) {
        if (!scalar(item->Child(i))) return false;
        // Names are appended without a search for an earlier one. Should a name come twice, both
        // pairs stay and BsField finds the first.
        r.emplace_back(item->NameOf(i), BsValueFromJson(item->Child(i)));
    }
    return true;
}

std::unique_ptr<TJSONbase> recordsToJson(const std::vector<TBsRecord>& records) {
    auto list = std::make_unique<TJSONlist>();
    for (const TBsRecord& r : records) list->Add(recordToJson(r));
    return list;
}

bool recordsFromJson(const TJSONbase* item, std::vector<TBsRecord>& records) {
    records.clear();
    // An absent or null list is the same as an empty one, so a call without records may omit the
    // field.
    if (!item || item->SelfType() == jsNull) return true;
    if (item->SelfType() != jsList) return false;
    for (int i = 0; i < item->Count(); ++i) {
        TBsRecord r;
        if (!recordFromJson(item->Child(i), r)) return false;
        records.push_back(std::move(r));
    }
    return true;
}

std::string textOf(const TJSONbase* item) {
    // A field of another type reads as empty text instead of failing the message: a number under
    // "station" gives an empty Station.
    if (!item || item->SelfType() != jsString) return {};
    return std::get<std::string>(item->Value());
}

// Refuses a text past the budget before it is parsed; the parser's own
// errors go to the caller's catch.
std::unique_ptr<TJSONarray> parse(std::string_view text, const qx::analysis::WorkbookLimits& limits) {
    // Both limits bind, so the message names the smaller one. A text of exactly the limit still
    // passes.
    if (text.size() > limits.MaxFileBytes || text.size() > limits.MaxTextBytes)
        throw std::length_error("текст длиннее " + std::to_string(std::min(limits.MaxFileBytes, limits.MaxTextBytes)) +
                                " байт");
    // The bound is worked out from the raw text, before the tree takes memory; the same limit then
    // goes to the parser.
    if (TJSONarray::ItemBound(text) > limits.MaxCells)
        throw std::length_error("записей и значений больше " + std::to_string(limits.MaxCells));
    return TJSONarray::CreateFromString(text, limits.MaxCells);
}

// A reader's failure of any kind is its own answer: false and the reason.
template <class Read>
bool guarded(std::string* why, Read read) {
    // The reader may put its own words here before returning false; if it leaves them empty, the
    // general text below is used. On success Why is not touched.
    std::string reason;
    try {
        if (read(reason)) return true;
    } catch (const std::bad_alloc&) {
        // This handler must stand before the general one: bad_alloc derives from std::exception
        // and would otherwise be reported by its what() text.
        reason = "не хватает памяти";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (why) *why = reason.empty() ? "текст не в формате протокола" : reason;
    return false;
}

} // namespace

Variant BsField(const TBsRecord& Record, std::string_view Name) {
    for (const auto& [name, value] : Record)
        if (sameName(name, Name)) return value;
    // Null here may mean an absent field or one that holds Null; BsHasField tells the two apart.
    return Variant::null();
}

bool BsHasField(const TBsRecord& Record, std::string_view Name) {
    for (const auto& f : Record)
        if (sameName(f.first, Name)) return true;
    return false;
}

void BsSetField(TBsRecord& Record, std::string_view Name, Variant Value) {
    for (auto& f : Record)
        if (sameName(f.first, Name)) {
            // Only the value is replaced. The field keeps its place and its first spelling, so
            // setting it again does not reorder the record.
            f.second = std::move(Value);
            return;
        }
    Record.emplace_back(std::string(Name), std::move(Value));
}

std::unique_ptr<TJSONbase> BsValueToJson(const Variant& v) {
    auto item = std::make_unique<TJSONbase>();
    switch (v.kind()) {
    case Variant::Kind::Bool:
        item->SetValue(*v.asBool());
        break;
    case Variant::Kind::Int:
        item->SetValue(*v.asInt());
        break;
    case Variant::Kind::Float:
        item->SetValue(*v.asFloat());
        break;
    case Variant::Kind::Money:
        // Money travels as text, so no binary fraction comes between the amount and its four
        // decimals. It returns from BsValueFromJson as text, not as Money.
        item->SetValue(v.asMoney()->toFixed(4));
        break;
    case Variant::Kind::Date:
        // The time is written even for a bare date, as 00:00:00, and fractions of a second are
        // lost.
        item->SetValue(FormatDateTime("dd.mm.yyyy hh:nn:ss", *v.asDate()));
        break;
    case Variant::Kind::Text:
        item->SetValue(*v.asText());
        break;
    default:
        // Unassigned, Null and what has no form on the wire go as null.
        break;
    }
    return item;
}

Variant BsValueFromJson(const TJSONbase* item) {
    // This also catches a null pointer, so it must come before item is used below.
    if (!scalar(item)) return Variant::null();
    const TJSONvalue v = item->Value();
    switch (item->SelfType()) {
    case jsBool:
        return Variant(std::get<bool>(v));
    case jsInt:
        return Variant(std::get<std::int64_t>(v));
    case jsFloat:
        return Variant(std::get<double>(v));
    case jsString:
        return Variant(std::get<std::string>(v));
    default:
        return Variant::null();
    }
}

std::string EncodeBsRequest(const TBsRequest& r) {
    TJSONobject o;
    o.AddString("station", r.Station);
    o.AddString("requestId", r.RequestId);
    auto args = std::make_unique<TJSONlist>();
    // Arguments are told apart by position alone, so an unset one still takes its place, as null.
    for (const Variant& a : r.Args) args->Add(BsValueToJson(a));
    o.Add("args", std::move(args));
    o.Add("records", recordsToJson(r.Records));
    return o.JSONText();
}

qx::analysis::WorkbookLimits BsReadLimits() {
    qx::analysis::WorkbookLimits l;
    // 64u << 20 is 67,108,864 bytes. The cell limit below divided by 50,000 cards leaves 40 for
    // each: one for the record and 39 for its values.
    l.MaxFileBytes = l.MaxTextBytes = 64u << 20;
    // About 50,000 cards of the card list with every field.
    l.MaxCells = 2'000'000;
    return l;
}

bool DecodeBsRequest(std::string_view Text, TBsRequest& r, std::string* Why) {
    return DecodeBsRequest(Text, r, Why, BsReadLimits());
}

bool DecodeBsRequest(std::string_view Text, TBsRequest& r, std::string* Why, const qx::analysis::WorkbookLimits& Limits) {
    return guarded(Why, [&](std::string& why) {
        const std::unique_ptr<TJSONarray> root = parse(Text, Limits);
        if (!root || root->SelfType() != jsObject) return false;
        // The request is reset only once the root is known to be an object, so a text that does
        // not parse leaves the old contents. A later failure leaves it partly filled.
        r = {};
        r.Station = textOf(root->Field("station"));
        r.RequestId = textOf(root->Field("requestId"));
        if (const TJSONbase* args = root->Field("args")) {
            // Missing arguments are accepted as none, but an explicit null is refused here, unlike
            // null records.
            if (args->SelfType() != jsList) return false;
            for (int i = 0; i < args->Count(); ++i) {
                if (!scalar(args->Child(i))) {
                    why = "аргумент - список или объект";
                    return false;
                }
                r.Args.push_back(BsValueFromJson(args->Child(i)));
            }
        }
        return recordsFromJson(root->Field("records"), r.Records);
    });
}

std::string EncodeBsAnswer(const TBsAnswer& a) {
    TJSONobject o;
    o.AddInteger("errorCode", a.ErrorCode);
    o.AddString("errorMessage", a.ErrorMessage);
    o.AddString("nativeMessage", a.NativeMessage);
    o.Add("records", recordsToJson(a.Records));
    o.AddInteger("count", a.Count);
    // These two fields are written only when they carry something; the decoder's reset supplies
    // false and empty bytes for them.
    if (a.Repeated) o.AddBoolean("repeated", true);
    if (!a.MemTable.empty()) o.AddString("memTable", qx::os::EncodeBase64(a.MemTable));
    return o.JSONText();
}

bool DecodeBsAnswer(std::string_view Text, TBsAnswer& a, std::string* Why) {
    return DecodeBsAnswer(Text, a, Why, BsReadLimits());
}

bool DecodeBsAnswer(std::string_view Text, TBsAnswer& a, std::string* Why, const qx::analysis::WorkbookLimits& Limits) {
    return guarded(Why, [&](std::string&) {
        const std::unique_ptr<TJSONarray> root = parse(Text, Limits);
        if (!root || root->SelfType() != jsObject) return false;
        const TJSONbase* code = root->Field("errorCode");
        // The code is the one required field: without it, any JSON object would read as a success
        // with code 0.
        if (!code || code->SelfType() != jsInt) return false;
        a = {};
        const std::int64_t c = std::get<std::int64_t>(code->Value());
        // Checked before the cast, which could turn a large number into one of the workstation's
        // own codes: 4294967295 would become -1, kBsNoAnswer. As the answer is already reset, a
        // refusal here leaves ErrorCode 0, so callers must test the returned value first.
        if (c < INT32_MIN || c > INT32_MAX) return false;
        a.ErrorCode = static_cast<int>(c);
        a.ErrorMessage = textOf(root->Field("errorMessage"));
        a.NativeMessage = textOf(root->Field("nativeMessage"));
        if (!recordsFromJson(root->Field("records"), a.Records)) return false;
        const TJSONbase* count = root->Field("count");
        // The count is taken as sent and not compared with the records that came, so it may differ
        // from Records.size(). Loops should go by the records.
        a.Count = count && count->SelfType() == jsInt ? std::get<std::int64_t>(count->Value())
                                                      : static_cast<long long>(a.Records.size());
        if (const TJSONbase* repeated = root->Field("repeated"); repeated && repeated->SelfType() == jsBool)
            a.Repeated = std::get<bool>(repeated->Value());
        if (const TJSONbase* m = root->Field("memTable"); m && m->SelfType() != jsNull) {
            // Null is the same as no table, while another type or broken base64 fails the whole
            // answer.
            if (m->SelfType() != jsString) return false;
            std::optional<std::string> bytes = qx::os::DecodeBase64(std::get<std::string>(m->Value()));
            if (!bytes) return false;
            a.MemTable = std::move(*bytes);
        }
        return true;
    });
}

// Sensitive to the order of rows and fields, to the spelling of names and to the kind of value:
// the whole number 5 is written as 5, but money 5 as "5.0000", and the digests differ. Unlike the
// decoders, it raises when hashing fails.
std::string BsRecordsDigest(const std::vector<TBsRecord>& Records) {
    const std::string text = recordsToJson(Records)->JSONText();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    std::string hex;
    // Two digits and the closing zero; the 32 bytes of SHA-256 give 64 characters.
    char buf[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", digest[i]);
        hex += buf;
    }
    return hex;
}
