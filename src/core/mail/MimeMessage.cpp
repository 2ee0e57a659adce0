#include "core/mail/MimeMessage.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "core/data/StrProc.h"
#include "platform/os/Base64.h"

// Messages are parsed and written by GMime; this unit maps them to and from
// the model the scripts see. GMime bounds the nesting of parts (1024 levels)
// and works in time and memory linear in the message; the model keeps its
// own tighter bound of nesting and a bound of size.

namespace {

constexpr int kMaxMultipartDepth = 32;
// A message larger than a mailbox would take is no mail the program reads.
constexpr std::size_t kMaxMessageBytes = std::size_t{256} << 20;

// ---------------------------------------------------------------- GMime

struct GMime {
    GMimeParserOptions* parser = nullptr;
    GMimeFormatOptions* format = nullptr;
};

// GMime is set up once: its parser options read header texts in bytes of
// no declared character set as UTF-8 (what is not UTF-8 becomes "?"), and
// its format options write CR LF lines, as mail goes on the wire.
const GMime& gmime() {
    static GMime g;
    static std::once_flag once;
    std::call_once(once, [] {
        g_mime_init();
        g.parser = g_mime_parser_options_new();
        static const char* fallback[] = {"UTF-8", nullptr};
        g_mime_parser_options_set_fallback_charsets(g.parser, fallback);
        g.format = g_mime_format_options_new();
        g_mime_format_options_set_newline_format(g.format, GMIME_NEWLINE_FORMAT_DOS);
    });
    return g;
}

// One reference to a GObject, dropped at the end of its scope.
template <class T>
class Ref {
public:
    explicit Ref(T* p = nullptr) : p_(p) {}
    ~Ref() {
        if (p_) g_object_unref(p_);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_;
};

struct GFree {
    void operator()(void* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFree>;

std::string textOf(const char* s) { return s ? std::string(s) : std::string(); }

std::string bytesOf(GMimeStream* stream) {
    GByteArray* a = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return a ? std::string(reinterpret_cast<const char*>(a->data), a->len) : std::string();
}

// A header's raw value, unfolded and trimmed.
std::string rawValue(GMimeHeader* h) {
    const char* raw = g_mime_header_get_raw_value(h);
    if (!raw) return {};
    GText unfolded(g_mime_utils_header_unfold(raw));
    return Trim(unfolded ? unfolded.get() : raw);
}

std::string rawHeader(GMimeObject* o, const char* name) {
    GMimeHeaderList* list = g_mime_object_get_header_list(o);
    GMimeHeader* h = list ? g_mime_header_list_get_header(list, name) : nullptr;
    return h ? rawValue(h) : std::string();
}

// "Name: value" of every header of an object, unfolded, in their order.
void headerLines(GMimeObject* o, std::vector<std::string>& out) {
    GMimeHeaderList* list = g_mime_object_get_header_list(o);
    const int n = list ? g_mime_header_list_get_count(list) : 0;
    for (int i = 0; i < n; ++i) {
        GMimeHeader* h = g_mime_header_list_get_header_at(list, i);
        out.push_back(textOf(g_mime_header_get_raw_name(h)) + ": " + rawValue(h));
    }
}

// The decoded content of a leaf part (its transfer encoding undone).
std::string contentOf(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    Ref<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, out.get());
    return bytesOf(out.get());
}

// The addresses of a header, groups' members flattened.
void addresses(InternetAddressList* list, std::vector<MailAddress>& out, int depth = 0) {
    const int n = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < n; ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(a)) {
            if (depth < 4) addresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), out, depth + 1);
            continue;
        }
        if (!INTERNET_ADDRESS_IS_MAILBOX(a)) continue;
        out.push_back({textOf(internet_address_get_name(a)),
                       textOf(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)))});
    }
}

// A header value a script wrote: a line break would start a header of its own.
std::string oneLine(std::string_view s) {
    std::string out;
    for (char c : s) out += c == '\r' || c == '\n' ? ' ' : c;
    return out;
}

bool plainAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 128 || (c < 32 && c != '\t')) return false;
    return true;
}

// An encoded word "=?charset?B|Q?text?=" at at: its length, charset,
// encoding and text; 0 when there is none.
struct EncodedWord {
    std::size_t length = 0;
    std::string_view charset, text;
    char encoding = 0;
};

EncodedWord encodedWordAt(std::string_view s, std::size_t at) {
    EncodedWord w;
    if (s.compare(at, 2, "=?") != 0) return w;
    const std::size_t q1 = s.find('?', at + 2);
    if (q1 == std::string_view::npos || q1 == at + 2 || q1 + 2 >= s.size() || s[q1 + 2] != '?') return w;
    const char e = static_cast<char>(std::toupper(static_cast<unsigned char>(s[q1 + 1])));
    if (e != 'B' && e != 'Q') return w;
    const std::size_t end = s.find("?=", q1 + 3);
    if (end == std::string_view::npos) return w;
    const std::string_view text = s.substr(q1 + 3, end - q1 - 3);
    if (text.find_first_of(" \t\r\n?") != std::string_view::npos) return w;
    w.length = end + 2 - at;
    w.charset = s.substr(at + 2, q1 - at - 2);
    w.encoding = e;
    w.text = text;
    return w;
}

std::string wordBytes(const EncodedWord& w) {
    if (w.encoding == 'B') return qx::os::DecodeBase64Lenient(w.text);
    std::string q(w.text);
    std::replace(q.begin(), q.end(), '_', ' ');
    return mime::DecodeQuotedPrintable(q);
}

// Adjacent encoded words of one character set (blanks and line breaks
// between them) as one word. GMime's decoder of this release runs the words
// of such a row through one base64 state and loses what follows a word that
// ends with its padding ("=?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?=" gives
// "Hello"), which mail programs write for every long subject; one word of
// the row's bytes reads whole, characters split between words included.
std::string joinEncodedWords(std::string_view s) {
    if (s.find("=?") == std::string_view::npos) return std::string(s);
    std::string out;
    std::size_t at = 0;
    while (at < s.size()) {
        const EncodedWord first = encodedWordAt(s, at);
        if (!first.length) {
            out += s[at++];
            continue;
        }
        std::string bytes = wordBytes(first);
        std::size_t end = at + first.length;
        int joined = 1;
        while (true) {
            std::size_t next = end;
            while (next < s.size() && (s[next] == ' ' || s[next] == '\t' || s[next] == '\r' || s[next] == '\n')) ++next;
            if (next == end || next >= s.size()) break;
            const EncodedWord w = encodedWordAt(s, next);
            if (!w.length || LowerCaseAnsi(w.charset) != LowerCaseAnsi(first.charset)) break;
            bytes += wordBytes(w);
            end = next + w.length;
            ++joined;
        }
        if (joined == 1) out += s.substr(at, first.length);
        else out += "=?" + std::string(first.charset) + "?B?" + qx::os::EncodeBase64(bytes) + "?=";
        at = end;
    }
    return out;
}

bool validFieldName(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (c <= 32 || c >= 127 || c == ':') return false;
    return true;
}

// Any line end of a text as CR LF.
std::string crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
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

// Lines ended by LF or CR LF, without their ends.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t at = 0;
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

// The name an attachment is saved under: the sender's name without any
// folder ("../../.bashrc" and "/etc/passwd" give their last part), control
// characters left out; "." and ".." give none.
std::string baseFileName(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::string out;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) out += c;
    const std::string trimmed = Trim(out);
    return trimmed == "." || trimmed == ".." ? std::string() : trimmed;
}

// UTF-8 text in a character set for the wire; none when iconv does not know
// the set or the text has a character the set lacks.
std::optional<std::string> fromUtf8(std::string_view text, const std::string& charset) {
    const std::string cs = LowerCaseAnsi(Trim(charset));
    if (cs.empty() || cs == "utf-8" || cs == "utf8") return std::string(text);
    iconv_t cd = g_mime_iconv_open(charset.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    char buffer[4096];
    char* in = const_cast<char*>(text.data());
    std::size_t left = text.size();
    bool ok = true;
    while (left > 0) {
        char* o = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t rc = iconv(cd, &in, &left, &o, &room);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    char* o = buffer;
    std::size_t room = sizeof buffer;
    iconv(cd, nullptr, nullptr, &o, &room);
    out.append(buffer, static_cast<std::size_t>(o - buffer));
    g_mime_iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

// The parts of a message being written.
GMimeObject* textPart(const std::string& type, const std::string& utf8, const std::string& charset) {
    std::string subtype = "plain";
    if (Ref<GMimeContentType> ct(g_mime_content_type_parse(gmime().parser, type.c_str()));
        ct && LowerCaseAnsi(textOf(g_mime_content_type_get_media_type(ct.get()))) == "text")
        subtype = textOf(g_mime_content_type_get_media_subtype(ct.get()));
    std::string cs = charset.empty() ? "utf-8" : charset;
    std::optional<std::string> bytes = fromUtf8(crlf(utf8), cs);
    if (!bytes) {
        cs = "utf-8";
        bytes = crlf(utf8);
    }
    GMimeTextPart* part = g_mime_text_part_new_with_subtype(subtype.c_str());
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes->data(), bytes->size()));
    Ref<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part), content.get());
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", cs.c_str());
    g_mime_part_set_content_encoding(
        GMIME_PART(part), g_mime_part_get_best_content_encoding(GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT));
    return GMIME_OBJECT(part);
}

// A file name as receivers read it best: encoded words in a quoted value.
void setNameParameter(GMimeObject* part, bool disposition, const std::string& fileName) {
    const std::string name = mime::EncodeHeaderText(oneLine(fileName));
    if (name.empty()) return;
    // Encoded words of one value are separated by blanks; the value is not folded.
    std::string flat;
    for (char c : name) flat += c == '\r' || c == '\n' ? '\0' : c;
    flat.erase(std::remove(flat.begin(), flat.end(), '\0'), flat.end());
    GMimeParamList* params = nullptr;
    if (disposition) {
        GMimeContentDisposition* d = g_mime_object_get_content_disposition(part);
        if (!d) return;
        g_mime_content_disposition_set_parameter(d, "filename", flat.c_str());
        params = g_mime_content_disposition_get_parameters(d);
    } else {
        g_mime_object_set_content_type_parameter(part, "name", flat.c_str());
        params = g_mime_content_type_get_parameters(g_mime_object_get_content_type(part));
    }
    // Written as it stands in quotes, also when long: GMime would otherwise
    // split a long value into RFC 2231 pieces of the encoded words.
    if (GMimeParam* p = params ? g_mime_param_list_get_parameter(params, disposition ? "filename" : "name") : nullptr)
        g_mime_param_set_encoding_method(p, GMIME_PARAM_ENCODING_METHOD_RFC2047);
}

void appendHeaderLine(GMimeObject* o, const std::string& line) {
    // Lines that would start a new header or end the headers are not
    // taken from a script's text.
    if (line.empty() || line.find_first_of("\r\n") != std::string::npos) return;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    const std::string name = Trim(std::string_view(line).substr(0, colon));
    const std::string value = Trim(std::string_view(line).substr(colon + 1));
    if (!validFieldName(name)) return;
    // The structure of the body is the writer's own.
    const std::string lower = LowerCaseAnsi(name);
    if (lower.rfind("content-", 0) == 0 || lower == "mime-version") return;
    g_mime_object_append_header(o, name.c_str(), value.c_str(), "UTF-8");
    // A value that is plain text goes as it stands (encoded words a script
    // or a received message wrote included).
    if (plainAscii(value)) {
        GMimeHeaderList* list = g_mime_object_get_header_list(o);
        const int n = g_mime_header_list_get_count(list);
        if (n > 0) g_mime_header_set_raw_value(g_mime_header_list_get_header_at(list, n - 1), (" " + value + "\n").c_str());
    }
}

// A header of text in the words of our own encoder (see EncodeHeaderText).
void setEncodedHeader(GMimeObject* o, const char* name, const std::string& value) {
    const std::string text = oneLine(value);
    g_mime_object_set_header(o, name, text.c_str(), "UTF-8");
    GMimeHeader* h = g_mime_header_list_get_header(g_mime_object_get_header_list(o), name);
    if (h) g_mime_header_set_raw_value(h, (" " + mime::EncodeHeaderText(text) + "\n").c_str());
}

void setMailbox(GMimeMessage* m, GMimeAddressType type, const std::vector<MailAddress>& list) {
    InternetAddressList* target = g_mime_message_get_addresses(m, type);
    for (const MailAddress& a : list) {
        if (a.Address.empty()) continue;
        Ref<InternetAddress> ia(internet_address_mailbox_new(a.Name.empty() ? nullptr : oneLine(a.Name).c_str(),
                                                             oneLine(a.Address).c_str()));
        internet_address_set_charset(ia.get(), "UTF-8");
        internet_address_list_add(target, ia.get());
    }
}

} // namespace

// ---------------------------------------------------------------- encodings

namespace mime {

std::string EncodeQuotedPrintable(std::string_view bytes) {
    gmime();
    GMimeEncoding e;
    g_mime_encoding_init_encode(&e, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    std::string out(g_mime_encoding_outlen(&e, bytes.size()) + 16, '\0');
    out.resize(g_mime_encoding_flush(&e, bytes.data(), bytes.size(), out.data()));
    // GMime ends its lines with LF alone; mail's are CR LF.
    std::string lines;
    lines.reserve(out.size() + out.size() / 32);
    for (char c : out) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    return lines;
}

std::string DecodeQuotedPrintable(std::string_view text) {
    gmime();
    GMimeEncoding e;
    g_mime_encoding_init_decode(&e, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    std::string out(g_mime_encoding_outlen(&e, text.size()) + 16, '\0');
    out.resize(g_mime_encoding_flush(&e, text.data(), text.size(), out.data()));
    return out;
}

std::string ToUtf8(std::string_view bytes, std::string_view charset) {
    gmime();
    const std::string cs = Trim(charset);
    iconv_t cd = cs.empty() ? reinterpret_cast<iconv_t>(-1) : g_mime_iconv_open("UTF-8", cs.c_str());
    // Without a character set iconv knows, the bytes are taken for UTF-8.
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = g_mime_iconv_open("UTF-8", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        char* o = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t rc = iconv(cd, &in, &left, &o, &room);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // A byte that is no character of the set: "?" in its place.
        out += '?';
        ++in;
        --left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* o = buffer;
    std::size_t room = sizeof buffer;
    iconv(cd, nullptr, nullptr, &o, &room);
    out.append(buffer, static_cast<std::size_t>(o - buffer));
    g_mime_iconv_close(cd);
    return out;
}

std::string DecodeHeaderText(std::string_view value) {
    const std::string v = joinEncodedWords(value);
    GText decoded(g_mime_utils_header_decode_text(gmime().parser, v.c_str()));
    return decoded ? std::string(decoded.get()) : v;
}

std::string EncodeHeaderText(std::string_view text) {
    if (plainAscii(text)) return std::string(text);
    // Words of at most 45 bytes of whole UTF-8 characters, so that each
    // encoded word stays within a header line.
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t most = std::min<std::size_t>(45, text.size() - at);
        auto whole = [&](std::size_t n) {
            return at + n >= text.size() || (static_cast<unsigned char>(text[at + n]) & 0xC0) != 0x80;
        };
        // A word that is not the last holds a multiple of three bytes, so
        // that it needs no padding: readers that join the words' base64
        // (GMime of Debian 12 among them) read it whole.
        std::size_t n = most;
        while (n > 0 && !(whole(n) && (at + n >= text.size() || n % 3 == 0))) --n;
        if (n == 0) {
            n = most;
            while (n > 0 && !whole(n)) --n;
        }
        // Bytes that are no whole characters (a text read in a character
        // set of its own) are cut where the word is full.
        if (n == 0) n = most;
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + qx::os::EncodeBase64(text.substr(at, n)) + "?=";
        at += n;
    }
    return out;
}

std::string HeaderParam(std::string_view value, std::string_view param) {
    const std::size_t semicolon = value.find(';');
    if (semicolon == std::string_view::npos) return {};
    const std::string params = joinEncodedWords(value.substr(semicolon + 1));
    const std::string name(param);
    GMimeParamList* list = g_mime_param_list_parse(gmime().parser, params.c_str());
    if (!list) return {};
    GMimeParam* p = g_mime_param_list_get_parameter(list, name.c_str());
    std::string out = p ? textOf(g_mime_param_get_value(p)) : std::string();
    g_object_unref(list);
    return out;
}

} // namespace mime

// ---------------------------------------------------------------- addresses

std::string MailAddress::Text(bool encoded) const {
    if (Name.empty()) return Address;
    std::string name = encoded ? mime::EncodeHeaderText(Name) : Name;
    if (name == Name && Name.find_first_of(",;<>\"@()") != std::string::npos) name = "\"" + Name + "\"";
    return name + " <" + Address + ">";
}

MailAddress MailAddress::Parse(std::string_view text) {
    MailAddress a;
    const std::string t = Trim(text);
    const std::size_t lt = t.rfind('<');
    const std::size_t gt = lt == std::string::npos ? lt : t.find('>', lt);
    if (lt != std::string::npos && gt != std::string::npos) {
        a.Address = Trim(std::string_view(t).substr(lt + 1, gt - lt - 1));
        std::string name = Trim(std::string_view(t).substr(0, lt));
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        a.Name = mime::DecodeHeaderText(name);
    } else {
        a.Address = t;
    }
    return a;
}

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

std::string MimePart::Bytes() const {
    if (StoredPathName.empty()) return Content;
    std::ifstream in(StoredPathName, std::ios::binary);
    if (!in) throw std::runtime_error("Не удается открыть файл " + StoredPathName);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string AttachmentBaseName(std::string_view name) { return baseFileName(name); }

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
    CharSet = "utf-8";
    ContentTransferEncoding.clear();
    Priority = 3;
    ExtraHeaders.clear();
    RawHeaders.clear();
    UID.clear();
    Flags = 0;
    IsEncoded = false;
}

int MimeMessage::AttachmentCount() const {
    return static_cast<int>(std::count_if(Parts.begin(), Parts.end(),
                                          [](const auto& p) { return p->PartKind == MimePart::Kind::Attachment; }));
}

bool MimeMessage::IsBodyEmpty() const { return Trim(Body).empty(); }

bool MimeMessage::IsBodyEncodingRequired() const {
    for (unsigned char c : Body)
        if (c >= 128) return true;
    for (const std::string& line : splitLines(Body))
        if (line.size() > 998) return true;
    return false;
}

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
    for (int i = 0; i < 12; ++i)
        if (LowerCaseAnsi(month).rfind(months[i], 0) == 0) mon = i;
    if (mon < 0 || std::sscanf(time.c_str(), "%d:%d:%d", &h, &mi, &sec) < 2) return std::nullopt;
    if (year < 100) year += year < 50 ? 2000 : 1900;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = mon;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = sec;
    std::int64_t utc = static_cast<std::int64_t>(timegm(&tm));
    if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
        const int hh = std::atoi(zone.substr(1, 2).c_str()), mm = std::atoi(zone.substr(3, 2).c_str());
        const std::int64_t offset = (hh * 60 + mm) * 60;
        utc += zone[0] == '+' ? -offset : offset;
    }
    return utc;
}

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

std::vector<std::string> MimeMessage::HeaderLines() const {
    std::vector<std::string> lines;
    const std::string head = Encode(true);
    std::string line;
    for (const std::string& l : splitLines(head)) {
        if (!l.empty() && (l[0] == ' ' || l[0] == '\t')) {
            line += " " + Trim(l);
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line = l;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string MimeMessage::Encode(bool headersOnly) const {
    const GMime& g = gmime();
    Ref<GMimeMessage> m(g_mime_message_new(FALSE));
    GMimeObject* o = GMIME_OBJECT(m.get());
    setMailbox(m.get(), GMIME_ADDRESS_TYPE_FROM, {From});
    setMailbox(m.get(), GMIME_ADDRESS_TYPE_SENDER, {Sender});
    setMailbox(m.get(), GMIME_ADDRESS_TYPE_REPLY_TO, ReplyTo);
    setMailbox(m.get(), GMIME_ADDRESS_TYPE_TO, Recipients);
    setMailbox(m.get(), GMIME_ADDRESS_TYPE_CC, CCList);
    // Bcc is never written: the envelope carries those recipients.
    setEncodedHeader(o, "Subject", Subject);
    if (!Organization.empty()) setEncodedHeader(o, "Organization", Organization);
    const std::string date = Date.empty() ? FormatDate(static_cast<std::int64_t>(std::time(nullptr))) : oneLine(Date);
    g_mime_object_set_header(o, "Date", date.c_str(), nullptr);
    if (!MsgId.empty()) appendHeaderLine(o, "Message-ID: " + oneLine(MsgId));
    if (!InReplyTo.empty()) appendHeaderLine(o, "In-Reply-To: " + oneLine(InReplyTo));
    if (!References.empty()) appendHeaderLine(o, "References: " + oneLine(References));
    if (Priority != 3 && Priority >= 1 && Priority <= 5) appendHeaderLine(o, "X-Priority: " + std::to_string(Priority));
    for (const std::string& e : ExtraHeaders) appendHeaderLine(o, e);

    if (Parts.empty()) {
        // The text of a message of one part ends with a line end, as every
        // line of mail does.
        std::string lines = crlf(Body);
        if (!lines.empty() && !lines.ends_with("\r\n")) lines += "\r\n";
        Ref<GMimeObject> body(textPart(ContentType.empty() ? "text/plain" : ContentType, lines, CharSet));
        g_mime_message_set_mime_part(m.get(), body.get());
    } else {
        Ref<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        if (!Boundary.empty()) g_mime_multipart_set_boundary(mixed.get(), Boundary.c_str());
        g_mime_multipart_set_prologue(mixed.get(), "This is a multi-part message in MIME format.");
        if (!Body.empty()) {
            Ref<GMimeObject> text(textPart("text/plain", Body, CharSet));
            g_mime_multipart_add(mixed.get(), text.get());
        }
        for (const auto& part : Parts) {
            if (part->PartKind == MimePart::Kind::Text) {
                Ref<GMimeObject> text(
                    textPart(part->ContentType.empty() ? "text/plain" : part->ContentType, part->Content, part->CharSet));
                g_mime_multipart_add(mixed.get(), text.get());
                continue;
            }
            std::string type = part->ContentType.empty() ? "application/octet-stream" : part->ContentType;
            Ref<GMimeContentType> ct(g_mime_content_type_parse(g.parser, type.c_str()));
            const std::string media = ct ? textOf(g_mime_content_type_get_media_type(ct.get())) : std::string();
            const std::string sub = ct ? textOf(g_mime_content_type_get_media_subtype(ct.get())) : std::string();
            Ref<GMimePart> a(media.empty() || sub.empty() || LowerCaseAnsi(media) == "multipart"
                                 ? g_mime_part_new_with_type("application", "octet-stream")
                                 : g_mime_part_new_with_type(media.c_str(), sub.c_str()));
            // The headers alone need no attachment's bytes (nor its file).
            const std::string bytes = headersOnly ? std::string() : part->Bytes();
            Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
            Ref<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
            g_mime_part_set_content(a.get(), content.get());
            g_mime_part_set_content_encoding(a.get(), GMIME_CONTENT_ENCODING_BASE64);
            Ref<GMimeContentDisposition> d(g_mime_content_disposition_new());
            g_mime_content_disposition_set_disposition(d.get(), GMIME_DISPOSITION_ATTACHMENT);
            g_mime_object_set_content_disposition(GMIME_OBJECT(a.get()), d.get());
            setNameParameter(GMIME_OBJECT(a.get()), false, part->FileName);
            setNameParameter(GMIME_OBJECT(a.get()), true, part->FileName);
            if (!part->ContentID.empty()) appendHeaderLine(GMIME_OBJECT(a.get()), "Content-ID: " + oneLine(part->ContentID));
            for (const std::string& e : part->ExtraHeaders) appendHeaderLine(GMIME_OBJECT(a.get()), e);
            g_mime_multipart_add(mixed.get(), GMIME_OBJECT(a.get()));
        }
        g_mime_message_set_mime_part(m.get(), GMIME_OBJECT(mixed.get()));
    }

    Ref<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(o, g.format, out.get());
    std::string written = bytesOf(out.get());
    if (headersOnly) {
        const std::size_t end = written.find("\r\n\r\n");
        if (end != std::string::npos) written.resize(end + 4);
    }
    return written;
}

namespace {

// The fields of a message's headers: the message's own and those of its
// top part (its content type).
void readHeaders(GMimeMessage* m, MimeMessage& into) {
    GMimeObject* o = GMIME_OBJECT(m);
    GMimeObject* top = g_mime_message_get_mime_part(m);
    // Names and subjects are decoded from the raw values (see joinEncodedWords).
    auto list = [&](const char* name) {
        std::vector<MailAddress> out;
        const std::string raw = joinEncodedWords(rawHeader(o, name));
        if (raw.empty()) return out;
        if (InternetAddressList* l = internet_address_list_parse(gmime().parser, raw.c_str())) {
            addresses(l, out);
            g_object_unref(l);
        }
        return out;
    };
    auto first = [](const std::vector<MailAddress>& l) { return l.empty() ? MailAddress{} : l.front(); };
    into.From = first(list("From"));
    into.Sender = first(list("Sender"));
    into.Recipients = list("To");
    into.CCList = list("Cc");
    into.BccList = list("Bcc");
    into.ReplyTo = list("Reply-To");
    into.Subject = mime::DecodeHeaderText(rawHeader(o, "Subject"));
    into.Organization = mime::DecodeHeaderText(rawHeader(o, "Organization"));
    into.Date = rawHeader(o, "Date");
    into.MsgId = rawHeader(o, "Message-ID");
    into.InReplyTo = rawHeader(o, "In-Reply-To");
    into.References = rawHeader(o, "References");
    into.ContentType = top ? rawHeader(top, "Content-Type") : rawHeader(o, "Content-Type");
    const std::string cs = MimeMessage::ExtractCharSet(into.ContentType);
    into.CharSet = cs.empty() ? "us-ascii" : cs;
    into.ContentTransferEncoding = top ? rawHeader(top, "Content-Transfer-Encoding") : rawHeader(o, "Content-Transfer-Encoding");
    const std::string priority = rawHeader(o, "X-Priority");
    into.Priority = priority.empty() || !std::isdigit(static_cast<unsigned char>(priority[0])) ? 3 : priority[0] - '0';
    static const char* known[] = {"from", "sender", "to", "cc", "bcc", "reply-to", "subject", "organization", "date",
                                  "message-id", "in-reply-to", "references", "content-type",
                                  "content-transfer-encoding", "x-priority", "mime-version"};
    into.ExtraHeaders.clear();
    std::vector<std::string> lines;
    headerLines(o, lines);
    for (const std::string& line : lines) {
        const std::string n = LowerCaseAnsi(Trim(std::string_view(line).substr(0, line.find(':'))));
        if (std::find(std::begin(known), std::end(known), n) == std::end(known)) into.ExtraHeaders.push_back(line);
    }
}

// A parsed message of the text, or none when the text holds none.
GMimeMessage* parse(std::string_view text) {
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    return g_mime_parser_construct_message(parser.get(), gmime().parser);
}

std::string_view headersOf(std::string_view text) {
    for (std::size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', nl + 1)) {
        std::size_t next = nl + 1;
        if (next < text.size() && text[next] == '\r') ++next;
        if (next >= text.size() || text[next] == '\n') return text.substr(0, std::min(text.size(), next + 1));
    }
    return text;
}

} // namespace

void MimeMessage::ProcessHeaders() {
    std::string text;
    for (const std::string& h : RawHeaders)
        if (h.find_first_of("\r\n") == std::string::npos) text += h + "\r\n";
    text += "\r\n";
    const std::vector<std::string> raw = RawHeaders;
    Ref<GMimeMessage> m(parse(text));
    if (m) readHeaders(m.get(), *this);
    RawHeaders = raw;
}

void MimeMessage::Decode(std::string_view text, bool headersOnly) {
    Clear();
    if (text.size() > kMaxMessageBytes)
        throw std::runtime_error("Письмо не прочитано: оно больше " + std::to_string(kMaxMessageBytes) + " байт");
    gmime();
    Ref<GMimeMessage> m(parse(headersOnly ? headersOf(text) : text));
    IsEncoded = true;
    if (!m) return;
    GMimeObject* top = g_mime_message_get_mime_part(m.get());
    headerLines(GMIME_OBJECT(m.get()), RawHeaders);
    if (top) headerLines(top, RawHeaders);
    readHeaders(m.get(), *this);
    if (headersOnly || !top) return;

    // Walks the entity tree: the first plain text outside a multipart is
    // the message's text, other texts and anything with a file name are parts.
    // Mail programs nest a few levels; a message nested deeper is refused.
    auto walk = [&](auto&& self, GMimeObject* entity, bool isTop, int depth) -> void {
        if (GMIME_IS_MULTIPART(entity)) {
            if (depth >= kMaxMultipartDepth)
                throw std::runtime_error("Письмо не прочитано: части вложены глубже " + std::to_string(kMaxMultipartDepth) +
                                         " уровней");
            GMimeMultipart* multipart = GMIME_MULTIPART(entity);
            const int n = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < n; ++i) self(self, g_mime_multipart_get_part(multipart, i), false, depth + 1);
            return;
        }
        const std::string type = rawHeader(entity, "Content-Type");
        const std::string ltype = LowerCaseAnsi(type);
        std::string fileName;
        std::string bytes;
        if (GMIME_IS_PART(entity)) {
            bytes = contentOf(GMIME_PART(entity));
        } else if (GMIME_IS_MESSAGE_PART(entity)) {
            // A message inside the message comes as the attachment it is.
            if (GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(entity))) {
                Ref<GMimeStream> out(g_mime_stream_mem_new());
                g_mime_object_write_to_stream(GMIME_OBJECT(inner), gmime().format, out.get());
                bytes = bytesOf(out.get());
            }
        }
        // The disposition's file name, else the type's name.
        fileName = baseFileName(mime::HeaderParam(rawHeader(entity, "Content-Disposition"), "filename"));
        if (fileName.empty()) fileName = baseFileName(mime::HeaderParam(type, "name"));
        const std::string disposition = rawHeader(entity, "Content-Disposition");
        const bool isText = ltype.empty() || ltype.rfind("text/", 0) == 0;
        const bool attachment = !fileName.empty() || LowerCaseAnsi(disposition).rfind("attachment", 0) == 0 || !isText;
        if (isTop && !attachment) {
            Body = mime::ToUtf8(bytes, ExtractCharSet(type));
            return;
        }
        auto part = std::make_shared<MimePart>();
        part->ContentType = Trim(std::string_view(type).substr(0, type.find(';')));
        part->CharSet = ExtractCharSet(type);
        part->FileName = fileName;
        part->ContentID = rawHeader(entity, "Content-ID");
        part->ContentDisposition = disposition;
        std::vector<std::string> lines;
        headerLines(entity, lines);
        for (const std::string& h : lines) {
            const std::string n = LowerCaseAnsi(Trim(std::string_view(h).substr(0, h.find(':'))));
            if (n != "content-type" && n != "content-transfer-encoding" && n != "content-disposition" && n != "content-id")
                part->ExtraHeaders.push_back(h);
        }
        if (attachment) {
            part->PartKind = MimePart::Kind::Attachment;
            part->Content = std::move(bytes);
        } else {
            part->PartKind = MimePart::Kind::Text;
            part->Content = mime::ToUtf8(bytes, part->CharSet);
        }
        Parts.push_back(std::move(part));
    };
    try {
        walk(walk, top, true, 0);
    } catch (...) {
        Clear();
        throw;
    }
    // Lines of the text end with CR LF, however they came.
    Body = crlf(Body);
}
