#pragma once

// The RC4 stream cipher (also published as ARC4), plain as published: no
// discarded keystream, no initialisation vector, no integrity check. The same
// call enciphers and deciphers.
//
// RC4 is kept to read what older installations stored with it (enciphered
// configuration files and table values). It protects nothing against anyone
// who holds the key; user passwords are stored as salted hashes instead.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A key of wrong length; the message is "CR: Invalid key length".
class ECipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The permutation S (first 256 bytes) and a copy of it as the key schedule
// left it (last 256 bytes).
struct TRc4State {
    std::array<std::uint8_t, 512> Bytes{};
};

// Key schedule over 1 to 256 key bytes; any other length raises ECipherError.
void Rc4Init(TRc4State& State, const void* Key, int KeyLength);
// Keystream over Count bytes; the indices start at 0 on every call, so one
// initialisation serves one call.
void Rc4Crypt(TRc4State& State, const void* Source, void* Dest, std::size_t Count);
// Overwrites the whole state.
void Rc4Burn(TRc4State& State);

// Text keys are used as their code-page 1251 bytes, as they always were.
// Init, crypt Count bytes from Source into Dest, burn; returns true.
bool Rc4Buffer(std::string_view Key, const void* Source, void* Dest, std::size_t Count);
// Reader of the old ciphered text values. Text and result are the program's
// UTF-8 text; the cipher runs over their code page 1251 bytes, as the stored
// values (in WIN1251 columns) were made, so a value read from the database
// deciphers to its text and a text enciphers to what such a column holds.
// The result stops before the first zero byte of the output, as the stored
// values were cut there. New data must not rely on this (use Rc4Buffer,
// which keeps every byte).
std::string Rc4String(std::string_view Key, std::string_view Text);
