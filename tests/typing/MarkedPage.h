// SPDX-License-Identifier: GPL-3.0-or-later
// A page written with "|" where the caret is, and the text around the caret as the editor would give it.
#pragma once

#include <string>
#include <string_view>

#include "editor/HtmlStyler.h"
#include "typing/TypingAids.h"

namespace typing::typingtest {

// How much of the colouring's styles a caller passes: all the bytes before
// the caret, only the last few, or none (the rules then work the states out).
enum class Styles { All, LastFew, None };
inline constexpr Styles everyStyles[] = {Styles::All, Styles::LastFew, Styles::None};
inline const char* nameOf(Styles s) {
    return s == Styles::All ? "all styles" : s == Styles::LastFew ? "last few" : "no styles";
}

class MarkedPage {
public:
    // `marked` holds one "|": the caret. `base` is the document position of
    // the page's first byte, as if it were a window cut out of a larger page.
    explicit MarkedPage(std::string marked, typing::Position base = 0) : text_(std::move(marked)), base_(base) {
        caret_ = text_.find('|');
        if (caret_ != std::string::npos) text_.erase(caret_, 1);
        styles_.resize(text_.size());
        editor::htmlstyle::styleRange(text_.data(), text_.size(), editor::htmlstyle::Plain,
                                      reinterpret_cast<unsigned char*>(styles_.data()));
    }

    bool valid() const { return caret_ != std::string::npos; }
    const std::string& text() const { return text_; }
    std::size_t caret() const { return caret_; }
    typing::Position base() const { return base_; }

    typing::CaretText at(Styles styles = Styles::All) const {
        const std::string_view t = text_;
        typing::CaretText c;
        c.caret = base_ + static_cast<typing::Position>(caret_);
        c.before = t.substr(0, caret_);
        c.after = t.substr(caret_);
        const std::string_view s = std::string_view(styles_).substr(0, caret_);
        if (styles == Styles::All) c.styles = s;
        if (styles == Styles::LastFew) c.styles = s.substr(s.size() > 3 ? s.size() - 3 : 0);
        return c;
    }

    // Styles as the colouring wrote them, to be changed by a test.
    std::string& styles() { return styles_; }

private:
    std::string text_;
    typing::Position base_;
    std::size_t caret_ = 0;
    std::string styles_;
};

}  // namespace typing::typingtest
