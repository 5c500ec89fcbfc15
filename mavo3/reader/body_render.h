// Turns one stored message into the text of the body pane: header lines
// chosen by the header filter (folded lines joined, encoded-words decoded),
// the body, and a marker in place of each encoded attachment, whose place in
// the mailbox is recorded as an attachment tag of the shown message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mavo3/reader/body_images.h"

namespace mailtext {
struct MimePart;
}

namespace mavo {

class HeaderFilter;
class ShownMessage;
namespace store {
class MailStore;
struct StoredMessage;
}  // namespace store

// The body pane as rendering sees it.
class BodyControl {
  public:
    virtual ~BodyControl() = default;
    // Redrawing off while the text is replaced; on again repaints.
    virtual void SetRedraw(bool on) = 0;
    // Replaces the whole text (Shift_JIS, CR LF lines). False when the
    // control cannot take it.
    virtual bool SetText(const std::string& text) = 0;
    // Replaces the whole text with UTF-8 text (CR LF lines), the form mail
    // read by its MIME structure takes. A control that shows only Shift_JIS
    // gets the text through SetText, a character Shift_JIS lacks as "〓".
    virtual bool SetUtf8Text(const std::string& utf8);
    // Scrolls so that text line `line` (counting CR LF lines from 0) is the
    // top line.
    virtual void ScrollToLine(int line) = 0;
    // Whether the control shows the message's images under its text, and
    // the images to show (none for a message without any).
    virtual bool ShowsImages() const { return false; }
    virtual void SetImages(std::vector<BodyImage> images) { (void)images; }
};

// First working block, and what each retry takes off it; the text may grow
// to the capacity less kCapacityReserve bytes.
inline constexpr int kBodyCapacity = 30512;
inline constexpr int kCapacityStep = 5120;
inline constexpr int kCapacityReserve = 512;

// "[Start=%08lx, Pos=%08lx, Name=\"%s\", Type=%d]"
std::string AttachmentTag(int64_t start, int64_t pos, std::string_view name, int type);

// The name of an attachment from a part header line: the text in double
// quotes after "name=" (found without regard to case), decoded; "" when
// missing.
std::string PartAttachmentName(std::string_view line);

// The Name of a part's tag: the quoted name of its Content-Type line read as
// the program always read it, or else the name its disposition, type or
// content type gives (Shift_JIS).
std::string TagName(std::string_view message, const mailtext::MimePart& p);
// The Type of a part's tag (AttachmentEncoding) from its transfer encoding.
int TagType(const mailtext::MimePart& p);

// Builds the text of message m into `text` with the given capacity, adding
// its attachment tags to `shown`. The caller works out m's kind and
// delimiter ("" unless kind is multipart). The lines are shown as stored,
// except that the data of each file the MIME structure finds below the top
// (`message`, read again when not given) is left out, its tag recorded and
// the marker put in its place.
void BuildBodyText(store::MailStore& store, int32_t m, int kind, std::string_view delimiter,
                   const HeaderFilter& filter, int capacity, std::string& text, ShownMessage& shown,
                   const store::StoredMessage* message = nullptr);

// The same for a message read by its MIME structure (message_text.h): the
// header lines the filter shows, decoded, the empty line, then each part the
// reader sees as its text, the other forms of an alternative left out, in
// place of each file its header lines and the marker, recorded as a tag, and
// each attached message as a quoted block (its From, To, Date and Subject,
// then its own text and files read by the same rules). `utf8` is UTF-8 with
// CR LF lines.
void BuildMimeBodyText(store::MailStore& store, int32_t m, const store::StoredMessage& message,
                       const HeaderFilter& filter, int capacity, std::string& utf8,
                       ShownMessage& shown);

// The text line that scrolling brings to the top: the first line whose
// first five characters are "From:", searched up to the first empty line;
// -1 when there is none.
int FromLineOf(std::string_view text);

// Shows message m (-1 or -2: none) of the store in the control, with its
// images when the control shows them, and records it in `shown`. Does
// nothing when m is on show already. `minimised`: the
// window is minimised (no scrolling).
void Render(BodyControl& control, int32_t m, store::MailStore& store, ShownMessage& shown,
            const HeaderFilter& filter, bool minimised = false);

}  // namespace mavo
