// The bulk of the conversions with AVX2 (kanji_bulk_avx2.cpp, built for it):
// to be called only when the processor has AVX2.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#define JCODEC_HAVE_AVX2_BULK 1

namespace jcodec::internal {

void EucToSjisBulkAvx2(const uint8_t* src, size_t n, size_t& i, uint8_t*& d);
void SjisToEucBulkAvx2(const uint8_t* src, size_t n, size_t& i, uint8_t*& d);
void SjisToJisBulkAvx2(const uint8_t* src, size_t n, size_t& i, uint8_t*& d, bool& dbcs);
void JisToSjisBulkAvx2(const uint8_t* src, size_t n, size_t& i, uint8_t*& d, bool& dbcs);

}  // namespace jcodec::internal

#endif
