/* TASKHOOK: tells a window when a process it started has ended. C interface;
 * the export list in taskhook.map keeps the ordinals. */
#pragma once

#include <stdint.h>

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

int16_t NOTIFYPROC(uint16_t id, uint32_t data);                         /* 2 */
int16_t INSTALLNOTIFY(MAVO_HWND window, uint16_t message, int32_t pid); /* 3 */
void UNINSTALLNOTIFY(void);                                             /* 4 */

#ifdef __cplusplus
}
#endif
