#pragma once

// Protection of secrets kept among the common settings (password settings).
//
// The settings table can be read by every user of the enterprise database,
// so a secret is stored enciphered with AES-256-GCM under a key that is not in
// the database: a key file of the enterprise that the administrator hands to
// its workstations (64 hexadecimal digits, readable by the owner only). The
// stored text is "enc1:" + base64(nonce, ciphertext, tag). The setting's
// section and name are authenticated with it, so a value copied to another
// setting does not open. Without a key no secret is stored at all.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Sets the key (32 bytes); an empty text removes it.
void SetSettingSecretKey(std::string Key);
bool HasSettingSecretKey();

// Reads the key file. False with the reason in Error when the file does not
// exist, cannot be read, holds no key, is a link, or may be read or written
// by others than its owner.
bool LoadSettingSecretKeyFile(const std::filesystem::path& File, std::string& Error);

// Writes a new random key to a file that does not exist yet (owner read and
// write only) and loads it. False with the reason when the file is there
// already or cannot be written.
bool CreateSettingSecretKeyFile(const std::filesystem::path& File, std::string& Error);

// 32 hexadecimal digits that tell one key from another (a keyed digest of a
// fixed text); empty without a key.
std::string SettingSecretKeyCheck();

// Whether a stored value is an enciphered one.
bool IsProtectedSettingSecret(std::string_view Stored);

// The text to store for a secret; an empty secret is stored empty. Context
// names the setting (section and name). Raises std::runtime_error without a key.
std::string ProtectSettingSecret(std::string_view Plain, std::string_view Context);

// The secret of a stored value: an enciphered value opened with the key, a
// value stored before secrets were enciphered as it stands. Nothing when the
// value cannot be opened (no key, another key, another setting, damaged).
std::optional<std::string> RevealSettingSecret(std::string_view Stored, std::string_view Context);

// What a secret field of a user-defined table (a cashier's register password)
// is enciphered under: the field's name, so a value copied into another field
// does not open.
std::string SecretFieldContext(std::string_view FieldName);
