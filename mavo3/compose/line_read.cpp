/*
 * Appends pieces to the line until it ends in a line feed or nothing more comes.
 */
#include "mavo3/compose/line_read.h"

#include "platform/file.h"

namespace mavo::compose {

bool ReadLineWithEnd(File& file, std::string& line) {
    line.clear();
    while (file.ReadPiece(line, 1 << 16)) {
        if (line.back() == '\n')
            return true;
    }
    return !line.empty();
}

}  // namespace mavo::compose
