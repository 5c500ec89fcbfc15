// A body control for rendering tests: keeps the text in the form it was
// given (Shift_JIS through SetText, UTF-8 through SetUtf8Text).
#pragma once

#include <string>

#include "mavo3/reader/body_render.h"
#include "platform/encoding.h"

namespace mavo::testing {

class RecordingControl : public BodyControl {
  public:
    void SetRedraw(bool) override {}
    bool SetText(const std::string& t) override {
        sjis = t;
        utf8.clear();
        return true;
    }
    bool SetUtf8Text(const std::string& t) override {
        utf8 = t;
        sjis.clear();
        return true;
    }
    void ScrollToLine(int) override {}

    // The text as UTF-8, whichever form it came in.
    std::string Utf8() const { return utf8.empty() ? SjisToUtf8(sjis) : utf8; }

    std::string sjis, utf8;
};

}  // namespace mavo::testing
