/*
 * Builds the text of a mail message from its fields and parts, and reads such a text back into
 * them. Encode writes the lines of HeaderLines, then either a single text body or a multipart body
 * with each part encoded in turn. Decode goes the other way: splitEntity separates headers from
 * body, ProcessHeaders fills the fields from RawHeaders, and a recursive walk spreads the body
 * over Body and Parts. The helpers in the mime namespace serve both directions, and texts in the
 * two supported Cyrillic code pages become UTF-8 on reading.
 */
#include "script/library/MimeMessage.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/data/StrProc.h"
#include "core/report/ReportObjects.h"
#include "platform/os/CodePage.h"

namespace {

// Control characters other than tab fail the test as well as bytes above 127. EncodeHeaderText
// therefore puts a text with a line break into an encoded word, where the break cannot start a new
// header.
bool plainAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 128 || (c < 32 && c != '\t')) return false;
    return true;
}

std::string base64Lines(const std::string& bytes) {
    const std::string b = qx::report::EncodeBase64(bytes);
    std::string out;
    // MIME allows encoded lines of at most 76 characters: 100 characters of base64 become lines of
    // 76 and 24. The last line gets its CR LF too, so a boundary written next starts on a line of
    // its own.
    for (std::size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
    return out;
}

// Lines ended by LF or CR LF, without their ends.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    // A line end at the very end of the text adds no empty line: "a\r\nb\r\n" gives "a" and "b".
    // An empty text gives no lines.
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.emplace_back(line);
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    return out;
}

// Any line end of a text as CR LF.
std::string crlf(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The pair is taken as one line end and both characters are consumed; handled singly, CR
        // and LF would each become CR LF and double the line. "a\nb\rc\r\n" becomes
        // "a\r\nb\r\nc\r\n".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            ++i;
        } else if (text[i] == '\n' || text[i] == '\r') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}


// The counter keeps two boundaries apart even when the clock returns the same ticks, and being
// atomic it holds across threads. The leading "=_" cannot occur in quoted-printable output, where
// "=" is followed by two hex digits or a line end, nor in base64, which has no underscore.
std::string newBoundary() {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::ostringstream s;
    s << "=_qx_part_" << std::hex << ticks << "_" << ++counter;
    return s.str();
}

// A header split into its name and value ("" name when it has no colon).
std::pair<std::string, std::string> splitHeader(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {"", Trim(line)};
    return {Trim(line.substr(0, colon)), Trim(line.substr(colon + 1))};
}

// Names are compared without regard to case and the first match wins when a header is repeated. A
// missing header and an empty one both give an empty text, so callers cannot tell them apart.
std::string headerValue(const std::vector<std::string>& headers, std::string_view name) {
    const std::string want = LowerCaseAnsi(name);
    for (const std::string& h : headers) {
        auto [n, v] = splitHeader(h);
        if (LowerCaseAnsi(n) == want) return v;
    }
    return {};
}

// Headers (unfolded) and the body of an entity; the body is a view into
// the message's text, so that nested parts share one copy of it.
struct Entity {
    std::vector<std::string> headers;
    std::string_view body;
};

// Reads lines until the first empty one, which separates the headers from the body. A text that
// starts with an empty line has no headers and is all body, which is how a part without headers
// arrives.
Entity splitEntity(std::string_view text) {
    Entity e;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // After a last line without a line end the position is set one past the end of the text.
        // That ends the loop and also tells the check after it that there is no body to cut out.
        at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        if (line.empty()) break;
        // A line starting with a blank continues the header before it: "Subject: a" followed by "
        // b" is joined to "Subject: a b". With no header before it, the line is kept as an entry
        // of its own.
        if ((line[0] == ' ' || line[0] == '\t') && !e.headers.empty()) {
            e.headers.back() += " " + Trim(line);
        } else {
            e.headers.emplace_back(line);
        }
    }
    if (at <= text.size()) e.body = text.substr(at);
    return e;
}

// The name is compared in lower case. Any other encoding, such as 7bit, 8bit, binary or none
// given, means the bytes stand as they are and are copied unchanged.
std::string decodeBody(std::string_view body, const std::string& transferEncoding) {
    const std::string te = LowerCaseAnsi(transferEncoding);
    if (te == "base64") return qx::report::DecodeBase64(body);
    if (te == "quoted-printable") return mime::DecodeQuotedPrintable(body);
    return std::string(body);
}

// The body parts of a multipart body between its boundaries.
std::vector<std::string_view> splitMultipart(std::string_view body, const std::string& boundary) {
    std::vector<std::string_view> parts;
    const std::string dash = "--" + boundary;
    std::size_t at = 0;
    // Text before the first boundary line is a preamble for old mail programs; it is passed over
    // because no part is open yet.
    bool inPart = false;
    std::size_t partStart = 0;
    while (at <= body.size()) {
        std::size_t nl = body.find('\n', at);
        std::size_t end = nl == std::string_view::npos ? body.size() : nl;
        std::string_view line = body.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, dash.size()) == dash) {
            const std::string_view rest = line.substr(dash.size());
            if (inPart) {
                // The line end before the boundary belongs to the boundary.
                std::size_t stop = at;
                if (stop > partStart && body[stop - 1] == '\n') --stop;
                if (stop > partStart && body[stop - 1] == '\r') --stop;
                // For boundary "b" and the body "--b\r\nA\r\n--b--" the part starts at 5 and the
                // closing line at 8; stepping back over LF and CR leaves stop at 6, so the part is
                // just "A". Without this each part would gain a line end.
                parts.push_back(body.substr(partStart, stop - partStart));
            }
            // "--" after the boundary closes the multipart, and whatever follows it is ignored.
            if (rest.substr(0, 2) == "--") return parts;
            inPart = true;
            partStart = nl == std::string_view::npos ? body.size() : nl + 1;
        }
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    // A body cut off before its closing boundary still yields its last part, up to the end of the
    // text.
    if (inPart && partStart < body.size()) parts.push_back(body.substr(partStart));
    return parts;
}

// The name an attachment is saved under: the sender's name without any
// folder ("../../.bashrc" and "/etc/passwd" give their last part), control
// characters left out; "." and ".." give none.
std::string baseFileName(std::string_view name) {
    // Both slashes count as separators on any platform, so "C:\\docs\\a.txt" gives "a.txt" even
    // where a backslash is an ordinary character in names.
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::string out;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) out += c;
    const std::string trimmed = Trim(out);
    return trimmed == "." || trimmed == ".." ? std::string() : trimmed;
}

// The disposition's filename has priority, with the content type's name as the fallback. Encoded
// words are decoded before baseFileName runs, so a slash hidden inside an encoded word is cut off
// as well.
std::string fileNameOf(const std::vector<std::string>& headers) {
    std::string name = mime::HeaderParam(headerValue(headers, "Content-Disposition"), "filename");
    if (name.empty()) name = mime::HeaderParam(headerValue(headers, "Content-Type"), "name");
    return baseFileName(mime::DecodeHeaderText(name));
}

// These headers have fields of their own in a part or are written anew by Encode. Kept among the
// part's ExtraHeaders they would appear twice when the message is encoded again.
bool isKnownPartHeader(const std::string& name) {
    const std::string n = LowerCaseAnsi(name);
    return n == "content-type" || n == "content-transfer-encoding" || n == "content-disposition" || n == "content-id";
}

} // namespace

// ---------------------------------------------------------------- encodings

namespace mime {

// Printable characters, spaces and tabs pass through and other bytes become "=XX" in upper-case
// hex, "=" itself as "=3D". Only CR LF counts as a line end: a lone LF is written as "=0A", so
// texts must go through crlf first.
std::string EncodeQuotedPrintable(std::string_view bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    std::size_t lineLength = 0;
    auto put = [&](const std::string& piece) {
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            // A space or tab before a line end would be lost on the way.
            if (!out.empty() && (out.back() == ' ' || out.back() == '\t')) {
                const char last = out.back();
                out.pop_back();
                out += last == ' ' ? "=20" : "=09";
            }
            out += "\r\n";
            lineLength = 0;
            ++i;
            continue;
        }
        if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
            put(std::string(1, static_cast<char>(c)));
        } else {
            put(std::string{'=', hex[c >> 4], hex[c & 15]});
        }
    }
    return out;
}

// Bytes other than "=" are copied as they are, real line ends included. Hex digits are accepted in
// either case, and an "=" that starts neither a code nor a soft break stays in the text instead of
// failing.
std::string DecodeQuotedPrintable(std::string_view text) {
    std::string out;
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A soft line break: "=" at the end of a line.
        std::size_t j = i + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        // Blanks between "=" and the line end are dropped together with it, since they may be
        // added in transit: "ab=  \r\ncd" gives "abcd". Setting i to the last character of the
        // line end lets the loop step past it.
        if (j < text.size() && (text[j] == '\r' || text[j] == '\n')) {
            if (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
            i = j;
            continue;
        }
        // A final "=" with nothing but blanks after it is a soft break whose line end is gone; it
        // adds nothing.
        if (j >= text.size()) break;
        if (i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Converts from the two Cyrillic code pages under their usual names. Bytes of any other character
// set, utf-8 and an empty name among them, come back unchanged.
std::string ToUtf8(std::string_view bytes, std::string_view charset) {
    const std::string cs = LowerCaseAnsi(Trim(charset));
    if (cs == "windows-1251" || cs == "cp1251" || cs == "win-1251") return qx::os::cp1251ToUtf8(bytes);
    if (cs == "cp866" || cs == "ibm866" || cs == "866") return qx::os::cp866ToUtf8(bytes);
    return std::string(bytes);
}

// Finds each encoded word "=?charset?encoding?payload?=" and decodes it, copying plain text around
// the words. For example, "Re: =?utf-8?Q?a_b?= =?utf-8?Q?c?=" gives "Re: a bc".
std::string DecodeHeaderText(std::string_view value) {
    std::string out;
    std::size_t at = 0;
    bool lastWasWord = false;
    while (at < value.size()) {
        const std::size_t start = value.find("=?", at);
        if (start == std::string_view::npos) {
            out += value.substr(at);
            break;
        }
        const std::size_t q1 = value.find('?', start + 2);
        const std::size_t q2 = q1 == std::string_view::npos ? q1 : value.find('?', q1 + 1);
        // The search for the end starts after the second question mark of the word. Otherwise a
        // payload beginning with "=", as in "?Q?=41?=", would be mistaken for the end.
        const std::size_t end = q2 == std::string_view::npos ? q2 : value.find("?=", q2 + 1);
        // An unfinished word is not decoded; the rest of the value is kept as it stands.
        if (end == std::string_view::npos) {
            out += value.substr(at);
            break;
        }
        const std::string_view between = value.substr(at, start - at);
        // Blanks between two encoded words are not part of the text.
        if (!(lastWasWord && Trim(between).empty())) out += between;
        const std::string charset = std::string(value.substr(start + 2, q1 - start - 2));
        const char encoding = static_cast<char>(std::toupper(static_cast<unsigned char>(value[q1 + 1])));
        const std::string_view payload = value.substr(q2 + 1, end - q2 - 1);
        std::string bytes;
        if (encoding == 'B') {
            bytes = qx::report::DecodeBase64(payload);
        } else {
            std::string p(payload);
            // In a header's Q encoding an underscore stands for a space. The replacement has to
            // come before decoding, so that a real underscore, sent as "=5F", survives: "a_b=5Fc"
            // gives "a b_c".
            std::replace(p.begin(), p.end(), '_', ' ');
            bytes = DecodeQuotedPrintable(p);
        }
        // A charset may carry a language after an asterisk, as in "utf-8*en"; only the part before
        // it names the character set.
        out += ToUtf8(bytes, charset.substr(0, charset.find('*')));
        at = end + 2;
        lastWasWord = true;
    }
    return out;
}

// Plain ASCII is returned untouched, so the result can be compared with the input to see whether
// encoding took place, as MailAddress::Text does.
std::string EncodeHeaderText(std::string_view text) {
    if (plainAscii(text)) return std::string(text);
    // Words of at most 45 bytes of whole UTF-8 characters, so that each
    // encoded word stays within a header line.
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        // 45 bytes make 60 characters of base64, and the 12 characters around them bring the word
        // to 72, under the limit of 75 for an encoded word.
        const std::size_t most = std::min<std::size_t>(45, text.size() - at);
        // For 60 bytes of two-byte letters the cut at 45 falls inside a letter, so the loop steps
        // back to 44 and the second word takes the other 16.
        std::size_t n = most;
        while (n > 0 && at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
        // Bytes that are no whole characters (a text read in a character
        // set of its own) are cut where the word is full.
        if (n == 0) n = most;
        // Further words go on continuation lines, so the result may hold several physical lines.
        // The blank between the words vanishes again in DecodeHeaderText.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + qx::report::EncodeBase64(std::string(text.substr(at, n))) + "?=";
        at += n;
    }
    return out;
}

// Walks the parameters after the first semicolon; what stands before it, such as the media type,
// is never searched. The first parameter with the name, plain or extended, gives the result, and
// an empty text means there is none.
std::string HeaderParam(std::string_view value, std::string_view param) {
    const std::string want = LowerCaseAnsi(param);
    std::size_t at = value.find(';');
    while (at != std::string_view::npos) {
        ++at;
        while (at < value.size() && std::isspace(static_cast<unsigned char>(value[at]))) ++at;
        const std::size_t eq = value.find('=', at);
        if (eq == std::string_view::npos) return {};
        const std::string name = LowerCaseAnsi(Trim(value.substr(at, eq - at)));
        std::size_t v = eq + 1;
        while (v < value.size() && std::isspace(static_cast<unsigned char>(value[v]))) ++v;
        std::string result;
        std::size_t next;
        // In a quoted value a backslash makes the next character literal, and the search for the
        // next semicolon starts at the closing quote. So boundary="a;b" gives "a;b" and is not cut
        // at the semicolon inside.
        if (v < value.size() && value[v] == '"') {
            std::size_t close = v + 1;
            while (close < value.size() && value[close] != '"') {
                if (value[close] == '\\' && close + 1 < value.size()) ++close;
                result += value[close];
                ++close;
            }
            next = value.find(';', close);
        } else {
            next = value.find(';', v);
            result = Trim(value.substr(v, next == std::string_view::npos ? std::string_view::npos : next - v));
        }
        if (name == want) return result;
        // An extended value (RFC 2231): charset''percent-encoded.
        if (name == want + "*") {
            const std::size_t quote = result.find("''");
            const std::string charset = quote == std::string::npos ? "" : result.substr(0, quote);
            const std::string enc = quote == std::string::npos ? result : result.substr(quote + 2);
            std::string bytes;
            for (std::size_t i = 0; i < enc.size(); ++i) {
                // A percent sign counts only with two hex digits after it, which also keeps
                // std::stoi from throwing; otherwise it is copied. "utf-8''%41b" gives "Ab".
                if (enc[i] == '%' && i + 2 < enc.size() && std::isxdigit(static_cast<unsigned char>(enc[i + 1])) &&
                    std::isxdigit(static_cast<unsigned char>(enc[i + 2]))) {
                    bytes += static_cast<char>(std::stoi(enc.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    bytes += enc[i];
                }
            }
            return ToUtf8(bytes, charset);
        }
        at = next;
    }
    return {};
}

} // namespace mime

// ---------------------------------------------------------------- addresses

std::string MailAddress::Text(bool encoded) const {
    if (Name.empty()) return Address;
    std::string name = encoded ? mime::EncodeHeaderText(Name) : Name;
    // Quotes are needed only when the name was left unencoded, since an encoded word carries no
    // such marks. The name "Sales, North" is quoted so that ParseAddressList does not split it at
    // the comma.
    if (name == Name && Name.find_first_of(",;<>\"@()") != std::string::npos) name = "\"" + Name + "\"";
    return name + " <" + Address + ">";
}

MailAddress MailAddress::Parse(std::string_view text) {
    MailAddress a;
    const std::string t = Trim(text);
    // Searching for the last "<" lets the name itself contain one. Without a complete pair of
    // brackets the whole text is the address and Name stays empty.
    const std::size_t lt = t.rfind('<');
    const std::size_t gt = lt == std::string::npos ? lt : t.find('>', lt);
    if (lt != std::string::npos && gt != std::string::npos) {
        a.Address = Trim(std::string_view(t).substr(lt + 1, gt - lt - 1));
        std::string name = Trim(std::string_view(t).substr(0, lt));
        // The outer quotes are removed before decoding, so quotes that belong to the decoded name
        // are kept.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        a.Name = mime::DecodeHeaderText(name);
    } else {
        a.Address = t;
    }
    return a;
}

// Splits at commas and semicolons that stand outside quotes and angle brackets, and hands each
// piece to MailAddress::Parse. Empty pieces are skipped, so "a;;b," gives two addresses.
std::vector<MailAddress> ParseAddressList(std::string_view text) {
    std::vector<MailAddress> out;
    std::string piece;
    bool quoted = false;
    int angle = 0;
    auto flush = [&] {
        if (!Trim(piece).empty()) out.push_back(MailAddress::Parse(piece));
        piece.clear();
    };
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '<') ++angle;
        // The count never goes below zero: a stray ">" would otherwise make it negative, and no
        // later separator would be recognised.
        if (!quoted && c == '>' && angle > 0) --angle;
        if (!quoted && angle == 0 && (c == ',' || c == ';')) {
            flush();
            continue;
        }
        piece += c;
    }
    flush();
    return out;
}

std::string AddressListText(const std::vector<MailAddress>& list, bool encoded) {
    std::string out;
    for (const MailAddress& a : list) out += (out.empty() ? "" : ", ") + a.Text(encoded);
    return out;
}

// ---------------------------------------------------------------- parts

std::shared_ptr<MimePart> MimePart::attachmentFromBytes(std::string fileName, std::string bytes) {
    auto p = std::make_shared<MimePart>();
    p->PartKind = Kind::Attachment;
    p->ContentType = "application/octet-stream";
    p->FileName = std::move(fileName);
    p->Content = std::move(bytes);
    return p;
}

// The file is opened here only to report a missing one at once; its bytes are not read. Bytes
// reads it on each call, so the file must stay in place until the message is encoded.
std::shared_ptr<MimePart> MimePart::attachmentFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Не удается открыть файл " + path);
    auto p = std::make_shared<MimePart>();
    p->PartKind = Kind::Attachment;
    p->ContentType = "application/octet-stream";
    p->FileName = std::filesystem::path(path).filename().string();
    p->StoredPathName = path;
    return p;
}

// A stored path takes priority over Content. The call throws when the file can no longer be
// opened, and Encode lets that error through.
std::string MimePart::Bytes() const {
    if (StoredPathName.empty()) return Content;
    std::ifstream in(StoredPathName, std::ios::binary);
    if (!in) throw std::runtime_error("Не удается открыть файл " + StoredPathName);
    std::ostringstream s;
    // An empty file puts the target stream into a failed state, but its text is still empty, which
    // is the right content.
    s << in.rdbuf();
    return s.str();
}

// ---------------------------------------------------------------- message

void MimeMessage::Clear() {
    ClearHeader();
    ClearBody();
}

void MimeMessage::ClearBody() {
    Body.clear();
    Parts.clear();
}

void MimeMessage::ClearHeader() {
    From = {};
    Sender = {};
    Recipients.clear();
    CCList.clear();
    BccList.clear();
    ReplyTo.clear();
    Subject.clear();
    Organization.clear();
    Date.clear();
    MsgId.clear();
    InReplyTo.clear();
    References.clear();
    ContentType.clear();
    // A message being composed starts as utf-8, whereas ProcessHeaders assumes us-ascii for a
    // received one that names no character set.
    CharSet = "utf-8";
    ContentTransferEncoding.clear();
    Priority = 3;
    ExtraHeaders.clear();
    RawHeaders.clear();
    UID.clear();
    Flags = 0;
    IsEncoded = false;
}

// Text parts are not counted, so the result can be smaller than the size of Parts.
int MimeMessage::AttachmentCount() const {
    return static_cast<int>(std::count_if(Parts.begin(), Parts.end(),
                                          [](const auto& p) { return p->PartKind == MimePart::Kind::Attachment; }));
}

// A body of blanks alone counts as empty here, while Encode tests Body itself and still writes a
// text part for it.
bool MimeMessage::IsBodyEmpty() const { return Trim(Body).empty(); }

// Bytes above 127 do not fit 7bit transfer, and mail standards limit a line to 998 characters
// without its CR LF. Encode relies on the answer for a message without parts; text parts are
// always quoted-printable.
bool MimeMessage::IsBodyEncodingRequired() const {
    for (unsigned char c : Body)
        if (c >= 128) return true;
    for (const std::string& line : splitLines(Body))
        if (line.size() > 998) return true;
    return false;
}

// Reads "day month year time zone" and returns seconds since the epoch in UTC, or nothing when the
// date, the month name or the time cannot be read.
std::optional<std::int64_t> MimeMessage::ParseDate(std::string_view text) {
    std::string t = Trim(text);
    // The day of the week is optional.
    if (const std::size_t comma = t.find(','); comma != std::string::npos) t = Trim(std::string_view(t).substr(comma + 1));
    std::istringstream in(t);
    int day = 0, year = 0, h = 0, mi = 0, sec = 0;
    std::string month, time, zone;
    if (!(in >> day >> month >> year >> time)) return std::nullopt;
    in >> zone;
    static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    int mon = -1;
    // Only the first three letters are compared, in lower case, so "Jan", "JAN" and "January" are
    // the same month.
    for (int i = 0; i < 12; ++i)
        if (LowerCaseAnsi(month).rfind(months[i], 0) == 0) mon = i;
    // Hours and minutes are required; without seconds, as in "12:30", sec stays 0.
    if (mon < 0 || std::sscanf(time.c_str(), "%d:%d:%d", &h, &mi, &sec) < 2) return std::nullopt;
    // Two-digit years are split at 50: 49 becomes 2049 and 50 becomes 1950.
    if (year < 100) year += year < 50 ? 2000 : 1900;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = mon;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = sec;
    // timegm takes the fields as UTC; mktime would mix in this computer's own time zone.
    std::int64_t utc = static_cast<std::int64_t>(timegm(&tm));
    if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
        const int hh = std::atoi(zone.substr(1, 2).c_str()), mm = std::atoi(zone.substr(3, 2).c_str());
        const std::int64_t offset = (hh * 60 + mm) * 60;
        // A zone ahead of UTC is subtracted: 12:30 with "+0300" is 09:30 UTC, and with "-0300" it
        // is 15:30. A zone that is missing or written in letters shifts nothing.
        utc += zone[0] == '+' ? -offset : offset;
    }
    return utc;
}

// Shows the moment in local time together with the local offset, so the text still names the same
// moment. The names come from fixed tables because the header needs English ones, while those of
// strftime follow the locale.
std::string MimeMessage::FormatDate(std::int64_t utcSeconds) {
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char zone[8];
    std::strftime(zone, sizeof zone, "%z", &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %s", days[tm.tm_wday], tm.tm_mday, months[tm.tm_mon],
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, zone);
    return buf;
}

std::string MimeMessage::ExtractCharSet(std::string_view contentType) { return mime::HeaderParam(contentType, "charset"); }

// Builds the headers common to every message; Encode adds the content headers itself, since they
// depend on the parts. BccList is left out because every recipient would see it. An entry may
// contain folded lines when EncodeHeaderText split a long text.
std::vector<std::string> MimeMessage::HeaderLines() const {
    std::vector<std::string> h;
    if (!From.Address.empty()) h.push_back("From: " + From.Text(true));
    if (!Sender.Address.empty()) h.push_back("Sender: " + Sender.Text(true));
    if (!ReplyTo.empty()) h.push_back("Reply-To: " + AddressListText(ReplyTo, true));
    if (!Recipients.empty()) h.push_back("To: " + AddressListText(Recipients, true));
    if (!CCList.empty()) h.push_back("Cc: " + AddressListText(CCList, true));
    h.push_back("Subject: " + mime::EncodeHeaderText(Subject));
    if (!Organization.empty()) h.push_back("Organization: " + mime::EncodeHeaderText(Organization));
    // An empty Date gives the current time without storing it, so encoding twice can produce two
    // different dates.
    h.push_back("Date: " + (Date.empty() ? FormatDate(static_cast<std::int64_t>(std::time(nullptr))) : Date));
    if (!MsgId.empty()) h.push_back("Message-ID: " + MsgId);
    if (!InReplyTo.empty()) h.push_back("In-Reply-To: " + InReplyTo);
    if (!References.empty()) h.push_back("References: " + References);
    // 3 is the normal priority and is not written, nor is a value outside 1 to 5.
    if (Priority != 3 && Priority >= 1 && Priority <= 5) h.push_back("X-Priority: " + std::to_string(Priority));
    h.push_back("MIME-Version: 1.0");
    for (const std::string& e : ExtraHeaders) {
        // Lines that would start a new header or end the headers are not
        // taken from a script's text.
        if (e.find('\r') != std::string::npos || e.find('\n') != std::string::npos) continue;
        if (!e.empty()) h.push_back(e);
    }
    return h;
}

// The result ends with the empty line after the headers when headersOnly is set; attachments are
// then not read at all.
std::string MimeMessage::Encode(bool headersOnly) const {
    std::string out;
    for (const std::string& h : HeaderLines()) out += h + "\r\n";
    const std::string charset = CharSet.empty() ? "utf-8" : CharSet;
    // Line ends are unified before the encoding, because EncodeQuotedPrintable recognises CR LF
    // alone.
    const std::string text = crlf(Body);
    const bool needsQp = IsBodyEncodingRequired();
    if (Parts.empty()) {
        out += "Content-Type: " + (ContentType.empty() ? "text/plain" : ContentType) + "; charset=" + charset + "\r\n";
        out += std::string("Content-Transfer-Encoding: ") + (needsQp ? "quoted-printable" : "7bit") + "\r\n\r\n";
        if (headersOnly) return out;
        out += needsQp ? mime::EncodeQuotedPrintable(text) : text;
        // The text must end with a line end. With an empty body the headers' own empty line
        // already provides it, and nothing is added.
        if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
        return out;
    }
    // A boundary set beforehand is used as given; otherwise each call makes a new one.
    const std::string boundary = Boundary.empty() ? newBoundary() : Boundary;
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    if (headersOnly) return out;
    out += "This is a multi-part message in MIME format.\r\n";
    auto textPart = [&](const std::string& body, const std::string& type, const std::string& cs) {
        std::string p = "--" + boundary + "\r\nContent-Type: " + type + "; charset=" + cs + "\r\n";
        p += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
        // The CR LF added here belongs to the next boundary, and splitMultipart removes it again,
        // so the part's text comes back without an extra line.
        p += mime::EncodeQuotedPrintable(crlf(body)) + "\r\n";
        return p;
    };
    // Body goes first as an ordinary text part. When such a message is decoded, this text returns
    // as an entry of Parts and not as Body.
    if (!Body.empty()) out += textPart(Body, "text/plain", charset);
    for (const auto& part : Parts) {
        if (part->PartKind == MimePart::Kind::Text) {
            out += textPart(part->Content, part->ContentType.empty() ? "text/plain" : part->ContentType,
                            part->CharSet.empty() ? "utf-8" : part->CharSet);
            continue;
        }
        const std::string name = mime::EncodeHeaderText(part->FileName);
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + (part->ContentType.empty() ? "application/octet-stream" : part->ContentType) +
               "; name=\"" + name + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n";
        if (!part->ContentID.empty()) out += "Content-ID: " + part->ContentID + "\r\n";
        for (const std::string& e : part->ExtraHeaders)
            if (e.find_first_of("\r\n") == std::string::npos && !e.empty()) out += e + "\r\n";
        // The empty line ends the part's headers, and only here is a file attachment read from
        // disk.
        out += "\r\n" + base64Lines(part->Bytes());
    }
    // The two dashes after the boundary mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return out;
}

// Overwrites the fields from RawHeaders, whose lines must already be unfolded. A header that is
// absent empties its field or gives the default, so nothing of an earlier message remains in them.
void MimeMessage::ProcessHeaders() {
    const std::vector<std::string>& h = RawHeaders;
    From = MailAddress::Parse(headerValue(h, "From"));
    Sender = MailAddress::Parse(headerValue(h, "Sender"));
    Recipients = ParseAddressList(headerValue(h, "To"));
    CCList = ParseAddressList(headerValue(h, "Cc"));
    BccList = ParseAddressList(headerValue(h, "Bcc"));
    ReplyTo = ParseAddressList(headerValue(h, "Reply-To"));
    Subject = mime::DecodeHeaderText(headerValue(h, "Subject"));
    Organization = mime::DecodeHeaderText(headerValue(h, "Organization"));
    Date = headerValue(h, "Date");
    MsgId = headerValue(h, "Message-ID");
    InReplyTo = headerValue(h, "In-Reply-To");
    References = headerValue(h, "References");
    ContentType = headerValue(h, "Content-Type");
    const std::string cs = ExtractCharSet(ContentType);
    CharSet = cs.empty() ? "us-ascii" : cs;
    ContentTransferEncoding = headerValue(h, "Content-Transfer-Encoding");
    const std::string priority = headerValue(h, "X-Priority");
    // Only the first character is read, as the value often has words after it: "1 (Highest)" gives
    // 1. A value that does not start with a digit means 3.
    Priority = priority.empty() || !std::isdigit(static_cast<unsigned char>(priority[0])) ? 3 : priority[0] - '0';
    // Names are in lower case because they are compared with lower-cased ones. A header that gets
    // its own field must be listed here too, or HeaderLines would write it a second time from
    // ExtraHeaders.
    static const char* known[] = {"from", "sender", "to", "cc", "bcc", "reply-to", "subject", "organization", "date",
                                  "message-id", "in-reply-to", "references", "content-type",
                                  "content-transfer-encoding", "x-priority", "mime-version"};
    ExtraHeaders.clear();
    for (const std::string& line : h) {
        const std::string n = LowerCaseAnsi(splitHeader(line).first);
        if (std::find(std::begin(known), std::end(known), n) == std::end(known)) ExtraHeaders.push_back(line);
    }
}

void MimeMessage::Decode(std::string_view text, bool headersOnly) {
    constexpr int kMaxMultipartDepth = 32;
    // The old message is dropped before reading begins, so it is lost even when the new text is
    // refused.
    Clear();
    // The body is a view into the caller's text, which must stay alive until the walk ends; what
    // goes into Body and Parts is copied out.
    Entity e = splitEntity(text);
    RawHeaders = e.headers;
    ProcessHeaders();
    IsEncoded = true;
    if (headersOnly) return;

    // Walks the entity tree: the first plain text outside a multipart is
    // the message's text, other texts and anything with a file name are parts.
    // Mail programs nest a few levels; a message nested deeper is refused.
    auto walk = [&](auto&& self, const Entity& entity, bool top, int depth) -> void {
        const std::string type = headerValue(entity.headers, "Content-Type");
        const std::string ltype = LowerCaseAnsi(type);
        const std::string te = headerValue(entity.headers, "Content-Transfer-Encoding");
        if (ltype.rfind("multipart/", 0) == 0) {
            const std::string boundary = mime::HeaderParam(type, "boundary");
            if (boundary.empty()) {
                // Without a boundary the parts cannot be told apart, so the undivided body is kept
                // as the message's text.
                Body = std::string(entity.body);
                return;
            }
            // The message itself is at depth 0, so 32 multiparts inside one another are read and a
            // 33rd throws. The limit also bounds the recursion and the stack it takes.
            if (depth >= kMaxMultipartDepth)
                throw std::runtime_error("Письмо не прочитано: части вложены глубже " + std::to_string(kMaxMultipartDepth) +
                                         " уровней");
            for (std::string_view p : splitMultipart(entity.body, boundary)) self(self, splitEntity(p), false, depth + 1);
            return;
        }
        const std::string fileName = fileNameOf(entity.headers);
        const std::string disposition = headerValue(entity.headers, "Content-Disposition");
        // An entity without a content type is plain text by the mail standard.
        const bool isText = ltype.empty() || ltype.rfind("text/", 0) == 0;
        // One sign is enough: a file name, the disposition or a type other than text. A text file
        // sent with a name is thus an attachment, and so is an image without one.
        const bool attachment = !fileName.empty() || LowerCaseAnsi(disposition).rfind("attachment", 0) == 0 || !isText;
        const std::string bytes = decodeBody(entity.body, te);
        // Only an entity that is the whole message fills Body here; inside a multipart even the
        // first text becomes a Text part.
        if (top && !attachment) {
            Body = mime::ToUtf8(bytes, ExtractCharSet(type));
            return;
        }
        auto part = std::make_shared<MimePart>();
        // Only the media type is kept: "text/html; charset=utf-8" leaves "text/html". Without a
        // semicolon the whole value is taken.
        part->ContentType = type.substr(0, type.find(';'));
        part->ContentType = Trim(part->ContentType);
        part->CharSet = ExtractCharSet(type);
        part->FileName = fileName;
        part->ContentID = headerValue(entity.headers, "Content-ID");
        part->ContentDisposition = disposition;
        for (const std::string& h : entity.headers)
            if (!isKnownPartHeader(splitHeader(h).first)) part->ExtraHeaders.push_back(h);
        if (attachment) {
            part->PartKind = MimePart::Kind::Attachment;
            // An attachment keeps its decoded bytes exactly, even for a text type, since
            // converting the character set would change the file. A Text part is converted to
            // UTF-8 below.
            part->Content = bytes;
        } else {
            part->PartKind = MimePart::Kind::Text;
            part->Content = mime::ToUtf8(bytes, part->CharSet);
        }
        Parts.push_back(std::move(part));
    };
    try {
        walk(walk, e, true, 0);
    } catch (...) {
        // Parts read before the error are dropped with the headers, so the caller sees the
        // exception and an empty message, not half of one.
        Clear();
        throw;
    }
    // Lines of the text end with CR LF, however they came.
    Body = crlf(Body);
}
