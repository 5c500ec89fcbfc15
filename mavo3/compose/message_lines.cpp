/*
 * Builds the parts of a stored message and files the result into a mail folder.
 * WriteMessageToFolder drives the path: it opens a temporary file, lets the caller's function
 * write the message into it, closes it and hands its name to AppendToFolder, which opens the store
 * for that one append. The writing functions return false on a failed write, so callers can chain
 * them with &&.
 */
#include "mavo3/compose/message_lines.h"

#include <cstdio>
#include <cstdlib>

#include "mavo3/compose/line_read.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/stored_line.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/tempfile.h"
#include "platform/text_form.h"
#include "platform/ui.h"

namespace mavo::compose {

std::string DateLine(std::time_t when) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&when, &tm);
    // Minutes east of UTC. The sign is taken off before the split because / and % on a negative
    // value give negative parts: -12600 seconds become -210, sign '-', and 210 prints as 0330.
    long offset = tm.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    offset = std::labs(offset);
    char buf[64];
    std::snprintf(buf, sizeof buf, "Date: %s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[tm.tm_wday % 7], tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, sign, offset / 60, offset % 60);
    return buf;
}

std::string OneLine(std::string_view value) {
    std::string out(value);
    for (char& c : out) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}

bool CopyStuffed(File& source, File& out, bool* endedWithLineFeed) {
    bool ended = true;
    if (!source.Seek(0))
        return false;
    // Forgets an error left by earlier use of the source, so that HasError at the end speaks for
    // this copy.
    source.ClearError();
    std::string line;
    while (ReadLineWithEnd(source, line)) {
        if (store::NeedsStuffing(line) && !out.Write("."))
            return false;
        if (!out.Write(line))
            return false;
        ended = line.back() == '\n';
    }
    if (endedWithLineFeed)
        *endedWithLineFeed = ended;
    return !source.HasError();
}

bool WriteSignatureBlock(std::string_view signaturePath, File& out) {
    if (signaturePath.empty())
        return true;
    File sig;
    if (!sig.Open(signaturePath, File::kReadText))
        return true;  // an unreadable signature is left out
    return out.Write("\n---\n") && CopyStuffed(sig, out);
}

bool WriteSignatureBlock(std::string_view signaturePath, File& out, bool utf8) {
    if (signaturePath.empty())
        return true;
    std::string text;
    if (!ReadFile(signaturePath, text))
        return true;  // an unreadable signature is left out
    if (IsUtf8Text(text) == utf8)
        return WriteSignatureBlock(signaturePath, out);
    // The file in the other form: its lines converted.
    text = utf8 ? SjisToUtf8(text) : TextToSjis(text);
    // The converted text is written as bytes and closed before the other overload opens it by
    // name, so that one reads the whole text.
    TempFile temp("mavo");
    File copy;
    return !temp.Valid() || (copy.OpenFs(temp.Path(), File::kWriteBinary) && copy.Write(text) &&
                             copy.Close() && WriteSignatureBlock(FromFsName(temp.Path()), out));
}

bool WriteTerminator(File& out) {
    return out.Write("\n.\n");
}

bool AppendToFolder(std::string_view home, std::string_view folder, std::string_view spoolPath) {
    store::MailStore box(home);
    if (!box.Open(folder))
        return false;
    bool ok = box.AppendSpool(spoolPath);
    // Close stands first in the expression so that the store is closed after a failed append too.
    return box.Close() && ok;
}

bool WriteMessageToFolder(std::string_view home, std::string_view folder,
                          const std::function<bool(File& out)>& write) {
    TempFile temp("mavo");
    File out;
    if (!temp.Valid() || !out.OpenFs(temp.Path(), File::kWriteText))
        return false;
    WaitCursorScope wait;
    // A message that fails halfway never reaches the folder. The close comes before the append so
    // that buffered bytes are in the file when the store reads it.
    if (!write(out) || !out.Close())
        return false;
    return AppendToFolder(home, folder, FromFsName(temp.Path()));
}

}  // namespace mavo::compose
