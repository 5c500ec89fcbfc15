#include "mavo3/store/receive_journal.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "mavo3/store/mail_store.h"
#include "platform/file.h"

namespace mavo::store {
namespace {

constexpr char kMagic[] = "MAVO-RECEIVE 1";

std::vector<std::string> SplitLines(const std::string& data) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < data.size()) {
        size_t lf = data.find('\n', start);
        size_t end = lf == std::string::npos ? data.size() : lf;
        std::string line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

// What MAILNET's taken file says.
struct Taken {
    bool hasIds = false;
    bool complete = false;
    std::vector<std::string> taken;
    std::vector<std::string> known;
};

Taken ReadTaken(const std::string& path) {
    Taken t;
    std::string data;
    if (!ReadFile(path, data))
        return t;
    // Only whole lines count: a line cut by a crash is not an id.
    size_t lastLf = data.rfind('\n');
    data.resize(lastLf == std::string::npos ? 0 : lastLf + 1);
    std::vector<std::string> lines = SplitLines(data);
    if (lines.empty() || lines[0] != "UIDL")
        return t;
    t.hasIds = true;
    for (size_t k = 1; k < lines.size(); ++k) {
        const std::string& l = lines[k];
        if (l == ".") {
            t.complete = true;
            break;
        }
        if (l.size() > 2 && l[0] == 'T' && l[1] == ' ')
            t.taken.push_back(l.substr(2));
        else if (l.size() > 2 && l[0] == 'K' && l[1] == ' ')
            t.known.push_back(l.substr(2));
    }
    return t;
}

// The offsets just after each complete message (its "." line) of a spool.
std::vector<size_t> MessageEnds(const std::string& spool) {
    std::vector<size_t> ends;
    size_t pos = 0;
    while (pos < spool.size()) {
        size_t lf = spool.find('\n', pos);
        if (lf == std::string::npos)
            break;
        std::string_view line(spool.data() + pos, lf - pos);
        if (line == "." || line == ".\r")
            ends.push_back(lf + 1);
        pos = lf + 1;
    }
    return ends;
}

}  // namespace

std::set<std::string> ReadKnownIds(std::string_view path) {
    std::set<std::string> ids;
    std::string data;
    if (ReadFile(path, data))
        for (std::string& l : SplitLines(data))
            if (!l.empty())
                ids.insert(std::move(l));
    return ids;
}

ReceiveJournal::ReceiveJournal(const HomeLayout& layout)
    : spool_(layout.SpoolPath()),
      taken_(layout.Home() + "hostmail.uid"),
      journal_(layout.Home() + "hostmail.jnl"),
      rest_(layout.Home() + "hostmail.rst") {}

bool ReceiveJournal::Pending() const {
    return FileExists(journal_);
}

bool ReceiveJournal::ReadState(State& s) const {
    std::string data;
    if (!ReadFile(journal_, data))
        return false;
    std::vector<std::string> lines = SplitLines(data);
    if (lines.size() < 5 || lines[0] != kMagic)
        return false;
    auto value = [&](size_t k, std::string_view key) -> std::string {
        const std::string& l = lines[k];
        return l.compare(0, key.size(), key) == 0 ? l.substr(key.size()) : std::string();
    };
    s.known = value(1, "known ");
    s.deleteFlag = value(2, "delete ") == "1";
    s.appending = value(3, "stage ") == "append";
    s.baseCount = std::atoi(value(4, "count ").c_str());
    return true;
}

bool ReceiveJournal::WriteState(const State& s) const {
    std::string text = std::string(kMagic) + "\nknown " + s.known + "\ndelete " +
                       (s.deleteFlag ? "1" : "0") + "\nstage " +
                       (s.appending ? "append" : "fetch") + "\ncount " +
                       std::to_string(s.baseCount) + "\n";
    return WriteFileAtomic(journal_, text);
}

void ReceiveJournal::RemoveFiles() {
    RemoveFile(rest_);
    RemoveFile(spool_);
    RemoveFile(taken_);
    SyncParentDirectory(spool_);
    RemoveFile(journal_);
    SyncParentDirectory(journal_);
}

bool ReceiveJournal::BeginFetch(std::string_view knownIdsPath, bool deleteFlag) {
    error_.Clear();
    if (!Pending()) {
        // A spool without a journal was appended by an earlier receive.
        RemoveFile(spool_);
        RemoveFile(taken_);
        RemoveFile(rest_);
    }
    State s;
    s.known = std::string(knownIdsPath);
    s.deleteFlag = deleteFlag;
    if (!WriteState(s)) {
        error_ = SystemError(StoreCause::kWriteFailed, StoreFile::kJournal, journal_);
        return false;
    }
    return true;
}

bool ReceiveJournal::Finish(MailStore& inbox, bool fetchReturned) {
    appended_ = 0;
    error_.Clear();
    State s;
    if (!ReadState(s)) {
        // No receive in progress: what is left was appended before.
        RemoveFile(journal_);
        RemoveFile(spool_);
        RemoveFile(taken_);
        RemoveFile(rest_);
        return true;
    }
    if (s.appending && !FileExists(spool_)) {
        // The spool goes only once its mail is in the inbox and its ids are
        // known (RemoveFiles): all that is left is the rest of the removal.
        // Counting again from a taken file without its spool would take
        // the new ids out of the known file, and the next receive would
        // bring their mail a second time.
        RemoveFiles();
        return true;
    }
    const Taken taken = ReadTaken(taken_);
    std::string spool;
    ReadFile(spool_, spool);
    const std::vector<size_t> ends = MessageEnds(spool);
    size_t wanted = ends.size();
    if (taken.hasIds)
        wanted = std::min(wanted, taken.taken.size());
    if (!s.appending) {
        if (!fetchReturned && !taken.hasIds && !s.deleteFlag)
            wanted = 0;  // the server kept it all
        s.appending = true;
        s.baseCount = inbox.Count();
        if (!WriteState(s)) {
            error_ = SystemError(StoreCause::kWriteFailed, StoreFile::kJournal, journal_);
            return false;
        }
    }
    const int already = std::clamp(inbox.Count() - s.baseCount, 0, static_cast<int>(wanted));
    if (static_cast<size_t>(already) < wanted) {
        const size_t from = already == 0 ? 0 : ends[static_cast<size_t>(already) - 1];
        const size_t to = ends[wanted - 1];
        bool ok;
        if (from == 0 && to == spool.size()) {
            ok = inbox.AppendSpool(spool_);
        } else {
            ok = WriteFileAtomic(rest_, std::string_view(spool).substr(from, to - from)) &&
                 inbox.AppendSpool(rest_);
        }
        if (!ok) {
            error_ = inbox.LastFailure();
            return false;
        }
        appended_ = static_cast<int>(wanted) - already;
    }
    if (taken.hasIds && !s.known.empty()) {
        // Ids still on the server stay known; once the whole listing was
        // seen, ids no longer there are dropped.
        std::set<std::string> ids(taken.known.begin(), taken.known.end());
        if (!taken.complete) {
            std::set<std::string> before = ReadKnownIds(s.known);
            ids.insert(before.begin(), before.end());
        }
        ids.insert(taken.taken.begin(), taken.taken.begin() + static_cast<long>(wanted));
        std::string text;
        for (const std::string& id : ids)
            text += id + "\n";
        const size_t slash = s.known.rfind('/');
        if (slash != std::string::npos)
            MakeDirectory(s.known.substr(0, slash));
        if (!WriteFileAtomic(s.known, text)) {
            error_ = SystemError(StoreCause::kWriteFailed, StoreFile::kNone, s.known);
            return false;
        }
    }
    RemoveFiles();
    return true;
}

}  // namespace mavo::store
