#pragma once

// The edit dialog of an XML connection definition: root folder and file format.

#include <QDialog>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace corvix {

class TPermaXMLConnectionDef;

class TPermaXMLConnectionDefEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TPermaXMLConnectionDefEditForm(QWidget* parent = nullptr);

    void LoadData(const TPermaXMLConnectionDef* connectionDef);
    void SaveData(TPermaXMLConnectionDef* connectionDef) const;

    // The folder chooser FolderButtonClick opens: caption and starting folder in, the chosen
    // folder out; false when the user cancels. A new-style folder dialog unless replaced.
    using TSelectFolder = std::function<bool(const QString& caption, QString& folder)>;
    static TSelectFolder SelectFolder;

    QLabel* XMLLabel = nullptr;
    QLineEdit* RootDirEdit = nullptr;
    QPushButton* FolderButton = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* EncodingComboBox = nullptr;
    QFrame* BottomBevel = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

public slots:
    void FormCreate();
    void FolderButtonClick();
    void InitXMLEncoding();
};

// Start-up: makes this dialog the editor of XML connection definitions
// (TPermaXMLConnectionDef::Edit).
void RegisterPermaXMLConnectionDefEditForm();

}  // namespace corvix
