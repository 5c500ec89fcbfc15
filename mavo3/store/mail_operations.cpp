// Deleting, moving and writing out stored messages.
#include "mavo3/store/mail_operations.h"

#include <algorithm>

#include "mavo3/store/folder_tree.h"
#include "mavo3/store/header_reader.h"
#include "mavo3/store/line_sink.h"
#include "mavo3/store/mail_store.h"
#include "platform/encoding.h"
#include "platform/file.h"

namespace mavo::store {

MoveTarget CheckMoveTarget(std::string_view target, std::string_view openFolder,
                           const HomeLayout* layout) {
    if (target.empty())
        return MoveTarget::Empty;
    if (target.size() > kMaxFolderNameBytes &&
        !(layout && IsUsableFolderName(target) &&
          IsRegularFile(layout->MailboxPath(ResolveFolderName(*layout, target)))))
        return MoveTarget::TooLong;
    if (target == SystemFolderName(kOutbox))
        return MoveTarget::Outbox;
    if (!openFolder.empty() && SjisEqualNoCase(target, openFolder))
        return MoveTarget::OpenFolder;
    // The folder box is typed into: a name that could leave "FORDER" or be
    // no file name at all is refused before anything is written.
    if (CheckFolderName(target) == FolderResult::BadName || !IsUsableFolderName(target))
        return MoveTarget::BadName;
    return MoveTarget::Ok;
}

bool MoveMessages(MailStore& store, const std::vector<int32_t>& messages, std::string_view target) {
    // Each message once, in the order first named.
    std::vector<int32_t> once;
    for (int32_t m : messages) {
        if (std::find(once.begin(), once.end(), m) == once.end())
            once.push_back(m);
    }
    if (once.empty())
        return true;
    // A source that cannot be changed refuses before the copy: the messages
    // would stay and be in the target as well.
    return store.CheckWritable() && store.CopyManyTo(once, target) && store.DeleteMany(once);
}

bool DeleteToTrash(MailStore& store, const std::vector<int32_t>& messages) {
    if (messages.empty())
        return true;
    if (SjisEqualNoCase(store.FolderName(), SystemFolderName(kTrash)))
        return store.DeleteMany(messages);
    return MoveMessages(store, messages, SystemFolderName(kTrash));
}

bool EmptyTrash(const HomeLayout& layout) {
    return ClearFolder(layout, SystemFolderName(kTrash)) == FolderResult::Ok;
}

int PositionAfterRemoval(int position, int remaining) {
    if (remaining <= 0)
        return -1;
    return position >= remaining ? remaining - 1 : position;
}

bool WriteBodyToFile(MailStore& store, int32_t i, std::string_view path, bool append,
                     bool* openFailed) {
    if (openFailed)
        *openFailed = false;
    File f;
    const unsigned mode = append ? (File::kWrite | File::kAppend | File::kText) : File::kWriteText;
    if (!f.Open(path, mode)) {
        if (openFailed)
            *openFailed = true;
        return false;
    }
    if (append && !f.Write(kAppendSeparator))
        return false;
    FileLineSink sink(f);
    if (!store.CopyBody(i, sink, false))
        return false;
    return f.Close();
}

std::string AddressCandidates(MailStore& store, int32_t m) {
    std::string out = ReplyAddress(store, m);
    if (out.empty())
        return out;
    for (const std::string& piece :
         {ToList(store, m, kKeepAllAddresses), CcList(store, m, kKeepAllAddresses)}) {
        if (!piece.empty())
            out += "," + piece;
    }
    return out;
}

}  // namespace mavo::store
