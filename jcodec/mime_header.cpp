/*
 * Decodes and encodes ISO-2022-JP "B" words in header text, leaving all other text as it stands.
 * DecodeTo and EncodeTo walk the source once and write through a Sink, which copies into the
 * caller's buffer or only counts. MimeEncodedSize and MimeEncode run the same EncodeTo, so the
 * size asked for first is the size written later. Both directions stop converting at the first
 * piece that is unfinished or too long and copy the rest of the source unchanged.
 */
#include "jcodec/mime_header.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "jcodec/base64.h"

namespace jcodec::internal {
namespace {

constexpr std::string_view kPrefix = "=?ISO-2022-JP?B?";
constexpr std::string_view kPrefixLower = "=?iso-2022-jp?B?";
constexpr std::string_view kSuffix = "?=";
// Must equal the length of both prefix forms: 2 for "=?", 11 for the charset name and 3 for "?B?".
constexpr size_t kPrefixLength = 16;
// Longest encoded text of a decoded word, and longest JIS segment encoded.
constexpr size_t kMaxWordText = 512;
constexpr size_t kMaxSegment = 512;
constexpr std::string_view kEnterDbcs = "\x1B$B";
constexpr std::string_view kLeaveDbcs = "\x1B(B";

// Writes into a buffer, or only counts (dst == nullptr).
class Sink {
  public:
    // The Sink does not know how large dst is; the caller must provide room for everything
    // appended.
    explicit Sink(char* dst) : dst_(dst) {}
    void Append(const char* p, size_t n) {
        if (dst_ != nullptr && n > 0)
            std::memcpy(dst_ + size_, p, n);
        // The size grows in both modes, which keeps a counting run and a writing run in step.
        size_ += n;
    }
    void Append(std::string_view s) { Append(s.data(), s.size()); }
    size_t Size() const { return size_; }

  private:
    char* dst_;
    size_t size_ = 0;
};

// Finds the next of the two prefix forms at or after `from`, remembering
// each form's next place so that a long line is searched once.
class PrefixFinder {
  public:
    explicit PrefixFinder(std::string_view text) : text_(text) {}
    bool AnyFrom(size_t from) {
        return Next(kPrefix, upper_, from) != std::string_view::npos ||
               Next(kPrefixLower, lower_, from) != std::string_view::npos;
    }

  private:
    size_t Next(std::string_view form, size_t& cached, size_t from) {
        // npos means the form does not occur any more and is never searched again; kUnknown means
        // not searched yet. With a place cached at 40, a call from 20 reuses it and a call from 41
        // searches anew. This holds only while `from` does not go down between calls.
        if (cached == kUnknown || (cached != std::string_view::npos && cached < from))
            cached = text_.find(form, from);
        return cached;
    }
    static constexpr size_t kUnknown = std::string_view::npos - 1;
    std::string_view text_;
    size_t upper_ = kUnknown;
    size_t lower_ = kUnknown;
};

void DecodeTo(std::string_view src, Sink& out) {
    PrefixFinder prefixes(src);
    size_t pos = 0;
    if (!prefixes.AnyFrom(0)) {
        out.Append(src);
        return;
    }
    for (;;) {
        // Any "=?" starts a word, whatever follows it; one exists, since a
        // prefix lies ahead.
        size_t start = src.find("=?", pos);
        out.Append(src.data() + pos, start - pos);
        size_t end = src.find(kSuffix, start);
        if (end == std::string_view::npos) {
            out.Append(src.substr(start));
            return;
        }
        size_t wordLength = end - start;
        // The lower bound is tested first because the subtraction is unsigned and would wrap for a
        // short word. With 16 characters of prefix and at most 512 of text, wordLength may reach
        // 528, which is what the buffer below is sized for.
        if (wordLength < kPrefixLength || wordLength - kPrefixLength > kMaxWordText) {
            out.Append(src.substr(start));
            return;
        }
        uint8_t bytes[Base64DecodedSize(kMaxWordText)];
        size_t textLength = wordLength - kPrefixLength;
        Base64DecodeText(src.data() + start + kPrefixLength, textLength, bytes);
        // The output is a C string: a zero byte ends the word's bytes.
        size_t produced = Base64DecodedSize(textLength);
        const void* zero = std::memchr(bytes, 0, produced);
        size_t keep =
            zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : produced;
        out.Append(reinterpret_cast<const char*>(bytes), keep);
        // Text between two words, spaces included, is copied by the next pass. When no prefix lies
        // ahead, the rest goes out as it is, even if it holds another "=?".
        pos = end + kSuffix.size();
        if (!prefixes.AnyFrom(pos)) {
            out.Append(src.substr(pos));
            return;
        }
    }
}

void EncodeTo(std::string_view src, Sink& out) {
    size_t start = src.find(kEnterDbcs);
    if (start == std::string_view::npos) {
        out.Append(src);
        return;
    }
    size_t pos = 0;
    for (;;) {
        out.Append(src.data() + pos, start - pos);
        // The segment includes both escape sequences, so every encoded word starts and ends in
        // ASCII mode and can be decoded alone.
        size_t leave = src.find(kLeaveDbcs, start);
        if (leave == std::string_view::npos) {
            out.Append(src.substr(start));
            return;
        }
        size_t end = leave + kLeaveDbcs.size();
        size_t length = end - start;
        // The two escapes take 6 of the 512 bytes, which leaves 506 between them, or 253
        // double-byte characters. The check also keeps the text buffer below large enough.
        if (length > kMaxSegment) {
            out.Append(src.substr(start));
            return;
        }
        char text[Base64EncodedSize(kMaxSegment)];
        size_t textLength =
            Base64Encode(reinterpret_cast<const uint8_t*>(src.data() + start), length, text);
        out.Append(kPrefix);
        out.Append(text, textLength);
        out.Append(kSuffix);
        pos = end;
        start = src.find(kEnterDbcs, pos);
        if (start == std::string_view::npos) {
            out.Append(src.substr(pos));
            return;
        }
    }
}

}  // namespace

// Returns the number of bytes written and adds no terminating zero. A null dst only counts, which
// gives the room needed. The buffers must not overlap, since the Sink uses memcpy.
size_t MimeDecode(const char* src, size_t n, char* dst) {
    Sink out(dst);
    DecodeTo(std::string_view(src, n), out);
    return out.Size();
}

size_t MimeEncodedSize(const char* src, size_t n) {
    Sink count(nullptr);
    EncodeTo(std::string_view(src, n), count);
    return count.Size();
}

// dst needs the room that MimeEncodedSize returns for the same source; a caller who wants a C
// string adds the zero and a byte for it.
size_t MimeEncode(const char* src, size_t n, char* dst) {
    Sink out(dst);
    EncodeTo(std::string_view(src, n), out);
    return out.Size();
}

}  // namespace jcodec::internal
