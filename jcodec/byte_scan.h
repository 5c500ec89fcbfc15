// Short searches inside lines, without a library call per line.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace jcodec::internal {

// The offset of the first `c` in p[0, n), or n. `readable` bytes from p may
// be read (at least n); whole 16-byte blocks are read while they fit.
inline size_t FindByte(const char* p, size_t n, size_t readable, char c) {
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    size_t i = 0;
    for (; i < n && i + 16 <= readable; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, needle)));
        if (bits != 0) {
            size_t at = i + static_cast<size_t>(__builtin_ctz(bits));
            return at < n ? at : n;
        }
    }
    if (i >= n)
        return n;
    const void* hit = std::memchr(p + i, c, n - i);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - p) : n;
#else
    (void)readable;
    const void* hit = std::memchr(p, c, n);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - p) : n;
#endif
}

// True when p[0, n) holds `a` or `b`; `readable` as for FindByte.
inline bool HasEither(const char* p, size_t n, size_t readable, char a, char b) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    size_t i = 0;
    for (; i < n && i + 16 <= readable; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        unsigned bits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))));
        if (n - i < 16)
            bits &= (1u << (n - i)) - 1;
        if (bits != 0)
            return true;
    }
    for (; i < n; ++i) {
        if (p[i] == a || p[i] == b)
            return true;
    }
    return false;
#else
    (void)readable;
    return std::memchr(p, a, n) != nullptr || std::memchr(p, b, n) != nullptr;
#endif
}

// The first line feed and the first of two marks in p[0, n) (n when there is
// none); `readable` as for FindByte. The marks are looked for only up to the
// line feed.
struct Scan {
    size_t lineFeed;
    size_t marks;
};
inline Scan ScanPiece(const char* p, size_t n, size_t readable, char a, char b) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    size_t marks = n;
    for (; i < n && i + 16 <= readable; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        unsigned lfBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        unsigned markBits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))));
        if (marks == n && markBits != 0)
            marks = i + static_cast<size_t>(__builtin_ctz(markBits));
        if (lfBits != 0) {
            size_t at = i + static_cast<size_t>(__builtin_ctz(lfBits));
            if (at > n)
                at = n;
            return {at, marks < at ? marks : at};
        }
    }
    if (i >= n)
        return {n, marks < n ? marks : n};
    size_t firstMark = marks;
#else
    (void)readable;
    size_t firstMark = n;
#endif
    for (; i < n; ++i) {
        if (p[i] == '\n')
            return {i, firstMark < i ? firstMark : i};
        if (firstMark == n && (p[i] == a || p[i] == b))
            firstMark = i;
    }
    return {n, firstMark};
}

}  // namespace jcodec::internal
