/*
 * Files the messages of the shown folder into other folders by the user's rules. RunAutoSave first
 * plans which message goes to which folder, then CopyBatch appends each folder's share through a
 * temporary spool file, and only then are the messages removed from the shown folder in a single
 * call. Copying before removing means that a failed copy leaves the message where it was.
 * AutoSaveCommand wraps this with loading and saving the rule list.
 */
#include "mavo3/store/auto_save_filing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <unordered_map>

#include "mavo3/res/text_ids.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/index_entry.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/message_removal.h"
#include "mavo3/store/store_messages.h"
#include "platform/encoding.h"
#include "platform/fd_io.h"
#include "platform/file.h"
#include "platform/tempfile.h"
#include "platform/unique_fd.h"

namespace mavo::store {

namespace {

// The messages bound for one folder, in folder order.
struct Batch {
    std::string folder;  // as the first rule naming it spells it
    std::vector<int32_t> messages;
};

bool FileExists(const std::string& programPath) {
    struct stat st;
    return ::stat(ToFsName(programPath).c_str(), &st) == 0;
}

// Appends the batch's messages, with their flags, to its folder. False when
// nothing was added.
bool CopyBatch(MailStore& shown, const Batch& b, std::string& why) {
    // Refused before a file is created. The comparison ignores case, so another spelling of the
    // outbox name is caught too.
    if (!IsUsableFolderName(b.folder) || SjisEqualNoCase(b.folder, SystemFolderName(kOutbox))) {
        why = StoreErrorText({StoreCause::kNotFilingTarget, StoreFile::kNone, b.folder});
        return false;
    }
    TempFile spool("mavo");
    File out;
    if (!spool.Valid() || !out.OpenFs(spool.Path(), File::kWriteBinary)) {
        why = StoreErrorText(SystemError(StoreCause::kOpenFailed, StoreFile::kTemporary));
        return false;
    }
    std::string text;
    for (int32_t m : b.messages) {
        if (!shown.MessageText(m, text)) {
            why = shown.LastError();
            return false;
        }
        if (!out.Write(text)) {
            why = StoreErrorText(SystemError(StoreCause::kWriteFailed, StoreFile::kTemporary));
            return false;
        }
    }
    // Buffered data may fail to reach the file only at this point, and an unnoticed failure would
    // let a shortened spool be appended.
    if (!out.Close()) {
        why = StoreErrorText(SystemError(StoreCause::kWriteFailed, StoreFile::kTemporary));
        return false;
    }
    MailStore dest(shown.Layout().Home());
    if (!dest.Open(b.folder)) {
        why = dest.LastError();
        return false;
    }
    const int32_t before = dest.Count();
    if (!dest.AppendSpool(FromFsName(spool.Path()))) {
        why = dest.LastError();
        return false;
    }
    // Flags are carried over by position, which holds only if each message became one entry: with
    // 10 before and 3 copied, the count must be 13 and the copies are 10, 11 and 12. On another
    // count the flags are not carried over, but the batch still succeeds.
    if (dest.Count() == before + static_cast<int32_t>(b.messages.size())) {
        for (size_t k = 0; k < b.messages.size(); ++k) {
            uint32_t flags = shown.RawFlags(b.messages[k]);
            int32_t at = before + static_cast<int32_t>(k);
            if (flags & ReadFlag) {
                dest.SetFlag(at, kFlagRead);
            }
            if (flags & RepliedFlag) {
                dest.SetFlag(at, kFlagReplied);
            }
        }
    }
    // A failed close makes the whole batch count as failed, so its messages are not removed from
    // the shown folder.
    if (!dest.Close()) {
        why = dest.LastError();
        return false;
    }
    return true;
}

}  // namespace

// Message numbers gathered in the first pass stay valid because nothing leaves the shown folder
// before the last step. copies counts copies and removed counts messages: one message filed into
// two folders gives 2 and 1.
AutoSaveOutcome RunAutoSave(MailStore& shown, const AutoSaveList& list) {
    AutoSaveOutcome out;
    if (!shown.IsOpen() || list.Empty()) {
        return out;
    }
    // Filed messages could not leave the folder: copying them would only
    // leave them in two places.
    if (!CanRemoveMessages(shown)) {
        out.error = shown.IsReadOnly() ? "the folder is open for reading only"
                                       : "the index does not match the mailbox; rebuild it first";
        return out;
    }
    // Folder names are compared upper-cased, so rules for "Work" and "WORK" share one batch.
    // Second bytes in Shift_JIS can equal ASCII letters, so a plain byte-wise conversion could
    // change one character into another.
    const std::string shownKey = SjisUpper(shown.FolderName());
    const HomeLayout& layout = shown.Layout();
    AutoSaveMatcher matcher(list);

    // Which message goes where.
    std::vector<Batch> batches;
    std::unordered_map<std::string, size_t> batchOf;  // folder upper-cased -> batch
    std::vector<std::vector<size_t>> targets(static_cast<size_t>(shown.Count()));
    std::vector<bool> stays(static_cast<size_t>(shown.Count()), false);
    std::vector<std::string> lines;
    std::vector<int> matched;
    for (int32_t m = 0; m < shown.Count(); ++m) {
        ++out.examined;
        if (!shown.HeaderLines(m, lines)) {
            continue;  // unreadable: left alone
        }
        matcher.Match(lines, matched);
        if (matched.empty()) {
            continue;
        }
        ++out.matched;
        std::vector<size_t>& to = targets[static_cast<size_t>(m)];
        for (int r : matched) {
            const std::string& folder = list.Rule(r).folder;
            std::string key = SjisUpper(folder);
            if (key == shownKey) {
                // A rule that names the shown folder itself keeps the message there, but copies
                // for other matching rules are still made.
                stays[static_cast<size_t>(m)] = true;
                continue;
            }
            // batches.size() is the index the new batch gets from the push_back below, so the two
            // steps belong together.
            auto [it, fresh] = batchOf.emplace(key, batches.size());
            if (fresh) {
                batches.push_back({folder, {}});
            }
            // Two matching rules for the same folder give one copy, not two.
            if (std::find(to.begin(), to.end(), it->second) == to.end()) {
                to.push_back(it->second);
                batches[it->second].messages.push_back(m);
            }
        }
    }

    // The copies, one append per folder.
    std::vector<bool> batchOk(batches.size(), false);
    for (size_t b = 0; b < batches.size(); ++b) {
        const Batch& batch = batches[b];
        // Must be asked before the copy, which can create the mailbox file.
        bool existed = IsUsableFolderName(batch.folder) &&
                       FileExists(layout.MailboxPath(ResolveFolderName(layout, batch.folder)));
        std::string why;
        batchOk[b] = CopyBatch(shown, batch, why);
        if (batchOk[b]) {
            out.copies += static_cast<int32_t>(batch.messages.size());
            out.changedFolders.push_back(batch.folder);
            if (!existed) {
                out.createdFolders.push_back(batch.folder);
            }
        } else {
            out.failedCopies += static_cast<int32_t>(batch.messages.size());
            if (out.error.empty()) {
                out.error = why;
            }
        }
    }

    // Then the filed messages leave the shown folder, all in one rewrite.
    std::vector<int32_t> leaving;
    for (int32_t m = 0; m < static_cast<int32_t>(targets.size()); ++m) {
        const std::vector<size_t>& to = targets[static_cast<size_t>(m)];
        // The empty test is essential: all_of is true for an empty list, so without it messages
        // that matched no rule would be removed.
        if (to.empty() || stays[static_cast<size_t>(m)]) {
            continue;
        }
        // One failed copy is enough to keep the message: bound for two folders with only the first
        // written, it stays here besides that copy.
        if (std::all_of(to.begin(), to.end(), [&](size_t b) { return batchOk[b]; })) {
            leaving.push_back(m);
        }
    }
    if (leaving.empty()) {
        return out;
    }
    // New folder files must be on disk before their messages leave.
    SyncDirectory(ToFsName(layout.FolderDir()));
    SyncDirectory(ToFsName(layout.IndexDir()));
    std::string why;
    // On failure removed stays as it was, and an earlier copy error is kept as the one reported.
    if (RemoveMessages(shown, leaving, &why)) {
        out.removed = static_cast<int32_t>(leaving.size());
    } else {
        out.removalFailed = true;
        if (out.error.empty()) {
            out.error = why;
        }
    }
    return out;
}

// The list is written back after the run, also when it is empty. If RunAutoSave runs out of
// memory, its result is not assigned, even when some copies were already made, and the list is not
// saved.
AutoSaveCommandResult AutoSaveCommand(Profile& profile, MailStore& shown) {
    AutoSaveCommandResult r;
    try {
        AutoSaveList list;
        list.Load(profile);
        if (list.Empty()) {
            r.message = res::kMsgNoAutoSaveRules;
        } else {
            r.outcome = RunAutoSave(shown, list);
        }
        list.Save(profile);
    } catch (const std::bad_alloc&) {
        r.message = res::kMsgNoMemory;
    }
    return r;
}

}  // namespace mavo::store
