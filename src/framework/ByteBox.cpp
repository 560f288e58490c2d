// SPDX-License-Identifier: GPL-3.0-or-later
// The kept bytes of a text box, held beside it on the widget itself.
#include "framework/ByteBox.h"

#include <QByteArray>
#include <QLineEdit>
#include <QVariant>

namespace framework::bytebox {

namespace {

constexpr const char* keptBytesProperty = "keptBytes";
constexpr const char* keptTextProperty = "keptText";

}  // namespace

void show(QLineEdit& box, std::string_view bytes, const common::qttext::TextCharset& charset) {
    box.setText(charset.toText(bytes));
    box.setProperty(keptBytesProperty, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // What the box holds now, which may be less than it was given.
    box.setProperty(keptTextProperty, box.text());
}

std::string bytesOf(const QLineEdit& box, const common::qttext::TextCharset& charset) {
    const QVariant kept = box.property(keptBytesProperty);
    const QString text = box.text();
    if (kept.isValid() && text == box.property(keptTextProperty).toString()) {
        const QByteArray bytes = kept.toByteArray();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return charset.toBytes(text);
}

}  // namespace framework::bytebox
