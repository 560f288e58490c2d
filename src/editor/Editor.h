// The editing control of a document window, with the reference to its record.
#pragma once

#include <Qsci/qsciscintillabase.h>

#include <string_view>

struct DocumentRecord;

class EditorControl : public QsciScintillaBase {
    Q_OBJECT
public:
    EditorControl(QWidget* parent, int controlNumber);

    int number() const { return number_; }
    // The record this control belongs to; colouring ignores controls without one.
    DocumentRecord* record() const { return record_; }
    void attach(DocumentRecord* record) { record_ = record; }

    long send(unsigned int msg, unsigned long wParam = 0, long lParam = 0) const {
        return static_cast<long>(SendScintilla(msg, wParam, lParam));
    }
    long sendPointer(unsigned int msg, unsigned long wParam, const void* data) const {
        return static_cast<long>(SendScintilla(msg, wParam, static_cast<const char*>(data)));
    }

    // The whole text without a copy (the control closes its gap for it); valid
    // until the next change.
    std::string_view textView() const;

    // True while a file is being loaded: that change does not count as an edit.
    bool loading() const { return loading_; }
    void setLoading(bool on) { loading_ = on; }

private:
    int number_;
    DocumentRecord* record_ = nullptr;
    bool loading_ = false;
};

// Whether an editing control can be made and answers a message; start-up refuses
// to go on without one.
bool editorControlWorks();
