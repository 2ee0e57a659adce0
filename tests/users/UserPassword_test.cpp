/*
 * Checks password hashing and comparison: one password hashed twice gives two texts that both
 * verify, near misses and malformed stored text fail, and a different length makes two strings
 * unequal.
 */
#include "users/UserPassword.h"

#include <gtest/gtest.h>

namespace {

TEST(UserPasswordTest, HashesAreSaltedAndVerified) {
    const std::string a = HashUserPassword("Пароль 1", 2000);
    const std::string b = HashUserPassword("Пароль 1", 2000);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.starts_with("pbkdf2-sha256$2000$"));
    EXPECT_TRUE(IsUserPasswordHash(a));
    EXPECT_TRUE(VerifyUserPassword("Пароль 1", a));
    EXPECT_TRUE(VerifyUserPassword("Пароль 1", b));
    EXPECT_FALSE(VerifyUserPassword("Пароль 2", a));
    EXPECT_FALSE(VerifyUserPassword("Пароль", a));
    // Text that is not a well-formed hash has to give false, even when it equals the password
    // itself, as the second entry does.
    for (const char* bad : {"", "Пароль 1", "pbkdf2-sha256$2000$abc$def", "pbkdf2-sha256$10$AAAAAAAAAAAAAAAAAAAAAA==$x"})
        EXPECT_FALSE(VerifyUserPassword("Пароль 1", bad)) << bad;
}

TEST(UserPasswordTest, LongPasswordsAreNotCut) {
    const std::string longer(200, 'x');
    const std::string h = HashUserPassword(longer, 2000);
    // Dropping just the last of 200 characters must fail, so the whole length counts.
    EXPECT_TRUE(VerifyUserPassword(longer, h));
    EXPECT_FALSE(VerifyUserPassword(longer.substr(0, 199), h));
}

TEST(UserPasswordTest, ConstantTimeEquality) {
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
}

} // namespace
