/*
 * Turns a password into salted PBKDF2-HMAC-SHA256 text and checks passwords against such text.
 * Hashing draws a salt, derives 32 bytes and joins prefix, count, salt and hash with "$";
 * verification parses that text and derives again with the count and salt found in it. No state is
 * kept between calls, and text that does not parse is a failed check, not an error.
 */
#include "users/UserPassword.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "platform/os/Base64.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace {

const std::string kPrefix = "pbkdf2-sha256$";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::string base64(const unsigned char* data, int n) {
    return qx::os::EncodeBase64(std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n)));
}

// On text that is not base64 the result is false and out keeps what it held.
bool unbase64(std::string_view text, std::vector<unsigned char>& out) {
    const std::optional<std::string> bytes = qx::os::DecodeBase64(text);
    if (!bytes) return false;
    out.assign(bytes->begin(), bytes->end());
    return true;
}

bool derive(std::string_view password, const unsigned char* salt, int saltLen, int iterations, unsigned char* out,
            int outLen) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, saltLen, iterations,
                             EVP_sha256(), outLen, out) == 1;
}

struct Parsed {
    int iterations = 0;
    std::vector<unsigned char> salt, hash;
};

bool parse(std::string_view stored, Parsed& p) {
    if (!stored.starts_with(kPrefix)) return false;
    const std::vector<std::string> parts = SplitText(stored.substr(kPrefix.size()), '$');
    if (parts.size() != 3) return false;
    p.iterations = StrToIntSafe(parts[0]);
    // Bounds the work a stored text can ask for: 999 is refused, 1000 passes. HashUserPassword
    // does not test its count, so a hash made outside these bounds would not verify.
    if (p.iterations < 1000 || p.iterations > 100000000) return false;
    // The hash must be exactly 32 bytes, because VerifyUserPassword compares that many without
    // looking at the size again.
    return unbase64(parts[1], p.salt) && unbase64(parts[2], p.hash) && p.salt.size() >= 8 && p.hash.size() == kHashBytes;
}

} // namespace

std::string HashUserPassword(std::string_view Password, int Iterations) {
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    // Without a successful random salt nothing is returned, so no hash is ever built over
    // uninitialised bytes.
    if (RAND_bytes(salt, kSaltBytes) != 1 || !derive(Password, salt, kSaltBytes, Iterations, hash, kHashBytes))
        throw std::runtime_error("Не удалось вычислить свертку пароля");
    return kPrefix + std::to_string(Iterations) + "$" + base64(salt, kSaltBytes) + "$" + base64(hash, kHashBytes);
}

bool IsUserPasswordHash(std::string_view Stored) {
    Parsed p;
    return parse(Stored, p);
}

bool VerifyUserPassword(std::string_view Password, std::string_view Stored) {
    Parsed p;
    if (!parse(Stored, p)) return false;
    unsigned char hash[kHashBytes];
    if (!derive(Password, p.salt.data(), static_cast<int>(p.salt.size()), p.iterations, hash, kHashBytes))
        return false;
    return CRYPTO_memcmp(hash, p.hash.data(), kHashBytes) == 0;
}

void SpendUserPasswordCheck(std::string_view Password) {
    // One derivation of the full count, over a salt of no account.
    unsigned char salt[kSaltBytes] = {};
    unsigned char hash[kHashBytes];
    (void)derive(Password, salt, kSaltBytes, UserPasswordIterations, hash, kHashBytes);
}

bool ConstantTimeEquals(std::string_view A, std::string_view B) {
    // Compare digests so that the length of the stored text leaks nothing either.
    unsigned char da[32], db[32];
    unsigned int la = 0, lb = 0;
    EVP_Digest(A.data(), A.size(), da, &la, EVP_sha256(), nullptr);
    EVP_Digest(B.data(), B.size(), db, &lb, EVP_sha256(), nullptr);
    return CRYPTO_memcmp(da, db, 32) == 0 && A.size() == B.size();
}
