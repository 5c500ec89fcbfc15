/*
 * Makes a file name for a part from its content type when the part has none of its own.
 * PartFileName prefers the given name and otherwise asks NameFromType, which searches a constant
 * table by binary search and puts a general word before the extension found. A type not in the
 * table gives an empty name, so callers have to be ready for one.
 */
#include "jcodec/mailtext/type_names.h"

#include <algorithm>
#include <array>
#include <utility>

namespace mailtext {
namespace {

using TypeExtension = std::pair<std::string_view, std::string_view>;

// Sorted by type.
constexpr std::array<TypeExtension, 70> kExtensions = {{
    {"application/gzip", "gz"},
    {"application/ics", "ics"},
    {"application/json", "json"},
    {"application/msword", "doc"},
    {"application/pdf", "pdf"},
    {"application/pgp-keys", "asc"},
    {"application/pgp-signature", "asc"},
    {"application/pkcs7-signature", "p7s"},
    {"application/postscript", "ps"},
    {"application/rtf", "rtf"},
    {"application/vnd.ms-excel", "xls"},
    {"application/vnd.ms-powerpoint", "ppt"},
    {"application/vnd.oasis.opendocument.presentation", "odp"},
    {"application/vnd.oasis.opendocument.spreadsheet", "ods"},
    {"application/vnd.oasis.opendocument.text", "odt"},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
    {"application/vnd.rar", "rar"},
    {"application/x-7z-compressed", "7z"},
    {"application/x-gzip", "gz"},
    {"application/x-lha", "lzh"},
    {"application/x-lzh", "lzh"},
    {"application/x-lzh-compressed", "lzh"},
    {"application/x-pkcs7-signature", "p7s"},
    {"application/x-rar-compressed", "rar"},
    {"application/x-tar", "tar"},
    {"application/x-zip-compressed", "zip"},
    {"application/xml", "xml"},
    {"application/zip", "zip"},
    {"audio/amr", "amr"},
    {"audio/mp4", "m4a"},
    {"audio/mpeg", "mp3"},
    {"audio/ogg", "ogg"},
    {"audio/wav", "wav"},
    {"audio/x-wav", "wav"},
    {"image/bmp", "bmp"},
    {"image/gif", "gif"},
    {"image/heic", "heic"},
    {"image/heif", "heif"},
    {"image/jpeg", "jpg"},
    {"image/jpg", "jpg"},
    {"image/pjpeg", "jpg"},
    {"image/png", "png"},
    {"image/svg+xml", "svg"},
    {"image/tiff", "tif"},
    {"image/vnd.microsoft.icon", "ico"},
    {"image/webp", "webp"},
    {"image/x-bmp", "bmp"},
    {"image/x-icon", "ico"},
    {"image/x-ms-bmp", "bmp"},
    {"image/x-png", "png"},
    {"message/delivery-status", "txt"},
    {"message/rfc822", "eml"},
    {"text/calendar", "ics"},
    {"text/css", "css"},
    {"text/csv", "csv"},
    {"text/enriched", "txt"},
    {"text/html", "html"},
    {"text/plain", "txt"},
    {"text/rfc822-headers", "txt"},
    {"text/richtext", "rtx"},
    {"text/tab-separated-values", "tsv"},
    {"text/vcard", "vcf"},
    {"text/x-vcard", "vcf"},
    {"text/xml", "xml"},
    {"video/3gpp", "3gp"},
    {"video/mp4", "mp4"},
    {"video/mpeg", "mpg"},
    {"video/quicktime", "mov"},
}};

// The binary search below relies on this order, so an entry added in the wrong place stops the
// build instead of making types unfindable. An array size larger than the number of entries fails
// here too, because the empty pairs left at the end sort before everything else.
static_assert(std::is_sorted(kExtensions.begin(), kExtensions.end()));

}  // namespace

std::string NameFromType(std::string_view contentType) {
    // Finds the first entry not less than contentType. The comparison is by bytes, so "image/PNG"
    // would not match the lower-case entry.
    auto it =
        std::lower_bound(kExtensions.begin(), kExtensions.end(), contentType,
                         [](const TypeExtension& e, std::string_view t) { return e.first < t; });
    // The search may stop at a mere neighbour: "image/jpe" lands on "image/jpeg". Only an exact
    // match counts, and the end has to be tested before the entry is read.
    if (it == kExtensions.end() || it->first != contentType)
        return {};
    // A matched type has a "/", as every table entry does, so the part before it is the major
    // type.
    std::string_view major = contentType.substr(0, contentType.find('/'));
    // "application" would say little as a file name, so "file" stands in for it; other major types
    // are used as they are, and text/plain gives "text.txt".
    std::string name(major == "application" ? std::string_view("file") : major);
    name += '.';
    name += it->second;
    return name;
}

std::string PartFileName(const MimePart& part) {
    // A name the part has is returned unchanged, even when its extension does not fit the type.
    return part.fileName.empty() ? NameFromType(part.contentType) : part.fileName;
}

}  // namespace mailtext
