// Test fixture helpers: temporary folders, file bytes and a started editor.
#include "support/OrvelFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>

#include "app/CommandTable.h"
#include "documents/DocumentManager.h"
#include "editor/Editor.h"

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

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

EditorControl* OrvelFixture::activeEditor() const {
    return ctx.documentManager ? ctx.documentManager->activeEditor() : nullptr;
}

std::string OrvelFixture::textOf(const EditorControl& editor) { return std::string(editor.textView()); }

void OrvelFixture::setText(EditorControl& editor, const std::string& bytes) {
    editor.send(QsciScintillaBase::SCI_CLEARALL);
    editor.sendPointer(QsciScintillaBase::SCI_ADDTEXT, bytes.size(), bytes.data());
}

int OrvelFixture::addPlaceholderPreview(const std::string& fileName) {
    DocumentRecord& rec = ctx.documents.appendPreview(ctx.documents.nextNumbers(), fileName);
    ctx.documentManager->addChildWindow(rec, new QLabel("preview"), "Preview");
    settle();
    return rec.window;
}
