// SPDX-License-Identifier: GPL-3.0-or-later
// Text boxes that show a document's bytes and give back the same bytes until the user edits them.
#pragma once

#include <string>
#include <string_view>

#include "common/QtText.h"

class QLineEdit;

namespace framework::bytebox {

// Shows `bytes` in the box through `charset` and keeps them. A box holds at
// most 32,767 characters and may draw control characters as blanks; what it
// cannot show is still kept.
void show(QLineEdit& box, std::string_view bytes, const common::qttext::TextCharset& charset);

// The box's value: the kept bytes, whole and unchanged, while the box still
// holds the text show() left in it; once that text was changed (typed, pasted,
// stepped), the box's text through `charset`.
std::string bytesOf(const QLineEdit& box, const common::qttext::TextCharset& charset);

}  // namespace framework::bytebox
