// A function of ours that the database server runs: a UDR module that the
// engine loads from its udr folder. The smart-card procedures of the
// database need the two-key Triple DES of one block, which PSQL does not
// offer.
//
//   CREATE FUNCTION QX_DES3 (KeyHex VARCHAR(32), DataHex VARCHAR(16), Encrypt INTEGER)
//     RETURNS VARCHAR(16) EXTERNAL NAME 'quaxel_udr!des3' ENGINE UDR;
//
// Bad input (a key that is not 32 hexadecimal digits, a block that is not
// 16) gives NULL, so a check that compares the result never matches.
//
// Written against the engine's interfaces directly: the helper macros of
// the UDR headers need a preprocessor library the project does not use.

#include <firebird/Interface.h>

#include <openssl/evp.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace Firebird;

namespace {

constexpr unsigned kAscii = 2;  // the engine's character set ASCII

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly 2 * n hexadecimal digits into n bytes.
bool fromHex(const char* s, unsigned length, unsigned char* out, unsigned n) {
    if (length != 2 * n) return false;
    for (unsigned i = 0; i < n; ++i) {
        const int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

std::string toHex(const unsigned char* b, unsigned n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned i = 0; i < n; ++i) {
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

// K1, K2, K1 encrypt-decrypt-encrypt of one block (ECB, no padding).
bool des3(const unsigned char key[16], const unsigned char in[8], bool encrypt, unsigned char out[8]) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return false;
    int len = 0;
    const bool ok = EVP_CipherInit_ex(ctx, EVP_des_ede_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 && EVP_CipherUpdate(ctx, out, &len, in, 8) == 1 &&
                    len == 8;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

// A field of a message: where its value and its null flag are.
struct Slot {
    unsigned offset = 0, nullOffset = 0;
};

std::vector<Slot> slots(CheckStatusWrapper* status, IMessageMetadata* meta) {
    // Takes over the reference.
    std::vector<Slot> out;
    if (!meta) return out;
    const unsigned n = meta->getCount(status);
    for (unsigned i = 0; i < n; ++i) out.push_back({meta->getOffset(status, i), meta->getNullOffset(status, i)});
    meta->release();
    return out;
}

struct VarChar {
    ISC_USHORT length;
    char str[1];
};

bool isNull(const void* msg, const Slot& s) {
    return *reinterpret_cast<const ISC_SHORT*>(static_cast<const char*>(msg) + s.nullOffset) != 0;
}

void setNull(void* msg, const Slot& s, bool null) {
    *reinterpret_cast<ISC_SHORT*>(static_cast<char*>(msg) + s.nullOffset) = null ? -1 : 0;
}

const VarChar& varchar(const void* msg, const Slot& s) {
    return *reinterpret_cast<const VarChar*>(static_cast<const char*>(msg) + s.offset);
}

void setVarChar(void* msg, const Slot& s, const std::string& value) {
    auto* v = reinterpret_cast<VarChar*>(static_cast<char*>(msg) + s.offset);
    v->length = static_cast<ISC_USHORT>(value.size());
    std::memcpy(v->str, value.data(), value.size());
    setNull(msg, s, false);
}

void describeVarChar(CheckStatusWrapper* status, IMetadataBuilder* b, unsigned index, unsigned length) {
    b->setType(status, index, SQL_VARYING + 1);
    b->setLength(status, index, length);
    b->setCharSet(status, index, kAscii);
}

// The messages as the module asks for them (the engine converts the
// declared parameters into these): where each field lies.
struct Layout {
    std::vector<Slot> in, out;
};

// One function: its messages' layout and the body.
class Function : public IExternalFunctionImpl<Function, CheckStatusWrapper> {
public:
    using Body = void (*)(const Function&, const void* in, void* out);
    Function(const Layout& layout, Body body) : in(layout.in), out(layout.out), body_(body) {}
    void dispose() override { delete this; }
    void getCharSet(CheckStatusWrapper*, IExternalContext*, char*, unsigned) override {}
    void execute(CheckStatusWrapper*, IExternalContext*, void* inMsg, void* outMsg) override {
        body_(*this, inMsg, outMsg);
    }
    std::vector<Slot> in, out;

private:
    Body body_;
};

// des3 (key, data, encrypt): 16 hexadecimal digits or NULL.
void des3Body(const Function& f, const void* in, void* out) {
    setNull(out, f.out[0], true);
    if (f.in.size() != 3 || f.out.size() != 1) return;
    if (isNull(in, f.in[0]) || isNull(in, f.in[1]) || isNull(in, f.in[2])) return;
    const VarChar& key = varchar(in, f.in[0]);
    const VarChar& data = varchar(in, f.in[1]);
    const ISC_LONG encrypt = *reinterpret_cast<const ISC_LONG*>(static_cast<const char*>(in) + f.in[2].offset);
    unsigned char k[16], block[8], result[8];
    if (!fromHex(key.str, key.length, k, 16) || !fromHex(data.str, data.length, block, 8)) return;
    if (!des3(k, block, encrypt != 0, result)) return;
    setVarChar(out, f.out[0], toHex(result, 8));
}

class Des3Factory : public IUdrFunctionFactoryImpl<Des3Factory, CheckStatusWrapper> {
public:
    void dispose() override {}
    void setup(CheckStatusWrapper* status, IExternalContext*, IRoutineMetadata*, IMetadataBuilder* in,
               IMetadataBuilder* out) override {
        describeVarChar(status, in, 0, 64);
        describeVarChar(status, in, 1, 64);
        in->setType(status, 2, SQL_LONG + 1);
        in->setLength(status, 2, sizeof(ISC_LONG));
        in->setScale(status, 2, 0);
        describeVarChar(status, out, 0, 16);
        Layout layout{slots(status, in->getMetadata(status)), slots(status, out->getMetadata(status))};
        std::lock_guard lock(mutex_);
        layout_ = std::move(layout);
    }
    IExternalFunction* newItem(CheckStatusWrapper*, IExternalContext*, IRoutineMetadata*) override {
        // One factory serves every attachment of a server at once.
        std::lock_guard lock(mutex_);
        return new Function(layout_, des3Body);
    }

private:
    std::mutex mutex_;
    Layout layout_;
};

Des3Factory des3Factory;

} // namespace

extern "C" FB_DLL_EXPORT FB_BOOLEAN* FB_UDR_PLUGIN_ENTRY_POINT(IStatus* status, FB_BOOLEAN* /*theirUnloadFlag*/,
                                                               IUdrPlugin* plugin) {
    CheckStatusWrapper st(status);
    plugin->registerFunction(&st, "des3", &des3Factory);
    // The module stays loaded for the life of the process.
    static FB_BOOLEAN unloaded = FB_FALSE;
    return &unloaded;
}
