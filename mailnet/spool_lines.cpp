#include "mailnet/spool_lines.h"

namespace mailnet {

std::string SpoolLines::Piece(std::string_view piece) {
    if (piece.empty() || ended_)
        return {};
    std::string_view text = piece;
    if (atLineStart_) {
        if (text == ".\n") {
            ended_ = true;
            return std::string(text);
        }
        if (text.starts_with("."))
            text.remove_prefix(1);
    }
    std::string converted = plan_.Convert(text);
    std::string out;
    if (lineEmpty_ && converted.starts_with("."))
        out.push_back('.');
    out += converted;
    atLineStart_ = piece.back() == '\n';
    lineEmpty_ = atLineStart_ || (lineEmpty_ && converted.empty());
    return out;
}

}  // namespace mailnet
