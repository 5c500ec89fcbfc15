// Basic types shared by the libraries and the program.
#pragma once

#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

// An opaque window handle. The program hands its windows to the libraries as
// this; nullptr is "no window" (the desktop).
typedef void* MAVO_HWND;

#ifdef __cplusplus
}
#endif
