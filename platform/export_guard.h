// Keeps exceptions inside a library: the body of a C export runs here, and
// whatever it throws becomes the export's failure result.
#pragma once

#include <new>

namespace mavo {

enum class ExportFault {
    kNoMemory,  // std::bad_alloc
    kOther,     // any other exception
};

// The result of `body`, or `failure` after `onFault` was told why the body
// threw. An exception from `onFault` itself is dropped, so nothing ever
// reaches the C caller.
template <typename Result, typename Body, typename OnFault>
Result GuardExport(Result failure, Body&& body, OnFault&& onFault) noexcept {
    ExportFault fault;
    try {
        return body();
    } catch (const std::bad_alloc&) {
        fault = ExportFault::kNoMemory;
    } catch (...) {
        fault = ExportFault::kOther;
    }
    try {
        onFault(fault);
    } catch (...) {
    }
    return failure;
}

}  // namespace mavo
