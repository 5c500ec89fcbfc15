// The search for a line end inside a piece, without a library call per line.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace jcodec::internal {

// The first line feed and the first of two marks in p[0, n) (n when there is
// none). `readable` bytes from p may be read (at least n): whole 16-byte
// blocks are read while they fit. The marks are looked for only up to the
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
