// SPDX-License-Identifier: GPL-3.0-or-later
// The "Links and Targets" dialog: new names, targets, text links and image links.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "authoring/AuthoringDialog.h"
#include "documents/Document.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace authoring {

class PageNameList;
struct PageNames;

// Names for a drop-down list, kept as bytes; the list shows them in the page's
// character set and hands the bytes back unchanged. Made for many thousands of names.
class NameListModel : public QAbstractListModel {
public:
    NameListModel(std::vector<std::string> names, const common::qttext::TextCharset& charset,
                  QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void append(const std::string& name);
    const std::string& at(int row) const { return names_[static_cast<std::size_t>(row)]; }

private:
    std::vector<std::string> names_;
    const common::qttext::TextCharset& charset_;
};

class LinksDialog : public AuthoringDialog {
    Q_OBJECT
public:
    static constexpr int windowNumber = 4;

    // The dialog on `page`, its lists read afresh from `names`.
    LinksDialog(const Services& services, PageNames& names, documents::Document& page);

private:
    // What "New" works on: for a link, the link list and its mistakes, checked
    // against the targets; for a target the other way round.
    struct NewName {
        const char* prompt;
        const char* refusal;
        PageNameList& own;
        const PageNameList& other;
        QComboBox* list;
        NameListModel* model;
        QComboBox* mistakes;
        NameListModel* mistakeModel;
    };
    void newName(const NewName& kind);
    void browseExternal();
    void browseImage();
    void insertTarget();
    void insertLink();
    void insertImageLink();
    // The name chosen in a drop-down list, or none.
    std::optional<std::string> chosen(const QComboBox* list, const NameListModel* model) const;
    // The opening from the External field or the chosen page link; tells the user when there is none.
    std::optional<std::string> opening(std::optional<std::string>& pageLink);
    void insert(const std::string& text);
    void message(const char* title, const char* text) const;

    PageNames& names_;
    QPointer<documents::Document> page_;
    int window_;
    std::string documentFile_;
    const common::qttext::TextCharset& charset_;

    QTabWidget* tabs_;
    QComboBox* pageLinks_;
    QComboBox* pageTargets_;
    QLineEdit* external_;
    QLineEdit* displayed_;
    QComboBox* linksWithoutTargets_;
    QComboBox* targetsWithoutLinks_;
    QLineEdit* imageName_;
    QLineEdit* imageText_;
    QLineEdit* imageWidth_;
    QLineEdit* imageHeight_;
    QComboBox* border_;
    QComboBox* alignment_;
    QLabel* preview_;
    NameListModel* linkModel_;
    NameListModel* targetModel_;
    NameListModel* linkMistakeModel_;
    NameListModel* targetMistakeModel_;
};

}  // namespace authoring
