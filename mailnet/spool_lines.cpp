#include "mailnet/spool_lines.h"

namespace mailnet {
namespace {

// Messages are copied to the spool in pieces of at most this many bytes.
constexpr size_t kPiece = 4991;

}  // namespace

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

bool AppendSpoolForm(mavo::File& spool, const std::string& wirePath, mailtext::ArrivalPlan& plan) {
    mavo::File in;
    if (!in.OpenFs(wirePath, mavo::File::kReadText))
        return false;
    int64_t start = spool.Tell();
    SpoolLines lines(plan);
    std::string piece;
    bool ok = true;
    while (ok && !lines.Ended()) {
        piece.clear();
        if (!in.ReadPiece(piece, kPiece))
            break;
        ok = spool.Write(lines.Piece(piece));
    }
    if (in.HasError() || !lines.Ended())
        ok = false;
    // A spool that cannot take the message fails here, before anything
    // that depends on it.
    if (ok && !spool.Flush())
        ok = false;
    if (!ok)
        spool.Truncate(start);
    return ok;
}

}  // namespace mailnet
