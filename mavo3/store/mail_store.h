// One open folder: its mailbox file (the messages' text, CR LF lines, each
// message ended by a "." line) and its index file (one IndexEntry per
// message), with every operation that reads or changes them.
//
// Messages count from 0. A line of a message that begins with "." is stored
// with a second "." in front; readers that hand text on (CopyBody) remove it.
//
// Every change keeps the folder consistent when the process dies part-way:
// appends write and flush the message text before its index entry, and Open
// takes over messages whose text is complete but whose entry is missing
// (cutting off an unfinished message text); Delete builds the new mailbox
// and index beside the old ones and replaces them by rename, with a small
// journal in "IDX" that the next Open uses to finish or undo the switch.
// Read and write errors after Open make the operation fail (LastError says
// why); no operation reports success after a failed write.
//
// Damage is mended, never by throwing bytes away: index entries that do not
// start a message (at the start of the file or just after a "." line) make
// Open rebuild the index before anything is written; unfinished text after
// the last message is saved in a recovery file (recovery_file.h) before it is
// cut off; a last message without its "." line gets one. LastRepair tells
// what was done.
//
// A mailbox or index file that is a symbolic link to a place outside the
// home directory is followed for reading only: such a folder opens as if
// asked for ReadOnly (ReadOnlyReason says why), so nothing outside the home
// is ever written, cut or repaired through it. Links that stay inside the
// home are followed as the files they lead to.
//
// Every repair is told to the program's listener as it is made
// (repair_notice.h).
//
// Other processes may use the same folder: every change is made under the
// folder's lock (folder_lock.h), after taking up what others changed since.
// An operation on a message number fails when others changed the messages
// before it (a delete); appends go on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mavo3/store/folder_lock.h"
#include "mavo3/store/home_layout.h"
#include "mavo3/store/index_entry.h"
#include "mavo3/store/line_sink.h"
#include "mavo3/store/list_entry.h"
#include "mavo3/store/mailbox_reader.h"
#include "mavo3/store/store_error.h"
#include "mavo3/store/store_messages.h"
#include "platform/unique_fd.h"

namespace mavo::store {

class MimeTextSearch;

class MailStore {
  public:
    enum class Access {
        ReadWrite,  // creates missing files, rebuilds a missing index, repairs
        ReadOnly,   // changes nothing on disk: a missing index is rebuilt in
                    // memory only, changing operations fail
    };
    explicit MailStore(std::string_view home = {});
    ~MailStore();
    MailStore(const MailStore&) = delete;
    MailStore& operator=(const MailStore&) = delete;

    // The home directory the folders are found in. Changing it closes the
    // open folder.
    void SetHome(std::string_view home);
    const HomeLayout& Layout() const { return layout_; }

    // Opens folder `folder` (a name in "FORDER"; a name that differs from an
    // existing file only in case opens that file). Opening the folder that is
    // already open does nothing and succeeds; otherwise the open folder is
    // closed first. Creates the index directory, a missing mailbox and a
    // missing index (rebuilt from the mailbox, all flags clear). False, with
    // no folder open, when the files can be neither opened nor created.
    bool Open(std::string_view folder, Access access = Access::ReadWrite);
    // Flushes and closes both files, frees the list keys; count 0, no name.
    // False when a pending write failed.
    bool Close();
    bool IsOpen() const { return !folder_.empty(); }
    bool IsReadOnly() const { return access_ == Access::ReadOnly; }
    // Why a folder asked for ReadWrite was opened for reading only ("" when
    // it was not).
    std::string ReadOnlyReason() const { return StoreErrorText(readOnlyWhy_); }
    const StoreError& ReadOnlyCause() const { return readOnlyWhy_; }
    // True when a folder is open and may be changed; else false, with the
    // reason in LastError (for a check before a step of several changes).
    bool CheckWritable();
    // Name of the open folder as its file is named; "" when none is open.
    const std::string& FolderName() const { return folder_; }

    // Empties both files. True when nothing is open (nothing happens).
    bool Clear();
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    // Bits 0-29 of entry i (0 when i is out of range).
    uint32_t Offset(int32_t i) const;
    // The whole entry i (0 when out of range).
    IndexEntry Entry(int32_t i) const;
    // Positions the mailbox at the first line of message i; returns its flags
    // (1 read, 2 replied), or -1 when i is out of range.
    int GoToMessage(int32_t i);
    // Positions at the first body line of message i (after the first empty
    // line), or at its first line when no empty line comes before the end.
    bool GoToBody(int32_t i);
    // Bits 30-31 of entry i in place; 0 for an i out of range.
    uint32_t RawFlags(int32_t i) const;

    // SetFlag's answer for the mail list: the list position of the message
    // and its list line with the status letter in place.
    struct FlagUpdate {
        bool ok = false;        // false when i or flag is invalid or the write failed
        bool changed = false;   // false when the flag was set already (nothing written)
        int32_t position = -1;  // list position to put the line back at and select
        std::string line;       // the list line to put back (when changed)
    };
    // Sets flag 1 (read) or 2 (replied) of message i in the index.
    FlagUpdate SetFlag(int32_t i, int flag);
    // Gives each message named its read and replied bits (ReadFlag,
    // RepliedFlag; other bits ignored), set or clear, in one write under the
    // lock. Fails, changing nothing, when a message is out of range or others
    // changed the messages.
    bool SetFlagBits(const std::vector<std::pair<int32_t, uint32_t>>& changes);

    // Appends every message of a spool-format file (messages each ended by a
    // "." line, CR LF or LF lines). A last message without its "." line gets
    // one. Refused when the mailbox would pass 1 GiB. On failure nothing is
    // added.
    bool AppendSpool(std::string_view spoolPath);
    // Appends message i unchanged to folder `folder` (created when missing),
    // with its flags, unless that folder's mailbox exists without an index:
    // then only the text is appended (the index is rebuilt when the folder
    // is next opened). Refused for the open folder itself.
    bool CopyTo(int32_t i, std::string_view folder);
    // Removes message i: later offsets move down, all flags stay.
    bool Delete(int32_t i);
    // Appends the messages (in the order given) to `folder` in one write,
    // with their flags, as CopyTo does for one. Refused for the open folder.
    bool CopyManyTo(const std::vector<int32_t>& messages, std::string_view folder);
    // Deletes the messages numbered in `messages` (any order, duplicates
    // ignored) in one rewrite of the two files; the others keep their text
    // byte for byte and their flags, in order. Nothing changes on failure.
    bool DeleteMany(std::vector<int32_t> messages);
    // The first message at or after `first` with a line containing `text`
    // (ignoring ASCII case unless `matchCase`); -1 when none or when `first`
    // is not below the count.
    int32_t Search(int32_t first, std::string_view text, bool matchCase);
    // The body lines of message i up to its terminator, one leading "." taken
    // from lines beginning with "..", each with `quotePrefix` in front when
    // `quote` is set; then the sink is finished. False when no folder is open,
    // i is out of range, or a read or the sink failed.
    bool CopyBody(int32_t i, LineSink& sink, bool quote, std::string_view quotePrefix = {});

    // Reads one whole line from the current position, always ending in "\n";
    // false at the end of the file with nothing read.
    bool ReadLine(std::string& line) { return ReadLine(line, kWholeLine); }
    // Reads one header line, continuation lines joined (leading blanks and
    // tabs of each continuation dropped, no separator); false at the end.
    bool ReadHeaderLine(std::string& line) { return ReadHeaderLine(line, kWholeLine); }
    // As the two above, keeping at most `max` bytes of a longer line: the
    // rest is read past in pieces of bounded size and dropped, and the line
    // still ends in "\n". Memory stays bounded however long the stored line.
    static constexpr size_t kWholeLine = static_cast<size_t>(-1);
    bool ReadLine(std::string& line, size_t max);
    bool ReadHeaderLine(std::string& line, size_t max);
    // The current mailbox position (byte offset as stored) and a move to one.
    int64_t Tell() const { return reader_.Tell(); }
    bool Seek(int64_t offset);

    int64_t MailboxSize() const { return mailboxSize_; }
    // Offset just after message i's terminator line (the end of the file
    // when it has none); -1 when i is out of range.
    int64_t MessageEnd(int32_t i);
    // Message i exactly as stored, terminator line included.
    bool MessageText(int32_t i, std::string& text);
    // Calls fn(m, text) for the messages m of [first, end) in order, each
    // text as MessageText gives it, read from the mailbox in large windows
    // (a message larger than a window alone); fn returns false to stop.
    // False on a read failure.
    bool ForEachMessageText(int32_t first, int32_t end,
                            const std::function<bool(int32_t, std::string_view)>& fn);
    // The header lines of message i, joined and without their "\n".
    bool HeaderLines(int32_t i, std::vector<std::string>& lines);

    // List keys and list lines (the mail list).
    // (Re)builds the ListKeyTable when the folder holds 2 to 332 messages;
    // frees it otherwise.
    void BuildListKeys();
    ListKeyTable* ListKeys() { return listKeys_.get(); }
    const ListKeyTable* ListKeys() const { return listKeys_.get(); }
    void FreeListKeys() { listKeys_.reset(); }
    // The list line at a list position (from the table when there is one,
    // else parsed from message `position`'s header); "" when out of range.
    std::string ListLine(int32_t position);
    // The tag and subject as that line shows them (the window title shows
    // them); "" when out of range.
    std::string ListSubject(int32_t position);
    // List position to message number and back (identity without a table).
    int32_t MessageAt(int32_t position) const;
    int32_t PositionOf(int32_t message) const;
    // Drops the record of a deleted message; frees the table when the folder
    // held 2 messages.
    void RemoveListKey(int32_t message);

    // Counts the changes of what the store holds: every open and close,
    // append, delete, clear and index rebuild adds one. What a reader made
    // of a message stays current while this stays the same. (Flags set by
    // SetFlag do not count.)
    uint64_t Changes() const { return changes_; }

    // Writes a new index from the mailbox, keeping the flags of entries that
    // already point at a message start. Not for read-only folders.
    bool RebuildIndex();

    // Why the last operation failed ("" after a success).
    // Why the last operation failed, and what the user reads of it ("" when
    // it did not fail).
    const StoreError& LastFailure() const { return error_; }
    std::string LastError() const;

    // What the last Open or change mended in the folder.
    struct Repair {
        bool indexRebuilt = false;     // entries did not start messages
        bool terminatorAdded = false;  // the last message lacked its "." line
        int64_t recoveredBytes = 0;    // unfinished text cut off the end...
        std::string recoveryFile;      // ...and saved there (program path)
        bool Any() const { return indexRebuilt || terminatorAdded || recoveredBytes > 0; }
    };
    const Repair& LastRepair() const { return repair_; }
    // A line for the user about LastRepair ("" when nothing was mended).
    std::string RepairText() const;

    // Hands message i's stored text (terminator included) to `out` in pieces
    // of bounded size. False when i is out of range, a read failed or `out`
    // returned false.
    bool ForEachTextPiece(int32_t i, const std::function<bool(std::string_view)>& out);

  private:
    // The fields of the list line at a list position (views into the list
    // keys, or into the parsed strings for a folder without them); false when out of
    // range.
    struct ListFields {
        std::string_view date, sender, tagAndSubject;
        int flags = 0;
        std::string parsedDate, parsedSender, parsedSubject;
    };
    bool ListLineFields(int32_t position, ListFields& f);
    // Opens the files under the folder's lock (exclusive for ReadWrite,
    // shared otherwise), checks and mends them; the lock is kept when
    // `keepLock` is set, else released.
    bool OpenFiles(std::string_view folder, Access access, bool rebuildMissingIndex,
                   bool* indexMissing, bool keepLock = false);
    bool OpenLockedMailbox(const std::string& fsPath, bool rw, bool* created);
    bool LoadIndex();
    bool WriteIndexFrom(int32_t first);
    // Whether entries [first, count) start messages, in order, inside the mailbox.
    bool EntriesStartMessages(int32_t first, bool* readError);
    // New entries from a scan of the mailbox, keeping the flags of entries
    // that point at a message start.
    bool ScanEntries(std::vector<IndexEntry>& next);
    bool CheckAndMend(int32_t first);
    bool RepairTail();
    bool RepairUnindexedTail();
    bool CutTail(int64_t tailEnd);
    bool RebuildIndexLocked();
    // Takes the lock for a change and takes up what others changed. With
    // `sameMessages`, fails when messages already known changed.
    bool BeginWrite(bool sameMessages);
    bool TakeUpChanges(bool* messagesChanged);
    // Appends what `write(base, length)` writes at `base` (setting `length`);
    // `starts` (relative to base) and `flags` give the new entries.
    bool AppendWith(const std::function<bool(int64_t base, int64_t& length)>& write,
                    const std::vector<int64_t>& starts, const std::vector<uint32_t>& flags,
                    bool writeEntries);
    bool Fail(StoreError why);
    // Tells the repair listener what repair_ holds (changes on disk only).
    void AnnounceRepair() const;
    // Writes the folder anew without the messages of `drop` (sorted, unique,
    // not all of them the last one alone) and switches to the new files.
    bool ReplaceFiles(const std::vector<int32_t>& drop);
    bool StoredText(int32_t i, std::string& text);
    // Search over the stored bytes, and with `mime` in the same pass over
    // the text of the messages that need the MIME reading.
    int32_t SearchStored(int32_t first, std::string_view text, bool matchCase,
                         MimeTextSearch* mime);

    HomeLayout layout_;
    std::string folder_;
    Access access_ = Access::ReadWrite;
    std::string mailboxPath_;
    std::string indexPath_;
    UniqueFd mailbox_;
    UniqueFd index_;  // not open for a read-only folder or one without index
    bool hasIndexFile_ = false;
    std::vector<IndexEntry> entries_;
    int64_t mailboxSize_ = 0;
    MailboxReader reader_;
    std::unique_ptr<ListKeyTable> listKeys_;
    uint64_t changes_ = 0;
    StoreError error_;
    FolderLock lock_;
    Repair repair_;
    StoreError readOnlyWhy_;
};

}  // namespace mavo::store
