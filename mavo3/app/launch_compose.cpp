/*
 * Turns a launch request into a filled compose window. The link is read and the files are checked
 * first; then the body goes to the scratch file, while the address fields, subject and attachment
 * list travel in the preset. Requests that are turned down for their link or files end before the
 * scratch file is touched.
 */
#include "mavo3/app/launch_compose.h"

#include <sys/stat.h>
#include <unistd.h>

#include "jcodec/mailtext/text_convert.h"
#include "mavo3/app/compose_commands.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/message_box.h"
#include "mavo3/compose/compose_fields.h"
#include "mavo3/compose/mailto_link.h"
#include "mavo3/compose/reply_draft.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/line_sink.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/text_form.h"
#include "platform/ui.h"

namespace mavo {
namespace {

using namespace res;

// How much of a refused link the message shows.
constexpr size_t kShownLinkBytes = 200;

// Text of a link as the compose window's fields and body take it: Shift_JIS
// where that holds it exactly, else UTF-8, so every character is kept.
std::string ComposeText(const std::string& utf8) {
    return TextFromUtf8(utf8);
}

// A file-system name as a message shows it.
std::string ShownName(const std::string& fs) {
    return mailtext::Utf8ToSjis(fs);
}

void ShowLinkFault(compose::MailtoFault fault, const std::string& link) {
    if (fault == compose::MailtoFault::TooLong) {
        AppMessageBoxId(res::kMsgLinkTooLong, MB_OK, std::to_string(compose::kMailtoLinkLimit));
        return;
    }
    // A link of 250 bytes shows its first 200 and "...", one of exactly 200 is shown whole.
    std::string shown = ShownName(link.substr(0, kShownLinkBytes));
    if (link.size() > kShownLinkBytes)
        shown += "...";
    AppMessageBoxId(res::kMsgLinkUnreadable, MB_OK, shown);
}

bool Readable(const std::string& fs) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes, while directories, pipes
    // and devices do not.
    return ::stat(fs.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(fs.c_str(), R_OK) == 0;
}

std::string JoinLines(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty())
            out += '\n';
        out += ShownName(n);
    }
    return out;
}

// The body of the new message in the scratch file: the link's text, or the
// template of a new message when the link gives none.
void WriteDraftBody(MavoApp& owner, const std::string& linkBody) {
    WaitCursorScope wait;
    File scratch;
    if (!scratch.Open(owner.ScratchFilePath(), File::kWriteText))
        return;
    if (linkBody.empty()) {
        store::FileLineSink sink(scratch);
        compose::PrepareNewMessage(DraftContextOf(owner), sink);
    } else {
        scratch.Write(ComposeText(linkBody));
    }
}

}  // namespace

std::vector<std::string> AttachableFiles(const std::vector<std::string>& fsNames) {
    std::vector<std::string> paths, unreadable, withComma;
    for (const std::string& fs : fsNames) {
        // The comma is tested first, so a name that has one and also cannot be read is reported
        // only for the comma.
        if (fs.find(',') != std::string::npos) {
            withComma.push_back(fs);
            continue;
        }
        if (!Readable(fs)) {
            unreadable.push_back(fs);
            continue;
        }
        const std::string path = FromFsName(fs);
        // Duplicates are compared as program paths, after the conversion, and dropped without a
        // message.
        if (!compose::AttachmentListed(paths, path))
            paths.push_back(path);
    }
    if (!unreadable.empty())
        AppMessageBoxId(res::kMsgAttachUnreadable, MB_OK, JoinLines(unreadable));
    if (!withComma.empty())
        AppMessageBoxId(res::kMsgAttachComma, MB_OK, JoinLines(withComma));
    return paths;
}

bool OpenLaunchRequest(MainFrame& frame, MavoApp& owner, const LaunchRequest& request) {
    if (request.Empty())
        return false;
    // Asked before the link is read, so a request made while a compose window is open reports no
    // link or file faults and leaves the scratch file alone.
    if (BringComposeForward()) {
        AppMessageBoxId(res::kMsgComposeAlreadyOpen, MB_OK);
        return false;
    }
    compose::MailtoDraft draft;
    if (!request.mailto.empty()) {
        compose::MailtoReading reading = compose::ReadMailtoLink(request.mailto);
        if (!reading.draft) {
            ShowLinkFault(reading.fault, request.mailto);
            return false;
        }
        draft = std::move(*reading.draft);
    }
    const std::vector<std::string> files = AttachableFiles(request.files);
    // With a link the window opens even when none of the files can be attached. Without one there
    // is nothing left to open for, and AttachableFiles has already told the user why.
    if (request.mailto.empty() && files.empty())
        return false;

    // Without a link the draft is still empty here, so the body comes from the new message
    // template and the fields stay blank.
    WriteDraftBody(owner, draft.body);
    ComposeOpen open;
    open.preset.to = ComposeText(draft.to);
    open.preset.cc = ComposeText(draft.cc);
    open.preset.bcc = ComposeText(draft.bcc);
    open.preset.subject = ComposeText(draft.subject);
    open.preset.attachments = compose::JoinAttachments(files);
    if (!ShowComposeWindow(frame, owner, std::move(open)))
        return false;
    // Told only once the window is open, since the rest of the link was used.
    if (draft.filesAsked)
        AppMessageBoxId(res::kMsgLinkFilesIgnored, MB_OK | MB_ICONINFORMATION);
    return true;
}

}  // namespace mavo
