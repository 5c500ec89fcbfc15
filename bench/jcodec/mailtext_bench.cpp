// Speed of the mail text decoders: encoded words of 10,000 subject lines,
// and the body text of large UTF-8 messages. compare_mailtext.py runs the
// subject case against Python's email.header on the same lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "jcodec/mailtext/encoded_words.h"
#include "jcodec/mailtext/html_text.h"
#include "jcodec/mailtext/mime_walk.h"
#include "jcodec/mailtext/part_text.h"

namespace {

std::string Base64(std::string_view bytes) {
    static const char kA[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Up to three bytes are packed into 24 bits, the first one highest, and missing bytes stay
        // zero. The top six bits need no mask because nothing lies above them.
        uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kA[v >> 18];
        out += kA[(v >> 12) & 63];
        // A '=' stands for each missing byte. The single byte 0x41 gives v = 0x410000, so both
        // digits are index 16 and the result is "QQ==".
        out += i + 1 < bytes.size() ? kA[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kA[v & 63] : '=';
    }
    return out;
}

// The number of entries must match the rng() % 8 in MadeSubjects. The emoji takes four UTF-8
// bytes, while the characters of the other words take three.
const char* const kWords[] = {"日本語", "会議", "資料", "送信", "確認", "お知らせ", "件名", "😀"};

// Subject lines of the usual forms: UTF-8 B words folded in two, Q words,
// ISO-2022-JP words (written as UTF-8 B here, to stay free of tables), plain.
std::vector<std::string> MadeSubjects(size_t n) {
    std::mt19937 rng(2047);
    std::vector<std::string> lines;
    for (size_t i = 0; i < n; ++i) {
        std::string text;
        for (int k = 0; k < 6; ++k)
            text += kWords[rng() % 8];
        std::string line = "Re: ";
        switch (rng() % 3) {
            case 0:
                // The cut is by bytes. Six words make at least 24 bytes, so substr(12) is always
                // in range. An emoji before the cut shifts the three-byte grid: after "😀日本語", 13
                // bytes long, byte 12 falls inside the last character. The decoder must then join
                // the bytes of both words before it reads them as UTF-8.
                line += "=?UTF-8?B?" + Base64(text.substr(0, 12)) + "?=\r\n =?UTF-8?B?" +
                        Base64(text.substr(12)) + "?=";
                break;
            case 1: {
                line += "=?utf-8?q?";
                // Room for "=", two hex digits and the NUL. The loop variable is unsigned, since a
                // negative char would print as more than two digits.
                char hex[4];
                for (unsigned char c : text) {
                    std::snprintf(hex, sizeof hex, "=%02X", c);
                    line += hex;
                }
                line += "?=";
                break;
            }
            default:
                line += "[list 123] =?UTF-8?B?" + Base64(text) + "?= (" + std::to_string(i) + ")";
        }
        lines.push_back(line);
    }
    return lines;
}

// The lines of the file MAILTEXT_SUBJECTS names (one value a line, folds
// written as "\r\n " inside), else made ones.
std::vector<std::string> Subjects() {
    std::vector<std::string> lines;
    if (const char* path = std::getenv("MAILTEXT_SUBJECTS")) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            std::string value;
            for (size_t i = 0; i < line.size(); ++i) {
                // The file holds the four characters backslash, r, backslash, n for a fold.
                // Skipping 3 here and 1 in the loop header passes all four. Near the end of the
                // line compare sees a shorter piece, which does not match.
                if (line.compare(i, 4, "\\r\\n") == 0) {
                    value += "\r\n";
                    i += 3;
                } else {
                    value += line[i];
                }
            }
            lines.push_back(value);
        }
    }
    // Made lines are used when the variable is unset, and also when the file cannot be read or is
    // empty.
    if (lines.empty())
        lines = MadeSubjects(10000);
    return lines;
}

void BM_DecodeSubjects(benchmark::State& state) {
    std::vector<std::string> lines = Subjects();
    // The sizes are summed ahead of the timed loop, so only the decoding is measured.
    size_t bytes = 0;
    for (const auto& l : lines)
        bytes += l.size();
    for (auto _ : state) {
        for (const auto& l : lines)
            benchmark::DoNotOptimize(mailtext::DecodeEncodedWords(l));
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_DecodeSubjects)->Unit(benchmark::kMillisecond);

// A 100 KB UTF-8 quoted-printable message.
std::string QpMessage() {
    std::string body;
    std::string line;
    char hex[4];
    while (body.size() < 100 * 1024) {
        for (unsigned char c : std::string("今日の会議の資料をお送りします。ご確認ください。 ok")) {
            // ASCII other than '=' stands for itself. An '=' has to be encoded because it starts
            // an escape.
            if (c < 0x80 && c != '=') {
                line += static_cast<char>(c);
            } else {
                std::snprintf(hex, sizeof hex, "=%02X", c);
                line += hex;
            }
            // The test comes after each byte, so a line has at most 71 + 3 = 74 characters, 75
            // with the soft break, inside the quoted-printable limit of 76. A break can fall
            // between the bytes of one character, so the decoder must join lines before it
            // converts the charset.
            if (line.size() >= 72) {
                body += line + "=\n";
                line.clear();
            }
        }
        body += line + "\n";
        line.clear();
    }
    return "Subject: qp\nContent-Type: text/plain; charset=utf-8\n"
           "Content-Transfer-Encoding: quoted-printable\n\n" +
           body;
}

// Rows are added whole, so the result passes the size by up to one row and the closing tags. They
// carry a style block, entities and a link, so the text maker has more to do than strip simple
// tags.
std::string Html(size_t size) {
    std::string html = "<html><head><style>p{margin:0}</style></head><body>";
    while (html.size() < size)
        html +=
            "<div class=\"row\"><p>今日の<b>会議</b>の資料&amp;議事録です。&nbsp;"
            "<a href=\"https://example.jp/x?a=1&amp;b=2\">リンク</a></p></div>\n";
    return html + "</body></html>\n";
}

std::string AlternativeMessage() {
    // Html() ends with a newline, which puts the closing "--b--" at the start of a line, where a
    // boundary must stand.
    return "Subject: alt\nContent-Type: multipart/alternative; boundary=\"b\"\n\n"
           "--b\nContent-Type: text/plain; charset=utf-8\n\nplain text\n"
           "--b\nContent-Type: text/html; charset=utf-8\n\n" +
           Html(200 * 1024) + "--b--\n";
}

void Render(benchmark::State& state, const std::string& m, bool htmlToo) {
    for (auto _ : state) {
        // The layout is built anew in every iteration, so the figure covers finding the parts as
        // well as making their text.
        mailtext::MimeLayout l = mailtext::WalkMime(m);
        benchmark::DoNotOptimize(mailtext::BodyText(m, l, mailtext::TextOrigin::kStored));
        if (htmlToo) {
            for (const auto& p : l.parts) {
                if (p.role == mailtext::PartRole::kAlternative)
                    benchmark::DoNotOptimize(
                        mailtext::PartText(m, p, mailtext::TextOrigin::kStored));
            }
        }
    }
    // The whole message counts as processed even when htmlToo is false and the HTML part is not
    // turned into text here. Compare the two alternative cases by time, not by rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * m.size()));
}

void BM_RenderQp100K(benchmark::State& state) {
    Render(state, QpMessage(), false);
}
BENCHMARK(BM_RenderQp100K)->Unit(benchmark::kMicrosecond);

// The alternative as shown (its plain text), and with its HTML made text too.
void BM_RenderAlternative200KHtml(benchmark::State& state) {
    Render(state, AlternativeMessage(), state.range(0) != 0);
}
BENCHMARK(BM_RenderAlternative200KHtml)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
