// The bulk of the conversions at 32 bytes a step. This file alone is built
// with AVX2; it shares no inline code with the others (kanji_bulk.h has
// internal linkage), so nothing built here runs on a processor without it.
#include "jcodec/kanji_bulk_avx2.h"

#if JCODEC_HAVE_AVX2_BULK
#if !defined(__AVX2__)
#error "kanji_bulk_avx2.cpp must be built with -mavx2"
#endif

#include "jcodec/kanji_bulk.h"

namespace jcodec::internal {

void EucToSjisBulkAvx2(const uint8_t* src, size_t n, size_t& i, uint8_t*& d) {
    EucToSjisBulk<Lanes256>(src, n, i, d);
}
void SjisToEucBulkAvx2(const uint8_t* src, size_t n, size_t& i, uint8_t*& d) {
    SjisToEucBulk<Lanes256>(src, n, i, d);
}
void SjisToJisBulkAvx2(const uint8_t* src, size_t n, size_t& i, uint8_t*& d, bool& dbcs) {
    SjisToJisBulk<Lanes256>(src, n, i, d, dbcs);
}
void JisToSjisBulkAvx2(const uint8_t* src, size_t n, size_t& i, uint8_t*& d, bool& dbcs) {
    JisToSjisBulk<Lanes256>(src, n, i, d, dbcs);
}

}  // namespace jcodec::internal

#endif
