#pragma once

// The data-aware editor of a blob or memo field, and the viewers through which it shows the
// field's content. The editor keeps one viewer per class of the registry its field takes (blob
// fields the general registry, memo fields the text registry, HTML memos the HTML registry); the
// first viewer that can show the content does so inside the editor. Around the viewers it loads
// the field from a file, saves it to a file, opens it with the desktop's program for its type and
// clears it, from a pop-up menu, keys and the generic viewer's buttons.

#include "Component.h"
#include "FileDialogs.h"
#include "Panels.h"
#include "VtDbEditorLink.h"
#include "VtXBoundLabel.h"
#include "VtXMenus.h"
#include "db/DataSource.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QPlainTextEdit;

namespace corvix {

class TBlobField;
class TField;
class TImageView;
class TStream;
class TVtDbBlob;
class TVtDbBlobCustomViewer;
class TVtXBitBtn;
class TVtXPanel;

enum TBlobFileOperation {
    boBeforeLoad,
    boAfterLoad,
    boBeforeSave,
    boAfterSave,
    boBeforeShow,
    boAfterShow,
    boBeforeDelete,
    boAfterDelete
};

// The extension ("." and letters) under which the field's content is saved and shown.
using TGetBlobFileExt = std::function<QString(TField* field)>;
// Fires around the file commands; a "before" handler may propose the file name.
using TBlobFileOperationEvent = std::function<void(TVtDbBlob* sender, TBlobFileOperation operation, QString& fileName)>;
// A viewer class: a class descending from TVtDbBlobCustomViewer.
using TVtDbBlobCustomViewerClass = const QMetaObject*;
// Opens a file written for showing (OpenBlobFileWithShell's road by default; tests put their own).
using TBlobFileOpener = std::function<void(const QString& fileName, QWidget* owner)>;

// ---- viewers ------------------------------------------------------------------------------------

// A component owned by a blob editor that shows the editor's content in a control of its own,
// parented to the editor and filling its client area. A viewer class has a Q_INVOKABLE
// constructor taking the owner (a QObject*, which must be a TVtDbBlob) and is made through
// CreateViewer, which builds its control once the object is whole.
class TVtDbBlobCustomViewer : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
public:
    ~TVtDbBlobCustomViewer() override;

    // A new viewer of the class, owned by the editor, with its control made; null when the class
    // does not descend from TVtDbBlobCustomViewer or cannot be made with an owner.
    static TVtDbBlobCustomViewer* CreateViewer(TVtDbBlobCustomViewerClass viewerClass, TVtDbBlob* owner);

    TVtDbBlob* BlobControl() const { return blobControl_; }
    // The control that shows the content (FViewer).
    QWidget* Viewer() const { return viewer_; }

    // The open-dialog filter of the file types the viewer shows.
    virtual void GetOpenFilter(QString& filter) = 0;
    // The default extension and the filter of the content shown; the base takes the extension from
    // the editor's OnGetBlobFileExt when it is assigned and leaves the filter.
    virtual void GetFileInfo(QString& defaultExt, QString& filter);
    virtual void ResizeViewer() {}
    // True when the viewer showed the content itself; else the editor opens it with the desktop.
    virtual bool ShowContent(TField* field, const QString& fileName);
    // Shows the editor's field in the viewer (ShowStream for content, ClearViewer for none) under
    // the hourglass; the control is visible exactly when the answer is true.
    virtual bool UpdateBlobViewer();
    // Clears the viewer and hides its control.
    virtual void HideBlobViewer();

protected:
    // Raises EInvalidCast when the owner is not a TVtDbBlob.
    explicit TVtDbBlobCustomViewer(QObject* owner);

    virtual QWidget* CreateViewerControl() = 0;
    // Shows a content of non-zero size; true when shown.
    virtual bool ShowStream(TStream* stream) = 0;
    // Clears the display; the answer tells whether the control stays visible.
    virtual bool ClearViewer() = 0;

    // The click of a viewer control focuses the editor and its double click loads a file.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ForwardMouse(QWidget* control);

private:
    void AfterConstruction();

    TVtDbBlob* blobControl_;
    QPointer<QWidget> viewer_;
};

// Pictures in every format with a registered graphic class.
class TVtDbBlobImageViewer : public TVtDbBlobCustomViewer {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtDbBlobImageViewer(QObject* owner);

    TImageView* Image() const { return image_; }
    // The TGraphicFileFormat of the picture shown (gffUnknown, 0, for none); an int here, since the
    // persistence framework's headers name the same enumerators.
    int FileFormatLoaded() const { return fileFormatLoaded_; }
    void GetOpenFilter(QString& filter) override;
    void GetFileInfo(QString& defaultExt, QString& filter) override;

protected:
    QWidget* CreateViewerControl() override;
    bool ShowStream(TStream* stream) override;
    bool ClearViewer() override;

private:
    int fileFormatLoaded_ = 0;
    TImageView* image_ = nullptr;
};

// Text in a read-only memo.
class TVtDbBlobTextViewer : public TVtDbBlobCustomViewer {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtDbBlobTextViewer(QObject* owner);

    QPlainTextEdit* Memo() const { return memo_; }
    void GetOpenFilter(QString& filter) override;
    void GetFileInfo(QString& defaultExt, QString& filter) override;

protected:
    QWidget* CreateViewerControl() override;
    // The text: a byte-order mark decides, else UTF-8 when valid, else Windows-1252; a wide memo
    // holds UTF-16.
    bool ShowStream(TStream* stream) override;
    bool ClearViewer() override;

private:
    QPlainTextEdit* memo_ = nullptr;
};

// Any other content: four buttons that load, save, show and clear it. Known file types (an
// extension with its open-dialog filter) are class-wide; a PDF content of a ".pdf" type shows the
// ".PDF" glyph on the view button.
class TVtDbBlobGenericViewer : public TVtDbBlobCustomViewer {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TVtDbBlobGenericViewer(QObject* owner);

    static void AddFileType(const QString& defaultExt, const QString& fileDesc);
    static void RemoveFileType(const QString& defaultExt);
    // "ext=filter" lines; empty when there are none.
    static QStringList FileTypes();

    TVtXPanel* ButtonsPanel() const { return buttonsPanel_; }
    TVtXBitBtn* LoadButton() const { return loadButton_; }
    TVtXBitBtn* SaveButton() const { return saveButton_; }
    TVtXBitBtn* ViewButton() const { return viewButton_; }
    TVtXBitBtn* EmptyButton() const { return emptyButton_; }
    // The index of the file type recognised, -1 for none.
    int CurrentFileType() const { return currentFileType_; }

    void GetOpenFilter(QString& filter) override;
    void GetFileInfo(QString& defaultExt, QString& filter) override;
    void ResizeViewer() override;

protected:
    QWidget* CreateViewerControl() override;
    bool ShowStream(TStream* stream) override;
    bool ClearViewer() override;
    virtual TVtXBitBtn* CreateButton(const QString& caption, const QString& hint, std::function<void()> onClick,
                                     int data, const QString& resName);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CanModify() const;

    TVtXPanel* buttonsPanel_ = nullptr;
    TVtXBitBtn* loadButton_ = nullptr;
    TVtXBitBtn* saveButton_ = nullptr;
    TVtXBitBtn* viewButton_ = nullptr;
    TVtXBitBtn* emptyButton_ = nullptr;
    int currentFileType_ = -1;
};

// Opens a file with the desktop's program for its type: documents open, programs and launchers
// are refused (FILE_NON_COMPATIBILE).
void OpenBlobFileWithShell(const QString& fileName);

// ---- the editor ---------------------------------------------------------------------------------

// The field link of a blob editor: the editor's hooks after the link's own handling; after a
// data event it refreshes the viewers for a change of the linked field and for every dataset
// change, scroll and layout change.
class TVtBlobDataLink : public TVtEditorDataLink {
public:
    explicit TVtBlobDataLink(TVtDbBlob* control);
    TVtDbBlob* VtXDbBlob() const { return vtXDbBlob_; }

protected:
    void DataEvent(TDataEvent event, qintptr info) override;

private:
    TVtDbBlob* vtXDbBlob_;
};

// The editor's pop-up menu: load, save, show and delete.
class TBlobViewerPopUpMenu : public TVtXPopUpMenu {
    Q_OBJECT
public:
    // Raises EInvalidCast when the owner is not a TVtDbBlob.
    explicit TBlobViewerPopUpMenu(QWidget* owner);
    QAction* LoadItem() const { return loadItem_; }
    QAction* SaveItem() const { return saveItem_; }
    QAction* ShowItem() const { return showItem_; }
    QAction* DeleteItem() const { return deleteItem_; }

private:
    void UpdateTexts();

    QAction* loadItem_;
    QAction* saveItem_;
    QAction* showItem_;
    QAction* deleteItem_;
};

class TVtDbBlob : public TVtXBoundControl<TPanel>, public IVtFieldEditor {
    Q_OBJECT
    CORVIX_PUBLISHED(QString, BoundCaption)
    CORVIX_PUBLISHED(QString, DataField)
    CORVIX_PUBLISHED(bool, ReadOnly)
    CORVIX_PUBLISHED_READONLY(bool, IsEmpty)
    CORVIX_PUBLISHED(QString, InitialDir)
    CORVIX_PUBLISHED(bool, UseOnlyGenericViewer)
    CORVIX_DEFAULT(UseOnlyGenericViewer, "False")
public:
    explicit TVtDbBlob(QWidget* parent = nullptr);
    ~TVtDbBlob() override;

    // ---- the viewer registries (class-wide) ----
    // A class not yet in the registry (names compared without case) is registered with the class
    // registry and put first.
    static void RegisterViewerClass(TVtDbBlobCustomViewerClass blobViewerClass);
    static void RegisterTextViewerClass(TVtDbBlobCustomViewerClass textViewerClass);
    static void RegisterHTMLViewerClass(TVtDbBlobCustomViewerClass htmlViewerClass);
    // Removes the name (first match); a registry left empty is freed.
    static void UnregisterViewerClass(TVtDbBlobCustomViewerClass blobViewerClass);
    static void UnRegisterTextViewerClass(TVtDbBlobCustomViewerClass textViewerClass);
    static void UnRegisterHTMLViewerClass(TVtDbBlobCustomViewerClass htmlViewerClass);
    static bool IsHTMLViewerRegistered();
    static bool IsTextViewerRegistered();
    // The names of a registry in the order they are tried; none when it does not exist.
    static std::optional<QStringList> ViewerRegistry();
    static std::optional<QStringList> TextViewerRegistry();
    static std::optional<QStringList> HTMLViewerRegistry();

    // ---- properties ----
    // True without a blob field, else whether the field is null.
    bool IsEmpty() const;
    TField* Field() const { return dataLink_->Field(); }
    // The linked field when it is a blob field of an active dataset.
    TBlobField* BlobField() const;
    TVtBlobDataLink* DataLink() const { return dataLink_.get(); }
    TDataSource* DataSource() const { return dataLink_->DataSource(); }
    void SetDataSource(TDataSource* value);
    QString DataField() const { return dataLink_->FieldName(); }
    void SetDataField(const QString& value);
    bool ReadOnly() const { return dataLink_->ReadOnly(); }
    void SetReadOnly(bool value) { dataLink_->SetReadOnly(value); }
    QString InitialDir() const { return initialDir_; }
    void SetInitialDir(const QString& value) { initialDir_ = value; }
    TOpenOptions OpenDialogOptions() const { return openDialogOptions_; }
    void SetOpenDialogOptions(TOpenOptions value) { openDialogOptions_ = value; }
    TOpenOptions SaveDialogOptions() const { return saveDialogOptions_; }
    void SetSaveDialogOptions(TOpenOptions value) { saveDialogOptions_ = value; }
    bool UseOnlyGenericViewer() const { return useOnlyGenericViewer_; }
    void SetUseOnlyGenericViewer(bool value);
    // The control's cursor, also set on every viewer's control.
    void SetCursor(const QCursor& cursor);
    TBlobViewerPopUpMenu* BlobViewerPopUpMenu() const { return blobViewerPopUpMenu_; }
    // The viewers in the order they are asked: the class names and their viewers (null for a name
    // whose class is unknown).
    QStringList ViewerNames() const;
    TVtDbBlobCustomViewer* ViewerAt(int index) const;
    TVtDbBlobCustomViewer* CurrentViewer() const { return currentViewer_; }
    QString OpenDialogFilters() const { return openDialogFilters_; }

    TGetBlobFileExt OnGetBlobFileExt;
    TBlobFileOperationEvent OnBlobFileOperation;
    // What Show opens its file with (OpenBlobFileWithShell unless replaced).
    TBlobFileOpener FileOpener;

    // ---- commands ----
    virtual void LoadBlobFromFile();
    virtual void SaveBlobToFile();
    virtual void ClearBlobContent();
    // Writes the content into the process's private temporary folder as
    // "YYYYMMDDHHNNSS" + extension (made unique when taken), open to this user only, and opens it.
    void ShowBlobContent();
    // Prepares the viewers when it can and lets the first that can show the content do so.
    void RefreshViewers();

    // ---- the hooks the data link calls ----
    void DoLayoutChanged() override {}
    void DoRecordChanged() override {}
    void DoDataSetChanged() override {}
    void DoActiveChanged(bool active) override;
    virtual void DoUpdateData() {}
    void DoEditingChanged() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void ParentChanged() override;

private:
    struct TViewerEntry {
        QString ClassName;
        QPointer<TVtDbBlobCustomViewer> Viewer;
    };

    // The registry the field takes; none for a field that is no blob.
    std::optional<QStringList> RegistryOfField() const;
    bool PrepareViewers();
    void UpdateCaption();
    // Raises ERR_READONLY_FIELD or ERR_NO_EDITING_DATASET when the field cannot be changed, and
    // puts the dataset into edit state.
    void CheckEditable();
    void ClearField();
    void FireOperation(TBlobFileOperation operation, QString& fileName);

    std::unique_ptr<TVtBlobDataLink> dataLink_;
    std::vector<TViewerEntry> viewerList_;
    TOpenOptions openDialogOptions_;
    TOpenOptions saveDialogOptions_;
    QString openDialogFilters_;
    TBlobViewerPopUpMenu* blobViewerPopUpMenu_;
    QPointer<TVtDbBlobCustomViewer> currentViewer_;
    QString initialDir_;
    bool useOnlyGenericViewer_ = false;
    int borderWidth_ = 4;
};

// Registers the editor with the form translator, the picture formats the image viewer shows, the
// program's viewers (the text viewer, then the generic and the image viewer), the editor's glyphs,
// and OpenBlobFileWithShell as the PDF viewer unless one is set.
void RegisterVtDbBlob();

}  // namespace corvix
