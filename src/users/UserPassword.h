#pragma once

// Account passwords as salted slow hashes: PBKDF2-HMAC-SHA256 with a random
// salt of 16 bytes, kept as
//
//   "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>"
//
// The iteration count travels with the hash, so it can be raised later
// without touching stored accounts.

#include <string>
#include <string_view>

inline constexpr int UserPasswordIterations = 120000;

// The stored form of a password (a new salt each time).
std::string HashUserPassword(std::string_view Password, int Iterations = UserPasswordIterations);
// Whether a text is a stored hash of this form.
bool IsUserPasswordHash(std::string_view Stored);
// Whether the password matches the stored hash; compared in constant time.
// False for anything that is not a hash of this form.
bool VerifyUserPassword(std::string_view Password, std::string_view Stored);
// Costs what checking a password against a stored hash costs, and checks
// nothing: a refusal takes as long whatever the account was.
void SpendUserPasswordCheck(std::string_view Password);
// Compares two texts in time that does not depend on where they differ.
bool ConstantTimeEquals(std::string_view A, std::string_view B);
