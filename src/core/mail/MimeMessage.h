#pragma once

// A mail message as scripts build and read it and as the report mailer
// sends it: header fields, addresses, the text, and parts (texts and
// attachments), written out as an Internet message (headers,
// multipart/mixed, base64 and quoted-printable bodies, encoded words for
// non-ASCII header texts) and read back from one, both through GMime.
//
//   MimeMessage m;
//   m.From = {"Склад", "shop@example.com"};
//   m.Recipients.push_back({"", "boss@example.com"});
//   m.Subject = "Остатки";
//   m.Body = "Добрый день.\r\nОстатки во вложении.";
//   m.Parts.push_back(MimePart::attachmentFromBytes("Остатки.csv", bytes));
//   std::string text = m.Encode(false);
//   MimeMessage back; back.Decode(text, false);
//
// Texts are UTF-8 inside; a message read in another character set (any that
// iconv knows: windows-1251, cp866, koi8-r, iso-8859-5, ...) is converted when
// it is read, and what is no character of its set becomes "?". A text part is
// written in its CharSet when that holds all its characters, else in UTF-8.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct MailAddress {
    std::string Name;
    std::string Address;
    // "Name <address>" (the name as an encoded word when it needs one), or
    // the address alone.
    std::string Text(bool encoded = false) const;
    // Reads "Name <address>", "<address>" or "address".
    static MailAddress Parse(std::string_view text);
};

// A list of addresses written as one text: "a@x, Name <b@y>; c@z".
std::vector<MailAddress> ParseAddressList(std::string_view text);
std::string AddressListText(const std::vector<MailAddress>& list, bool encoded = false);

struct MimePart {
    enum class Kind { Text, Attachment };
    Kind PartKind = Kind::Attachment;
    std::string ContentType;  // "text/plain", "application/octet-stream" ...
    std::string CharSet;      // of a text part
    std::string FileName;     // the name the receiver sees
    std::string ContentID;
    std::string ContentDisposition;
    // The part's own header lines besides those above ("Name: value").
    std::vector<std::string> ExtraHeaders;
    // The content: bytes of an attachment, UTF-8 of a text part. An
    // attachment made from a file reads it when the message is written.
    std::string Content;
    std::string StoredPathName;
    bool FileIsTempFile = false;
    bool AttachmentBlocked = false;

    static std::shared_ptr<MimePart> attachmentFromBytes(std::string fileName, std::string bytes);
    // Raises std::runtime_error when the file cannot be read.
    static std::shared_ptr<MimePart> attachmentFromFile(const std::string& path);
    // The bytes of the attachment (from its stored file when it has one).
    std::string Bytes() const;
};

class MimeMessage {
public:
    MailAddress From;
    MailAddress Sender;
    std::vector<MailAddress> Recipients, CCList, BccList, ReplyTo;
    std::string Subject;
    std::string Organization;
    std::string Date;  // as in the header; written now when empty
    std::string MsgId;
    std::string InReplyTo;
    std::string References;
    std::string ContentType;  // of the whole message; empty: chosen on writing
    std::string CharSet = "utf-8";
    std::string ContentTransferEncoding;
    int Priority = 3;  // 1 highest .. 5 lowest; 3 writes no header
    std::string Body;  // the message's own text (CR LF between lines)
    std::vector<std::shared_ptr<MimePart>> Parts;
    // Header lines a script added or that a read message carried beyond the
    // fields above ("Name: value").
    std::vector<std::string> ExtraHeaders;
    // What a read message carried: all its header lines, unfolded.
    std::vector<std::string> RawHeaders;
    int Flags = 0;
    std::string UID;
    bool IsEncoded = false;

    void Clear();
    void ClearBody();
    void ClearHeader();
    int AttachmentCount() const;
    bool IsBodyEmpty() const;
    // A non-ASCII character or a line longer than 998 octets in the text.
    bool IsBodyEncodingRequired() const;

    // The header lines of the message as it would be written.
    std::vector<std::string> HeaderLines() const;
    // The message as sent: CR LF lines; headers alone when asked. Bcc is
    // never written (the envelope carries those recipients).
    std::string Encode(bool headersOnly) const;
    // Reads a message (LF or CR LF lines); a part that does not decode is
    // kept as it came. Attachments' names are their base names (no folder,
    // no ".."). A message whose parts nest deeper than 32 levels, or that is
    // larger than 256 MiB, raises std::runtime_error and leaves the message
    // empty.
    void Decode(std::string_view text, bool headersOnly);
    // Fills the fields from RawHeaders.
    void ProcessHeaders();

    // Seconds since 1970 (UTC) of a date as headers write it
    // ("Tue, 17 Mar 2026 10:30:00 +0300"); none when it does not read.
    static std::optional<std::int64_t> ParseDate(std::string_view text);
    // The moment as headers write it, in the workstation's time zone.
    static std::string FormatDate(std::int64_t utcSeconds);

    // The character set named by a Content-Type value ("" when none).
    static std::string ExtractCharSet(std::string_view contentType);

    // For tests: the boundary the next Encode uses.
    std::string Boundary;
};

// The name an attachment is saved under: the last part of the name a sender
// gave (no folder, no ".." or "."), without control characters.
std::string AttachmentBaseName(std::string_view name);

// Encodings a message is made of, exposed for their own tests.
namespace mime {
std::string EncodeQuotedPrintable(std::string_view bytes);
std::string DecodeQuotedPrintable(std::string_view text);
// "=?charset?B|Q?...?=" words of a header value to UTF-8.
std::string DecodeHeaderText(std::string_view value);
// A header text as one or more encoded words when it is not plain ASCII.
std::string EncodeHeaderText(std::string_view text);
// Bytes of a text in a named character set to UTF-8; a set iconv does not
// know (or none) is read as UTF-8. What is no character becomes "?".
std::string ToUtf8(std::string_view bytes, std::string_view charset);
// The value of a parameter ("boundary", "name", "filename") of a header value.
std::string HeaderParam(std::string_view value, std::string_view param);
}  // namespace mime
