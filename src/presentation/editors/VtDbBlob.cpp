/*
 * Binds a panel control to a dataset's blob or memo field and shows the value through pluggable
 * viewer objects, with load, save, show and clear commands on a context menu and on keys. Viewer
 * classes are kept in three process-wide name registries (general, text and HTML); the field's
 * type picks one, and each name in it gets a viewer instance in the control's viewer list. A data
 * link forwards dataset notifications to the control, which rebuilds the list and lets the first
 * viewer that accepts the current value become the current one, hiding the rest. The current
 * viewer also supplies the save filter and the extension used when the content is shown in a
 * temporary file.
 */
#include "VtDbBlob.h"

#include "Application.h"
#include "BitmapResources.h"
#include "Colors.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "Files.h"
#include "Formats.h"
#include "Graphics.h"
#include "QxPDFUtils.h"
#include "Reflection.h"
#include "VtCommonMessages.h"
#include "VtFields.h"
#include "VtFormTranslator.h"
#include "VtGraphicUtils.h"
#include "VtLibMessages.h"
#include "VtStrUtils.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <mutex>

namespace corvix {

namespace {

// The three registries: class names, the last registered first; none until the first
// registration, and none again once emptied.
std::optional<QStringList>& GeneralRegistry()
{
    static std::optional<QStringList> registry;
    return registry;
}

std::optional<QStringList>& TextRegistry()
{
    static std::optional<QStringList> registry;
    return registry;
}

std::optional<QStringList>& HTMLRegistry()
{
    static std::optional<QStringList> registry;
    return registry;
}

// Ignores a null class and a name already present in any letter case, so registering twice keeps
// one entry at its first position; new names go to the front, so the registry lists the latest
// registration first.
void RegisterIn(std::optional<QStringList>& registry, TVtDbBlobCustomViewerClass viewerClass)
{
    if (!viewerClass)
        return;
    const QString name = ClassNameOf(viewerClass);
    if (registry && registry->contains(name, Qt::CaseInsensitive))
        return;
    RegisterClass(viewerClass);
    if (!registry)
        registry.emplace();
    registry->prepend(name);
}

// Removes only the first case-insensitive match; an emptied registry goes back to having none, so
// the IsXxxViewerRegistered checks and RegistryOfField see it as unregistered.
void UnregisterFrom(std::optional<QStringList>& registry, TVtDbBlobCustomViewerClass viewerClass)
{
    if (!registry || !viewerClass)
        return;
    const QString name = ClassNameOf(viewerClass);
    for (qsizetype i = 0; i < registry->size(); ++i)
        if (registry->at(i).compare(name, Qt::CaseInsensitive) == 0) {
            registry->removeAt(i);
            break;
        }
    if (registry->isEmpty())
        registry.reset();
}

// ---- glyphs -------------------------------------------------------------------------------------

QPixmap Glyph24(const std::function<void(QPainter&)>& draw)
{
    // A transparent 24x24 premultiplied image; the painter must end before the image is turned
    // into a pixmap.
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return QPixmap::fromImage(image);
}

// A sheet of paper with a folded corner.
void DrawPage(QPainter& p, const QColor& fill)
{
    // Coordinates sit on half pixels so the 1-pixel antialiased outline covers whole pixels.
    const QPolygonF page(
        {QPointF(4.5, 1.5), QPointF(14.5, 1.5), QPointF(19.5, 6.5), QPointF(19.5, 22.5), QPointF(4.5, 22.5)});
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    p.setBrush(fill);
    p.drawPolygon(page);
    p.drawPolyline(QPolygonF({QPointF(14.5, 1.5), QPointF(14.5, 6.5), QPointF(19.5, 6.5)}));
}

void RegisterGlyphs()
{
    // Both the control's constructor and RegisterVtDbBlob call this; call_once binds each resource
    // name a single time.
    static std::once_flag registered;
    std::call_once(registered, [] {
        RegisterBitmapResource(QStringLiteral("BTN_LOAD_FILE"), [] {
            // Each resource name is bound to a factory that paints the glyph onto a fresh 24x24
            // image.
            return Glyph24([](QPainter& p) {
                // An open folder with an arrow going in.
                p.setPen(QPen(QColor(0x8A, 0x6A, 0x10), 1));
                p.setBrush(QColor(0xF2, 0xC9, 0x4C));
                p.drawPolygon(QPolygonF({QPointF(1.5, 8.5), QPointF(8.5, 8.5), QPointF(10.5, 10.5), QPointF(20.5, 10.5),
                                         QPointF(20.5, 21.5), QPointF(1.5, 21.5)}));
                p.setBrush(QColor(0xF8, 0xDD, 0x80));
                p.drawPolygon(
                    QPolygonF({QPointF(4.5, 13.5), QPointF(23.5, 13.5), QPointF(20.5, 21.5), QPointF(1.5, 21.5)}));
                p.setPen(QPen(QColor(0x20, 0x80, 0x30), 2.5, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(15, 1.5), QPointF(15, 9));
                p.drawLine(QPointF(11.5, 6), QPointF(15, 9.5));
                p.drawLine(QPointF(18.5, 6), QPointF(15, 9.5));
            });
        });
        RegisterBitmapResource(QStringLiteral("BTN_SAVE_FILE"), [] {
            return Glyph24([](QPainter& p) {
                // A diskette.
                p.setPen(QPen(QColor(0x1E, 0x3A, 0x6E), 1));
                p.setBrush(QColor(0x3A, 0x6E, 0xC0));
                p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 2, 2);
                p.setBrush(Qt::white);
                p.drawRect(QRectF(6.5, 2.5, 11, 7));
                p.setBrush(QColor(0xD8, 0xD8, 0xD8));
                p.drawRect(QRectF(5.5, 13.5, 13, 8));
                p.fillRect(QRectF(13, 3.5, 3, 5), QColor(0x1E, 0x3A, 0x6E));
            });
        });
        RegisterBitmapResource(QStringLiteral("BTN_VIEW"), [] {
            return Glyph24([](QPainter& p) {
                // An eye.
                QPainterPath eye;
                eye.moveTo(1.5, 12);
                eye.quadTo(12, 1, 22.5, 12);
                eye.quadTo(12, 23, 1.5, 12);
                p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
                p.setBrush(Qt::white);
                p.drawPath(eye);
                p.setBrush(QColor(0x3A, 0x80, 0xC8));
                p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
                p.setBrush(Qt::black);
                p.drawEllipse(QPointF(12, 12), 2, 2);
            });
        });
        RegisterBitmapResource(QStringLiteral("BTN_DELETE"), [] {
            return Glyph24([](QPainter& p) {
                // A red cross.
                p.setPen(QPen(QColor(0xC8, 0x20, 0x20), 4, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(5, 5), QPointF(19, 19));
                p.drawLine(QPointF(19, 5), QPointF(5, 19));
            });
        });
        RegisterBitmapResource(QStringLiteral(".PDF"), [] {
            return Glyph24([](QPainter& p) {
                // A page with a red band reading "PDF".
                DrawPage(p, Qt::white);
                p.fillRect(QRectF(1, 12, 20, 8), QColor(0xC8, 0x10, 0x10));
                QFont font = p.font();
                font.setPixelSize(7);
                font.setBold(true);
                p.setFont(font);
                p.setPen(Qt::white);
                p.drawText(QRectF(1, 12, 20, 8), Qt::AlignCenter, QStringLiteral("PDF"));
            });
        });
    });
}

}  // namespace

// ---- TVtBlobDataLink ----------------------------------------------------------------------------

TVtBlobDataLink::TVtBlobDataLink(TVtDbBlob* control) : vtXDbBlob_(control)
{
    // Every notification below first runs the base handling and then tells the control.
    SetControl(control);
}

void TVtBlobDataLink::ActiveChanged()
{
    TFieldDataLink::ActiveChanged();
    vtXDbBlob_->DoActiveChanged(Active());
}

void TVtBlobDataLink::DataSetChanged()
{
    TFieldDataLink::DataSetChanged();
    vtXDbBlob_->DoDataSetChanged();
}

void TVtBlobDataLink::EditingChanged()
{
    TFieldDataLink::EditingChanged();
    vtXDbBlob_->DoEditingChanged();
}

void TVtBlobDataLink::LayoutChanged()
{
    TFieldDataLink::LayoutChanged();
    vtXDbBlob_->DoLayoutChanged();
}

void TVtBlobDataLink::RecordChanged(TField* field)
{
    TFieldDataLink::RecordChanged(field);
    vtXDbBlob_->DoRecordChanged();
}

void TVtBlobDataLink::DataEvent(TDataEvent event, qintptr info)
{
    TFieldDataLink::DataEvent(event, info);
    // For a field change, info carries the changed field's pointer; only a change of the linked
    // field refreshes, so edits to other fields of the record leave the viewers alone.
    const bool linkedFieldChanged = event == deFieldChange && Field() && reinterpret_cast<TField*>(info) == Field();
    if (linkedFieldChanged || event == deDataSetChange || event == deDataSetScroll || event == deLayoutChange)
        vtXDbBlob_->RefreshViewers();
}

// ---- TBlobViewerPopUpMenu -----------------------------------------------------------------------

TBlobViewerPopUpMenu::TBlobViewerPopUpMenu(QWidget* owner)
    : TVtXPopUpMenu(CheckedCast<TVtDbBlob>(static_cast<QObject*>(owner)), QStringLiteral("BlobViewerPopUpMenu"))
{
    // The owner must be a TVtDbBlob, which the base initialiser checks with CheckedCast; each item
    // captures it to run its command.
    auto* blob = static_cast<TVtDbBlob*>(owner);
    const auto item = [this](const char* name, std::function<void()> command) {
        QAction* action = addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        // Every command runs through RunGuarded, as the Delete and Insert keys and the double
        // click do.
        connect(action, &QAction::triggered, this, [command = std::move(command)] { RunGuarded(command); });
        return action;
    };
    loadItem_ = item("LoadFromFile", [blob] { blob->LoadBlobFromFile(); });
    saveItem_ = item("SaveToFile", [blob] { blob->SaveBlobToFile(); });
    showItem_ = item("ShowContent", [blob] { blob->ShowBlobContent(); });
    deleteItem_ = item("DeleteContent", [blob] { blob->ClearBlobContent(); });
    // Texts are set once here so the actions are not blank before the first opening.
    UpdateTexts();
    // The texts follow the language in use when the menu opens.
    connect(this, &QMenu::aboutToShow, this, [this] { UpdateTexts(); });
}

void TBlobViewerPopUpMenu::UpdateTexts()
{
    loadItem_->setText(VtCommonMessages::LOAD_FROM_FILE());
    saveItem_->setText(VtCommonMessages::SAVE_TO_FILE());
    showItem_->setText(VtCommonMessages::SHOW_CONTENT());
    deleteItem_->setText(VtCommonMessages::DELETE_CONTENT());
}

// ---- TVtDbBlob: registries ----------------------------------------------------------------------

void TVtDbBlob::RegisterViewerClass(TVtDbBlobCustomViewerClass blobViewerClass)
{
    RegisterIn(GeneralRegistry(), blobViewerClass);
}

void TVtDbBlob::RegisterTextViewerClass(TVtDbBlobCustomViewerClass textViewerClass)
{
    RegisterIn(TextRegistry(), textViewerClass);
}

void TVtDbBlob::RegisterHTMLViewerClass(TVtDbBlobCustomViewerClass htmlViewerClass)
{
    RegisterIn(HTMLRegistry(), htmlViewerClass);
}

void TVtDbBlob::UnregisterViewerClass(TVtDbBlobCustomViewerClass blobViewerClass)
{
    UnregisterFrom(GeneralRegistry(), blobViewerClass);
}

void TVtDbBlob::UnRegisterTextViewerClass(TVtDbBlobCustomViewerClass textViewerClass)
{
    UnregisterFrom(TextRegistry(), textViewerClass);
}

void TVtDbBlob::UnRegisterHTMLViewerClass(TVtDbBlobCustomViewerClass htmlViewerClass)
{
    UnregisterFrom(HTMLRegistry(), htmlViewerClass);
}

bool TVtDbBlob::IsHTMLViewerRegistered()
{
    // A registry counts only if it exists and holds a name; UnregisterFrom resets an emptied one,
    // so the empty check matters only for lists never filled.
    return HTMLRegistry() && !HTMLRegistry()->isEmpty();
}

bool TVtDbBlob::IsTextViewerRegistered()
{
    return TextRegistry() && !TextRegistry()->isEmpty();
}

std::optional<QStringList> TVtDbBlob::ViewerRegistry()
{
    // Returns a copy, so callers cannot change the registry through it.
    return GeneralRegistry();
}

std::optional<QStringList> TVtDbBlob::TextViewerRegistry()
{
    return TextRegistry();
}

std::optional<QStringList> TVtDbBlob::HTMLViewerRegistry()
{
    return HTMLRegistry();
}

// ---- TVtDbBlob ----------------------------------------------------------------------------------

TVtDbBlob::TVtDbBlob(QWidget* parent)
    : TVtXBoundControl<TPanel>(parent), dataLink_(std::make_unique<TVtBlobDataLink>(this))
{
    // Glyphs must exist before the menu or viewers ask for them.
    RegisterGlyphs();
    SetBevelOuter(bvLowered);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The margins define contentsRect, which resizeEvent gives to every viewer widget.
    setContentsMargins(borderWidth_, borderWidth_, borderWidth_, borderWidth_);
    // Default opener for content no viewer shows itself; callers may replace it.
    FileOpener = [](const QString& fileName, QWidget*) { OpenBlobFileWithShell(fileName); };
    blobViewerPopUpMenu_ = new TBlobViewerPopUpMenu(this);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { blobViewerPopUpMenu_->popup(mapToGlobal(at)); });
}

TVtDbBlob::~TVtDbBlob()
{
    // Detaches the link from its data source first, so dataset notifications stop before the
    // control's members are destroyed.
    dataLink_->SetDataSource(nullptr);
}

TBlobField* TVtDbBlob::BlobField() const
{
    // A blob field counts only while its dataset exists and is active; RefreshViewers hides every
    // viewer when this gives null.
    auto* field = qobject_cast<TBlobField*>(Field());
    return field && field->DataSet() && field->DataSet()->Active() ? field : nullptr;
}

bool TVtDbBlob::IsEmpty() const
{
    // Unlike BlobField this does not require an active dataset: no blob field, or a null value,
    // reads as empty.
    auto* field = qobject_cast<TBlobField*>(Field());
    return !field || field->IsNull();
}

void TVtDbBlob::SetDataSource(TDataSource* value)
{
    dataLink_->SetDataSource(value);
    RefreshViewers();
}

void TVtDbBlob::SetDataField(const QString& value)
{
    dataLink_->SetFieldName(value);
    RefreshViewers();
}

void TVtDbBlob::SetUseOnlyGenericViewer(bool value)
{
    // Setting the same value again does not rebuild the viewers.
    if (useOnlyGenericViewer_ == value)
        return;
    useOnlyGenericViewer_ = value;
    RefreshViewers();
}

void TVtDbBlob::SetCursor(const QCursor& cursor)
{
    setCursor(cursor);
    // The cursor also goes to each viewer's widget, since that widget covers the panel's contents.
    for (const TViewerEntry& entry : viewerList_)
        if (entry.Viewer && entry.Viewer->Viewer())
            entry.Viewer->Viewer()->setCursor(cursor);
}

QStringList TVtDbBlob::ViewerNames() const
{
    QStringList names;
    for (const TViewerEntry& entry : viewerList_)
        names << entry.ClassName;
    return names;
}

TVtDbBlobCustomViewer* TVtDbBlob::ViewerAt(int index) const
{
    // Out-of-range indexes give null instead of failing.
    return index >= 0 && index < int(viewerList_.size()) ? viewerList_[size_t(index)].Viewer.data() : nullptr;
}

std::optional<QStringList> TVtDbBlob::RegistryOfField() const
{
    TField* field = Field();
    if (!field)
        return std::nullopt;
    // The memo checks come before the blob check, so a field matching both gets a text or HTML
    // registry. Vt memo fields use the HTML registry only when one exists and the field's extended
    // memo type is HTML; with no HTML registry they fall through to the plain memo check below.
    const bool vtMemo = qobject_cast<TVtMemoField*>(field) || qobject_cast<TVtWideMemoField*>(field);
    if (vtMemo && HTMLRegistry())
        return GetFieldExtMemoFieldType(field) == mftHTML ? HTMLRegistry() : TextRegistry();
    if (qobject_cast<TMemoField*>(field))
        return TextRegistry();
    if (qobject_cast<TBlobField*>(field))
        return GeneralRegistry();
    return std::nullopt;
}

bool TVtDbBlob::PrepareViewers()
{
    // Without a parent no viewer is created; RefreshViewers then keeps the current viewer as it
    // was and only updates the caption, and ParentChanged refreshes again once a parent is set.
    if (!parentWidget())
        return false;
    const std::optional<QStringList> registry = RegistryOfField();
    // A field with no matching registry leaves the list and filters untouched and is not an error.
    if (!registry)
        return true;
    // Entries are added in registry order and never removed here, so viewers made for an earlier
    // field stay in the list. With the registrations in RegisterVtDbBlob the general registry
    // reads image, generic, so the image viewer is tried before the generic one.
    for (const QString& name : *registry) {
        auto it = std::find_if(viewerList_.begin(), viewerList_.end(), [&](const TViewerEntry& entry) {
            return entry.ClassName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == viewerList_.end())
            it = viewerList_.insert(viewerList_.end(), TViewerEntry{name, {}});
        // An entry whose creation gave no viewer stays in the list and creation is tried again on
        // the next pass.
        if (!it->Viewer)
            it->Viewer = TVtDbBlobCustomViewer::CreateViewer(GetClass(name), this);
    }
    QStringList filters;
    // The open-dialog filter joins the filter of every viewer in the list with '|', in list order.
    for (const TViewerEntry& entry : viewerList_)
        if (entry.Viewer) {
            QString filter;
            entry.Viewer->GetOpenFilter(filter);
            filters << filter;
        }
    openDialogFilters_ = filters.join(u'|');
    return true;
}

void TVtDbBlob::UpdateCaption()
{
    // With any viewer the viewers show the value and the caption is blank; with none the caption
    // shows "NULL" or "NOT NULL" from IsEmpty.
    const bool hasViewers = std::any_of(viewerList_.begin(), viewerList_.end(),
                                        [](const TViewerEntry& entry) { return bool(entry.Viewer); });
    if (hasViewers)
        SetCaption({});
    else
        SetCaption(IsEmpty() ? QStringLiteral("NULL") : QStringLiteral("NOT NULL"));
}

void TVtDbBlob::RefreshViewers()
{
    // No active blob field: every viewer is hidden and no viewer is current, so Save and Show have
    // no file information.
    if (!BlobField()) {
        for (const TViewerEntry& entry : viewerList_)
            if (entry.Viewer)
                entry.Viewer->HideBlobViewer();
        currentViewer_ = nullptr;
        UpdateCaption();
        return;
    }
    if (PrepareViewers()) {
        currentViewer_ = nullptr;
        // Copies the list: a viewer's work may reach the event loop.
        const std::vector<TViewerEntry> viewers = viewerList_;
        for (const TViewerEntry& entry : viewers) {
            TVtDbBlobCustomViewer* viewer = entry.Viewer;
            if (!viewer)
                continue;
            // With only the generic viewer allowed, any viewer not derived from
            // TVtDbBlobGenericViewer is skipped.
            if (useOnlyGenericViewer_ && !viewer->metaObject()->inherits(&TVtDbBlobGenericViewer::staticMetaObject)) {
                // Nor does a viewer left out stay visible behind the buttons.
                viewer->HideBlobViewer();
                continue;
            }
            // The first viewer whose UpdateBlobViewer accepts the value becomes current and every
            // later one is hidden; for a list of image then generic, an image value the image
            // viewer accepts leaves the generic viewer hidden.
            if (currentViewer_)
                viewer->HideBlobViewer();
            else if (viewer->UpdateBlobViewer())
                currentViewer_ = viewer;
        }
    }
    UpdateCaption();
}

void TVtDbBlob::DoActiveChanged(bool /*active*/)
{
    RefreshViewers();
}

void TVtDbBlob::FireOperation(TBlobFileOperation operation, QString& fileName)
{
    // The name is passed by reference so a handler can supply or read it; with no handler it stays
    // as it was.
    if (OnBlobFileOperation)
        OnBlobFileOperation(this, operation, fileName);
}

void TVtDbBlob::CheckEditable()
{
    // Throws when the control or its field is read-only, or when the link cannot put the dataset
    // into editing.
    if (ReadOnly() || (Field() && Field()->ReadOnly()))
        throw EDatabaseError(VtLibMessages::ERR_READONLY_FIELD());
    if (!dataLink_->Edit())
        throw EDatabaseError(VtLibMessages::ERR_NO_EDITING_DATASET());
}

void TVtDbBlob::LoadBlobFromFile()
{
    QString fileName;
    // The before-load event fires ahead of the editable check, so a handler can preset the file
    // name even when loading then fails.
    FireOperation(boBeforeLoad, fileName);
    CheckEditable();
    TOpenDialog dialog;
    dialog.SetOptions(openDialogOptions_);
    dialog.SetFilter(openDialogFilters_);
    dialog.SetInitialDir(initialDir_);
    dialog.SetFileName(fileName);
    // A cancelled dialog ends here with no after-load event.
    if (!dialog.Execute())
        return;
    fileName = dialog.FileName();
    // Only a blob field is loaded; other fields are left alone but the viewers still refresh.
    if (auto* field = qobject_cast<TBlobField*>(Field()))
        field->LoadFromFile(fileName);
    RefreshViewers();
    FireOperation(boAfterLoad, fileName);
}

void TVtDbBlob::SaveBlobToFile()
{
    QString fileName;
    FireOperation(boBeforeSave, fileName);
    QString defaultExt;
    QString filter;
    // Without a current viewer the dialog has no filter and no default extension.
    if (currentViewer_)
        currentViewer_->GetFileInfo(defaultExt, filter);
    TSaveDialog dialog;
    dialog.SetOptions(saveDialogOptions_);
    dialog.SetFilter(filter);
    // Only a plain extension is used, without its dot: ".png" becomes "png", while "*.*" or an
    // empty one sets none.
    if (defaultExt.startsWith(u'.') && !defaultExt.contains(u'*'))
        dialog.SetDefaultExt(defaultExt.mid(1));
    dialog.SetInitialDir(initialDir_);
    dialog.SetFileName(fileName);
    if (!dialog.Execute())
        return;
    fileName = dialog.FileName();
    if (auto* field = qobject_cast<TBlobField*>(Field()))
        field->SaveToFile(fileName);
    FireOperation(boAfterSave, fileName);
}

void TVtDbBlob::ClearBlobContent()
{
    // Unlike loading, the editable check runs before the before-delete event, so a read-only field
    // fires no delete events at all.
    CheckEditable();
    QString fileName;
    FireOperation(boBeforeDelete, fileName);
    ClearField();
    RefreshViewers();
    FireOperation(boAfterDelete, fileName);
}

void TVtDbBlob::ClearField()
{
    TField* field = Field();
    if (!field)
        return;
    // A dataset keeping its blobs elsewhere (an exposer's object) empties them through the blob
    // stream; the record's value becomes null too.
    if (auto* blob = qobject_cast<TBlobField*>(field))
        blob->SetAsBytes({});
    field->Clear();
}

void TVtDbBlob::ShowBlobContent()
{
    TVtDbBlobCustomViewer* viewer = currentViewer_;
    if (!viewer)
        return;
    QString defaultExt;
    QString filter;
    viewer->GetFileInfo(defaultExt, filter);
    // An extension counts as unknown when empty or the "*.*" wildcard.
    const auto unknown = [&] { return defaultExt.isEmpty() || defaultExt == QLatin1String("*.*"); };
    QString fileName;
    // boBeforeShow fires only when the viewer gives no usable extension, and then only if a
    // handler is set; the extension is taken from the name the handler returns.
    if (unknown() && OnBlobFileOperation) {
        FireOperation(boBeforeShow, fileName);
        if (!fileName.isEmpty())
            defaultExt = ExtractFileExt(fileName);
    }
    if (unknown())
        throw EComponentError(VtCommonMessages::UNSUPPORTED_FILE());
    // The temporary name is a timestamp string from Now() followed by the extension, so repeated
    // shows in different seconds get different files.
    const QString name = DateTimeToYYYYMMDDHHNNSS(QVariant(Now())) + defaultExt;
    // If the viewer shows the content itself from the temporary path, the viewers are refreshed;
    // otherwise the raw bytes are written to a private temporary file and handed to FileOpener
    // with this window as parent.
    if (viewer->ShowContent(Field(), PrivateTempDirectory() + name)) {
        fileName = PrivateTempDirectory() + name;
        RefreshViewers();
    } else {
        const TBlobField* field = BlobField();
        // Without an active blob field an empty file is written.
        fileName = WritePrivateTempFile(name, field ? field->AsBytes() : QByteArray());
        if (FileOpener)
            FileOpener(fileName, window());
    }
    // The after-show event receives the temporary file's full path.
    FireOperation(boAfterShow, fileName);
}

// ---- TVtDbBlob: keys, mouse and focus -----------------------------------------------------------

void TVtDbBlob::keyPressEvent(QKeyEvent* event)
{
    TVtXBoundControl<TPanel>::keyPressEvent(event);
    // Only unmodified Delete and Insert are handled; any modifier leaves the event to the base
    // handling.
    if (event->modifiers() != Qt::NoModifier)
        return;
    if (event->key() == Qt::Key_Delete) {
        // The key clears without the delete events.
        RunGuarded([this] {
            CheckEditable();
            ClearField();
            RefreshViewers();
        });
        event->accept();
    } else if (event->key() == Qt::Key_Insert) {
        RunGuarded([this] { LoadBlobFromFile(); });
        event->accept();
    }
}

void TVtDbBlob::mousePressEvent(QMouseEvent* event)
{
    TVtXBoundControl<TPanel>::mousePressEvent(event);
    // A click gives the panel focus, so the focus colours and the Delete and Insert keys apply.
    setFocus(Qt::MouseFocusReason);
}

void TVtDbBlob::mouseDoubleClickEvent(QMouseEvent* event)
{
    TVtXBoundControl<TPanel>::mouseDoubleClickEvent(event);
    // A double click opens the load dialog, with the same checks as the menu item.
    RunGuarded([this] { LoadBlobFromFile(); });
}

void TVtDbBlob::focusInEvent(QFocusEvent* event)
{
    TVtXBoundControl<TPanel>::focusInEvent(event);
    QPalette palette = this->palette();
    // While focused the panel fills with the styled window colour.
    palette.setColor(QPalette::Window, ColorToQColor(StyledSystemColor(clWindow)));
    setPalette(palette);
    setAutoFillBackground(true);
}

void TVtDbBlob::focusOutEvent(QFocusEvent* event)
{
    TVtXBoundControl<TPanel>::focusOutEvent(event);
    // The parent's colour again.
    setPalette(QPalette());
    setAutoFillBackground(false);
}

void TVtDbBlob::resizeEvent(QResizeEvent* event)
{
    TVtXBoundControl<TPanel>::resizeEvent(event);
    for (const TViewerEntry& entry : viewerList_)
        if (entry.Viewer && entry.Viewer->Viewer()) {
            // Every viewer widget fills the area inside the border margins and then adjusts its
            // own layout.
            entry.Viewer->Viewer()->setGeometry(contentsRect());
            entry.Viewer->ResizeViewer();
        }
}

void TVtDbBlob::ParentChanged()
{
    TVtXBoundControl<TPanel>::ParentChanged();
    // A new parent may let PrepareViewers create viewers for the first time.
    RefreshViewers();
}

// ---- registration -------------------------------------------------------------------------------

void RegisterVtDbBlob()
{
    // Registration can run before any control exists, so the glyphs are registered here as well.
    RegisterGlyphs();
    RegisterTrxClass("TVtDbBlob", {&TVtDbBlob::staticMetaObject});
    // The picture formats the image viewer shows beside the bitmaps and icons.
    SetGraphicClass(gffPng, &TPngImage::staticMetaObject);
    SetGraphicClass(gffJpeg, &TJPEGImage::staticMetaObject);
    SetGraphicClass(gffGif, &TGIFImage::staticMetaObject);
    TVtDbBlob::RegisterTextViewerClass(&TVtDbBlobTextViewer::staticMetaObject);
    // The generic viewer is registered before the image viewer, so the image viewer ends up first
    // in the general registry and is tried first.
    TVtDbBlob::RegisterViewerClass(&TVtDbBlobGenericViewer::staticMetaObject);
    TVtDbBlob::RegisterViewerClass(&TVtDbBlobImageViewer::staticMetaObject);
    // PDF content is opened through the same shell opener the control uses by default.
    RegisterPDFViewer(OpenBlobFileWithShell, false);
}

}  // namespace corvix
