// Marks the functions the library exports; everything else is hidden.
#pragma once

#define JCODEC_EXPORT __attribute__((visibility("default")))
