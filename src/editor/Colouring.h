// SPDX-License-Identifier: GPL-3.0-or-later
// The colouring of one editing control: answers its requests for styles, keeps track
// of the text whose styles wait, and styles that text a little at a time when idle;
// then the control measures the rest of the long lines it laid out only in part.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>

#include "editor/UnstyledRanges.h"
#include "framework/IdleStep.h"

namespace editor {

class EditorControl;

class Colouring : public QObject {
    Q_OBJECT
public:
    struct Limits {
        // When the control asks for styles this far beyond the first byte that
        // waits for them, and the request ends in the window, it is a jump: the
        // window is styled at once and the text before it is left to the idle steps.
        long jumpDistance = 256 * 1024;
        // How long one idle step goes on styling.
        std::chrono::microseconds stepBudget{2000};
    };
    // What the colouring did, for benchmarks and tests.
    struct Figures {
        long long bytesStyled = 0;  // bytes whose styles were written
        long firstStyled = -1;      // the lowest position styled, -1 for none
        long styledTo = -1;         // the end of the highest range styled
        long jumps = 0;             // requests answered by styling the window only
        long steps = 0;             // idle steps run
        std::chrono::microseconds longestStep{0};
    };

    // A child of the control; with `idle`, waiting text is styled in its steps.
    Colouring(EditorControl& control, framework::IdleStep* idle);
    ~Colouring() override;

    void setLimits(const Limits& limits) { limits_ = limits; }
    const Figures& figures() const { return figures_; }
    void resetFigures() { figures_ = {}; }

    // The control asks for the styles up to `position` (not included).
    void styleNeeded(long position);
    // One idle step: styles waiting text, from the first byte on, for about the
    // step budget; with no text waiting, the control measures long lines for
    // what is left of it. Returns whether work is left.
    bool step();
    // Whether any text waits for its styles.
    bool waiting() const { return !waiting_.empty(); }
    // Whether the control has long lines laid out in part that it has not
    // measured to their ends.
    bool measuring() const;

private:
    void sync();
    void edited(long position, int type, long length);
    void styleWaiting(long from, long to);
    void writeStyles(long from, long to, int state);
    int stateBefore(long pos);
    int runFrom(long from, long to, int state) const;
    int storedStyle(long pos) const;
    long firstResetFrom(long pos) const;
    const char* text(long pos, long length) const;
    void restoreEnd();
    void schedule();
    void unschedule();

    EditorControl& c_;
    QPointer<framework::IdleStep> idle_;
    int task_ = 0;
    Limits limits_;
    Figures figures_;
    UnstyledRanges waiting_;
    // What the control is known to hold: its document, kind, length and end of
    // styled text as left by the edits and styling seen here.
    const void* document_ = nullptr;
    bool html_ = false;
    long length_ = 0;
    long ended_ = 0;
};

}  // namespace editor
