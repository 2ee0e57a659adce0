// Mail messages from outside: headers and parts a sender made to break the
// reader or the writer are read, written and refused within a budget, and
// the names of received attachments cannot lead out of the folder a script
// saves them into.

#include "core/mail/MimeMessage.h"

#include "support/BoundedRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each message is read, then written as it would be saved or sent, inside a
// child whose memory and processor time are capped.
TEST(MimeMessage, HostileMessagesAreReadAndWrittenOrRefusedWithinABudget) {
    struct Case {
        const char* what;
        std::string text;
        const char* result;  // what the child reports: the refusal, or the subject's length and the parts
    };
    std::string continuation;
    for (int i = 0; i < 60; ++i) continuation += static_cast<char>(0x80 + i);
    // Each level names its own boundary and holds the next level.
    std::string nested;
    const int levels = 10000;
    for (int i = 0; i < levels; ++i)
        nested += "--b" + std::to_string(i) + "\r\nContent-Type: multipart/mixed; boundary=\"b" + std::to_string(i + 1) + "\"\r\n\r\n";
    nested += "--b" + std::to_string(levels) + "\r\nContent-Type: text/plain\r\n\r\nx\r\n";
    const Case cases[] = {
        {"a subject of bytes that are no characters", "Subject: =?x?B?" + continuation + "\r\n\r\nbody\r\n", "subject 66, 0 parts"},
        {"a subject of a lead byte and continuations", "Subject: \xD0" + continuation + continuation + "\r\n\r\nbody\r\n",
         "subject 121, 0 parts"},
        {"10000 nested multiparts",
         "Subject: deep\r\nContent-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n" + nested,
         "Письмо не прочитано: части вложены глубже 32 уровней"},
        {"a percent sign that is no hex",
         "Subject: p\r\nContent-Type: multipart/mixed; boundary=\"z\"\r\n\r\n--z\r\n"
         "Content-Disposition: attachment; filename*=utf-8''%zz%D0%B0.txt\r\n\r\nabc\r\n--z--\r\n",
         "subject 1, 1 parts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(c.text.size(), 600u << 10);
        const qx::test::BoundedOutcome o = qx::test::RunBounded([&] {
            MimeMessage m;
            try {
                m.Decode(c.text, false);
            } catch (const std::exception& e) {
                return std::string(e.what()) + (m.Subject.empty() && m.Parts.empty() ? "" : " (half read)");
            }
            const std::string text = m.Encode(false);
            if (text.size() > 100 * c.text.size() + 10000) return std::string("written without end");
            return "subject " + std::to_string(m.Subject.size()) + ", " + std::to_string(m.Parts.size()) + " parts";
        });
        ASSERT_TRUE(o.finished && !o.threw) << o.why();
        EXPECT_EQ(o.text, c.result);
    }
}

TEST(MimeMessage, AttachmentNamesAreTheirBaseNames) {
    const std::pair<const char*, const char*> names[] = {
        {"../../.bashrc", ".bashrc"}, {"/etc/passwd", "passwd"}, {"C:\\\\Windows\\\\a.dll", "a.dll"},
        {"..", ""},                    {"dir/..", ""},           {"накладная.xml", "накладная.xml"},
        {"=?UTF-8?B?Li4vLi4vZXZpbC5zaA==?=", "evil.sh"},  // "../../evil.sh" as an encoded word
    };
    for (auto [sent, kept] : names) {
        const std::string text = "Subject: a\r\nContent-Type: multipart/mixed; boundary=\"z\"\r\n\r\n--z\r\n"
                                 "Content-Type: application/octet-stream; name=\"" +
                                 std::string(sent) + "\"\r\nContent-Disposition: attachment\r\n\r\nabc\r\n--z--\r\n";
        MimeMessage m;
        m.Decode(text, false);
        ASSERT_EQ(m.Parts.size(), 1u) << sent;
        EXPECT_EQ(m.Parts[0]->FileName, kept) << sent;
    }
}

// Mail in the character sets Russian mail still comes in: subject, sender,
// text and file names arrive as UTF-8, whatever set iconv knows the sender
// wrote them in and however the words are encoded.
TEST(MimeMessage, MailInKoi8rAndIso88595IsReadAsUtf8) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"KOI8-R, 8-bit text",
         "From: =?KOI8-R?Q?=F3=CB=CC=C1=C4?= <shop@example.com>\r\n"
         "Subject: =?koi8-r?B?79PUwdTLySDOwSDTy8zBxMU=?=\r\n"
         "Content-Type: text/plain; charset=koi8-r\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
         "\xE4\xCF\xC2\xD2\xD9\xCA\x20\xC4\xC5\xCE\xD8\x2E\r\n"
         "\xEF\xD3\xD4\xC1\xD4\xCB\xC9\x20\xD7\xCF\x20\xD7\xCC\xCF\xD6\xC5\xCE\xC9\xC9\x2E\r\n"},
        {"ISO-8859-5, quoted-printable text",
         "From: =?iso-8859-5?q?=C1=DA=DB=D0=D4?= <shop@example.com>\r\n"
         "Subject: =?ISO-8859-5?B?vuHi0OLa2CDd0CDh2tvQ1NU=?=\r\n"
         "Content-Type: text/plain; charset=\"ISO-8859-5\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
         "=B4=DE=D1=E0=EB=D9 =D4=D5=DD=EC.\r\n=BE=E1=E2=D0=E2=DA=D8 =D2=DE =D2=DB=DE=D6=D5=DD=D8=D8.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MimeMessage m;
        m.Decode(c.text, false);
        EXPECT_EQ(m.Subject, "Остатки на складе");
        EXPECT_EQ(m.From.Name, "Склад");
        EXPECT_EQ(m.From.Address, "shop@example.com");
        EXPECT_EQ(m.Body, "Добрый день.\r\nОстатки во вложении.\r\n");
    }
    // A text part and a file name in those sets beside each other.
    MimeMessage m;
    m.Decode("Subject: x\r\nContent-Type: multipart/mixed; boundary=\"z\"\r\n\r\n--z\r\n"
             "Content-Type: text/plain; charset=iso-8859-5\r\nContent-Transfer-Encoding: base64\r\n\r\n"
             "vuHi0OLa2CDd0CDh2tvQ1NU=\r\n--z\r\n"
             "Content-Type: application/xml; name=\"=?koi8-r?B?zsHLzMHEzsHRLnhtbA==?=\"\r\n"
             "Content-Disposition: attachment\r\n\r\n<a/>\r\n--z--\r\n",
             false);
    ASSERT_EQ(m.Parts.size(), 2u);
    EXPECT_EQ(m.Parts[0]->Content, "Остатки на складе");
    EXPECT_EQ(m.Parts[1]->FileName, "накладная.xml");
    EXPECT_EQ(m.Parts[1]->Content, "<a/>");
}

// Mail programs split a long subject or file name into several encoded
// words, each with its own padding; every word reads whole, and what this
// program writes reads back as it was.
TEST(MimeMessage, SeveralEncodedWordsReadWholeAndWrittenTextsReadBack) {
    EXPECT_EQ(mime::DecodeHeaderText("=?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?="), "Hello world");
    EXPECT_EQ(mime::DecodeHeaderText("=?UTF-8?B?0J7RgdGC0LDRgtC60Lg=?=\r\n =?UTF-8?Q?_=D0=BD=D0=B0?= x"), "Остатки на x");
    MimeMessage m;
    m.From = {"Склад №1 \"Ромашка\", отдел закупок и продаж", "shop@example.com"};
    m.Recipients = {{"", "boss@example.com"}};
    m.Subject = "Остатки на складе №5 за март 2026 года, очень длинная тема письма";
    m.Organization = "ООО \"Ромашка\"";
    m.Body = "Строка 1\r\nСтрока 2\r\n";
    const std::string name = "Очень длинное имя файла с остатками на складе за март.xlsx";
    m.Parts.push_back(MimePart::attachmentFromBytes(name, std::string("\0\x01\xFF", 3)));
    MimeMessage back;
    back.Decode(m.Encode(false), false);
    EXPECT_EQ(back.Subject, m.Subject);
    EXPECT_EQ(back.Organization, m.Organization);
    EXPECT_EQ(back.From.Name, m.From.Name);
    ASSERT_EQ(back.Parts.size(), 2u);
    EXPECT_EQ(back.Parts[0]->Content, m.Body);
    EXPECT_EQ(back.Parts[1]->FileName, name);
    EXPECT_EQ(back.Parts[1]->Content, std::string("\0\x01\xFF", 3));
}

} // namespace
