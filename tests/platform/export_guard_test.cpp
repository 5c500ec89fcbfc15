// The guard around C exports: results pass through, exceptions become the
// failure result and the fault handler hears which kind it was.
#include "platform/export_guard.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>

namespace {

using mavo::ExportFault;
using mavo::GuardExport;

TEST(ExportGuard, ResultOrFailureWithTheKindOfFault) {
    struct Row {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        int (*body)();
        int result;
        std::optional<ExportFault> fault;
    };
    // The second row returns the same -1 that a fault gives, so the empty fault is what tells an
    // ordinary failure from a caught exception.
    const Row rows[] = {
        {"result passes through", [] { return 7; }, 7, std::nullopt},
        {"failure result passes through", [] { return -1; }, -1, std::nullopt},
        {"no memory", []() -> int { throw std::bad_alloc(); }, -1, ExportFault::kNoMemory},
        {"library error", []() -> int { throw std::runtime_error("x"); }, -1, ExportFault::kOther},
        {"anything thrown", []() -> int { throw 42; }, -1, ExportFault::kOther},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Stays empty unless the handler is called, which lets one comparison cover both kinds of
        // row.
        std::optional<ExportFault> heard;
        EXPECT_EQ(GuardExport(-1, r.body, [&](ExportFault f) { heard = f; }), r.result);
        EXPECT_EQ(heard, r.fault);
    }
}

TEST(ExportGuard, AThrowingFaultHandlerStillGivesTheFailure) {
    int calls = 0;
    auto body = []() -> short { throw std::bad_alloc(); };
    auto onFault = [&](ExportFault) {
        ++calls;
        throw std::bad_alloc();
    };
    // The handler's own exception must not leave the guard either, and the count of 1 shows that
    // the handler isn't tried again.
    EXPECT_EQ(GuardExport<short>(0, body, onFault), 0);
    EXPECT_EQ(calls, 1);
}

}  // namespace
