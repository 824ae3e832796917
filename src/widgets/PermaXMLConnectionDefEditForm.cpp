/*
 * A modal dialog that edits an XML connection definition: the root data folder and the file
 * format. The constructor builds the widgets and their layouts, then FormCreate fills the encoding
 * list with the keys of TXMLFileFormat in their declared order. LoadData copies a definition into
 * the controls and SaveData copies them back, turning the combo index straight into the enum value
 * and back. RegisterPermaXMLConnectionDefEditForm installs a function as the definition's Editor
 * that runs the dialog and saves only when the user presses OK. The folder button goes through the
 * replaceable SelectFolder hook.
 */
#include "PermaXMLConnectionDefEditForm.h"

#include "PermaXMLBroker.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvix {

// A static, replaceable folder chooser. An empty result from the dialog means it was cancelled, so
// it returns false and leaves the folder unchanged; otherwise it writes the chosen directory into
// the folder argument.
TPermaXMLConnectionDefEditForm::TSelectFolder TPermaXMLConnectionDefEditForm::SelectFolder = [](const QString& caption,
                                                                                                QString& folder) {
    const QString chosen = QFileDialog::getExistingDirectory(nullptr, caption, folder);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
};

TPermaXMLConnectionDefEditForm::TPermaXMLConnectionDefEditForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PermaXMLConnectionDefEditForm"));
    setWindowTitle(QStringLiteral("XML Connection"));
    resize(294, 133);

    auto* clientPanel = new QWidget(this);
    clientPanel->setObjectName(QStringLiteral("ClientPanel"));
    XMLLabel = new QLabel(QStringLiteral("&XML data root directory"), clientPanel);
    XMLLabel->setObjectName(QStringLiteral("XMLLabel"));
    RootDirEdit = new QLineEdit(clientPanel);
    RootDirEdit->setObjectName(QStringLiteral("RootDirEdit"));
    // The buddy lets the label's Alt+X mnemonic move focus into the folder edit; the encoding
    // label and combo are paired the same way below.
    XMLLabel->setBuddy(RootDirEdit);
    FolderButton = new QPushButton(QStringLiteral("..."), clientPanel);
    FolderButton->setObjectName(QStringLiteral("FolderButton"));
    // Without this, the button would become the default whenever it had focus, and Enter would
    // open the folder chooser instead of pressing OK.
    FolderButton->setAutoDefault(false);
    Label1 = new QLabel(QStringLiteral("XML &encoding"), clientPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    EncodingComboBox = new QComboBox(clientPanel);
    EncodingComboBox->setObjectName(QStringLiteral("EncodingComboBox"));
    Label1->setBuddy(EncodingComboBox);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(RootDirEdit);
    folderRow->addWidget(FolderButton);
    auto* clientLayout = new QVBoxLayout(clientPanel);
    clientLayout->addWidget(XMLLabel);
    clientLayout->addLayout(folderRow);
    clientLayout->addWidget(Label1);
    clientLayout->addWidget(EncodingComboBox);

    BottomBevel = new QFrame(this);
    BottomBevel->setObjectName(QStringLiteral("BottomBevel"));
    BottomBevel->setFrameShape(QFrame::HLine);
    auto* buttonsPanel = new QWidget(this);
    buttonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    OkButton = new QPushButton(QStringLiteral("OK"), buttonsPanel);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), buttonsPanel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout(buttonsPanel);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(clientPanel, 1);
    layout->addWidget(BottomBevel);
    layout->addWidget(buttonsPanel);

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(FolderButton, &QPushButton::clicked, this, &TPermaXMLConnectionDefEditForm::FolderButtonClick);
    // This runs only after every widget exists, because it fills EncodingComboBox.
    FormCreate();
}

void TPermaXMLConnectionDefEditForm::FormCreate()
{
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // setWindowFlags replaces all of the flags, so the dialog keeps only the dialog type and the
    // fixed-size hint.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    InitXMLEncoding();
}

void TPermaXMLConnectionDefEditForm::InitXMLEncoding()
{
    // Clearing first keeps a repeated call from adding every format twice.
    EncodingComboBox->clear();
    const QMetaEnum formats = QMetaEnum::fromType<TXMLFileFormat>();
    for (int i = 0; i < formats.keyCount(); ++i)
        EncodingComboBox->addItem(QLatin1String(formats.key(i)));
}

void TPermaXMLConnectionDefEditForm::LoadData(const TPermaXMLConnectionDef* connectionDef)
{
    RootDirEdit->setText(connectionDef->RootFolder());
    // The enum value is used as the item index, which matches the order InitXMLEncoding added the
    // keys.
    EncodingComboBox->setCurrentIndex(static_cast<int>(connectionDef->XMLFileFormat()));
}

void TPermaXMLConnectionDefEditForm::SaveData(TPermaXMLConnectionDef* connectionDef) const
{
    connectionDef->SetRootFolder(RootDirEdit->text());
    // currentIndex is -1 when nothing is selected; the clamp turns that into 0, the first format.
    connectionDef->SetXMLFileFormat(static_cast<TXMLFileFormat>(std::max(0, EncodingComboBox->currentIndex())));
}

void TPermaXMLConnectionDefEditForm::FolderButtonClick()
{
    QString folder = RootDirEdit->text();
    // The mnemonic ampersand is stripped so the chooser's caption reads "XML data root directory".
    // A null hook does nothing.
    if (SelectFolder && SelectFolder(XMLLabel->text().remove(u'&'), folder))
        RootDirEdit->setText(folder);
}

void RegisterPermaXMLConnectionDefEditForm()
{
    TPermaXMLConnectionDef::Editor = [](TPermaXMLConnectionDef* connectionDef) {
        TPermaXMLConnectionDefEditForm form;
        form.LoadData(connectionDef);
        // On Cancel the definition is left untouched and the editor reports false.
        if (form.exec() != QDialog::Accepted)
            return false;
        form.SaveData(connectionDef);
        return true;
    };
}

}  // namespace corvix
