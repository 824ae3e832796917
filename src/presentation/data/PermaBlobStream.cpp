/*
 * Streams that read and write a blob attribute of an object dataset's current persistent object,
 * keeping their own position. The constructor finds the dataset, its current object and the
 * attribute the field's name leads to. A write mode checks that the field is editable and the
 * dataset is editing, and records the field for Cancel before anything is written. The destructor
 * then marks the field modified and raises a field-change event, but only if something was
 * written. The dictionary-aware stream sends a multi-language memo to its translation and copies
 * what it writes between the translation and its owner.
 */
#include "PermaBlobStream.h"

#include "Dialogs.h"
#include "PermaBlobAttributes.h"
#include "PermaExposer.h"
#include "PermaObjectClasses.h"
#include "VtMultiLanguage.h"
#include "VtPermaAttributes.h"
#include "db/Fields.h"

#include <algorithm>

namespace corvix {

namespace {

TPermaObject* PersistentCurrent(TPermaCustomExposer* exposer)
{
    // A dataset that is no exposer, or a current object that is not persistent, gives null: the
    // constructor then stops early, leaving the attribute null, so reads and writes answer 0.
    return exposer ? dynamic_cast<TPermaObject*>(exposer->CurrentObject()) : nullptr;
}

}  // namespace

// --- TPermaBlobStream ---------------------------------------------------------------------------

TPermaBlobStream::TPermaBlobStream(TField* field, TBlobStreamMode mode, bool truncateNow) : field_(field), mode_(mode)
{
    exposer_ = dynamic_cast<TPermaCustomExposer*>(field->DataSet());
    TPermaObject* object = PersistentCurrent(exposer_);
    if (!object)
        return;
    // An attribute that is not a blob leaves attribute_ null, with the same effect as a missing
    // object.
    attribute_ = dynamic_cast<TPermaBlob*>(FindAttributeByPath(field->FieldName(), object, true));
    // Reading needs neither the edit checks nor an undo record.
    if (mode == TBlobStreamMode::bmRead)
        return;
    if (field->ReadOnly())
        DatabaseError(DbMessage(dbmsg::SFieldReadOnly, field->DisplayName()), exposer_);
    if (exposer_->State() != dsEdit && exposer_->State() != dsInsert)
        DatabaseError(DbMessage(dbmsg::SNotEditing), exposer_);
    // The old contents are recorded before anything is written, so that Cancel brings them back
    // whichever mode wrote them.
    if (attribute_)
        exposer_->RecordFieldForUndo(field);
    // A derived stream passes false and calls Truncate itself: a virtual call made in this
    // constructor reaches this class's GetBlob, not the override.
    if (truncateNow)
        Truncate();
}

void TPermaBlobStream::Truncate()
{
    // Only bmWrite empties the blob; a read-write stream keeps the contents and writes over them
    // at its position.
    if (mode_ != TBlobStreamMode::bmWrite || !attribute_)
        return;
    TPermaBlob* blob = GetBlob();
    // The blob may be a translation rather than the field's attribute, so it is recorded before
    // Clear.
    RecordForUndo(blob);
    blob->Clear();
    isChanged_ = true;
}

void TPermaBlobStream::RecordForUndo(TPermaBlob* blob)
{
    // The field's own attribute was recorded by the constructor; only other blobs, and only in
    // write modes, are recorded here.
    if (blob && blob != attribute_ && exposer_ && mode_ != TBlobStreamMode::bmRead)
        exposer_->RecordFieldForUndo(field_, blob);
}

TPermaBlobStream::~TPermaBlobStream()
{
    if (!isChanged_ || !exposer_)
        return;
    // An exception may not leave a destructor, which would end the program, so every error goes to
    // the application's handler.
    try {
        if (auto* blobField = qobject_cast<TBlobField*>(field_))
            blobField->SetModified(true);
        exposer_->DataEvent(deFieldChange, reinterpret_cast<qintptr>(field_));
    } catch (const std::exception& e) {
        ApplicationHandleException(e);
    } catch (...) {
        ApplicationHandleException(Exception(QStringLiteral("Unknown error")));
    }
}

qint64 TPermaBlobStream::Read(void* buffer, qint64 count)
{
    TPermaBlob* blob = GetBlob();
    if (!blob)
        return 0;
    // Position and count are cut to int for the blob; the position moves by what was actually
    // read, which may be less than asked near the end.
    const int read = blob->ReadBuffer(buffer, int(position_), int(count));
    position_ += read;
    return read;
}

qint64 TPermaBlobStream::Write(const void* buffer, qint64 count)
{
    TPermaBlob* blob = GetBlob();
    if (!blob)
        return 0;
    RecordForUndo(blob);
    const int written = blob->WriteBuffer(buffer, int(position_), int(count));
    position_ += written;
    isChanged_ = true;
    return written;
}

qint64 TPermaBlobStream::Seek(qint64 offset, TSeekOrigin origin)
{
    TPermaBlob* blob = GetBlob();
    if (!blob)
        return position_;
    switch (origin) {
    case soFromBeginning: position_ = offset; break;
    case soFromCurrent: position_ += offset; break;
    // From the end, the offset is added to the blob's size: size 100 with offset -10 gives 90.
    case soFromEnd: position_ = blob->Size() + offset; break;
    }
    // A position before the start becomes 0 (offset -5 from the beginning gives 0); one past the
    // end is kept.
    position_ = std::max<qint64>(position_, 0);
    return position_;
}

void RegisterPermaBlobStreams()
{
    // The factory ignores the exposer it is given and always makes the base stream.
    TPermaCustomExposer::SetBlobStreamFactory([](TPermaCustomExposer*, TField* field, TBlobStreamMode mode) {
        return std::unique_ptr<TStream>(std::make_unique<TPermaBlobStream>(field, mode));
    });
}

// --- TVtPermaBlobStream -------------------------------------------------------------------------

TVtPermaBlobStream::TVtPermaBlobStream(TField* field, TBlobStreamMode mode) : TPermaBlobStream(field, mode, false)
{
    // Run here, after construction, so a write mode empties the translation that GetBlob now
    // answers.
    Truncate();
}

TPermaBlob* TVtPermaBlobStream::GetBlob()
{
    TPermaBlob* blob = TPermaBlobStream::GetBlob();
    auto* memo = dynamic_cast<TVtPermaMemo*>(blob);
    TPermaObject* object = PersistentCurrent(Exposer());
    // The memo is redirected only when it is multi-language, the interface language is not
    // language 0, and there is a persistent current object.
    if (!memo || !memo->IsMultiLanguage() || GetCurrentLanguage() == TAppLanguage(0) || !object)
        return blob;
    // Found once and kept for the rest of the stream's life.
    if (translationAttr_)
        return translationAttr_;
    // The translation's name is the current language's code, "_", and the memo's name.
    const QString name = QString::fromLatin1(AppLanguageCodes[GetCurrentLanguage()]) + QLatin1Char('_') + memo->Name();
    auto* translation = dynamic_cast<TVtPermaMemo*>(FindAttributeByPath(name, object, false));
    // An attribute of that name that is not a translation is ignored, and the memo itself is used.
    if (translation && translation->IsTranslation()) {
        translationAttr_ = translation;
        return translation;
    }
    return blob;
}

qint64 TVtPermaBlobStream::Write(const void* buffer, qint64 count)
{
    const qint64 written = TPermaBlobStream::Write(buffer, count);
    auto* memo = dynamic_cast<TVtPermaMemo*>(GetBlob());
    if (!memo)
        return written;
    const QString baseCode = QString::fromLatin1(AppLanguageCodes[0]);
    // Writing in language 0 copies the memo's new value into its language-0 translation attribute,
    // recorded for Cancel first.
    if (GetCurrentLanguage() == TAppLanguage(0)) {
        if (memo->IsMultiLanguage())
            if (TVtPermaMemo* translation = memo->MultiLangTrxAttribute(0)) {
                RecordForUndo(translation);
                translation->SetValue(memo->Value());
            }
    } else if (memo->IsTranslation() && memo->Name().startsWith(baseCode) && memo->OwnerMultiLangAttr()) {
        RecordForUndo(memo->OwnerMultiLangAttr());
        memo->OwnerMultiLangAttr()->SetValue(memo->Value());
    }
    return written;
}

}  // namespace corvix
