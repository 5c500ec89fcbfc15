/* JCODEC: kanji code conversion and detection, MIME header words and
 * attachment files. C interface; the export list in jcodec.map keeps the
 * ordinals. All strings are NUL-terminated.
 *
 * Conversions: source and destination are distinct buffers. EUC_TO_SJIS,
 * SJIS_TO_EUC, JIS_TO_SJIS and MIME_DECODE never write more than the source
 * length plus the terminator; SJIS_TO_JIS at most 3 x the source length + 3
 * plus the terminator; MIME_ENCODE 18 + 4 * ceil(n / 3) for each encoded JIS
 * segment of n bytes and one byte for every other byte, plus the terminator.
 * A lead byte (or EUC-JP's single shift 0x8E) directly before the
 * terminator, and the odd last byte of a text ending in JIS double-byte mode,
 * are dropped: nothing is written for them, so that no half character can
 * join with text the caller appends after it.
 *
 * File functions return 1 on success and 0 on failure, after showing their
 * own warning box owned by `owner` (NULL: the desktop). */
#pragma once

#include <stdint.h>

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

void EUC_TO_SJIS(const char* src, char* dst);                                 /* 6 */
void SJIS_TO_EUC(const char* src, char* dst);                                 /* 7 */
void SJIS_TO_JIS(const char* src, char* dst);                                 /* 8 */
void JIS_TO_SJIS(const char* src, char* dst);                                 /* 9 */
int16_t CHECKEUCORSJIS(const char* text);                                     /* 10 */
void MIME_DECODE(const char* src, char* dst);                                 /* 2 */
void MIME_ENCODE(const char* src, char* dst);                                 /* 3 */
int16_t MIME_FILEDECODE(MAVO_HWND owner, const char* in, const char* out);    /* 4 */
int16_t MIME_FILEENCODE(MAVO_HWND owner, const char* paths, const char* out); /* 5 */
int16_t UU_FILEDECODE(MAVO_HWND owner, const char* in, const char* out);      /* 11 */

#ifdef __cplusplus
}
#endif
