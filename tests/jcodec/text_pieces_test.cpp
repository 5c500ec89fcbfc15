// The mapped reader gives the pieces the platform's text-mode file gives.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "jcodec/text_pieces.h"
#include "platform/file.h"
#include "platform/testing/server_fixture.h"

namespace {

// Reads each random file with both readers side by side and compares them piece by piece,
// including the call at which they end.
TEST(TextPieces, SameAsTextModeReadPiece) {
    mavo::testing::TempDir dir;
    std::mt19937 rng(17);
    // The length is given because the text contains a NUL, which would otherwise end it. CR LF
    // stands in it twice, so line ends come often.
    const std::string alphabet("ab\r\n\r\n\0~", 8);
    for (int t = 0; t < 300; ++t) {
        std::string text;
        for (size_t n = rng() % 400; n > 0; --n)
            text += alphabet[rng() % alphabet.size()];
        if (t % 3 == 0)
            text += std::string(rng() % 200, 'x');  // a long line
        std::string path = dir.Write("f", text);
        for (size_t max : {1, 2, 3, 79, 80, 126}) {
            mavo::File a, b;
            ASSERT_TRUE(a.Open(path, mavo::File::kReadText));
            // Opened as binary, so TextPieces itself has to arrive at the line ends of text mode.
            ASSERT_TRUE(b.Open(path, mavo::File::kReadBinary));
            jcodec::internal::TextPieces pieces;
            ASSERT_TRUE(pieces.Load(b));
            for (int k = 0;; ++k) {
                std::string want;
                bool more = a.ReadPiece(want, max);
                jcodec::internal::TextPieces::Piece piece{};
                // Compared before the loop is left, so a reader that stops early or late fails
                // here.
                ASSERT_EQ(pieces.Next(max, piece), more) << t << " " << max << " " << k;
                if (!more)
                    break;
                std::string got(piece.data, piece.length);
                // The line feed is reported beside the data, not in it, and is put back for the
                // comparison.
                if (piece.lineFeed)
                    got += '\n';
                ASSERT_EQ(got, want) << t << " " << max << " " << k;
            }
        }
    }
}

}  // namespace
