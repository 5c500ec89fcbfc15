// Rendering today's mail into the body pane: a 100 KB UTF-8 quoted-printable
// message, a multipart/alternative with a 200 KB HTML form, and the same
// HTML alone (shown as its text).
#include <benchmark/benchmark.h>

#include <string>

#include "mavo3/reader/body_render.h"
#include "mavo3/reader/header_filter.h"
#include "mavo3/reader/shown_message.h"
#include "mavo3/store/mail_store.h"
#include "platform/testing/server_fixture.h"

namespace {

// Writes one folder of three generated messages on first use and times Render on one of them,
// chosen by its position 0, 1 or 2 in the order they were added. The control accepts text through
// either of its text calls and keeps just the length, so no widget is timed. Building the folder
// and opening the store come before the loop.
class NullControl : public mavo::BodyControl {
  public:
    void SetRedraw(bool) override {}
    bool SetText(const std::string& t) override { return size = t.size(), true; }
    bool SetUtf8Text(const std::string& t) override { return size = t.size(), true; }
    void ScrollToLine(int) override {}
    size_t size = 0;
};

// Encodes each byte as "=XX" and repeats the sentence until at least the given size is reached, so
// the result can run over by part of a sentence.
std::string Qp(size_t bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    const std::string text = "今日のメールは引用符付き印字可能で届きます。";
    std::string out;
    size_t col = 0;
    while (out.size() < bytes) {
        for (unsigned char c : text) {
            out += '=';
            out += kHex[c >> 4];
            out += kHex[c & 15];
            // 24 encoded bytes fill 72 columns, and the "=" of the soft break makes 73, within the
            // 76 that quoted-printable allows. The 66-byte sentence thus takes lines of 24, 24 and
            // 18 bytes.
            if ((col += 3) >= 72) {
                out += "=\r\n";
                col = 0;
            }
        }
        // Without "=" before it, this break is a real one and stays in the decoded text.
        out += "\r\n";
        col = 0;
    }
    return out;
}

std::string Html(size_t bytes) {
    std::string out = "<html><head><style>p{}</style></head><body>";
    // Each paragraph holds an entity, a tag pair, a character reference beyond U+FFFF and a <br>,
    // so the conversion to text meets all four throughout.
    while (out.size() < bytes)
        out += "<p>本日は&amp;晴天なり <b>太字</b> &#x1F600;<br>二行目</p>\r\n";
    return out + "</body></html>\r\n";
}

mavo::testing::TempDir& Home() {
    static mavo::testing::TempDir dir("mavotoday");
    static bool built = false;
    // The flag keeps later calls from generating and writing the folder again.
    if (!built) {
        built = true;
        std::string box =
            "From: a@x.jp\r\nSubject: qp\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
            Qp(100 * 1024) + ".\r\n";
        box +=
            "From: a@x.jp\r\nSubject: alt\r\nContent-Type: multipart/alternative; "
            "boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
            "短い本文\r\n--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" +
            Html(200 * 1024) + "--b--\r\n.\r\n";
        box += "From: a@x.jp\r\nSubject: html\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" +
               Html(200 * 1024) + ".\r\n";
        dir.Write("FORDER/f", box);
        dir.Write("IDX/.keep", "");
    }
    return dir;
}

void Render(benchmark::State& state, int32_t m) {
    mavo::store::MailStore store;
    store.SetHome(Home().File(""));
    if (!store.Open("f"))
        std::abort();
    mavo::ShownMessage shown;
    mavo::HeaderFilter filter;
    NullControl control;
    for (auto _ : state) {
        shown.Forget();
        mavo::Render(control, m, store, shown, filter);
        // Makes the compiler treat the length as used, so it can't drop the store.
        benchmark::DoNotOptimize(control.size);
    }
}

void BM_RenderQp100K(benchmark::State& s) {
    Render(s, 0);
}
void BM_RenderAlternativeHtml200K(benchmark::State& s) {
    Render(s, 1);
}
void BM_RenderHtmlOnly200K(benchmark::State& s) {
    Render(s, 2);
}
BENCHMARK(BM_RenderQp100K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderAlternativeHtml200K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderHtmlOnly200K)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
