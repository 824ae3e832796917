/*
 * Binds a bordered panel to a dataset field whose text names a picture file, and shows that
 * picture in a transparent image view that fills the panel's contents. TVtXImageDataLink passes
 * each data link notification to the panel, and the link's OnDataChange runs RefreshImage.
 * RefreshImage resolves the name through ImageFileName and the control's own images folder or the
 * shared default one, then loads the picture or shows a not-found or empty caption, and finally
 * rewrites the tooltip. Double clicks on the panel or the image and the Insert key open the
 * picture dialog through LoadImageFromFile, and Delete writes an empty name through SetImageField.
 * Each of these user actions runs inside RunGuarded.
 */
#include "VtXDbImage.h"

#include "Application.h"
#include "Colors.h"
#include "FileDialogs.h"
#include "Files.h"
#include "Formats.h"
#include "Graphics.h"
#include "ImageView.h"
#include "VtFormTranslator.h"
#include "VtLibMessages.h"
#include "VtStrUtils.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QResizeEvent>

namespace corvix {

namespace {

QString& DefaultImagesPathSlot()
{
    // A function-local static gives every control one shared default folder; it stays empty until
    // SetDefaultImagesPath is called.
    static QString path;
    return path;
}

}  // namespace

// ---- TVtXImageDataLink --------------------------------------------------------------------------

TVtXImageDataLink::TVtXImageDataLink(TVtXDbImageLink* control) : imageLink_(control)
{
    // imageLink_ keeps the derived type, so the overrides below can call the control's hooks
    // without a cast.
    SetControl(control);
}

void TVtXImageDataLink::ActiveChanged()
{
    // Each override runs the base link first and then the control's hook of the same name; only
    // ActiveChanged passes a value, the link's Active() state.
    TFieldDataLink::ActiveChanged();
    imageLink_->ActiveChanged(Active());
}

void TVtXImageDataLink::EditingChanged()
{
    TFieldDataLink::EditingChanged();
    imageLink_->EditingChanged();
}

void TVtXImageDataLink::LayoutChanged()
{
    TFieldDataLink::LayoutChanged();
    imageLink_->LayoutChanged();
}

void TVtXImageDataLink::RecordChanged(TField* field)
{
    TFieldDataLink::RecordChanged(field);
    imageLink_->RecordChanged();
}

void TVtXImageDataLink::DataSetChanged()
{
    TFieldDataLink::DataSetChanged();
    imageLink_->DataSetChanged();
}

// ---- TVtXDbImageLink ----------------------------------------------------------------------------

TVtXDbImageLink::TVtXDbImageLink(QWidget* parent)
    : TVtXBoundControl<TPanel>(parent),
      image_(new TImageView(this)),
      dataLink_(std::make_unique<TVtXImageDataLink>(this))
{
    image_->setObjectName(QStringLiteral("Image"));
    image_->SetTransparent(true);
    // The image covers the whole contents rect, so the panel watches its mouse events through
    // eventFilter.
    image_->installEventFilter(this);
    SetBevelOuter(bvLowered);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    image_->setCursor(Qt::PointingHandCursor);
    // Also sets the contents margins and places the image inside them, so the image geometry is
    // right from construction on.
    SetBorderWidth(4);
    // The field's changes, scrolls and layout changes show its picture.
    dataLink_->OnDataChange = [this] { RefreshImage(); };
}

TVtXDbImageLink::~TVtXDbImageLink()
{
    // The callback captures this, so it is cleared before the source is detached; detaching then
    // cannot reach RefreshImage during destruction.
    dataLink_->OnDataChange = nullptr;
    dataLink_->SetDataSource(nullptr);
}

QString TVtXDbImageLink::DefaultImagesPath()
{
    return DefaultImagesPathSlot();
}

void TVtXDbImageLink::SetDefaultImagesPath(const QString& value)
{
    // Normalized like the per-control folder, so both keep the trailing "/" that ImageFileName
    // relies on when it simply appends the field text.
    DefaultImagesPathSlot() = NormalizeFolderPath(value);
}

void TVtXDbImageLink::SetDataSource(TDataSource* value)
{
    dataLink_->SetDataSource(value);
}

void TVtXDbImageLink::SetDataField(const QString& value)
{
    dataLink_->SetFieldName(value);
    // Refreshes at once so the shown picture follows the new field.
    RefreshImage();
}

void TVtXDbImageLink::SetImagesPath(const QString& value)
{
    imagesPath_ = NormalizeFolderPath(value);
}

QString TVtXDbImageLink::UsedImagesPath() const
{
    // The control's own folder takes precedence; an empty one falls back to the shared default,
    // which may itself be empty.
    return imagesPath_.isEmpty() ? DefaultImagesPath() : imagesPath_;
}

void TVtXDbImageLink::SetBorderWidth(int value)
{
    borderWidth_ = value;
    setContentsMargins(value, value, value, value);
    // The image follows the new contents rect; resizeEvent keeps it there afterwards.
    image_->setGeometry(contentsRect());
}

void TVtXDbImageLink::SetEmptyCaptionStyle(TDbImageLinkEmptyCaptionStyle value)
{
    emptyCaptionStyle_ = value;
    // Only a control without a picture shows the new caption at once.
    if (isEmpty())
        ShowEmptyCaption();
}

QString TVtXDbImageLink::ImageFileName() const
{
    TField* field = Field();
    if (!field)
        return {};
    const QString text = field->AsString();
    if (text.isEmpty())
        return {};
    // An absolute name is used as it stands only when that file exists; otherwise it is joined to
    // the folder like a bare name. Field "cat.png" with folder "/img/" gives "/img/cat.png"; with
    // no folder it stays "cat.png".
    if (QFileInfo(text).isAbsolute() && QFileInfo::exists(text))
        return text;
    const QString folder = UsedImagesPath();
    return folder.isEmpty() ? text : folder + text;
}

bool TVtXDbImageLink::isEmpty() const
{
    return image_->Picture().isNull();
}

QString TVtXDbImageLink::EmptyCaption() const
{
    switch (emptyCaptionStyle_) {
    case csDisplayLabel: return Field() ? Field()->DisplayLabel() : QString();
    // The panel size minus the border on both sides: a 200x150 panel with border 4 shows
    // "192x142".
    case csSize: return QStringLiteral("%1x%2").arg(width() - 2 * borderWidth_).arg(height() - 2 * borderWidth_);
    case csNone: break;
    }
    return {};
}

void TVtXDbImageLink::ShowEmptyCaption()
{
    SetCaption(EmptyCaption());
}

void TVtXDbImageLink::ClearPicture()
{
    image_->ClearPicture();
}

void TVtXDbImageLink::UpdateHint()
{
    const QString fileName = ImageFileName();
    QString hint;
    // With a file name the tooltip has two lines, the empty caption for the current style and then
    // the full path; without one it is the field's label, and without a field it is empty.
    if (!fileName.isEmpty())
        hint = EmptyCaption() + u'\n' + fileName;
    else if (Field())
        hint = Field()->DisplayLabel();
    setToolTip(hint);
    image_->setToolTip(hint);
}

void TVtXDbImageLink::RefreshImage()
{
    const QString fileName = ImageFileName();
    if (!fileName.isEmpty()) {
        bool loaded = false;
        // isFile is false for folders and missing files; these, like a load that throws, end in
        // the not-found caption.
        if (QFileInfo(fileName).isFile()) {
            try {
                image_->SetPicture(QPixmap::fromImage(LoadPictureFromFile(fileName)));
                loaded = true;
            } catch (const Exception&) {
                // An unreadable picture shows the not-found text.
            }
        }
        if (loaded) {
            SetCaption({});
        } else {
            ClearPicture();
            // Only the bare file name goes into the message.
            SetCaption(Format(VtLibMessages::IMAGE_NOT_FOUND(), {ExtractFileName(fileName)}));
        }
    } else {
        ClearPicture();
        ShowEmptyCaption();
    }
    // The tooltip is rebuilt after every refresh, whichever branch ran.
    UpdateHint();
}

void TVtXDbImageLink::ActiveChanged(bool active)
{
    // Going inactive only drops the picture; the caption is left as it was.
    if (active)
        RefreshImage();
    else
        ClearPicture();
}

void TVtXDbImageLink::SetImageField(const QString& fileName)
{
    const QString folder = UsedImagesPath();
    // With an images folder the field keeps only the bare name, so only files already in that
    // folder are accepted; an empty name, as Delete sends, always passes.
    if (!folder.isEmpty() && !fileName.isEmpty() && !SameFileName(ExtractFilePath(fileName), folder))
        throw EInOutError(VtLibMessages::ERR_NO_CHANGE_DIR(), 2000);
    dataLink_->Edit();
    // Without a field only the edit and the modified flag happen.
    if (TField* field = Field())
        field->SetAsString(folder.isEmpty() ? fileName : ExtractFileName(fileName));
    dataLink_->SetModified();
}

void TVtXDbImageLink::LoadImageFromFile()
{
    // A dataset that will not edit raises before any dialog is shown.
    if (!dataLink_->Edit())
        throw EDatabaseError(VtLibMessages::ERR_NO_EDITING_DATASET());
    QString start = ImageFileName();
    // The dialog starts on the current picture's file, or on the images folder when the field
    // holds no name.
    if (start.isEmpty())
        start = UsedImagesPath();
    // Kept so that the shown picture can be restored if the field refuses the new name.
    const QPixmap previous = image_->Picture();
    TOpenPictureDialog dialog;
    const QFileInfo startInfo(start);
    // A folder (trailing "/") is the initial folder itself, a path with a "/" starts in its
    // folder, and a bare name gives none. "/img/cat.png" starts in "/img" with "cat.png" proposed.
    const QString initialDir = start.endsWith(u'/') ? start : (start.contains(u'/') ? startInfo.path() : QString());
    dialog.SetInitialDir(initialDir);
    if (!start.endsWith(u'/'))
        dialog.SetFileName(startInfo.fileName());
    if (!dialog.Execute())
        return;
    QString chosen = dialog.FileName();
    QString copied;
    // A file picked outside the starting folder is copied into it, overwriting a file of the same
    // name, and the copy's name is used from then on. Only a copy that did not exist before goes
    // into copied, so the rollback below deletes no file that was already there.
    if (!initialDir.isEmpty() && !SameFileName(ExtractFilePath(chosen), NormalizeFolderPath(initialDir))) {
        const QString target = NormalizeFolderPath(initialDir) + ExtractFileName(chosen);
        const bool existed = QFileInfo::exists(target);
        CopyFileChecked(chosen, target, true);
        if (!existed)
            copied = target;
        chosen = target;
    }
    try {
        image_->SetPicture(QPixmap::fromImage(LoadPictureFromFile(chosen)));
    } catch (const Exception&) {
        // The field still takes the name; the picture shows when it can be read.
    }
    try {
        SetImageField(chosen);
    } catch (...) {
        // The copy made for a name the field refused goes again, and the old picture comes back.
        if (!copied.isEmpty())
            QFile::remove(copied);
        image_->SetPicture(previous);
        throw;
    }
    UpdateHint();
}

void TVtXDbImageLink::keyPressEvent(QKeyEvent* event)
{
    TVtXBoundControl<TPanel>::keyPressEvent(event);
    // Only unmodified keys act; with any modifier only the base class handles the key.
    if (event->modifiers() != Qt::NoModifier)
        return;
    if (event->key() == Qt::Key_Delete) {
        RunGuarded([this] { SetImageField({}); });
        event->accept();
    } else if (event->key() == Qt::Key_Insert) {
        RunGuarded([this] {
            dataLink_->Edit();
            LoadImageFromFile();
        });
        event->accept();
    }
}

void TVtXDbImageLink::mouseDoubleClickEvent(QMouseEvent* event)
{
    TVtXBoundControl<TPanel>::mouseDoubleClickEvent(event);
    RunGuarded([this] { LoadImageFromFile(); });
}

bool TVtXDbImageLink::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the image moves the focus to the panel; a double click on the image is consumed
    // here so that it opens the dialog exactly once.
    if (watched == image_) {
        if (event->type() == QEvent::MouseButtonPress) {
            setFocus(Qt::MouseFocusReason);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            RunGuarded([this] { LoadImageFromFile(); });
            return true;
        }
    }
    return TVtXBoundControl<TPanel>::eventFilter(watched, event);
}

void TVtXDbImageLink::focusInEvent(QFocusEvent* event)
{
    TVtXBoundControl<TPanel>::focusInEvent(event);
    QPalette palette = this->palette();
    // While focused, the panel fills its background with the styled system window colour.
    palette.setColor(QPalette::Window, ColorToQColor(StyledSystemColor(clWindow)));
    setPalette(palette);
    setAutoFillBackground(true);
}

void TVtXDbImageLink::focusOutEvent(QFocusEvent* event)
{
    TVtXBoundControl<TPanel>::focusOutEvent(event);
    // The parent's colour again.
    setPalette(QPalette());
    setAutoFillBackground(false);
}

void TVtXDbImageLink::resizeEvent(QResizeEvent* event)
{
    TVtXBoundControl<TPanel>::resizeEvent(event);
    image_->setGeometry(contentsRect());
    // Only the empty caption is redrawn after a resize, since the csSize text depends on the size;
    // the not-found text is recognised by rebuilding the message for the current file name, and is
    // kept.
    if (isEmpty() && Caption() != Format(VtLibMessages::IMAGE_NOT_FOUND(), {ExtractFileName(ImageFileName())}))
        ShowEmptyCaption();
}

void TVtXDbImageLink::ParentChanged()
{
    TVtXBoundControl<TPanel>::ParentChanged();
    // A newly parented control with neither caption nor picture gets its empty caption.
    if (Caption().isEmpty() && isEmpty())
        ShowEmptyCaption();
}

void RegisterVtXDbImage()
{
    RegisterTrxClass("TVtXDbImageLink", {&TVtXDbImageLink::staticMetaObject});
}

}  // namespace corvix
