// The message on show in the body pane and the attachment tags its
// rendering recorded (where each encoded attachment lies in the mailbox).
//
// What is on show belongs to one state of one store: once the store has
// changed (another folder, an append, a delete, ...), nothing is on show and
// the next rendering draws again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mavo {

namespace store {
class MailStore;
}

class ShownMessage {
  public:
    // Nothing on show.
    static constexpr int32_t kNone = -2;

    // The message on show from `store` (-1 for the empty pane), or kNone.
    int32_t Message(const store::MailStore& store) const;
    // The attachments of the message on show (none when nothing is).
    int AttachmentCount(const store::MailStore& store) const;
    const std::string& AttachmentTags(const store::MailStore& store) const;
    // The content type of each attachment, in tag order ("" when unknown).
    const std::vector<std::string>& AttachmentTypes(const store::MailStore& store) const;
    // The message on show has an HTML form (see store::HtmlFormUtf8).
    bool HasHtml(const store::MailStore& store) const;
    // The first charset of the shown text that could not be converted, as
    // declared; "" when there is none.
    const std::string& UnknownCharset(const store::MailStore& store) const;

    // Message m of `store` is now on show, with no attachment tags yet.
    void Show(const store::MailStore& store, int32_t m);
    // Nothing is on show: the next rendering draws even the same message.
    void Forget();
    // One more attachment: its tag and its content type (lower case).
    void AddAttachmentTag(std::string_view tag, std::string_view contentType = {});
    void ClearAttachments();
    void MarkHtml() { html_ = true; }
    void NoteUnknownCharset(std::string_view name) {
        if (unknownCharset_.empty())
            unknownCharset_ = name;
    }

  private:
    bool Current(const store::MailStore& store) const;

    const store::MailStore* store_ = nullptr;
    uint64_t changes_ = 0;  // the store's change count when shown
    int32_t message_ = kNone;
    int attachmentCount_ = 0;
    std::string attachmentTags_;
    std::vector<std::string> attachmentTypes_;
    bool html_ = false;
    std::string unknownCharset_;
};

}  // namespace mavo
