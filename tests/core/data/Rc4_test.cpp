#include "core/data/Rc4.h"

#include "platform/os/CodePage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string rc4Bytes(std::string_view key, std::string_view text) {
    std::string out(text.size(), '\0');
    EXPECT_TRUE(Rc4Buffer(key, text.data(), out.data(), text.size()));
    return out;
}

} // namespace

TEST(Rc4, PublishedVectorsHold) {
    struct Case {
        std::string_view key, plain;
        const char* cipherHex;
    } cases[] = {
        {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
        {"Wiki", "pedia", "1021BF0420"},
        {"Secret", "Attack at dawn", "45A01F645FC35B383552544B9BF5"},
        // Keystream of the 40-bit key 0102030405 (zero plaintext).
        {std::string_view("\x01\x02\x03\x04\x05", 5), std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16),
         "B2396305F03DC027CCC3524A0A1118A8"},
    };
    for (const auto& c : cases) {
        std::string cipher = rc4Bytes(c.key, c.plain);
        EXPECT_EQ(hex(cipher), c.cipherHex) << c.key;
        EXPECT_EQ(rc4Bytes(c.key, cipher), c.plain) << c.key;
    }
}

TEST(Rc4, StateIsKeptAsScheduledAndBurnt) {
    TRc4State state;
    Rc4Init(state, "Key", 3);
    EXPECT_TRUE(std::equal(state.Bytes.begin(), state.Bytes.begin() + 256, state.Bytes.begin() + 256));
    std::vector<std::uint8_t> out(4);
    Rc4Crypt(state, "abcd", out.data(), 4);
    Rc4Burn(state);
    for (auto b : state.Bytes) ASSERT_EQ(b, 0xFF);
}

TEST(Rc4, KeyLengthIsChecked) {
    TRc4State state;
    std::string longKey(257, 'k');
    for (int length : {0, -1, 257}) {
        try {
            Rc4Init(state, longKey.data(), length);
            ADD_FAILURE() << "no error for length " << length;
        } catch (const ECipherError& e) {
            EXPECT_STREQ(e.what(), "CR: Invalid key length");
        }
    }
    EXPECT_NO_THROW(Rc4Init(state, longKey.data(), 256));
    EXPECT_THROW(Rc4String("", ""), ECipherError);
    EXPECT_THROW(Rc4String(longKey, "x"), ECipherError);
}

TEST(Rc4, StringFormCutsAtTheFirstZeroByte) {
    EXPECT_EQ(Rc4String("Key", ""), "");
    // The result is the text of the cipher bytes (code page 1251).
    std::string once = Rc4String("Key", "Plaintext");
    EXPECT_EQ(hex(qx::os::utf8ToCp1251(once)), "BBF316E8D940AF0AD3");
    EXPECT_EQ(Rc4String("Key", once), "Plaintext");

    // A plain byte equal to its keystream byte gives 0: the old stored form
    // ends there. The first keystream byte for "Key" is 0xBB ^ 'P' (0xEB, "л").
    EXPECT_EQ(Rc4String("Key", "лabc"), "");

    // A Cyrillic value stored by the old program (its 1251 bytes enciphered)
    // reads back as its text, and enciphers to those bytes again.
    const std::string stored = rc4Bytes("ключ", qx::os::utf8ToCp1251("Пароль №1"));
    EXPECT_EQ(Rc4String("ключ", qx::os::cp1251ToUtf8(stored)), "Пароль №1");
    EXPECT_EQ(qx::os::utf8ToCp1251(Rc4String("ключ", "Пароль №1")), stored);

    // Cyrillic keys are taken as their code-page 1251 bytes.
    EXPECT_EQ(Rc4String("ключ", Rc4String("ключ", "пароль")), "пароль");
    TRc4State state;
    Rc4Init(state, "\xCA\xEB\xFE\xF7", 4);
    char out = 0;
    Rc4Crypt(state, "x", &out, 1);
    EXPECT_EQ(rc4Bytes("Ключ", "x"), std::string(1, out));
}
