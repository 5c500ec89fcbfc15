// File names for parts that name none, made from their content type.
#pragma once

#include <string>
#include <string_view>

#include "jcodec/mailtext/mime_walk.h"

namespace mailtext {

// "image.jpg" for image/jpeg, "file.pdf" for application/pdf: the major
// type ("file" for application/...) and the usual extension. Empty for a
// type that says nothing of the file (application/octet-stream) or that is
// not known. `contentType` is lower case, without parameters.
std::string NameFromType(std::string_view contentType);

// The part's own file name, else the one its type gives (UTF-8).
std::string PartFileName(const MimePart& part);

}  // namespace mailtext
