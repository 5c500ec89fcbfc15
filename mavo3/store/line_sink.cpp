/*
 * Writes message lines to an open file and flushes it at the end.
 */
#include "mavo3/store/line_sink.h"

#include "platform/file.h"

namespace mavo::store {

bool FileLineSink::Append(std::string_view line) {
    return file_.Write(line);
}

bool FileLineSink::Finish() {
    return file_.Flush();
}

}  // namespace mavo::store
