/*
 * Runs the RC4 cipher over raw buffers and, on top of that, over UTF-8 text by way of code page
 * 1251. The buffer call sets up a state from the key, uses it for one pass and overwrites it, so
 * no state is shared between calls.
 */
#include "core/data/Rc4.h"

#include <algorithm>
#include <utility>

#include "platform/os/CodePage.h"

void Rc4Init(TRc4State& State, const void* Key, int KeyLength) {
    if (KeyLength <= 0 || KeyLength > 256) throw ECipherError("CR: Invalid key length");
    auto key = static_cast<const std::uint8_t*>(Key);
    auto& s = State.Bytes;
    for (int i = 0; i < 256; ++i) s[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        // A short key repeats: with 5 bytes, step 7 takes key byte 2.
        j = (j + s[i] + key[i % static_cast<unsigned>(KeyLength)]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    std::copy(s.begin(), s.begin() + 256, s.begin() + 256);
}

void Rc4Crypt(TRc4State& State, const void* Source, void* Dest, std::size_t Count) {
    auto in = static_cast<const std::uint8_t*>(Source);
    auto out = static_cast<std::uint8_t*>(Dest);
    auto& s = State.Bytes;
    unsigned i = 0, j = 0;
    for (std::size_t n = 0; n < Count; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        // Each byte is read before its place is written, so Source and Dest may be the same
        // buffer.
        out[n] = static_cast<std::uint8_t>(in[n] ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

void Rc4Burn(TRc4State& State) { State.Bytes.fill(0xFF); }

bool Rc4Buffer(std::string_view Key, const void* Source, void* Dest, std::size_t Count) {
    std::string key = qx::os::utf8ToCp1251(Key);
    TRc4State state;
    // Capped at 257, not 256, so a longer key still reaches Rc4Init as an invalid length and is
    // refused instead of being silently shortened.
    Rc4Init(state, key.data(), static_cast<int>(std::min<std::size_t>(key.size(), 257)));
    Rc4Crypt(state, Source, Dest, Count);
    Rc4Burn(state);
    return true;
}

std::string Rc4String(std::string_view Key, std::string_view Text) {
    // Stored values were enciphered over code page 1251 bytes, as the key is.
    const std::string plain = qx::os::utf8ToCp1251(Text);
    std::string out(plain.size(), ' ');
    Rc4Buffer(Key, plain.data(), out.data(), plain.size());
    auto zero = out.find('\0');
    if (zero != std::string::npos) out.resize(zero);
    return qx::os::cp1251ToUtf8(out);
}
