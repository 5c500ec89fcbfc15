/*
 * Converts between bytes and base64 text. Both decoders look characters up in one table and feed
 * the 6-bit values to a shared accumulator, which appends finished bytes to the output. They
 * differ in strictness: the body decoder passes over what it does not know, the word decoder gives
 * up on it. The encoder works three bytes at a time from the same alphabet.
 */
#include "jcodec/mailtext/base64_text.h"

#include <array>
#include <cstdint>

namespace mailtext {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Marks characters outside the alphabet with -1, as 0 is the value of "A". "=" is among them, so
// callers test for it themselves.
constexpr std::array<int8_t, 256> MakeTable() {
    std::array<int8_t, 256> t{};
    for (auto& v : t)
        v = -1;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr std::array<int8_t, 256> kValue = MakeTable();

// Collects sextets and writes whole bytes.
class Quantum {
  public:
    explicit Quantum(std::string& out) : out_(out) {}
    void Add(int v) {
        bits_ = (bits_ << 6) | static_cast<uint32_t>(v);
        if (++count_ == 4) {
            // The casts keep the low 8 bits of each shift. "TWFu" gives 19, 22, 5, 46, together
            // 0x4D616E, written as "Man".
            out_ += static_cast<char>(bits_ >> 16);
            out_ += static_cast<char>(bits_ >> 8);
            out_ += static_cast<char>(bits_);
            bits_ = 0;
            count_ = 0;
        }
    }
    // Writes the bytes of a partial group; returns false for a lone sextet.
    bool Flush() {
        // An empty group counts as whole, so the second "=" of a pair writes nothing and does no
        // harm.
        bool whole = count_ != 1;
        // Two sextets hold one byte and 4 spare bits, three hold two bytes and 2 spare bits; the
        // shifts drop the spare ones.
        if (count_ == 2) {
            out_ += static_cast<char>(bits_ >> 4);
        } else if (count_ == 3) {
            out_ += static_cast<char>(bits_ >> 10);
            out_ += static_cast<char>(bits_ >> 2);
        }
        bits_ = 0;
        count_ = 0;
        return whole;
    }
    int Count() const { return count_; }

  private:
    std::string& out_;
    uint32_t bits_ = 0;
    int count_ = 0;
};

}  // namespace

std::string DecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    Quantum q(out);
    for (char c : text) {
        int v = kValue[static_cast<unsigned char>(c)];
        if (v >= 0)
            q.Add(v);
        else if (c == '=')
            q.Flush();
    }
    q.Flush();
    return out;
}

std::optional<std::string> DecodeBase64Word(std::string_view text) {
    size_t pad = 0;
    // A third "=" stays in the text and fails the table lookup below.
    while (pad < text.size() && pad < 2 && text[text.size() - 1 - pad] == '=')
        ++pad;
    text.remove_suffix(pad);
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    Quantum q(out);
    for (char c : text) {
        int v = kValue[static_cast<unsigned char>(c)];
        if (v < 0)
            return std::nullopt;
        q.Add(v);
    }
    if (!q.Flush())
        return std::nullopt;
    return out;
}

void AppendBase64(std::string& out, std::string_view bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    out.reserve(out.size() + (n + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = uint32_t{b[i]} << 16 | uint32_t{b[i + 1]} << 8 | b[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 0x3F];
        out += kAlphabet[(v >> 6) & 0x3F];
        out += kAlphabet[v & 0x3F];
    }
    if (i < n) {
        // Missing bytes count as zero bits: "M" alone becomes 0x4D0000 and is written "TQ==".
        const uint32_t v = uint32_t{b[i]} << 16 | (i + 1 < n ? uint32_t{b[i + 1]} << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 0x3F];
        out += i + 1 < n ? kAlphabet[(v >> 6) & 0x3F] : '=';
        out += '=';
    }
}

}  // namespace mailtext
