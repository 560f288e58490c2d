// Test fixture helpers: temporary folders, file bytes and a started editor.
#include "support/OrvelFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

#include "framework/CommandTable.h"
#include "app/MainWindow.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void whenModalShown(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

void OrvelFixture::SetUp() {
    ctx.setProgramFolder(folder.path());
    ctx.prompter = &prompter;
    ctx.opener = &opener;
}

void OrvelFixture::TearDown() {
    orvel.reset();
    settle();
}

bool OrvelFixture::startOrvel(const std::vector<std::string>& parameters) {
    orvel = std::make_unique<Orvel>(ctx);
    const bool ok = orvel->start(parameters);
    settle();
    return ok;
}

void OrvelFixture::dispatch(int id) {
    ctx.commands->dispatch(id);
    settle();
}

MainWindow& OrvelFixture::window() const { return *orvel->mainWindow(); }

bool OrvelFixture::modified(const DocumentRecord& record) const { return ctx.documents->isModified(record); }

EditorControl* OrvelFixture::activeEditor() const {
    return ctx.documents ? ctx.documents->activeEditor() : nullptr;
}

std::string OrvelFixture::textOf(const EditorControl& editor) { return std::string(editor.textView()); }

void OrvelFixture::setText(EditorControl& editor, const std::string& bytes) {
    editor.send(QsciScintillaBase::SCI_CLEARALL);
    editor.sendPointer(QsciScintillaBase::SCI_ADDTEXT, bytes.size(), bytes.data());
}

int OrvelFixture::addPlaceholderPreview(const std::string& fileName) {
    DocumentRecord& rec = ctx.documents->appendPreview(ctx.documents->nextNumbers(), fileName);
    ctx.documents->addChildWindow(rec, new QLabel("preview"), "Preview");
    settle();
    return rec.window;
}
