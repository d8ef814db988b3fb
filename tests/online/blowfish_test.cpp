// The stored-text cipher: the block function against the published Blowfish
// test vectors, then padding, text encoding and the refusals.
#include "online/blowfish.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string fromHex(const std::string& h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

std::string toHex(const std::string& b) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : b) {
    out.push_back(d[c >> 4]);
    out.push_back(d[c & 15]);
  }
  return out;
}

std::string ecb(const std::string& key, const std::string& plain8, bool decipher = false) {
  TBlowCore core;
  core.setKey(key);
  std::string b = plain8;
  auto* p = reinterpret_cast<unsigned char*>(b.data());
  decipher ? core.decrypt8(p) : core.encrypt8(p);
  return b;
}

}  // namespace

// Eric Young's Blowfish ECB test vectors (key, plain, cipher), the set
// published with Schneier's reference code, and Schneier's own two text-key
// vectors from "Applied Cryptography".  Each enciphers to the cipher block
// and deciphers back.
TEST(BlowfishBlock, PublishedVectors) {
  struct Case {
    std::string key, plain, cipher;
  };
  const Case cases[] = {
      {fromHex("0000000000000000"), "0000000000000000", "4EF997456198DD78"},
      {fromHex("FFFFFFFFFFFFFFFF"), "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {fromHex("3000000000000000"), "1000000000000001", "7D856F9A613063F2"},
      {fromHex("1111111111111111"), "1111111111111111", "2466DD878B963C9D"},
      {fromHex("0123456789ABCDEF"), "1111111111111111", "61F9C3802281B096"},
      {fromHex("FEDCBA9876543210"), "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {fromHex("7CA110454A1A6E57"), "01A1D6D039776742", "59C68245EB05282B"},
      {fromHex("0131D9619DC1376E"), "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
      {fromHex("07A1133E4A0B2686"), "0248D43806F67172", "1730E5778BEA1DA4"},
      // Eric Young's variable key length set: plain FEDCBA9876543210 under the
      // first 1, 8 and 24 bytes of F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677.
      {fromHex("F0"), "FEDCBA9876543210", "F9AD597C49DB005E"},
      {fromHex("F0E1D2C3B4A59687"), "FEDCBA9876543210", "E87A244E2CC85E82"},
      {fromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677"), "FEDCBA9876543210",
       "05044B62FA52D080"},
      // Schneier: text keys.
      {"abcdefghijklmnopqrstuvwxyz", toHex("BLOWFISH"), "324ED0FEF413A203"},
      {"Who is John Galt?", "FEDCBA9876543210", "CC91732B8022F684"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.key) + " / " + c.plain);
    EXPECT_EQ(toHex(ecb(c.key, fromHex(c.plain))), c.cipher);
    EXPECT_EQ(toHex(ecb(c.key, fromHex(c.cipher), true)), c.plain);
  }
}

// The text alphabet: 64 distinct characters (digits, capitals, small letters
// and two signs), not in the standard Base64 order; groups of three bytes
// give four characters, a last group of one or two bytes two or three.
TEST(BlowfishText, EncodingRoundTripsAndCounts) {
  const std::string a = base64Alphabet();
  ASSERT_EQ(a.size(), 64u);
  EXPECT_NE(a, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
  int digits = 0, upper = 0, lower = 0, signs = 0;
  for (char c : a) {
    EXPECT_EQ(a.find(c), a.rfind(c)) << c;
    if (c >= '0' && c <= '9') ++digits;
    else if (c >= 'A' && c <= 'Z') ++upper;
    else if (c >= 'a' && c <= 'z') ++lower;
    else ++signs;
  }
  EXPECT_EQ(digits, 10);
  EXPECT_EQ(upper, 26);
  EXPECT_EQ(lower, 26);
  EXPECT_EQ(signs, 2);

  EXPECT_EQ(Base64Encode(fromHex("000000")), std::string(4, a[0]));
  EXPECT_EQ(Base64Encode(fromHex("FFFFFF")), std::string(4, a[63]));
  // 0x01 -> 000000 010000: values 0 and 16.
  EXPECT_EQ(Base64Encode(fromHex("01")), (std::string{a[0], a[16]}));
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 255u, 256u}) {
    const std::string enc = Base64Encode(all.substr(0, n));
    EXPECT_EQ(enc.size(), (n * 4 + 2) / 3) << n;
    EXPECT_EQ(Base64Decode(enc), all.substr(0, n)) << n;
  }
}

// The string operations: pad bytes of value p, each block on its own, the
// text encoding around them.  Cipher blocks from an independent Blowfish
// (Python cryptography, ECB, key "Who is John Galt?").
TEST(BlowfishString, PaddingBlocksAndLengths) {
  TBlowfish bf;
  bf.SetKey("Who is John Galt?");
  EXPECT_EQ(bf.EncryptString(""), "");
  EXPECT_EQ(bf.DecryptString(""), "");

  const std::string seven = bf.EncryptString("1234567");  // one pad byte of value 1
  EXPECT_EQ(seven.size(), 11u);
  EXPECT_EQ(toHex(Base64Decode(seven)), "E1E807BDD2F183B4");
  EXPECT_EQ(bf.DecryptString(seven), "1234567");

  const std::string eight = bf.EncryptString("12345678");  // a whole block of eights
  EXPECT_EQ(eight.size(), 22u);
  EXPECT_EQ(toHex(Base64Decode(eight)), "EB98E66267E92C5D6425C77E76E9A7A6");
  EXPECT_EQ(bf.DecryptString(eight), "12345678");

  // No chaining: equal plain blocks give equal cipher blocks.
  const std::string twice = Base64Decode(bf.EncryptString("ABCDEFGHABCDEFGH"));
  EXPECT_EQ(twice.substr(0, 8), twice.substr(8, 8));

  // Every length and UTF-8 text comes back unchanged.
  std::string s;
  for (int n = 0; n < 40; ++n) {
    EXPECT_EQ(bf.DecryptString(bf.EncryptString(s)), s) << n;
    s.push_back(static_cast<char>('a' + n % 26));
  }
  const std::string chinese = "检查更新：有最新版本";
  EXPECT_EQ(bf.DecryptString(bf.EncryptString(chinese)), chinese);

  // A last byte outside 1..8 drops that byte only.
  TBlowCore core;
  core.setKey("Who is John Galt?");
  std::string block = "ABCDEFG\x09";
  core.encrypt8(reinterpret_cast<unsigned char*>(block.data()));
  EXPECT_EQ(bf.DecryptString(Base64Encode(block)), "ABCDEFG");
}

TEST(BlowfishString, Refusals) {
  TBlowfish unkeyed;
  try {
    unkeyed.EncryptString("x");
    ADD_FAILURE() << "no key";
  } catch (const EKeyError& e) {
    EXPECT_STREQ(e.what(), "Blowfish: Key not set");
  }
  EXPECT_THROW(unkeyed.DecryptString("00000000000"), EKeyError);

  TBlowfish bf;
  for (const std::string& key : {std::string(), std::string(57, 'k')}) {
    try {
      bf.SetKey(key);
      ADD_FAILURE() << key.size();
    } catch (const EKeyError& e) {
      EXPECT_STREQ(e.what(), "Blowfish: Key must be between 1 and 56 bytes");
    }
  }
  EXPECT_NO_THROW(bf.SetKey(std::string(56, 'k')));
  EXPECT_NO_THROW(bf.SetKey("k"));

  // 7 bytes decoded: too short.
  try {
    bf.DecryptString(Base64Encode("1234567"));
    ADD_FAILURE();
  } catch (const EInputError& e) {
    EXPECT_STREQ(e.what(), "Blowfish: Input not valid - too short");
  }
  // 9 and 15 bytes: not whole blocks, refused instead of read past the end.
  EXPECT_THROW(bf.DecryptString(Base64Encode(std::string(9, 'x'))), EInputError);
  EXPECT_THROW(bf.DecryptString(Base64Encode(std::string(15, 'x'))), EInputError);
  // Characters outside the alphabet, and a dangling single character.
  for (const char* bad : {"0000000000=", "00000000 00", "000000000\xE4", "0000000000000"}) {
    try {
      bf.DecryptString(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.what()).find("Blowfish: Error converting from Base64"), std::string::npos);
    }
  }
  try {
    Base64Decode("00*0");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Blowfish: Error converting from Base64 - invalid character");
  }
}

// b002 opens a text made by EncryptString under the same key, and passes
// the cipher's errors on.
TEST(BlowfishString, B002) {
  TBlowfish bf;
  bf.SetKey("K3yOfFourteen1");
  EXPECT_EQ(b002(bf.EncryptString("select help from t where"), "K3yOfFourteen1"),
            "select help from t where");
  EXPECT_THROW(b002("abc", ""), EKeyError);
  EXPECT_THROW(b002("0", "k"), EConvertError);
}
