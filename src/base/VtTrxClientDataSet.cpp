/*
 * Stores translation data as client datasets kept in XML files. The base dataset loads a file, or
 * starts empty when the file is missing. It saves only current rows, with one tag per line and a
 * statistics comment block after the XML declaration, and takes a lock file before the first edit,
 * insert or delete. Subclasses hold translation records keyed by component and property, property
 * entries keyed by class and property, and per-language repositories of source-text translations
 * that fill empty translation records. Repositories are cached per type and language in a static
 * table, and RegisterTrxDataSets installs the opener and hooks other code calls. A dataset needs
 * its file name set, then OpenCDS, which also builds the PK index; SaveReformatXMLUTF8 writes the
 * file and drops the lock.
 */
#include "VtTrxClientDataSet.h"

#include "Files.h"
#include "Formats.h"
#include "StringList.h"
#include "VtMessageTranslator.h"
#include "VtStrUtils.h"
#include "db/DataPacket.h"

#include <QDateTime>
#include <QFile>

#include <array>

namespace corvix {

namespace {

// Letters indexed by translation-record status; a translator's RecordStatus returns a letter's
// position in this string.
const QString kAppStatusLetters = QString::fromLatin1(AppTrxStatusLetters);
// Repository status letters in TReposTrxStatus order: ReposTrxStatusLetter takes the letter at the
// status value and StatusIndex maps a letter back, so the two agree only while this order matches
// the enum.
const QString kReposStatusLetters = QStringLiteral("!?*@");
// Markers around the statistics block; InsertStatBlock writes them and ReadStatBlock searches for
// them, so both must use the same text.
const QByteArray kStatBegin = "<!--stat:";
const QByteArray kStatEnd = ":stat-->";
const QString kCrLf = QStringLiteral("\r\n");
// ReadStatBlock searches only this many lines at the head of a file, which works because
// InsertStatBlock puts the block right after the declaration.
constexpr int kStatLines = 21;
// Width of the OriginalStr and TranslationStr columns and of the prefix UpdateShortColumns copies
// into them.
constexpr int kShortColumnSize = 30;
// Width of the repository text columns; AddRepositoryText cuts each source line to it so the key
// it searches equals the stored value.
constexpr int kRepositoryTextSize = 250;

// Empty text for a null pointer, so optional columns can be read without checks.
QString Text(const TField* field)
{
    return field ? field->AsString() : QString();
}

bool IsEditing(const TDataSet& dataSet)
{
    return dataSet.State() == dsEdit || dataSet.State() == dsInsert;
}

// name=value lines of a statistics block.
QMap<QString, QString> StatValues(const QString& statText)
{
    QMap<QString, QString> values;
    // Splits at the first '=', so "Lang:=x" gives key "Lang:"; lines without '=' or starting with
    // it are skipped, and a repeated key keeps its last value.
    for (const QString& line : SplitLines(statText)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

int StatInt(const QMap<QString, QString>& values, const QString& name)
{
    // A missing key reads as 0, e.g. a block without a "?=" line leaves that counter at 0.
    const QString value = values.value(name);
    return value.isEmpty() ? 0 : StrToInt(value);
}

// Posts the change made to the record being edited or appended; a failure cancels the edit.
template <class Change>
void PostOrCancel(TDataSet& dataSet, Change change)
{
    // The change and Post run in one try, so a failing assignment or a rejected post leaves no
    // half-made edit behind; the error is rethrown after Cancel.
    try {
        change();
        dataSet.Post();
    } catch (...) {
        if (IsEditing(dataSet))
            dataSet.Cancel();
        throw;
    }
}

// Changes the current record: within an edit already under way, or in an edit of its own.
template <class Change>
void ChangeRecord(TDataSet& dataSet, Change change)
{
    // Inside an open edit the change is only applied and the caller's own Post stores it;
    // otherwise Edit starts here and PostOrCancel posts or cancels it.
    if (IsEditing(dataSet)) {
        change();
        return;
    }
    dataSet.Edit();
    PostOrCancel(dataSet, change);
}

// Position of a status letter in the letters; the number of letters for any other text.
int StatusIndex(const TField* statusField, const QString& letters)
{
    // Only a single-letter value is looked up: "*" in "!?*@" gives 2, while "" or "**" gives 4,
    // one past the last index.
    const QString letter = Text(statusField);
    const qsizetype at = letter.size() == 1 ? letters.indexOf(letter) : -1;
    return int(at < 0 ? letters.size() : at);
}

// Restores position and controls however the walk ends.
class TWalkGuard {
public:
    // Takes the bookmark and disables controls on construction, so a walk over many records
    // neither repaints bound controls nor loses the current position.
    explicit TWalkGuard(TDataSet& dataSet) : dataSet_(dataSet), bookmark_(dataSet.Bookmark())
    {
        dataSet_.DisableControls();
    }
    ~TWalkGuard()
    {
        // The destructor must not throw, so a failed GotoBookmark is swallowed. The bookmark is
        // skipped when the dataset is closed or its record is gone. Controls are re-enabled in
        // every case.
        try {
            if (dataSet_.Active() && !bookmark_.isEmpty() && dataSet_.BookmarkValid(bookmark_))
                dataSet_.GotoBookmark(bookmark_);
        } catch (...) {
        }
        dataSet_.EnableControls();
    }

private:
    TDataSet& dataSet_;
    TBookmark bookmark_;
};

// The bookmarks of the visible records that pass a test.
template <class Test>
QList<TBookmark> CollectRecords(TDataSet& dataSet, Test test)
{
    // Walks from First to Eof through the records the current filter lets through and only gathers
    // bookmarks. Callers change the records afterwards, so an edit that moves a record out of the
    // filter or within the index cannot make the walk skip or repeat records. The cursor is left
    // at Eof, so callers hold a TWalkGuard.
    QList<TBookmark> marks;
    dataSet.First();
    while (!dataSet.Eof()) {
        if (test())
            marks << dataSet.Bookmark();
        dataSet.Next();
    }
    return marks;
}

// Recreates the index named PK on each open: an existing one is deleted first so AddIndex never
// meets a duplicate name, then it becomes current and the cursor goes to the first record in key
// order.
void AddPrimaryIndex(TClientDataSet& dataSet, const QString& fields, TIndexOptions options)
{
    const QString name = QStringLiteral("PK");
    if (dataSet.IndexDefs().IndexOf(name) >= 0)
        dataSet.DeleteIndex(name);
    dataSet.AddIndex(name, fields, options);
    dataSet.SetIndexName(name);
    dataSet.First();
}

// FindKey searches the current index, so lookups switch back to PK when another index was
// selected.
void UsePrimaryIndex(TClientDataSet& dataSet)
{
    if (dataSet.IndexName() != QLatin1String("PK"))
        dataSet.SetIndexName(QStringLiteral("PK"));
}

}  // namespace

// Returns the letter at the enum's position in "!?*@"; a value past the end gives an empty string.
QString ReposTrxStatusLetter(TReposTrxStatus status)
{
    return kReposStatusLetters.mid(int(status), 1);
}

// Type part of a repository file name, e.g. rtForms gives "Forms" and so "FormsTrxRepository.xml";
// a value outside the switch gives an empty string.
QString ReposTypeName(TReposType type)
{
    switch (type) {
    case rtForms: return QStringLiteral("Forms");
    case rtUnits: return QStringLiteral("Units");
    case rtGeneral: return QStringLiteral("General");
    }
    return {};
}

// ---- TTrxMemoField --------------------------------------------------------------------------------

TTrxMemoField::TTrxMemoField(TComponent* owner) : TVtWideMemoField(owner) {}

// Raw text goes to the base class. Display text joins lines with " | " and is cut to 250
// characters plus "...", e.g. "Open\r\nFile" shows as "Open | File", so a grid cell stays on one
// line.
void TTrxMemoField::GetText(QString& text, bool displayText) const
{
    if (!displayText) {
        TVtWideMemoField::GetText(text, false);
        return;
    }
    text = AsString();
    text.replace(kCrLf, QStringLiteral(" | "));
    if (text.size() > 250)
        text = text.left(250) + QStringLiteral("...");
}

// ---- TTrxClientDataSet -----------------------------------------------------------------------------

TTrxClientDataSet::TTrxClientDataSet(TComponent* owner) : TClientDataSet(owner) {}

// Subclass destructors have already called ReleaseAndClose; this second call finds lockedFile_
// false, so no lock file is touched.
TTrxClientDataSet::~TTrxClientDataSet()
{
    ReleaseAndClose();
}

// The lock goes first, then Close; errors from Close are swallowed because destructors call this
// and must not throw.
void TTrxClientDataSet::ReleaseAndClose()
{
    ReleaseLock();
    try {
        Close();
    } catch (...) {
    }
}

// The lock file sits beside the data file with extension .lck, e.g. Main.xml is locked by
// Main.lck.
QString TTrxClientDataSet::LockFileName() const
{
    return ChangeFileExt(FileName(), QStringLiteral(".lck"));
}

// The base dataset keeps no statistics; subclasses override this and StoreStatText to read and
// write the block.
void TTrxClientDataSet::LoadStatText(const QString&) {}

void TTrxClientDataSet::StoreStatText(QByteArray&, const TDataPacket&) {}

// Builds an empty dataset from DefineFields, dropping the index settings and definitions of any
// previous file; change logging stays on only in UpdateMode.
void TTrxClientDataSet::CreateEmpty()
{
    if (Active())
        Close();
    SetIndexFieldNames({});
    IndexDefs().Clear();
    DefineFields();
    CreateDataSet();
    if (!UpdateMode())
        SetLogChanges(false);
}

// A missing file is not an error: the dataset opens empty and the first save creates the file.
// Index field names are cleared before SetData so an old setting is not applied to the loaded
// data. Load errors are rethrown with the file's native path in front of the message.
void TTrxClientDataSet::OpenCDS()
{
    if (FileName().isEmpty())
        throw EMultiLanguageException(QStringLiteral("Translator Error! FileName property not assigned."));
    if (!FileExists(FileName())) {
        CreateEmpty();
        return;
    }
    if (Active())
        Close();
    SetIndexFieldNames({});
    try {
        SetData(ReadFileBytes(FileName()));
    } catch (const EDatabaseError& e) {
        throw EDatabaseError(QStringLiteral("%1: %2").arg(ToNativePath(FileName()), e.Message()));
    }
    if (!UpdateMode())
        SetLogChanges(false);
}

// Builds the packet written to disk. Rows carrying prsDeleted, or whose state is exactly
// prsOriginal, are dropped; the rest become unmodified with no original-row link, so the file
// holds current rows only.
TDataPacket TTrxClientDataSet::MergedPacket() const
{
    TDataPacket packet = GetPacket();
    std::vector<TPacketRow> rows;
    for (TPacketRow& row : packet.Rows) {
        if ((row.State & prsDeleted) || row.State == prsOriginal)
            continue;
        row.State = prsUnmodified;
        row.OriginalRow = -1;
        rows.push_back(std::move(row));
    }
    packet.Rows = std::move(rows);
    return packet;
}

// Finds a column by case-insensitive name and decodes it. Wide memo bytes are read as UTF-16 code
// units, dropping an odd trailing byte; memo and formatted memo bytes are read as UTF-8; other
// types are returned as stored. An unknown column gives an invalid QVariant, whose toString is
// empty.
QVariant TTrxClientDataSet::RowValue(const TDataPacket& packet, const TPacketRow& row, const QString& column)
{
    for (int i = 0; i < packet.Fields.size(); ++i) {
        if (packet.Fields[i].Name.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant value = row.Values.value(i);
        switch (packet.Fields[i].DataType) {
        case ftWideMemo: {
            const QByteArray bytes = value.toByteArray();
            return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
        }
        case ftMemo:
        case ftFmtMemo: return QString::fromUtf8(value.toByteArray());
        default: return value;
        }
    }
    return {};
}

// Turns CR and CRLF into LF, adds a final newline, converts every line end to CRLF and breaks
// between adjacent tags. E.g. "<a><b/>" becomes "<a>\r\n<b/>\r\n". Empty input stays empty.
QByteArray TTrxClientDataSet::ReformatXml(const QByteArray& text)
{
    QByteArray lines = text;
    lines.replace("\r\n", "\n").replace('\r', '\n');
    if (!lines.isEmpty() && !lines.endsWith('\n'))
        lines += '\n';
    return lines.replace("\n", "\r\n").replace("><", ">\r\n<");
}

// Inserts the block right after the first "?>" and does nothing when there is none. Lines "#=3"
// and "*=1" give "\r\n<!--stat:#=3\r\n*=1\r\n:stat-->", so the first line shares the begin
// marker's line and StatValues still finds it.
void TTrxClientDataSet::InsertStatBlock(QByteArray& fileText, const QStringList& lines)
{
    const qsizetype end = fileText.indexOf("?>");
    if (end < 0)
        return;
    QByteArray block = "\r\n" + kStatBegin;
    for (const QString& line : lines)
        block += line.toUtf8() + "\r\n";
    block += kStatEnd;
    fileText.insert(end + 2, block);
}

// Returns the text between the markers, e.g. "#=3\r\n*=1\r\n" for the block above. An empty name,
// an unreadable file or a missing marker gives false with statText empty.
bool TTrxClientDataSet::ReadStatBlock(const QString& fileName, QString& statText)
{
    statText.clear();
    QFile file(ToNativePath(fileName));
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray head;
    for (int i = 0; i < kStatLines && !file.atEnd(); ++i)
        head += file.readLine();
    const qsizetype begin = head.indexOf(kStatBegin);
    if (begin < 0)
        return false;
    const qsizetype from = begin + kStatBegin.size();
    const qsizetype end = head.indexOf(kStatEnd, from);
    if (end < 0)
        return false;
    statText = QString::fromUtf8(head.mid(from, end - from));
    return true;
}

// Order matters. BeforeSave lets subclasses fix records before the packet is built, and statistics
// are counted from that same packet. MergeChangeLog runs only after the write, so a failed write
// keeps the changes counted. Without force nothing is written while ChangeCount is 0. The lock is
// released even when the dataset is inactive or nothing was written.
void TTrxClientDataSet::SaveReformatXMLUTF8(bool force)
{
    if (Active()) {
        CheckBrowseMode();
        BeforeSave();
        if (!FileName().isEmpty() && (force || ChangeCount() > 0)) {
            ForceTrxFolder(FileName());
            const TDataPacket packet = MergedPacket();
            QByteArray text = ReformatXml(WriteXmlPacket(packet));
            StoreStatText(text, packet);
            WriteFileAtomic(FileName(), text);
            MergeChangeLog();
        }
    }
    ReleaseLock();
}

// Close comes first because ReadStatistics skips an active dataset; the statistics come from the
// file's block before the data is reopened.
void TTrxClientDataSet::ReloadData()
{
    Close();
    ReadStatistics();
    OpenCDS();
}

void TTrxClientDataSet::ReadStatistics()
{
    if (Active())
        return;
    QString statText;
    ReadStatBlock(FileName(), statText);
    LoadStatText(statText);
}

// Dropping pending changes also gives up the lock taken for them.
void TTrxClientDataSet::CancelUpdates()
{
    TClientDataSet::CancelUpdates();
    ReleaseLock();
}

// Does nothing when a lock is already held or no session user is set. The file holds "User: name;
// Date: dd/MM/yyyy HH:mm:ss", and that exact content is kept so ReleaseLock deletes only a file
// this session wrote. An existing lock file raises ETranslatorLockException quoting its first line
// as the owner.
void TTrxClientDataSet::AcquireLock()
{
    if (lockedFile_ || sessionUserName_.isEmpty())
        return;
    const QString lockName = LockFileName();
    // Reads only the first line of the other session's lock file, stripping its line end; an
    // unreadable file leaves the owner text empty.
    auto raiseInUse = [&] {
        QString owner;
        QFile lock(ToNativePath(lockName));
        if (lock.open(QIODevice::ReadOnly)) {
            QByteArray line = lock.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            owner = QString::fromUtf8(line);
        }
        throw ETranslatorLockException::CreateLckFmt(
            lockName, QStringLiteral("Lock error: file \"%1\" already in use by another session!\r\n%2"), FileName(),
            owner);
    };
    if (FileExists(lockName))
        raiseInUse();
    ForceTrxFolder(lockName);
    const QByteArray content =
        QStringLiteral("User: %1; Date: %2")
            .arg(sessionUserName_, QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
            .toUtf8();
    QFile lock(ToNativePath(lockName));
    // Created only when missing, so two sessions cannot both take it.
    if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // NewOnly also fails when another session created the file after the check above; that
        // case is reported as in use, and any other failure as a create error.
        if (FileExists(lockName))
            raiseInUse();
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(lockName, lock.errorString()));
    }
    // A short write removes the partial file so it does not block later sessions.
    if (lock.write(content) != content.size()) {
        const QString reason = lock.errorString();
        lock.close();
        lock.remove();
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(lockName, reason));
    }
    lock.close();
    lockedFile_ = true;
    lockContent_ = content;
}

// lockedFile_ and lockContent_ are cleared even when the file cannot be opened, so a vanished lock
// file does not leave the session locked.
void TTrxClientDataSet::ReleaseLock()
{
    if (!lockedFile_)
        return;
    const QString lockName = LockFileName();
    QFile lock(ToNativePath(lockName));
    // A lock file that another session wrote in the meantime is not ours to delete.
    if (lock.open(QIODevice::ReadOnly)) {
        const bool ours = lock.readAll() == lockContent_;
        lock.close();
        if (ours)
            lock.remove();
    }
    lockedFile_ = false;
    lockContent_.clear();
}

// FieldsCreated runs after the base open, when the field objects exist.
void TTrxClientDataSet::InternalOpen()
{
    TClientDataSet::InternalOpen();
    FieldsCreated();
}

// FieldsDestroyed clears the cached field pointers before the base close frees the fields.
void TTrxClientDataSet::InternalClose()
{
    FieldsDestroyed();
    TClientDataSet::InternalClose();
}

// Deactivating releases the lock before the base class closes.
void TTrxClientDataSet::DoSetActive(bool value)
{
    if (!value && Active())
        ReleaseLock();
    TClientDataSet::DoSetActive(value);
}

// Each change takes the lock first; an exception from AcquireLock leaves the base hook uncalled.
void TTrxClientDataSet::DoBeforeEdit()
{
    AcquireLock();
    TClientDataSet::DoBeforeEdit();
}

// Same lock rule as DoBeforeEdit, for inserts and appends.
void TTrxClientDataSet::DoBeforeInsert()
{
    AcquireLock();
    TClientDataSet::DoBeforeInsert();
}

// Same lock rule for deletes, including the Delete calls in BeforeSave.
void TTrxClientDataSet::DoBeforeDelete()
{
    AcquireLock();
    TClientDataSet::DoBeforeDelete();
}

// ---- TCDSTranslator ---------------------------------------------------------------------------------

TCDSTranslator::TCDSTranslator(TComponent* owner) : TTrxClientDataSet(owner)
{
    // Field definitions are set in the constructor, so CreateEmpty and a loaded file use the same
    // layout.
    DefineFields();
}

// Sets language and file name but does not open; callers run OpenCDS, as OpenMessageFile does.
std::unique_ptr<TCDSTranslator> TCDSTranslator::CreateCDSTranslator(TComponent* owner, const QString& fileName,
                                                                    TAppLanguage language)
{
    auto translator = std::make_unique<TCDSTranslator>(owner);
    translator->translateLang_ = language;
    translator->SetFileName(fileName);
    return translator;
}

// ReleaseAndClose runs here so that this class's overrides, such as FieldsDestroyed, are the ones
// called during the close.
TCDSTranslator::~TCDSTranslator()
{
    ReleaseAndClose();
}

// OriginalStr and TranslationStr hold the first kShortColumnSize characters of the two memo
// columns; UpdateShortColumns keeps them in step.
void TCDSTranslator::DefineFields()
{
    TFieldDefs& defs = FieldDefs();
    defs.Clear();
    defs.Add(QStringLiteral("Type"), ftWideString, 2, true);
    defs.Add(QStringLiteral("ComponentName"), ftWideString, 100, true);
    defs.Add(QStringLiteral("PropertyName"), ftWideString, 100, true);
    defs.Add(QStringLiteral("OriginalValue"), ftWideMemo, 0, true);
    defs.Add(QStringLiteral("Translation"), ftWideMemo, 0, false);
    defs.Add(QStringLiteral("Status"), ftWideString, 1, true);
    defs.Add(QStringLiteral("Deleted"), ftBoolean, 0, true);
    defs.Add(QStringLiteral("ClassName"), ftWideString, 50, false);
    defs.Add(QStringLiteral("OriginalStr"), ftWideString, kShortColumnSize, false);
    defs.Add(QStringLiteral("TranslationStr"), ftWideString, kShortColumnSize, false);
}

// Memo columns use TTrxMemoField, so grids show them on one line.
TFieldClass TCDSTranslator::GetFieldClass(TFieldType type) const
{
    if (type == ftWideMemo || type == ftMemo)
        return &TTrxMemoField::staticMetaObject;
    return TTrxClientDataSet::GetFieldClass(type);
}

// Core columns must exist, so FieldByName is used. ClassName and the short columns are required
// only when NeedsFormColumns says so; otherwise FindField may leave their pointers null. Editing
// the translation sets the status through TrxFieldChange.
void TCDSTranslator::FieldsCreated()
{
    trxField_ = FieldByName(QStringLiteral("Translation"));
    origValueField_ = FieldByName(QStringLiteral("OriginalValue"));
    typeField_ = FieldByName(QStringLiteral("Type"));
    statusField_ = FieldByName(QStringLiteral("Status"));
    compNameField_ = FieldByName(QStringLiteral("ComponentName"));
    propNameField_ = FieldByName(QStringLiteral("PropertyName"));
    deletedField_ = FieldByName(QStringLiteral("Deleted"));
    const auto formColumn = [this](const QString& name) {
        return NeedsFormColumns() ? FieldByName(name) : FindField(name);
    };
    classNameField_ = formColumn(QStringLiteral("ClassName"));
    trxStrField_ = formColumn(QStringLiteral("TranslationStr"));
    origStrField_ = formColumn(QStringLiteral("OriginalStr"));
    for (TField* hidden : {origStrField_, trxStrField_, statusField_, typeField_})
        if (hidden)
            hidden->SetVisible(false);
    if (trxField_)
        trxField_->OnChange = [this](TField* field) { TrxFieldChange(field); };
}

// Clears every cached pointer so nothing points at freed fields between close and reopen.
void TCDSTranslator::FieldsDestroyed()
{
    trxField_ = origValueField_ = typeField_ = statusField_ = compNameField_ = nullptr;
    propNameField_ = deletedField_ = classNameField_ = trxStrField_ = origStrField_ = nullptr;
}

// An empty translation sets the tsDaTradurre letter, any other text the tsTradotto letter.
void TCDSTranslator::TrxFieldChange(TField* field)
{
    if (!statusField_)
        return;
    statusField_->SetAsString(AppTrxStatusLetter(field->AsString().isEmpty() ? tsDaTradurre : tsTradotto));
}

// Translation records are unique per ComponentName and PropertyName; FindRecord searches this
// index.
void TCDSTranslator::OpenCDS()
{
    TTrxClientDataSet::OpenCDS();
    AddPrimaryIndex(*this, QStringLiteral("ComponentName;PropertyName"), TIndexOptions(ixPrimary | ixUnique));
}

// Runs from SaveReformatXMLUTF8 before the packet is built. Each record gets its short columns
// refreshed, and in UpdateMode records flagged Deleted are removed. Delete already moves to the
// following record, so Next is called only when nothing was deleted.
void TCDSTranslator::BeforeSave()
{
    TWalkGuard guard(*this);
    First();
    while (!Eof()) {
        UpdateShortColumns();
        if (UpdateMode() && deletedField_ && deletedField_->AsBoolean())
            Delete();
        else
            Next();
    }
}

// The short columns are refreshed inside the edit being posted, so UpdateShortColumns starts no
// edit of its own here.
void TCDSTranslator::DoBeforePost()
{
    UpdateShortColumns();
    TTrxClientDataSet::DoBeforePost();
}

// Copies the first 30 characters of each memo, trimmed, into its short column; e.g. a 40-character
// original keeps characters 1 to 30. The record is written only when a value differs, inside its
// own Edit and Post when no edit is open. An empty dataset with no record being inserted is
// skipped.
void TCDSTranslator::UpdateShortColumns()
{
    Assert(origStrField_ && trxStrField_ && origValueField_ && trxField_,
           QStringLiteral("Translation file without its short columns"));
    if (IsEmpty() && !IsEditing(*this))
        return;
    const QString original = TrimText(origValueField_->AsString().left(kShortColumnSize));
    const QString translation = TrimText(trxField_->AsString().left(kShortColumnSize));
    if (origStrField_->AsString() == original && trxStrField_->AsString() == translation)
        return;
    const bool started = !IsEditing(*this);
    if (started)
        Edit();
    origStrField_->SetAsString(original);
    trxStrField_->SetAsString(translation);
    if (started)
        Post();
}

// A missing, empty or unknown letter gives the number of letters in kAppStatusLetters.
int TCDSTranslator::RecordStatus() const
{
    return StatusIndex(statusField_, kAppStatusLetters);
}

// Builds one "Status='x'" condition for each status in the set from tsDaTradurre to tsDaIgnorare
// and joins them with " or ". An empty set turns filtering off, and an unchanged set does nothing.
void TCDSTranslator::SetActiveFilter(const TTrxStatusSet& value)
{
    if (value == activeFilter_)
        return;
    activeFilter_ = value;
    if (value.IsEmpty()) {
        SetFiltered(false);
        return;
    }
    QStringList conditions;
    for (int s = tsDaTradurre; s <= tsDaIgnorare; ++s)
        if (value.Contains(TAppTrxStatus(s)))
            conditions << QStringLiteral("Status='%1'").arg(AppTrxStatusLetter(TAppTrxStatus(s)));
    SetFilter(conditions.join(QStringLiteral(" or ")));
    SetFiltered(true);
}

// An empty name is tried as the empty string and then as null, so keys stored either way are
// found. E.g. ("", "Caption") tries ("", "Caption") and then (null, "Caption"). The first match
// becomes the current record.
bool TCDSTranslator::FindRecord(const QString& componentName, const QString& propertyName)
{
    UsePrimaryIndex(*this);
    const auto keys = [](const QString& name) {
        return name.isEmpty() ? QVariantList{QStringLiteral(""), QVariant()} : QVariantList{name};
    };
    for (const QVariant& component : keys(componentName))
        for (const QVariant& property : keys(propertyName))
            if (FindKey({component, property}))
                return true;
    return false;
}

// With no match the translation is empty and the result is false.
bool TCDSTranslator::FindTranslation(const QString& componentName, const QString& propertyName, QString& translation)
{
    translation.clear();
    if (!FindRecord(componentName, propertyName))
        return false;
    translation = TrimRightText(Text(trxField_));
    return true;
}

// An explicit translation wins. Without one, tsTradotto copies the original into an empty
// translation, tsDaTradurre clears it, and other statuses keep it. Status is written last because
// setting the translation runs TrxFieldChange, which would otherwise leave tsTradotto in place of
// a status such as tsAutoTradotto.
void TCDSTranslator::SetRecordValues(TAppTrxStatus status, const std::optional<QString>& originalValue,
                                     const std::optional<QString>& translation)
{
    ChangeRecord(*this, [&] {
        if (originalValue)
            origValueField_->SetAsString(*originalValue);
        if (translation)
            trxField_->SetAsString(*translation);
        else if (status == tsTradotto && trxField_->AsString().isEmpty())
            trxField_->SetAsString(origValueField_->AsString());
        else if (status == tsDaTradurre)
            trxField_->SetAsString(QString());
        statusField_->SetAsString(AppTrxStatusLetter(status));
    });
}

// Returns early when the flag already matches and the class name is absent or equal, so unchanged
// records add nothing to the change log. ClassName is written only when given.
void TCDSTranslator::SetDeletedFlag(bool flag, const std::optional<QString>& className)
{
    if (deletedField_->AsBoolean() == flag && (!className || *className == Text(classNameField_)))
        return;
    Edit();
    if (className)
        classNameField_->SetAsString(*className);
    deletedField_->SetAsBoolean(flag);
    Post();
}

// Works only in UpdateMode. Every record visible under the current filter is flagged, and
// BeforeSave later deletes those still flagged.
void TCDSTranslator::MarkAllDeleted()
{
    if (!UpdateMode())
        return;
    TWalkGuard guard(*this);
    for (const TBookmark& mark : CollectRecords(*this, [] { return true; })) {
        GotoBookmark(mark);
        SetDeletedFlag(true);
    }
}

// Reads the counters StoreStatText wrote; keys missing from the block give 0.
void TCDSTranslator::LoadStatText(const QString& statText)
{
    const QMap<QString, QString> values = StatValues(statText);
    TotMessages = StatInt(values, QStringLiteral("#"));
    MsgTranslated = StatInt(values, QStringLiteral("*"));
    MsgAutoTranslated = StatInt(values, QStringLiteral("@"));
    MsgToVerify = StatInt(values, QStringLiteral("?"));
    MsgToIgnore = StatInt(values, QStringLiteral("0"));
}

// Counts from the saved packet, so deleted rows are left out and the current filter does not
// matter. Rows with other letters count only in TotMessages.
void TCDSTranslator::CountStatistics(const TDataPacket& packet)
{
    TotMessages = static_cast<int>(packet.Rows.size());
    MsgTranslated = MsgAutoTranslated = MsgToVerify = MsgToIgnore = 0;
    for (const TPacketRow& row : packet.Rows) {
        const QString status = RowValue(packet, row, QStringLiteral("Status")).toString();
        if (status == QLatin1String("?"))
            ++MsgToVerify;
        else if (status == QLatin1String("*"))
            ++MsgTranslated;
        else if (status == QLatin1String("@"))
            ++MsgAutoTranslated;
        else if (status == QLatin1String("0"))
            ++MsgToIgnore;
    }
}

// Recounts from the packet about to be written and inserts lines such as "#=10" and "*=4" into the
// file text.
void TCDSTranslator::StoreStatText(QByteArray& fileText, const TDataPacket& packet)
{
    CountStatistics(packet);
    statStringList_ = {QStringLiteral("#=%1").arg(TotMessages), QStringLiteral("*=%1").arg(MsgTranslated),
                       QStringLiteral("@=%1").arg(MsgAutoTranslated), QStringLiteral("?=%1").arg(MsgToVerify),
                       QStringLiteral("0=%1").arg(MsgToIgnore)};
    InsertStatBlock(fileText, statStringList_);
}

// TotMsgTranslated as a percentage of TotMessages; 0 when either is 0.
double TCDSTranslator::PercTranslated() const
{
    if (TotMsgTranslated() == 0 || TotMessages == 0)
        return 0;
    return TotMsgTranslated() * 100.0 / TotMessages;
}

// Rewrites each record whose status letter equals fromLetter with SetRecordValues(to). The guard
// sits in its own scope, so position and controls are restored before the optional forced save.
void TCDSTranslator::SetAllStatus(const QString& fromLetter, TAppTrxStatus to, bool saveData)
{
    {
        TWalkGuard guard(*this);
        const QList<TBookmark> marks = CollectRecords(*this, [&] { return Text(statusField_) == fromLetter; });
        for (const TBookmark& mark : marks) {
            GotoBookmark(mark);
            SetRecordValues(to);
        }
    }
    if (saveData)
        SaveReformatXMLUTF8(true);
}

// Turns every tsDaTradurre record into tsDaIgnorare.
void TCDSTranslator::IgnoreAllUntranslated(bool saveData)
{
    SetAllStatus(AppTrxStatusLetter(tsDaTradurre), tsDaIgnorare, saveData);
}

// Turns every tsDaIgnorare record back into tsDaTradurre; SetRecordValues also clears its
// translation.
void TCDSTranslator::UntranslateAllIgnored(bool saveData)
{
    SetAllStatus(AppTrxStatusLetter(tsDaIgnorare), tsDaTradurre, saveData);
}

// The cached repository for this translator's language; null for the original language, an
// out-of-range type or an empty repository path.
TCDSTrxRepository* TCDSTranslator::RepositoryOfLanguage(TReposType type) const
{
    return GetTrxRepository(type, translateLang_, ::corvix::RepositoryPath());
}

void TCDSTranslator::GetStringsFromRepository(TReposType type)
{
    if (TCDSTrxRepository* repository = RepositoryOfLanguage(type))
        LoadStringsFromRepository(repository);
}

// Fills only records with an empty translation and status "!", "?" or "@". TrxFieldChange is
// detached during the fill; Restore, declared after the guard, puts it back before the guard runs,
// even on an exception. A one-line original is looked up whole. A longer one is looked up line by
// line, keeping unmatched lines: "Open" found and "Exit" not gives "<translation>\r\nExit\r\n",
// written only if any line matched.
void TCDSTranslator::LoadStringsFromRepository(TCDSTrxRepository* repository)
{
    if (!repository)
        return;
    TWalkGuard guard(*this);
    const TFieldNotifyEvent onChange = trxField_->OnChange;
    trxField_->OnChange = nullptr;
    struct Restore {
        TField* field;
        TFieldNotifyEvent event;
        ~Restore() { field->OnChange = event; }
    } restore{trxField_, onChange};
    const QString fillable = QStringLiteral("!?@");
    const QList<TBookmark> marks = CollectRecords(*this, [&] {
        const QString status = Text(statusField_);
        return trxField_->AsString().isEmpty() && status.size() == 1 && fillable.contains(status);
    });
    for (const TBookmark& mark : marks) {
        GotoBookmark(mark);
        const QString original = origValueField_->AsString();
        QString translation;
        TReposTrxStatus status;
        const QStringList lines = SplitLines(original);
        if (lines.size() <= 1) {
            if (repository->GetTranslatedValue(original, translation, status))
                SetRecordValues(tsAutoTradotto, {}, translation);
            continue;
        }
        QStringList translated;
        bool anyFound = false;
        for (const QString& line : lines) {
            if (repository->GetTranslatedValue(line, translation, status)) {
                translated << translation;
                anyFound = true;
            } else {
                translated << line;
            }
        }
        if (anyFound)
            SetRecordValues(tsAutoTradotto, {}, translated.join(kCrLf) + kCrLf);
    }
}

// Does nothing when no repository exists for this language and type.
void TCDSTranslator::PutStringsIntoRepository(TReposType type, bool all, bool noCapitalsNames, bool saveData)
{
    if (TCDSTrxRepository* repository = RepositoryOfLanguage(type))
        SaveStringsIntoRepository(repository, all, noCapitalsNames, saveData);
}

// Reads the merged packet, so every non-deleted row is seen whatever the filter. With all, each
// row not tsDaIgnorare is stored, even with an empty translation; otherwise only tsTradotto rows
// with a translation are. saveData forces the repository to write its file.
void TCDSTranslator::SaveStringsIntoRepository(TCDSTrxRepository* repository, bool all, bool noCapitalsNames,
                                               bool saveData)
{
    if (!repository)
        return;
    if (Active())
        CheckBrowseMode();
    const TDataPacket packet = MergedPacket();
    const QString ignored = AppTrxStatusLetter(tsDaIgnorare);
    const QString translated = AppTrxStatusLetter(tsTradotto);
    for (const TPacketRow& row : packet.Rows) {
        const QString status = RowValue(packet, row, QStringLiteral("Status")).toString();
        const QString translation = RowValue(packet, row, QStringLiteral("Translation")).toString();
        const bool store = all ? status != ignored : (!translation.isEmpty() && status == translated);
        if (store)
            repository->AddRepositoryText(RowValue(packet, row, QStringLiteral("OriginalValue")).toString(),
                                          translation, noCapitalsNames);
    }
    if (saveData)
        repository->SaveReformatXMLUTF8(true);
}

// Always reports no property text.
bool TCDSTranslator::GetPropertyText(QObject*, const QString&, int, QString& text)
{
    text.clear();
    return false;
}

void TCDSTranslator::SetPropertyText(QObject*, const QString&, int, const QString&) {}

// ---- TCDSTrxPropList ---------------------------------------------------------------------------------

TCDSTrxPropList::TCDSTrxPropList(TComponent* owner) : TTrxClientDataSet(owner)
{
    DefineFields();
}

TCDSTrxPropList::~TCDSTrxPropList()
{
    ReleaseAndClose();
}

// Class name and property name form the key; PropertyTrxKind is an integer per pair.
void TCDSTrxPropList::DefineFields()
{
    TFieldDefs& defs = FieldDefs();
    defs.Clear();
    defs.Add(QStringLiteral("ComponentClassName"), ftWideString, 50, true);
    defs.Add(QStringLiteral("PropertyName"), ftWideString, 50, true);
    defs.Add(QStringLiteral("PropertyTrxKind"), ftInteger, 0, true);
}

void TCDSTrxPropList::FieldsCreated()
{
    fieldComponentClassName_ = FieldByName(QStringLiteral("ComponentClassName"));
    fieldPropertyName_ = FieldByName(QStringLiteral("PropertyName"));
    fieldTrxKind_ = FieldByName(QStringLiteral("PropertyTrxKind"));
}

void TCDSTrxPropList::FieldsDestroyed()
{
    fieldComponentClassName_ = fieldPropertyName_ = fieldTrxKind_ = nullptr;
}

// Property entries are unique per class and property.
void TCDSTrxPropList::OpenCDS()
{
    TTrxClientDataSet::OpenCDS();
    AddPrimaryIndex(*this, QStringLiteral("ComponentClassName;PropertyName"), TIndexOptions(ixPrimary | ixUnique));
}

// ---- TCDSTrxRepository -------------------------------------------------------------------------------

TCDSTrxRepository::TCDSTrxRepository(TComponent* owner) : TTrxClientDataSet(owner)
{
    DefineFields();
    // Starts with an empty filter spec and filter text.
    ResetFilterSpec();
}

TCDSTrxRepository::~TCDSTrxRepository()
{
    ReleaseAndClose();
}

// Text columns are kRepositoryTextSize wide; AddRepositoryText raises Count by one each time it
// stores a source line.
void TCDSTrxRepository::DefineFields()
{
    TFieldDefs& defs = FieldDefs();
    defs.Clear();
    defs.Add(QStringLiteral("OriginalValue"), ftWideString, kRepositoryTextSize, true);
    defs.Add(QStringLiteral("Translation"), ftWideString, kRepositoryTextSize, false);
    defs.Add(QStringLiteral("Count"), ftInteger, 0, false);
    defs.Add(QStringLiteral("Status"), ftWideString, 1, true);
}

void TCDSTrxRepository::FieldsCreated()
{
    statusField_ = FindField(QStringLiteral("Status"));
    origValueField_ = FindField(QStringLiteral("OriginalValue"));
    trxField_ = FindField(QStringLiteral("Translation"));
    countField_ = FindField(QStringLiteral("Count"));
}

void TCDSTrxRepository::FieldsDestroyed()
{
    statusField_ = origValueField_ = trxField_ = countField_ = nullptr;
}

// Keeps language and folder and builds the file name from them; e.g. rtUnits passes
// "UnitsTrxRepository.xml" as the file part.
void TCDSTrxRepository::SetFileName(TReposType type, TAppLanguage language, const QString& repositoryPath)
{
    language_ = language;
    repositoryPath_ = repositoryPath;
    TClientDataSet::SetFileName(LanguageFolderFile(repositoryPath, language, QStringLiteral("Repository"),
                                                   ReposTypeName(type) + QStringLiteral("TrxRepository.xml")));
}

// An open dataset is closed when the language changes.
void TCDSTrxRepository::SetLanguage(TAppLanguage value)
{
    if (value == language_)
        return;
    if (Active())
        Close();
    language_ = value;
}

// Change logging is on for repositories whatever UpdateMode says, so ChangeCount lets unforced
// saves detect edits. The key is OriginalValue, compared without regard to case.
void TCDSTrxRepository::OpenCDS()
{
    TTrxClientDataSet::OpenCDS();
    SetLogChanges(true);
    AddPrimaryIndex(*this, QStringLiteral("OriginalValue"), TIndexOptions(ixPrimary | ixUnique | ixCaseInsensitive));
}

// Succeeds only for a match that has a translation and status rsTradotto or rsAutoTradotto;
// otherwise the outputs are an empty string and rsDaTradurre. Because the index ignores case,
// "open" finds the entry for "Open".
bool TCDSTrxRepository::GetTranslatedValue(const QString& value, QString& translatedValue,
                                           TReposTrxStatus& translatedStatus)
{
    UsePrimaryIndex(*this);
    translatedValue.clear();
    translatedStatus = rsDaTradurre;
    if (!FindKey({value}))
        return false;
    const QString translation = Text(trxField_);
    const int status = RecordStatus();
    if (translation.isEmpty() || (status != rsTradotto && status != rsAutoTradotto))
        return false;
    translatedValue = translation;
    translatedStatus = TReposTrxStatus(status);
    return true;
}

// An empty translation is kept unless the status is rsDaTradurre, which clears it; DoBeforePost
// may still change the status written here.
void TCDSTrxRepository::SetTranslatedValue(const QString& translation, TReposTrxStatus status)
{
    ChangeRecord(*this, [&] {
        if (!translation.isEmpty())
            trxField_->SetAsString(translation);
        else if (status == rsDaTradurre)
            trxField_->SetAsString(QString());
        statusField_->SetAsString(ReposTrxStatusLetter(status));
    });
}

// Keeps status and translation consistent on each post. The untranslated letter with text becomes
// rsTradotto, and a missing translation forces the untranslated letter; e.g. rsAutoTradotto with
// an empty translation is stored as untranslated.
void TCDSTrxRepository::DoBeforePost()
{
    if (statusField_ && trxField_) {
        const QString untranslated = ReposTrxStatusLetter(rsDaTradurre);
        const bool hasTranslation = !trxField_->AsString().isEmpty();
        if (statusField_->AsString() == untranslated && hasTranslation)
            statusField_->SetAsString(ReposTrxStatusLetter(rsTradotto));
        else if (!hasTranslation)
            statusField_->SetAsString(untranslated);
    }
    TTrxClientDataSet::DoBeforePost();
}

// Adds each non-blank source line as a key, paired with the translation line at the same index. A
// translation with a different line count adds nothing. With no translation, lines are set to
// rsDaTradurre, even existing ones. With noCapitalsNames, single-word upper-case lines such as
// "OK" are skipped. Existing keys are edited, new ones appended, and Count rises by one per stored
// line.
void TCDSTrxRepository::AddRepositoryText(const QString& source, const QString& translation, bool noCapitalsNames)
{
    const QStringList sourceLines = SplitLines(source);
    const QStringList translationLines = SplitLines(translation);
    if (!translationLines.isEmpty() && translationLines.size() != sourceLines.size())
        return;
    UsePrimaryIndex(*this);
    for (qsizetype i = 0; i < sourceLines.size(); ++i) {
        // The key as the column keeps it.
        const QString line = sourceLines[i].left(kRepositoryTextSize);
        const QString trimmed = TrimText(line);
        if (trimmed.isEmpty())
            continue;
        if (noCapitalsNames && trimmed == trimmed.toUpper() && !trimmed.contains(u' '))
            continue;
        if (FindKey({line}))
            Edit();
        else
            Append();
        PostOrCancel(*this, [&] {
            origValueField_->SetAsString(line);
            if (!translationLines.isEmpty()) {
                trxField_->SetAsString(translationLines[i]);
                statusField_->SetAsString(ReposTrxStatusLetter(rsTradotto));
            } else {
                statusField_->SetAsString(ReposTrxStatusLetter(rsDaTradurre));
            }
            countField_->SetAsInteger((countField_->IsNull() ? 0 : countField_->AsInteger()) + 1);
        });
    }
}

// Position of the letter in "!?*@", e.g. "@" gives 3; anything else gives 4.
int TCDSTrxRepository::RecordStatus() const
{
    return StatusIndex(statusField_, kReposStatusLetters);
}

// Each condition is put in parentheses and all are joined with " and ". ToValue is padded with 79
// 'z' characters so values starting with it still pass; e.g. ToValue "M" admits "Menu". An
// unchanged filter text returns early without storing the spec.
void TCDSTrxRepository::SetFilterSpec(const TDictFilterSpec& filter)
{
    QStringList conditions;
    if (filter.ShowUntranslated)
        conditions << QStringLiteral("Status = ") + QuotedStr(ReposTrxStatusLetter(rsDaTradurre));
    if (filter.ShowAutoTranslated)
        conditions << QStringLiteral("Status = ") + QuotedStr(ReposTrxStatusLetter(rsAutoTradotto));
    if (!filter.FromValue.isEmpty())
        conditions << QStringLiteral("OriginalValue >= ") + QuotedStr(filter.FromValue);
    if (!filter.ToValue.isEmpty())
        conditions << QStringLiteral("OriginalValue <= ") + QuotedStr(filter.ToValue + QString(79, u'z'));
    for (QString& condition : conditions)
        condition = QLatin1Char('(') + condition + QLatin1Char(')');
    const QString text = conditions.join(QStringLiteral(" and "));
    if (text == Filter())
        return;
    filterSpec_ = filter;
    SetFilter(text);
    if (!text.isEmpty())
        SetFiltered(true);
}

void TCDSTrxRepository::ResetFilterSpec()
{
    filterSpec_ = {};
    SetFilter({});
}

// Besides the counters, the block's "Lang:" entry sets the repository language.
void TCDSTrxRepository::LoadStatText(const QString& statText)
{
    const QMap<QString, QString> values = StatValues(statText);
    TotMessages = StatInt(values, QStringLiteral("#"));
    MsgTranslated = StatInt(values, QStringLiteral("*"));
    MsgAutoTranslated = StatInt(values, QStringLiteral("@"));
    language_ = StrToAppLanguage(values.value(QStringLiteral("Lang:")));
}

// Counts from the written packet; only "*" and "@" rows have their own counter.
void TCDSTrxRepository::CountStatistics(const TDataPacket& packet)
{
    TotMessages = static_cast<int>(packet.Rows.size());
    MsgTranslated = MsgAutoTranslated = 0;
    for (const TPacketRow& row : packet.Rows) {
        const QString status = RowValue(packet, row, QStringLiteral("Status")).toString();
        if (status == QLatin1String("*"))
            ++MsgTranslated;
        else if (status == QLatin1String("@"))
            ++MsgAutoTranslated;
    }
}

// Writes the counters and the language as "Lang:=...", which LoadStatText reads back.
void TCDSTrxRepository::StoreStatText(QByteArray& fileText, const TDataPacket& packet)
{
    CountStatistics(packet);
    statStringList_ = {QStringLiteral("#=%1").arg(TotMessages), QStringLiteral("*=%1").arg(MsgTranslated),
                       QStringLiteral("@=%1").arg(MsgAutoTranslated),
                       QStringLiteral("Lang:=%1").arg(AppLanguageToStr(language_))};
    InsertStatBlock(fileText, statStringList_);
}

// E.g. 3 translated of 12 gives 25.0; 0 when either is 0. Auto-translated entries are not counted
// here.
double TCDSTrxRepository::PercTranslated() const
{
    if (MsgTranslated == 0 || TotMessages == 0)
        return 0;
    return MsgTranslated * 100.0 / TotMessages;
}

// ---- engine routines ---------------------------------------------------------------------------------

namespace {

// Matches the three TReposType values named in ReposTypeName.
constexpr int kReposTypeCount = 3;
using TRepositoryTable = std::array<std::array<TCDSTrxRepository*, AppLanguageCount>, kReposTypeCount>;

// One slot per repository type and language. Slots start null, GetTrxRepository fills them and
// FreeTrxRepositories empties them, and the table owns what they point to.
TRepositoryTable& Repositories()
{
    static TRepositoryTable table{};
    return table;
}

// A message file over a translation file.
class TCDSMessageFile : public TMessageFile {
public:
    // Owns the translator, which OpenMessageFile has already opened.
    explicit TCDSMessageFile(std::unique_ptr<TCDSTranslator> translator) : translator_(std::move(translator)) {}

    // Copies the current record after a match; a missing Deleted column reads as false.
    bool FindRecord(const QString& componentName, const QString& propertyName, TMessageRecord& record) override
    {
        if (!Locate(componentName, propertyName))
            return false;
        TCDSTranslator& t = *translator_;
        record.Type = Text(t.TypeField());
        record.ComponentName = Text(t.CompNameField());
        record.PropertyName = Text(t.PropNameField());
        record.OriginalValue = Text(t.OrigValueField());
        record.Translation = Text(t.TrxField());
        record.Status = Text(t.StatusField());
        record.Deleted = t.DeletedField() && t.DeletedField()->AsBoolean();
        return true;
    }
    // Edits the record with the same key or appends a new one, then writes all seven fields; a
    // failure cancels the edit.
    void PostRecord(const TMessageRecord& record) override
    {
        TCDSTranslator& t = *translator_;
        if (Locate(record.ComponentName, record.PropertyName))
            t.Edit();
        else
            t.Append();
        PostOrCancel(t, [&] {
            t.FieldByName(QStringLiteral("Type"))->SetAsString(record.Type);
            t.FieldByName(QStringLiteral("ComponentName"))->SetAsString(record.ComponentName);
            t.FieldByName(QStringLiteral("PropertyName"))->SetAsString(record.PropertyName);
            t.FieldByName(QStringLiteral("OriginalValue"))->SetAsString(record.OriginalValue);
            t.FieldByName(QStringLiteral("Translation"))->SetAsString(record.Translation);
            t.FieldByName(QStringLiteral("Status"))->SetAsString(record.Status);
            t.FieldByName(QStringLiteral("Deleted"))->SetAsBoolean(record.Deleted);
        });
    }
    // Closing goes through the dataset, which also releases its lock.
    void Close() override { translator_->Close(); }

private:
    bool Locate(const QString& componentName, const QString& propertyName)
    {
        return translator_->FindRecord(componentName, propertyName);
    }

    std::unique_ptr<TCDSTranslator> translator_;
};

// Both paths are expanded before the containment check. A refused file yields null; otherwise the
// opened translator is wrapped as a message file.
std::unique_ptr<TMessageFile> OpenMessageFile(const QString& fileName, TAppLanguage language)
{
    // Only files of the repository folder are read.
    const QString root = ::corvix::RepositoryPath();
    if (root.isEmpty() || !IsPathInside(ExpandFileName(fileName), ExpandFileName(root)))
        return nullptr;
    auto translator = TCDSTranslator::CreateCDSTranslator(nullptr, fileName, language);
    translator->OpenCDS();
    return std::make_unique<TCDSMessageFile>(std::move(translator));
}

// Returns a raw pointer that the caller owns and gives back through the hooks.
TCDSTrxPropList* CreatePropList(const QString& fileName)
{
    auto list = std::make_unique<TCDSTrxPropList>();
    // Without a repository folder there is no definition file to read.
    if (ExtractFilePath(fileName).isEmpty()) {
        // The empty list has no file name, so a later save writes nothing.
        list->CreateEmpty();
        return list.release();
    }
    list->SetFileName(fileName);
    list->OpenCDS();
    return list.release();
}

// Takes ownership, so the list is deleted after it is saved, only when changed, and closed; an
// exception from the save still deletes it.
void FinalizePropList(TCDSTrxPropList* list)
{
    std::unique_ptr<TCDSTrxPropList> owned(list);
    owned->SaveReformatXMLUTF8(false);
    owned->Close();
}

}  // namespace

// Returns null for the original language, out-of-range values, or an empty path when nothing is
// cached. A repository is opened once and cached, and later calls return it whatever path they
// pass.
TCDSTrxRepository* GetTrxRepository(TReposType type, TAppLanguage language, const QString& repositoryPath)
{
    if (language == GetOriginalLanguage() || language < 0 || language >= AppLanguageCount || type < 0 ||
        type >= kReposTypeCount)
        return nullptr;
    // A reference into the table, so the assignment below caches the repository.
    TCDSTrxRepository*& slot = Repositories()[std::size_t(type)][std::size_t(language)];
    if (slot)
        return slot;
    // Without a repository folder the file would land in the current folder.
    if (repositoryPath.isEmpty())
        return nullptr;
    // Stays in the unique_ptr until OpenCDS succeeds, so a failed open frees it and leaves the
    // slot empty.
    auto repository = std::make_unique<TCDSTrxRepository>();
    repository->SetFileName(type, language, repositoryPath);
    repository->OpenCDS();
    slot = repository.release();
    return slot;
}

// Deletes each cached repository and nulls its slot; pointers handed out earlier are invalid
// afterwards.
void FreeTrxRepositories()
{
    for (auto& row : Repositories())
        for (TCDSTrxRepository*& repository : row) {
            delete repository;
            repository = nullptr;
        }
}

// Installs the message-file opener and the property-list hooks; the Free hook deletes a list
// without saving it, unlike Finalize.
void RegisterTrxDataSets()
{
    SetMessageFileOpener(&OpenMessageFile);
    TTrxPropListHooks hooks;
    hooks.Create = &CreatePropList;
    hooks.Free = [](TCDSTrxPropList* list) { delete list; };
    hooks.Finalize = &FinalizePropList;
    hooks.FreeRepositories = &FreeTrxRepositories;
    SetTrxPropListHooks(std::move(hooks));
}

}  // namespace corvix
