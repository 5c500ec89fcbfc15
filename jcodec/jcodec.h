/* JCODEC: kanji code conversion and detection, MIME header words and
 * attachment files. C interface; the export list in jcodec.map keeps the
 * ordinals. All strings are NUL-terminated. */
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
