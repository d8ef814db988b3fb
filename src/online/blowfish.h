#pragma once
// The block cipher that keeps the program's stored texts (service address,
// query heads, the credits line): Blowfish, 64-bit blocks, 16 rounds, each
// block enciphered on its own, padded with p bytes of value p (1 <= p <= 8),
// written in a 64-character text alphabet of the program's own.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

// Errors of the cipher; what() is the text the user or the log would see.
class EKeyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A character outside the text alphabet, or a text that cannot be bytes.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The key state of one cipher: subkeys, S-boxes and the block in work.
class TBlowCore {
 public:
  TBlowCore() { clear(); }
  // Standard key schedule; the key holds 1 to 56 bytes (not checked here).
  void setKey(const std::string& key);
  void encryptBlock(std::uint32_t& l, std::uint32_t& r) const;
  void decryptBlock(std::uint32_t& l, std::uint32_t& r) const;
  // Enciphers or deciphers the 8 bytes at p in place (big-endian halves).
  void encrypt8(unsigned char* p);
  void decrypt8(unsigned char* p);
  void clear();

 private:
  std::uint32_t f(std::uint32_t x) const;
  std::array<std::uint32_t, 18> p_{};
  std::array<std::array<std::uint32_t, 256>, 4> s_{};
  unsigned char block_[8] = {};
  std::uint32_t xl_ = 0, xr_ = 0;
};

class TBlowfish {
 public:
  // Throws EKeyError unless the key holds 1 to 56 bytes.
  void SetKey(const std::string& key);
  // Pads, enciphers and encodes; an empty text gives an empty text.
  std::string EncryptString(const std::string& s);
  // Decodes, deciphers and drops the padding; an empty text gives an empty
  // text.  Refuses input that decodes to fewer than 8 bytes or to a length
  // that is not a whole number of blocks.
  std::string DecryptString(const std::string& s);

 private:
  void requireKey() const;
  TBlowCore core_;
  bool key_set_ = false;
};

// The cipher's text encoding: three bytes to four characters, most
// significant bits first, no filler character.
std::string Base64Encode(const std::string& bytes);
// Throws EConvertError for a character outside the alphabet or a dangling
// single character at the end.
std::string Base64Decode(const std::string& text);
// The 64 characters of the alphabet, value 0 first.
const char* base64Alphabet();

// Deciphers one stored text under `key` (errors pass to the caller).
std::string b002(const std::string& s, const std::string& key);
