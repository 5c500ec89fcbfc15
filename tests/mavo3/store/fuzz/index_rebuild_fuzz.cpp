// Index rebuild over arbitrary mailbox bytes: the rebuilt index must agree
// with the mailbox, every message must read back, and deleting one keeps the
// folder consistent.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mavo3/store/folder_check.h"
#include "mavo3/store/mail_store.h"
#include "platform/testing/server_fixture.h"

using namespace mavo::store;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One directory serves all runs in the process, so the index of the previous input must be
    // removed below, or Open would find it beside a different mailbox.
    static mavo::testing::TempDir dir("mavofuzz");
    std::string box(reinterpret_cast<const char*>(data), size);
    dir.Write("FORDER/F", box);
    std::remove(dir.File("IDX/F.IDX").c_str());

    MailStore s(dir.Path());
    if (!s.Open("F")) {
        __builtin_trap();
    }
    // Starting at -1 lets the first message sit at offset 0, while the strict comparison rejects
    // two entries that share an offset.
    int64_t prev = -1;
    int64_t total = 0;
    for (int32_t k = 0; k < s.Count(); ++k) {
        if (static_cast<int64_t>(s.Offset(k)) <= prev) {
            __builtin_trap();
        }
        prev = s.Offset(k);
        std::string text;
        if (!s.MessageText(k, text) || text.empty()) {
            __builtin_trap();
        }
        total += static_cast<int64_t>(text.size());
        s.ListLine(k);
        StringLineSink sink;
        s.CopyBody(k, sink, true, "> ");
    }
    // Messages that overlapped could add up to more than the input; a smaller sum is accepted.
    if (total > static_cast<int64_t>(size)) {
        __builtin_trap();
    }
    FolderCheck c = CheckFolder(HomeLayout(dir.Path()), "F");
    if (c.entries != c.messages) {
        __builtin_trap();
    }
    s.Search(0, "a", false);
    // Deletes only when another message remains, then compares the entries found by a fresh check
    // with the count the open store holds.
    if (s.Count() > 1) {
        if (!s.Delete(0)) {
            __builtin_trap();
        }
        if (CheckFolder(HomeLayout(dir.Path()), "F").entries != s.Count()) {
            __builtin_trap();
        }
    }
    // Runs after the deletion, so the keys are built from the shortened folder.
    s.BuildListKeys();
    return 0;
}
