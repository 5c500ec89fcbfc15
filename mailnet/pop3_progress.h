// The progress callback of POP3 fetches (SETPROGRESSCALLBACK).
#pragma once

#include <cstdint>

#include "mailnet/mailnet.h"

namespace mailnet {

void SetProgress(MAILNET_PROGRESS callback, void* context);
// Calls the callback in force, if any, with (done, total).
void ReportProgress(int done, int total);

}  // namespace mailnet
