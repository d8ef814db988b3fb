/*
 * Enciphers and deciphers short texts with Blowfish and carries the result as printable
 * characters. Setting a key fills the subkeys and S-boxes, which every later block operation
 * reads. Encryption pads the text, enciphers it in place eight bytes at a time and then encodes
 * it; decryption runs the same steps backwards. A key must therefore be set before either
 * direction is used, and both refuse to run without one.
 */
#include "online/blowfish.h"

#include "online/blowfish_tables.h"

namespace {

// A character's position is its six-bit value, so 'A' stands for 10, where common Base64 gives it
// 0. Reordering the string would make existing encoded texts unreadable.
constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
static_assert(sizeof kAlphabet == 65);

// Each byte is widened before the shift, since a byte of 128 or more shifted by 24 would not fit a
// signed int. The result does not depend on the machine's byte order.
std::uint32_t load32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

void store32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

}  // namespace

// ------------------------------------------------------------------ core

void TBlowCore::clear() {
  p_.fill(0);
  for (auto& box : s_) box.fill(0);
  for (auto& b : block_) b = 0;
  xl_ = xr_ = 0;
}

// Each byte of x picks an entry from its own box. The additions wrap modulo 2^32, and mixing them
// with the exclusive-or makes their order matter.
std::uint32_t TBlowCore::f(std::uint32_t x) const {
  return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

// Each pass does two rounds with a and b trading roles, which saves swapping the halves after
// every round.
void TBlowCore::encryptBlock(std::uint32_t& l, std::uint32_t& r) const {
  std::uint32_t a = l, b = r;
  for (int i = 0; i < 16; i += 2) {
    a ^= p_[i];
    b ^= f(a);
    b ^= p_[i + 1];
    a ^= f(b);
  }
  a ^= p_[16];
  b ^= p_[17];
  // The halves are stored crossed, so decryption can repeat the same steps with the subkeys in
  // reverse order.
  l = b;
  r = a;
}

void TBlowCore::decryptBlock(std::uint32_t& l, std::uint32_t& r) const {
  std::uint32_t a = l, b = r;
  for (int i = 17; i > 1; i -= 2) {
    // On the first pass this cancels the p_[17] that encryption applied last; each later step
    // undoes the matching earlier one.
    a ^= p_[i];
    b ^= f(a);
    b ^= p_[i - 1];
    a ^= f(b);
  }
  a ^= p_[1];
  b ^= p_[0];
  l = b;
  r = a;
}

// The block passes through member buffers, so one core must not be used by two threads at once,
// even though encryptBlock itself changes no member.
void TBlowCore::encrypt8(unsigned char* p) {
  for (int i = 0; i < 8; ++i) block_[i] = p[i];
  xl_ = load32(block_);
  xr_ = load32(block_ + 4);
  encryptBlock(xl_, xr_);
  store32(p, xl_);
  store32(p + 4, xr_);
}

void TBlowCore::decrypt8(unsigned char* p) {
  for (int i = 0; i < 8; ++i) block_[i] = p[i];
  xl_ = load32(block_);
  xr_ = load32(block_ + 4);
  decryptBlock(xl_, xr_);
  store32(p, xl_);
  store32(p + 4, xr_);
}

void TBlowCore::setKey(const std::string& key) {
  clear();
  unsigned char buf[256] = {};
  for (size_t i = 0; i < key.size() && i < sizeof buf; ++i) buf[i] = static_cast<unsigned char>(key[i]);
  const size_t n = key.size();
  // Starts again from the constant tables, because the schedule below overwrites them; a new key
  // thus owes nothing to the previous one.
  for (int i = 0; i < 18; ++i) p_[i] = blowfish_tables::kP[i];
  for (int b = 0; b < 4; ++b)
    for (int i = 0; i < 256; ++i) s_[b][i] = blowfish_tables::kS[b][i];
  size_t k = 0;
  for (int i = 0; i < 18; ++i) {
    std::uint32_t w = 0;
    for (int j = 0; j < 4; ++j) {
      w = (w << 8) | buf[k];
      // The key repeats until all 72 subkey bytes are covered: "abc" gives the words "abca",
      // "bcab", "cabc". The modulo needs a key of at least one byte.
      k = (k + 1) % n;
    }
    p_[i] ^= w;
  }
  // One block, starting at zero, is enciphered over and over, and each result replaces two entries
  // that the next encryption already uses. The order, subkeys first and then the boxes, is
  // therefore part of the algorithm.
  std::uint32_t l = 0, r = 0;
  for (int i = 0; i < 18; i += 2) {
    encryptBlock(l, r);
    p_[i] = l;
    p_[i + 1] = r;
  }
  for (auto& box : s_)
    for (int i = 0; i < 256; i += 2) {
      encryptBlock(l, r);
      box[i] = l;
      box[i + 1] = r;
    }
}

// ---------------------------------------------------------------- cipher

void TBlowfish::SetKey(const std::string& key) {
  // The check comes before the core is touched, so a refused key leaves an earlier one in force.
  if (key.empty() || key.size() > 56) throw EKeyError("Blowfish: Key must be between 1 and 56 bytes");
  core_.setKey(key);
  key_set_ = true;
}

void TBlowfish::requireKey() const {
  if (!key_set_) throw EKeyError("Blowfish: Key not set");
}

std::string TBlowfish::EncryptString(const std::string& s) {
  requireKey();
  if (s.empty()) return {};
  std::string data = s;
  // Padding is always added: 5 bytes get 3 more, and 8 bytes get a whole extra block. The last
  // byte is thus always a pad count.
  const size_t pad = 8 - data.size() % 8;
  data.append(pad, static_cast<char>(pad));
  for (size_t i = 0; i < data.size(); i += 8)
    core_.encrypt8(reinterpret_cast<unsigned char*>(data.data() + i));
  return Base64Encode(data);
}

std::string TBlowfish::DecryptString(const std::string& s) {
  requireKey();
  if (s.empty()) return {};
  std::string data = Base64Decode(s);
  if (data.size() < 8) throw EInputError("Blowfish: Input not valid - too short");
  // Only whole blocks were ever enciphered.
  if (data.size() % 8 != 0) throw EInputError("Blowfish: Input not valid - not whole blocks");
  for (size_t i = 0; i < data.size(); i += 8)
    core_.decrypt8(reinterpret_cast<unsigned char*>(data.data() + i));
  const unsigned v = static_cast<unsigned char>(data.back());
  // A last byte outside 1 to 8 drops a single byte instead of throwing, so a wrong key can show up
  // as garbled text rather than an error.
  data.resize(data.size() - (v >= 1 && v <= 8 ? v : 1));
  return data;
}

// ------------------------------------------------------------- text code

const char* base64Alphabet() { return kAlphabet; }

std::string Base64Encode(const std::string& bytes) {
  std::string out;
  // Rounds 4n/3 up: 1 byte needs 2 characters, 2 need 3, and 3 need 4.
  out.reserve((bytes.size() * 4 + 2) / 3);
  size_t i = 0;
  // Going through unsigned char stops a negative char from spreading its sign bits over the
  // neighbouring bytes.
  auto byte = [&](size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    for (int sh = 18; sh >= 0; sh -= 6) out.push_back(kAlphabet[(v >> sh) & 63]);
  }
  const size_t rest = bytes.size() - i;
  if (rest == 1) {
    const std::uint32_t v = byte(i) << 16;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
  } else if (rest == 2) {
    const std::uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
  }
  return out;
}

std::string Base64Decode(const std::string& text) {
  // Built once, on the first call. Whatever is not in the alphabet stays -1, including '=', spaces
  // and line breaks.
  static const auto values = [] {
    std::array<int, 256> t{};
    t.fill(-1);
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
    return t;
  }();
  std::uint32_t acc = 0;
  int nchars = 0;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  for (char c : text) {
    const int v = values[static_cast<unsigned char>(c)];
    if (v < 0) throw EConvertError("Blowfish: Error converting from Base64 - invalid character");
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    if (++nchars == 4) {
      out.push_back(static_cast<char>(acc >> 16));
      out.push_back(static_cast<char>(acc >> 8));
      out.push_back(static_cast<char>(acc));
      acc = 0;
      nchars = 0;
    }
  }
  if (nchars == 1)  // six bits make no byte
    throw EConvertError("Blowfish: Error converting from Base64 - incomplete group");
  if (nchars == 2) {
    // Two characters hold 12 bits, one byte and 4 filler bits, which the shift drops.
    out.push_back(static_cast<char>(acc >> 4));
  } else if (nchars == 3) {
    // Three characters hold 18 bits, two bytes and 2 filler bits.
    out.push_back(static_cast<char>(acc >> 10));
    out.push_back(static_cast<char>(acc >> 2));
  }
  return out;
}

// Runs the full key schedule on each call, as the cipher object lives only for this one text.
std::string b002(const std::string& s, const std::string& key) {
  TBlowfish bf;
  bf.SetKey(key);
  return bf.DecryptString(s);
}
