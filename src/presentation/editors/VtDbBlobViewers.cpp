// The blob editor's viewers: the base, pictures, text, and the generic viewer's buttons.
#include "VtDbBlob.h"

#include "Application.h"
#include "BitmapResources.h"
#include "CursorGuard.h"
#include "Exceptions.h"
#include "Formats.h"
#include "Graphics.h"
#include "ImageView.h"
#include "QxPDFUtils.h"
#include "Streams.h"
#include "VtCommonMessages.h"
#include "VtGraphicUtils.h"
#include "VtPathMacros.h"
#include "VtXButtons.h"
#include "VtXControls.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace corvix {

namespace {

// The generic viewer's known file types: "ext=filter" lines, none until one is added.
std::optional<QStringList>& FileTypeList()
{
    // Kept as an optional so RemoveFileType can return it to the no-list state once its last line
    // goes; FileTypes then answers an empty list.
    static std::optional<QStringList> types;
    return types;
}

// The extension of an "ext=filter" line is everything before the first '=', so ".pdf=Docs" gives
// ".pdf".
QString FileTypeExt(const QString& line)
{
    return line.section(u'=', 0, 0);
}

// Everything after the first '=', so a filter that itself holds '=' stays whole.
QString FileTypeFilter(const QString& line)
{
    return line.section(u'=', 1);
}

}  // namespace

// ---- TVtDbBlobCustomViewer ----------------------------------------------------------------------

TVtDbBlobCustomViewer::TVtDbBlobCustomViewer(QObject* owner) : blobControl_(CheckedCast<TVtDbBlob>(owner))
{
    // As a QObject child of the editor, the viewer is deleted with it; CheckedCast has already
    // raised for any other owner.
    setParent(blobControl_);
}

TVtDbBlobCustomViewer::~TVtDbBlobCustomViewer() = default;

TVtDbBlobCustomViewer* TVtDbBlobCustomViewer::CreateViewer(TVtDbBlobCustomViewerClass viewerClass, TVtDbBlob* owner)
{
    // The class is checked before newInstance, so nothing outside the viewer hierarchy is made;
    // newInstance itself answers null when no Q_INVOKABLE constructor takes a QObject*.
    if (!viewerClass || !owner || !viewerClass->inherits(&TVtDbBlobCustomViewer::staticMetaObject))
        return nullptr;
    QObject* made = viewerClass->newInstance(Q_ARG(QObject*, owner));
    auto* viewer = qobject_cast<TVtDbBlobCustomViewer*>(made);
    if (!viewer) {
        delete made;
        return nullptr;
    }
    // The control is built only once the constructor has returned, because CreateViewerControl is
    // virtual and a call from the base constructor would not reach the subclass.
    viewer->AfterConstruction();
    return viewer;
}

void TVtDbBlobCustomViewer::AfterConstruction()
{
    // A class that makes no control leaves viewer_ null; UpdateBlobViewer and HideBlobViewer check
    // it before changing visibility.
    viewer_ = CreateViewerControl();
    if (!viewer_)
        return;
    viewer_->setParent(blobControl_);
    // The control fills the editor's contents rect and takes the editor's cursor as it is now;
    // later cursor changes arrive through the editor's SetCursor.
    viewer_->setGeometry(blobControl_->contentsRect());
    viewer_->setCursor(blobControl_->cursor());
}

void TVtDbBlobCustomViewer::ForwardMouse(QWidget* control)
{
    // The viewer filters the control's events, so eventFilter below sees the presses and double
    // clicks made on it.
    control->installEventFilter(this);
}

bool TVtDbBlobCustomViewer::eventFilter(QObject* watched, QEvent* event)
{
    // A press only moves focus to the editor and then still reaches the control. A double click
    // starts a load and is consumed by answering true, so the control never sees it.
    if (event->type() == QEvent::MouseButtonPress) {
        blobControl_->setFocus(Qt::MouseFocusReason);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] { blobControl_->LoadBlobFromFile(); });
        return true;
    }
    return TComponent::eventFilter(watched, event);
}

void TVtDbBlobCustomViewer::GetFileInfo(QString& defaultExt, QString& /*filter*/)
{
    // Only the extension is replaced by the editor's callback; the filter stays as the subclass
    // set it, which is why subclasses call this after filling both.
    if (blobControl_->OnGetBlobFileExt)
        defaultExt = blobControl_->OnGetBlobFileExt(blobControl_->Field());
}

bool TVtDbBlobCustomViewer::ShowContent(TField* /*field*/, const QString& /*fileName*/)
{
    return false;
}

bool TVtDbBlobCustomViewer::UpdateBlobViewer()
{
    bool shown = false;
    // BlobField answers null without a blob field of an active dataset, and that case clears the
    // viewer.
    if (TBlobField* field = blobControl_->BlobField()) {
        TCursorGuard hourglass;
        std::unique_ptr<TStream> stream = field->DataSet()->CreateBlobStream(field, bmRead);
        // An empty or unavailable stream counts as no content. ClearViewer's answer then decides
        // visibility: the generic viewer stays visible with only Load possibly enabled.
        shown = stream && stream->Size() > 0 ? ShowStream(stream.get()) : ClearViewer();
    } else {
        shown = ClearViewer();
    }
    // The hourglass guard has already ended with the block above, before the control's visibility
    // changes.
    if (viewer_)
        viewer_->setVisible(shown);
    return shown;
}

void TVtDbBlobCustomViewer::HideBlobViewer()
{
    ClearViewer();
    if (viewer_)
        viewer_->hide();
}

// ---- TVtDbBlobImageViewer -----------------------------------------------------------------------

TVtDbBlobImageViewer::TVtDbBlobImageViewer(QObject* owner) : TVtDbBlobCustomViewer(owner) {}

QWidget* TVtDbBlobImageViewer::CreateViewerControl()
{
    image_ = new TImageView(BlobControl());
    image_->setObjectName(QStringLiteral("Image"));
    // Centred, proportional and stretched, so the picture scales to fit the editor's area either
    // way.
    image_->Center = true;
    image_->Proportional = true;
    image_->Stretch = true;
    image_->SetTransparent(false);
    ForwardMouse(image_);
    return image_;
}

bool TVtDbBlobImageViewer::ShowStream(TStream* stream)
{
    TPicture picture;
    try {
        fileFormatLoaded_ = LoadPictureFromStream(stream, &picture, false);
    } catch (const EInvalidGraphic&) {
        // Damaged picture bytes are left to the next viewer, as unknown ones are.
        fileFormatLoaded_ = gffUnknown;
    }
    const TGraphic* graphic = picture.Graphic();
    // Recognised but without a graphic class to read it: not shown either.
    const QImage image = graphic ? graphic->ToImage() : QImage();
    // A false answer leaves the content to another viewer and empties the image control.
    if (fileFormatLoaded_ == gffUnknown || image.isNull()) {
        image_->ClearPicture();
        return false;
    }
    image_->SetPicture(QPixmap::fromImage(image));
    image_->update();
    return true;
}

bool TVtDbBlobImageViewer::ClearViewer()
{
    image_->ClearPicture();
    return false;
}

void TVtDbBlobImageViewer::GetOpenFilter(QString& filter)
{
    filter = GetGraphicFilters(true);
}

void TVtDbBlobImageViewer::GetFileInfo(QString& defaultExt, QString& filter)
{
    filter = GetGraphicFilter(TGraphicFileFormat(fileFormatLoaded_));
    defaultExt = GetGraphicExtension(TGraphicFileFormat(fileFormatLoaded_));
}

// ---- TVtDbBlobTextViewer ------------------------------------------------------------------------

TVtDbBlobTextViewer::TVtDbBlobTextViewer(QObject* owner) : TVtDbBlobCustomViewer(owner) {}

QWidget* TVtDbBlobTextViewer::CreateViewerControl()
{
    memo_ = new QPlainTextEdit(BlobControl());
    memo_->setObjectName(QStringLiteral("Memo"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The editor's pop-up menu serves the memo too.
    memo_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { BlobControl()->BlobViewerPopUpMenu()->popup(memo_->mapToGlobal(at)); });
    // A QPlainTextEdit receives its mouse presses on the viewport, so the filter goes there rather
    // than on the memo.
    ForwardMouse(memo_->viewport());
    return memo_;
}

bool TVtDbBlobTextViewer::ShowStream(TStream* stream)
{
    const TBlobField* field = BlobControl()->BlobField();
    QString text;
    // A wide memo is read raw from the current position and taken as UTF-16 in machine order, two
    // bytes per character. The division drops an odd last byte, so 7 bytes give 3 characters.
    if (field && field->IsWideText()) {
        const QByteArray bytes = stream->ReadBytes(stream->Size() - stream->Position());
        text = QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    } else {
        text = ReadStreamText(stream);
    }
    memo_->setPlainText(text);
    // Shown here as well as in UpdateBlobViewer, because ClearViewer hides the memo itself.
    memo_->show();
    return true;
}

bool TVtDbBlobTextViewer::ClearViewer()
{
    memo_->clear();
    memo_->hide();
    return false;
}

void TVtDbBlobTextViewer::GetOpenFilter(QString& filter)
{
    // Text, INI and all files, joined with '|' between open-dialog entries.
    filter = VtCommonMessages::TEXT_FILTER() + u'|' + VtCommonMessages::INI_FILTER() + u'|' +
             VtCommonMessages::ALL_FILES_FILTER();
}

void TVtDbBlobTextViewer::GetFileInfo(QString& defaultExt, QString& filter)
{
    filter = VtCommonMessages::TEXT_FILTER();
    defaultExt = QStringLiteral(".txt");
}

// ---- TVtDbBlobGenericViewer ---------------------------------------------------------------------

TVtDbBlobGenericViewer::TVtDbBlobGenericViewer(QObject* owner) : TVtDbBlobCustomViewer(owner) {}

void TVtDbBlobGenericViewer::AddFileType(const QString& defaultExt, const QString& fileDesc)
{
    std::optional<QStringList>& types = FileTypeList();
    if (!types)
        types.emplace();
    // Duplicates are not checked: adding an extension twice gives two lines, and RemoveFileType
    // drops only the first.
    types->append(defaultExt + u'=' + fileDesc);
}

void TVtDbBlobGenericViewer::RemoveFileType(const QString& defaultExt)
{
    std::optional<QStringList>& types = FileTypeList();
    if (!types)
        return;
    for (qsizetype i = 0; i < types->size(); ++i)
        if (FileTypeExt(types->at(i)).compare(defaultExt, Qt::CaseInsensitive) == 0) {
            types->removeAt(i);
            break;
        }
    // The list is freed once it holds no types.
    if (types->isEmpty())
        types.reset();
}

QStringList TVtDbBlobGenericViewer::FileTypes()
{
    return FileTypeList().value_or(QStringList());
}

QWidget* TVtDbBlobGenericViewer::CreateViewerControl()
{
    TVtDbBlob* blob = BlobControl();
    buttonsPanel_ = new TVtXPanel(blob);
    buttonsPanel_->setObjectName(QStringLiteral("ButtonsPanel"));
    buttonsPanel_->SetBevelOuter(bvNone);
    buttonsPanel_->SetBevelInner(bvNone);
    // The same filter serves the panel's resizes and its mouse presses.
    buttonsPanel_->installEventFilter(this);
    ForwardMouse(buttonsPanel_);
    // Each button's callback captures the editor, so the commands act on it; data 0 to 3 follow
    // the grid order Load, Save, View, Empty.
    loadButton_ = CreateButton(
        VtCommonMessages::LOAD_CAPTION(), VtCommonMessages::LOAD_FROM_FILE(), [blob] { blob->LoadBlobFromFile(); }, 0,
        QStringLiteral("BTN_LOAD_FILE"));
    loadButton_->setObjectName(QStringLiteral("LoadButton"));
    saveButton_ = CreateButton(
        VtCommonMessages::SAVE_CAPTION(), VtCommonMessages::SAVE_TO_FILE(), [blob] { blob->SaveBlobToFile(); }, 1,
        QStringLiteral("BTN_SAVE_FILE"));
    saveButton_->setObjectName(QStringLiteral("SaveButton"));
    viewButton_ = CreateButton(
        VtCommonMessages::SHOW_CAPTION(), VtCommonMessages::SHOW_CONTENT(), [blob] { blob->ShowBlobContent(); }, 2,
        QStringLiteral("BTN_VIEW"));
    viewButton_->setObjectName(QStringLiteral("ViewButton"));
    emptyButton_ = CreateButton(
        VtCommonMessages::DELETE_CAPTION(), VtCommonMessages::DELETE_CONTENT(), [blob] { blob->ClearBlobContent(); }, 3,
        QStringLiteral("BTN_DELETE"));
    emptyButton_->setObjectName(QStringLiteral("EmptyButton"));
    // Lays the buttons out from the panel's current size; later sizes arrive through the Resize
    // event.
    ResizeViewer();
    return buttonsPanel_;
}

TVtXBitBtn* TVtDbBlobGenericViewer::CreateButton(const QString& caption, const QString& hint,
                                                 std::function<void()> onClick, int data, const QString& resName)
{
    auto* button = new TVtXBitBtn(buttonsPanel_);
    button->setText(caption);
    button->setToolTip(hint);
    button->SetGlyph(BitmapResource(resName));
    button->setIconSize(QSize(24, 24));
    button->setProperty("Data", data);
    button->setCursor(BlobControl()->cursor());
    // The callback is moved into a connection tied to this viewer, so clicks stop reaching it once
    // the viewer is deleted.
    connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] { RunGuarded(onClick); });
    return button;
}

bool TVtDbBlobGenericViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == buttonsPanel_ && event->type() == QEvent::Resize)
        ResizeViewer();
    return TVtDbBlobCustomViewer::eventFilter(watched, event);
}

void TVtDbBlobGenericViewer::ResizeViewer()
{
    // No panel exists before CreateViewerControl has run.
    if (!buttonsPanel_)
        return;
    const QRect client = buttonsPanel_->contentsRect();
    // A 2×2 grid: each button gets half the client width and height, and the right column and
    // bottom row start one pixel past the half. A 201×101 client gives 100×50 buttons at x 0 and
    // 101, y 0 and 51.
    const int w = client.width() / 2;
    const int h = client.height() / 2;
    const QPoint origin = client.topLeft();
    loadButton_->setGeometry(QRect(origin + QPoint(0, 0), QSize(w, h)));
    saveButton_->setGeometry(QRect(origin + QPoint(w + 1, 0), QSize(w, h)));
    viewButton_->setGeometry(QRect(origin + QPoint(0, h + 1), QSize(w, h)));
    emptyButton_->setGeometry(QRect(origin + QPoint(w + 1, h + 1), QSize(w, h)));
}

bool TVtDbBlobGenericViewer::CanModify() const
{
    return BlobControl()->DataLink()->CanModify();
}

bool TVtDbBlobGenericViewer::ShowStream(TStream* stream)
{
    currentFileType_ = -1;
    const QStringList types = FileTypes();
    for (qsizetype i = 0; i < types.size(); ++i)
        if (FileTypeExt(types[i]).compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0 && IsPdfStream(stream)) {
            currentFileType_ = int(i);
            break;
        }
    // The recognised type's upper-cased extension names the glyph resource, so ".pdf" picks
    // ".PDF".
    viewButton_->SetGlyph(BitmapResource(currentFileType_ < 0 ? QStringLiteral("BTN_VIEW")
                                                              : FileTypeExt(types[currentFileType_]).toUpper()));
    const bool canModify = CanModify();
    // Load stays off while a recognised type is shown; the other three depend only on whether the
    // link can modify.
    loadButton_->setEnabled(canModify && currentFileType_ < 0);
    saveButton_->setEnabled(canModify);
    viewButton_->setEnabled(canModify);
    emptyButton_->setEnabled(canModify);
    return true;
}

bool TVtDbBlobGenericViewer::ClearViewer()
{
    currentFileType_ = -1;
    viewButton_->SetGlyph(BitmapResource(QStringLiteral("BTN_VIEW")));
    loadButton_->setEnabled(CanModify());
    saveButton_->setEnabled(false);
    viewButton_->setEnabled(false);
    emptyButton_->setEnabled(false);
    // True: the panel stays visible for an empty field, so Load is offered when the link can
    // modify.
    return true;
}

void TVtDbBlobGenericViewer::GetOpenFilter(QString& filter)
{
    const QStringList types = FileTypes();
    if (types.isEmpty()) {
        filter = VtCommonMessages::ALL_FILES_FILTER();
        return;
    }
    QStringList filters;
    QStringList masks;
    for (const QString& line : types) {
        filters << FileTypeFilter(line);
        masks << u'*' + FileTypeExt(line);
    }
    filter = filters.join(u'|');
    // One type gives just its filter. Two or more get a leading all-documents entry built from
    // every mask joined with ';', such as "*.pdf;*.doc", passed twice to the message's format.
    if (types.size() > 1) {
        const QString joined = masks.join(u';');
        filter = Format(VtCommonMessages::ALL_DOCS_FILTER(), {joined, joined}) + u'|' + filter;
    }
}

void TVtDbBlobGenericViewer::GetFileInfo(QString& defaultExt, QString& filter)
{
    const QStringList types = FileTypes();
    // The bounds check also covers a type removed after ShowStream chose its index.
    if (currentFileType_ < 0 || currentFileType_ >= types.size()) {
        filter = VtCommonMessages::ALL_FILES_FILTER();
        defaultExt = QStringLiteral("*.*");
    } else {
        filter = FileTypeFilter(types[currentFileType_]);
        defaultExt = FileTypeExt(types[currentFileType_]);
    }
    // Called last, so OnGetBlobFileExt, when assigned, replaces the extension chosen here.
    TVtDbBlobCustomViewer::GetFileInfo(defaultExt, filter);
}

// ---- opening with the desktop -------------------------------------------------------------------

void OpenBlobFileWithShell(const QString& fileName)
{
    ShellOpenFile(fileName);
}

}  // namespace corvix
