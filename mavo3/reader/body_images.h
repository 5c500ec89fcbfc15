// The images among the files of the shown message, decoded for the body
// pane, which shows them under the text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mavo {

class ShownMessage;
namespace store {
class MailStore;
struct StoredMessage;
}  // namespace store

struct BodyImage {
    std::string name;  // Shift_JIS, as its tag names it
    std::string contentType;
    std::string data;  // the image file's bytes
    int tag = 0;       // its attachment, counted from 0
};

// At most this many images are shown, each of at most this many bytes as
// stored; larger ones stay files.
inline constexpr size_t kMaxBodyImages = 16;
inline constexpr size_t kMaxBodyImageBytes = size_t(24) << 20;

// The image files (image/...) among the attachments `shown` recorded for
// `message`, in order: base64, quoted-printable or stored as they are
// (uuencoded images are not decoded here).
std::vector<BodyImage> ShownImages(const store::StoredMessage& message,
                                   const store::MailStore& store, const ShownMessage& shown);

}  // namespace mavo
