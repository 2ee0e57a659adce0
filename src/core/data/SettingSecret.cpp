/*
 * Enciphers and opens setting values under one process-wide key, and creates, reads and identifies
 * that key. The key enters through SetSettingSecretKey, directly or from a key file, and must be
 * there before a secret can be protected or an enciphered one opened. Each operation takes its own
 * copy of the key under the mutex and works on that. Protecting and revealing mirror each other:
 * both must use the same byte layout and the same context text, or the value does not open.
 */
#include "core/data/SettingSecret.h"

#include "platform/os/Base64.h"
#include "platform/os/TextCase.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <cstdlib>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::string_view kPrefix = "enc1:";
// Sizes in bytes. GCM keeps the length of the text, so an 8-byte secret becomes 12 + 8 + 16 = 36
// bytes, which is 48 base64 characters, or 53 with the prefix.
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

std::mutex& keyMutex() {
    static std::mutex m;
    return m;
}

std::string& keyStore() {
    static std::string key;
    return key;
}

// Returns a copy, so the lock is not held during the cipher work and a key replaced meanwhile does
// not disturb a running operation.
std::string currentKey() {
    std::lock_guard lock(keyMutex());
    return keyStore();
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

void SetSettingSecretKey(std::string Key) {
    // Checked before the store is touched: a key of a wrong size throws and leaves the present one
    // in force.
    if (!Key.empty() && Key.size() != kKeySize) throw std::invalid_argument("the settings key must be 32 bytes");
    std::lock_guard lock(keyMutex());
    keyStore() = std::move(Key);
}

bool HasSettingSecretKey() { return !currentKey().empty(); }

bool CreateSettingSecretKeyFile(const std::filesystem::path& File, std::string& Error) {
    Error.clear();
    unsigned char key[kKeySize];
    if (RAND_bytes(key, sizeof key) != 1) {
        Error = "Не удалось создать ключ";
        return false;
    }
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // Two digits a byte, high half first: 0xAF is written as "af", and 32 bytes make the 64 digits
    // the loader expects.
    for (unsigned char b : key) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    hex += '\n';
    // Written whole under a name of its own, synced, then linked into
    // place: a process killed on the way leaves no empty key file that
    // every later start would refuse. A key file that is there already is
    // never replaced.
    std::string temp = File.string() + ".XXXXXX";
    // mkstemp replaces the six X in place and creates a new file. The name lies beside File
    // because a hard link cannot cross file systems.
    const int out = ::mkstemp(temp.data());
    // Stops at the first step that fails; a short write counts as a failure too, since it would
    // leave only part of the key.
    bool written = out >= 0 && ::fchmod(out, S_IRUSR | S_IWUSR) == 0 &&
                   ::write(out, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size()) && ::fsync(out) == 0;
    if (out >= 0 && ::close(out) != 0) written = false;
    const bool linked = written && ::link(temp.c_str(), File.c_str()) == 0;
    // errno must be read here, before unlink can change it; testing written first makes sure that
    // it comes from link and not from an earlier step.
    const bool taken = written && !linked && errno == EEXIST;
    // Removes only the temporary name: after a successful link the file lives on under File.
    if (out >= 0) ::unlink(temp.c_str());
    if (taken) {
        Error = "Файл ключа " + File.string() + " уже есть";
        return false;
    }
    if (!linked) {
        Error = "Не удалось записать файл ключа " + File.string();
        return false;
    }
    // Syncs the directory as well, so that the new name itself outlasts a power failure. This is
    // an extra effort: a failure here is not reported. An empty parent path means the current
    // directory.
    if (const int dir = ::open(File.parent_path().empty() ? "." : File.parent_path().c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // Reads the key back through the usual checks, so the key in use is the one later starts will
    // find.
    return LoadSettingSecretKeyFile(File, Error);
}

// The key in memory is replaced only after every check has passed, so a failed load leaves the
// former key in use.
bool LoadSettingSecretKeyFile(const std::filesystem::path& File, std::string& Error) {
    Error.clear();
    // With O_NOFOLLOW a symbolic link as the last part of the path fails to open, and is reported
    // as a file that cannot be read.
    int fd = ::open(File.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        Error = "Нет файла ключа " + File.string();
        return false;
    }
    if (fd < 0) {
        Error = "Не удалось прочитать файл ключа " + File.string();
        return false;
    }
    // A key that others can read (or replace) protects nothing.
    struct stat st {};
    // Asks the open descriptor and not the path, so the file checked is the very one read below.
    // Mode 600 passes; 640 is refused for its group bit.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        char rights[8];
        std::snprintf(rights, sizeof rights, "%03o", static_cast<unsigned>(st.st_mode & 0777));
        Error = "Файл ключа " + File.string() + " доступен другим пользователям (права " + rights +
                "); оставьте доступ только владельцу: chmod 600";
        return false;
    }
    std::string text;
    char buf[256];
    // The loop ends with n at 0 at the end of the file, below 0 on a read error, and above 0 when
    // the 4096-byte bound stopped it, so a huge file is not taken into memory.
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < 4096) text.append(buf, static_cast<size_t>(n));
    ::close(fd);
    if (n < 0) {
        Error = "Не удалось прочитать файл ключа " + File.string();
        return false;
    }
    // Only the first line counts; without a line break find gives npos and the whole text is kept.
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.size() != 2 * kKeySize) {
        Error = "Файл ключа " + File.string() + " не содержит ключа";
        return false;
    }
    std::string key;
    // Each pair of digits gives one byte: "af" is 10 * 16 + 15 = 175. The length is exactly 64
    // here, so i + 1 stays in range.
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) {
            Error = "Файл ключа " + File.string() + " не содержит ключа";
            return false;
        }
        key += static_cast<char>(hi * 16 + lo);
    }
    SetSettingSecretKey(std::move(key));
    return true;
}

// substr cuts to what is there, so a text shorter than the prefix, or an empty one, is simply not
// protected.
bool IsProtectedSettingSecret(std::string_view Stored) { return Stored.substr(0, kPrefix.size()) == kPrefix; }

std::string ProtectSettingSecret(std::string_view Plain, std::string_view Context) {
    if (Plain.empty()) return {};
    const std::string key = currentKey();
    if (key.empty()) throw std::runtime_error("Не задан ключ для хранения паролей в настройках");

    std::string nonce(kNonceSize, '\0');
    // A new random nonce for each call: GCM loses its protection when a nonce repeats under one
    // key. It also makes one secret stored twice give two different texts.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1)
        throw std::runtime_error("RAND_bytes failed");
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string cipher(Plain.size(), '\0');
    std::string tag(kTagSize, '\0');
    int len = 0;
    auto u = [](auto* p) { return reinterpret_cast<unsigned char*>(p); };
    auto cu = [](const auto* p) { return reinterpret_cast<const unsigned char*>(p); };
    // The order matters: the nonce length is set before the key and nonce, the context goes in
    // with no output buffer (authenticated, not stored) before the text, and the tag exists only
    // after the final step.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, cu(key.data()), cu(nonce.data())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, cu(Context.data()), static_cast<int>(Context.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), u(cipher.data()), &len, cu(Plain.data()), static_cast<int>(Plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), u(cipher.data()) + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag.data()) != 1)
        throw std::runtime_error("AES-GCM failed");
    return std::string(kPrefix) + qx::os::EncodeBase64(nonce + cipher + tag);
}

std::optional<std::string> RevealSettingSecret(std::string_view Stored, std::string_view Context) {
    if (!IsProtectedSettingSecret(Stored)) return std::string(Stored);
    const std::string key = currentKey();
    if (key.empty()) return std::nullopt;
    const std::optional<std::string> raw = qx::os::DecodeBase64(Stored.substr(kPrefix.size()));
    // At least 12 + 16 = 28 bytes are needed; without this test the length of the ciphertext below
    // would wrap round.
    if (!raw || raw->size() < kNonceSize + kTagSize) return std::nullopt;
    const std::string nonce = raw->substr(0, kNonceSize);
    const std::string cipher = raw->substr(kNonceSize, raw->size() - kNonceSize - kTagSize);
    std::string tag = raw->substr(raw->size() - kTagSize);

    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string plain(cipher.size(), '\0');
    int len = 0;
    auto u = [](auto* p) { return reinterpret_cast<unsigned char*>(p); };
    auto cu = [](const auto* p) { return reinterpret_cast<const unsigned char*>(p); };
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, cu(key.data()), cu(nonce.data())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, cu(Context.data()), static_cast<int>(Context.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), u(plain.data()), &len, cu(cipher.data()), static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) != 1)
        return std::nullopt;
    int finalLen = 0;
    // The final step compares the tag. Until it succeeds the deciphered bytes are unproven, so
    // another key, another context or a changed byte gives nothing instead of a wrong text.
    if (EVP_DecryptFinal_ex(ctx.get(), u(plain.data()) + len, &finalLen) != 1) return std::nullopt;
    return plain;
}

std::string SettingSecretKeyCheck() {
    const std::string key = currentKey();
    if (key.empty()) return {};
    // A digest of the key with a fixed text: tells whether two workstations
    // hold one key without telling anything of the key.
    const std::string text = key + "settings key check";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // Half of the 32-byte digest, 16 bytes, gives the 32 digits.
    for (unsigned int i = 0; i < 16 && i < len; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

// Spaces at both ends do not count, so " PIN " and "PIN" both give "userfield:PIN". Values already
// stored open only under the same context, so a change of this form would shut them out.
std::string SecretFieldContext(std::string_view FieldName) {
    std::string name(FieldName);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    return "userfield:" + qx::os::upperLatin(name);
}
