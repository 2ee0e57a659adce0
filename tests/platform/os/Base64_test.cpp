#include "platform/os/Base64.h"

#include <gtest/gtest.h>

#include <string>

using namespace qx::os;

TEST(Base64, EncodesInOneLineOrInMailLinesAndDecodesBack) {
    EXPECT_EQ(EncodeBase64(""), "");
    EXPECT_EQ(EncodeBase64("M"), "TQ==");
    EXPECT_EQ(EncodeBase64("Ma"), "TWE=");
    EXPECT_EQ(EncodeBase64("Man"), "TWFu");
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes);
    const std::string lines = EncodeBase64Lines(bytes);
    EXPECT_EQ(lines.find("\r\n"), 76u);
    EXPECT_NE(lines.substr(lines.size() - 2), "\r\n");
    EXPECT_EQ(DecodeBase64(lines), bytes);
    EXPECT_EQ(EncodeBase64Lines(std::string(57, 'a')).size(), 76u);
}

// The strict decoder takes what a writer of base64 writes (line breaks,
// missing padding) and refuses anything else; the lenient one, for mail
// bodies and old stored pictures, skips whatever is no digit.
TEST(Base64, TheStrictDecoderRefusesWhatIsNoBase64AndTheLenientOneSkipsIt) {
    const std::pair<const char*, const char*> good[] = {
        {"TWFu", "Man"}, {"TW\r\nFu", "Man"}, {" T W E = ", "Ma"}, {"TWE", "Ma"}, {"TQ", "M"}, {"", ""},
    };
    for (auto [text, bytes] : good) EXPECT_EQ(DecodeBase64(text), std::string(bytes)) << text;
    for (const char* bad : {"TW!u", "TQ==TQ==", "TWFuT", "TW-u", "T\0Fu"}) EXPECT_FALSE(DecodeBase64(bad)) << bad;
    EXPECT_EQ(DecodeBase64Lenient("TW!F u=\r\n"), "Man");
    EXPECT_EQ(DecodeBase64Lenient("=?TQ==?="), "M");
}
