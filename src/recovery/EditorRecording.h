// SPDX-License-Identifier: GPL-3.0-or-later
// Follows one editing control's changes and keeps its document's recovery record up to date.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include "recovery/DocumentJournal.h"

class EditorControl;

namespace recovery {

// The control's text, read in place: ranges come through the control's range
// pointer, and its gap position keeps a copy from moving text in the control.
class ControlText final : public TextSource {
public:
    explicit ControlText(EditorControl& control) : control_(control) {}
    std::uint64_t length() const override;
    std::string_view range(std::uint64_t position, std::uint64_t length) const override;
    std::uint64_t gap() const override;

private:
    EditorControl& control_;
};

// Learns of every change through the control's "before insert" and "before
// delete" notifications. They are the only modification events it asks for:
// the control's accessibility support reacts to the "inserted" and "deleted"
// kinds only, by counting every character before the change, which at the end
// of a large page costs far more than the key press itself. The journal's
// steps run from a zero-time timer after the notifications, never inside them.
class EditorRecording : public QObject {
    Q_OBJECT
public:
    // currentInfo gives the document's name and kind as they are now.
    EditorRecording(RecoveryWriter& writer, EditorControl& control, std::function<RecordInfo()> currentInfo);
    ~EditorRecording() override;

    DocumentJournal& journal() { return journal_; }
    // Runs the journal's steps until nothing is left to do.
    void settle();

private:
    void modified(long position, int type, long length);
    void step();

    EditorControl& control_;
    ControlText text_;
    std::function<RecordInfo()> currentInfo_;
    DocumentJournal journal_;
    QTimer timer_;
};

}  // namespace recovery
