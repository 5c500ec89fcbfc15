// The list side of MailStore: header lines, list keys and list lines.
#include "mavo3/store/mail_store.h"
#include "platform/fd_io.h"

namespace mavo::store {

bool MailStore::HeaderLines(int32_t i, std::vector<std::string>& lines) {
    lines.clear();
    if (GoToMessage(i) < 0) {
        return false;
    }
    // Each line is kept to a bounded length (far beyond what a list field
    // takes), so a damaged message of one huge line costs no more memory.
    constexpr size_t kMaxKept = 64 * 1024;
    std::string line;
    std::string next;
    bool have = reader_.ReadLineCapped(line, kMaxKept);
    while (have) {
        // The header ends at the empty line, or at the terminator of a
        // message without body (never in the next message).
        if (line == "\n" || line == ".\n") {
            break;
        }
        // Continuation lines are joined, their leading blanks dropped.
        line.pop_back();
        while ((have = reader_.ReadLineCapped(next, kMaxKept)) &&
               (next[0] == ' ' || next[0] == '\t')) {
            size_t skip = next.find_first_not_of(" \t");
            if (line.size() < kMaxKept && skip != std::string::npos) {
                line.append(next, skip, next.size() - skip - 1);
            }
        }
        lines.push_back(std::move(line));
        line = std::move(next);
    }
    if (reader_.Error()) {
        reader_.ClearError();
        return Fail(SystemError(StoreCause::kReadFailed, StoreFile::kMailbox));
    }
    return true;
}

void MailStore::BuildListKeys() {
    listKeys_.reset();
    if (!IsOpen() || !ListKeyTable::Fits(Count())) {
        return;
    }
    std::vector<ListKeyRecord> records;
    records.reserve(static_cast<size_t>(Count()));
    std::vector<std::string> lines;
    for (int32_t k = 0; k < Count(); ++k) {
        HeaderLines(k, lines);
        records.push_back(ListKeyRecord::From(k, ParseListHeader(lines)));
    }
    listKeys_ = std::make_unique<ListKeyTable>(std::move(records));
}

bool MailStore::ListLineFields(int32_t position, ListFields& f) {
    if (!IsOpen() || position < 0) {
        return false;
    }
    if (listKeys_) {
        if (position >= listKeys_->Size()) {
            return false;
        }
        const ListKeyRecord& r = (*listKeys_)[position];
        f.date = r.date;
        f.sender = r.sender;
        f.tagAndSubject = r.tagAndSubject;
        f.flags = EntryFlags(Entry(r.message));
        return true;
    }
    if (position >= Count()) {
        return false;
    }
    std::vector<std::string> lines;
    HeaderLines(position, lines);
    ListHeader h = ParseListHeader(lines);
    f.parsedDate = MakeDateText(h.dateSource).text;
    f.parsedSender = std::move(h.sender);
    f.parsedSubject = KindTag(h.kind);
    f.parsedSubject += h.subject;
    f.date = f.parsedDate;
    f.sender = f.parsedSender;
    f.tagAndSubject = f.parsedSubject;
    f.flags = EntryFlags(Entry(position));
    return true;
}

std::string MailStore::ListLine(int32_t position) {
    ListFields f;
    if (!ListLineFields(position, f)) {
        return "";
    }
    return FormatListLine(f.date, f.sender, f.tagAndSubject, f.flags);
}

std::string MailStore::ListSubject(int32_t position) {
    ListFields f;
    if (!ListLineFields(position, f)) {
        return "";
    }
    return std::string(store::ListLineSubject(f.date, f.tagAndSubject));
}

int32_t MailStore::MessageAt(int32_t position) const {
    return listKeys_ ? listKeys_->MessageAt(position) : position;
}

int32_t MailStore::PositionOf(int32_t message) const {
    return listKeys_ ? listKeys_->PositionOf(message) : message;
}

void MailStore::RemoveListKey(int32_t message) {
    if (!listKeys_) {
        return;
    }
    listKeys_->Remove(message);
    if (listKeys_->Size() < ListKeyTable::kMinMessages) {
        listKeys_.reset();
    }
}

}  // namespace mavo::store
