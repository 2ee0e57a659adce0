// Mail messages from outside: headers and parts a sender made to break the
// reader or the writer are read, written and refused within a budget, and
// the names of received attachments cannot lead out of the folder a script
// saves them into.

#include "script/library/MimeMessage.h"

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

} // namespace
