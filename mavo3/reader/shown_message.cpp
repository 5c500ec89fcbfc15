#include "mavo3/reader/shown_message.h"

#include "mavo3/store/mail_store.h"

namespace mavo {

namespace {
const std::string kNoTags;  // and no charset
const std::vector<std::string> kNoTypes;
}  // namespace

bool ShownMessage::Current(const store::MailStore& store) const {
    return message_ != kNone && store_ == &store && changes_ == store.Changes();
}

int32_t ShownMessage::Message(const store::MailStore& store) const {
    return Current(store) ? message_ : kNone;
}

int ShownMessage::AttachmentCount(const store::MailStore& store) const {
    return Current(store) ? attachmentCount_ : 0;
}

const std::string& ShownMessage::AttachmentTags(const store::MailStore& store) const {
    return Current(store) ? attachmentTags_ : kNoTags;
}

const std::vector<std::string>& ShownMessage::AttachmentTypes(const store::MailStore& store) const {
    return Current(store) ? attachmentTypes_ : kNoTypes;
}

const std::string& ShownMessage::UnknownCharset(const store::MailStore& store) const {
    return Current(store) ? unknownCharset_ : kNoTags;
}

bool ShownMessage::HasHtml(const store::MailStore& store) const {
    return Current(store) && html_;
}

void ShownMessage::Show(const store::MailStore& store, int32_t m) {
    store_ = &store;
    changes_ = store.Changes();
    message_ = m;
    ClearAttachments();
}

void ShownMessage::Forget() {
    message_ = kNone;
    ClearAttachments();
}

void ShownMessage::AddAttachmentTag(std::string_view tag, std::string_view contentType) {
    attachmentTags_.append(tag);
    attachmentTypes_.emplace_back(contentType);
    ++attachmentCount_;
}

void ShownMessage::ClearAttachments() {
    attachmentCount_ = 0;
    attachmentTags_.clear();
    attachmentTypes_.clear();
    html_ = false;
    unknownCharset_.clear();
}

}  // namespace mavo
