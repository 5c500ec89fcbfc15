/*
 * Walks the attachment tags and content types of the shown message in parallel, finds the MIME
 * part of each tag by its offsets, and decodes those that are images. Skipped attachments leave no
 * gap in the result, so each image carries the index of its tag.
 */
#include "mavo3/reader/body_images.h"

#include "jcodec/mailtext/part_text.h"
#include "mavo3/reader/attachments.h"
#include "mavo3/reader/shown_message.h"
#include "mavo3/store/message_text.h"

namespace mavo {

std::vector<BodyImage> ShownImages(const store::StoredMessage& message,
                                   const store::MailStore& store, const ShownMessage& shown) {
    std::vector<BodyImage> images;
    const std::vector<AttachmentTagFields> tags = ParseAttachmentTags(shown.AttachmentTags(store));
    const std::vector<std::string>& types = shown.AttachmentTypes(store);
    for (size_t k = 0; k < tags.size() && k < types.size() && images.size() < kMaxBodyImages; ++k) {
        if (!types[k].starts_with("image/") || tags[k].type == kEncodingUu)
            continue;
        const int at = TaggedPartIndex(message, tags[k]);
        if (at < 0)
            continue;
        const mailtext::MimePart& p = message.layout.parts[size_t(at)];
        // Measured on the encoded bytes before PartBytes runs, so an oversized part is never
        // decoded.
        if (p.bodyEnd - p.bodyBegin > kMaxBodyImageBytes)
            continue;
        BodyImage image;
        image.name = tags[k].name;
        image.contentType = types[k];
        image.tag = static_cast<int>(k);
        image.data = mailtext::PartBytes(message.text, p, true);
        if (tags[k].type == kEncodingAsStored) {
            // The mailbox ends its lines with CR LF; the file had LF.
            std::string lf;
            lf.reserve(image.data.size());
            for (size_t i = 0; i < image.data.size(); ++i) {
                // Only a CR directly before an LF is dropped: "a\r\nb\rc" becomes "a\nb\rc", and a
                // CR as the last byte stays.
                if (image.data[i] == '\r' && i + 1 < image.data.size() && image.data[i + 1] == '\n')
                    continue;
                lf += image.data[i];
            }
            image.data = std::move(lf);
        }
        images.push_back(std::move(image));
    }
    return images;
}

}  // namespace mavo
