#pragma once

#include "Object.h"
#include "TextCodecs.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <vector>

namespace corvix {

class TStringList;

// What a sorted string list does when a string it already holds is added again.
enum class TDuplicates { dupIgnore, dupAccept, dupError };

using TNotifyEvent = std::function<void(TObject*)>;
// Compares two lines of a list by index: negative, zero or positive.
using TStringListSortCompare = std::function<int(TStringList* list, int index1, int index2)>;

// Locale-aware comparison of two strings, with or without regard to case. Both lists and callers
// that must order strings as the lists do use it. The collation follows the default locale at the
// first call on each thread (in the C locale: code points, case folded when case is ignored).
int CompareListStrings(QStringView s1, QStringView s2, bool caseSensitive);

// An abstract list of strings, each with an optional object. The line storage is left to
// descendants (Get, GetCount, Insert, Delete, Clear); everything else is built on it.
class TStrings : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    int Count() const { return GetCount(); }
    QString Strings(int index) const { return Get(index); }
    QString operator[](int index) const { return Get(index); }
    void SetStrings(int index, const QString& s) { Put(index, s); }
    TObject* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject* object) { PutObject(index, object); }

    virtual int Add(const QString& s);
    virtual int AddObject(const QString& s, TObject* object);
    virtual void AddStrings(const TStrings& strings);
    void AddStrings(const QStringList& strings);
    virtual void Insert(int index, const QString& s) = 0;
    virtual void InsertObject(int index, const QString& s, TObject* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int index1, int index2);
    virtual void Move(int curIndex, int newIndex);

    virtual int IndexOf(const QString& s) const;
    // The first line whose name (the text before NameValueSeparator) equals name.
    virtual int IndexOfName(const QString& name) const;
    virtual int IndexOfObject(const TObject* object) const;

    // Name=Value access. Names of lines without a separator are empty, and so are their values.
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    // An empty value deletes the line.
    void SetValueFromIndex(int index, const QString& value);
    QString Values(const QString& name) const;
    // Replaces the value of the line with that name, or adds a line; an empty value deletes it.
    void SetValues(const QString& name, const QString& value);
    QChar NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(QChar c) { nameValueSeparator_ = c; }

    // Every line followed by CR LF. Setting splits at CR LF, LF or CR; a final break adds no line.
    virtual QString Text() const;
    virtual void SetText(const QString& text);

    // The lines joined by Delimiter. Without StrictDelimiter, blanks and control characters
    // separate too and items holding them are quoted; items holding the delimiter or QuoteChar
    // are always quoted, quotes inside doubled.
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    // DelimitedText with ',' and '"', never strict, whatever the list's own settings.
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QChar Delimiter() const { return delimiter_; }
    void SetDelimiter(QChar c) { delimiter_ = c; }
    QChar QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(QChar c) { quoteChar_ = c; }
    bool StrictDelimiter() const { return strictDelimiter_; }
    void SetStrictDelimiter(bool value) { strictDelimiter_ = value; }

    // Copies the lines, their objects and the text settings (delimiter, quote character,
    // strictness, name-value separator) of another string list.
    void Assign(const TPersistent* source) override;
    // Same number of lines with the same texts (case-sensitive, objects not compared).
    bool Equals(const TStrings& strings) const;
    QStringList ToStringList() const;

    // Change notifications are held back while an update is under way (UpdateCount > 0).
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    // Loading detects a UTF-8 or UTF-16 byte-order mark, else decodes with DefaultEncoding; the
    // encoding found becomes Encoding, used by saving without an explicit encoding.
    virtual void LoadFromBytes(const QByteArray& bytes);
    // Decodes with the given encoding, skipping its byte-order mark when present.
    virtual void LoadFromBytes(const QByteArray& bytes, TEncoding encoding);
    QByteArray SaveToBytes() const { return SaveToBytes(Encoding()); }
    // The text in the encoding, after its byte-order mark when WriteBOM is set.
    virtual QByteArray SaveToBytes(TEncoding encoding) const;
    void LoadFromFile(const QString& fileName);
    void LoadFromFile(const QString& fileName, TEncoding encoding);
    void SaveToFile(const QString& fileName) const { SaveToFile(fileName, Encoding()); }
    void SaveToFile(const QString& fileName, TEncoding encoding) const;
    // The encoding of the last load, DefaultEncoding before any.
    TEncoding Encoding() const { return encodingKnown_ ? encoding_ : defaultEncoding_; }
    TEncoding DefaultEncoding() const { return defaultEncoding_; }
    void SetDefaultEncoding(TEncoding encoding);
    bool WriteBOM() const { return writeBOM_; }
    void SetWriteBOM(bool value) { writeBOM_ = value; }

protected:
    // The separators, delimiter and quote another list splits and joins its lines by, which an
    // Assign takes with the lines.
    void TakeTextSettings(const TStrings& from)
    {
        nameValueSeparator_ = from.nameValueSeparator_;
        delimiter_ = from.delimiter_;
        quoteChar_ = from.quoteChar_;
        strictDelimiter_ = from.strictDelimiter_;
    }
    virtual QString Get(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual TObject* GetObject(int index) const { return nullptr; }
    virtual void Put(int index, const QString& s);
    virtual void PutObject(int index, TObject* object) {}
    // Called with true when the outer update begins and with false when it ends.
    virtual void SetUpdateState(bool updating) {}
    // Locale-aware, case-insensitive here; a string list follows its CaseSensitive.
    virtual int CompareStrings(QStringView s1, QStringView s2) const;

    [[noreturn]] static void ListError(const QString& message);
    [[noreturn]] static void IndexError(int index);

private:
    void LoadDecoded(const QByteArray& bytes, int bomLength, TEncoding encoding);
    void SetDelimitedTextWith(const QString& text, QChar delimiter, QChar quote, bool strict);
    QString DelimitedTextWith(QChar delimiter, QChar quote, bool strict) const;

    int updateCount_ = 0;
    QChar nameValueSeparator_ = QLatin1Char('=');
    QChar delimiter_ = QLatin1Char(',');
    QChar quoteChar_ = QLatin1Char('"');
    bool strictDelimiter_ = false;
    bool writeBOM_ = true;
    TEncoding encoding_ = TEncoding::Default;
    TEncoding defaultEncoding_ = TEncoding::Default;
    bool encodingKnown_ = false;
};

// The platform's string list: lines kept in an array, optionally sorted, optionally owning
// the objects attached to its lines.
class TStringList : public TStrings {
    Q_GADGET
    CORVIX_CLASS
public:
    TStringList() = default;
    explicit TStringList(bool ownsObjects) : ownsObjects_(ownsObjects) {}
    ~TStringList() override;

    // An unsorted plain list takes another plain list's lines shared, in one change.
    void Assign(const TPersistent* source) override;
    int Add(const QString& s) override { return AddObject(s, nullptr); }
    // Another list's lines join an unsorted list at once; an empty list takes them shared.
    void AddStrings(const TStrings& strings) override;
    using TStrings::AddStrings;
    // On a sorted list the line goes to its sorted place, Duplicates deciding about equal ones.
    int AddObject(const QString& s, TObject* object) override;
    // Not allowed on a sorted list.
    void Insert(int index, const QString& s) override { InsertObject(index, s, nullptr); }
    void InsertObject(int index, const QString& s, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    void Move(int curIndex, int newIndex) override;
    // Binary search on the sorted list for the first equal line, or where s would go.
    virtual bool Find(const QString& s, int& index) const;
    int IndexOf(const QString& s) const override;

    // Sorting does nothing on a list that keeps itself sorted.
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates value) { duplicates_ = value; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);
    // An owning list frees the objects of lines it deletes or clears, and when it is freed.
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool value) { ownsObjects_ = value; }
    int Capacity() const { return static_cast<int>(items_.capacity()); }
    void SetCapacity(int capacity);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    QString Get(int index) const override;
    int GetCount() const override { return static_cast<int>(items_.size()); }
    TObject* GetObject(int index) const override;
    void Put(int index, const QString& s) override;
    void PutObject(int index, TObject* object) override;
    void SetUpdateState(bool updating) override;
    int CompareStrings(QStringView s1, QStringView s2) const override;
    // Fire OnChange / OnChanging unless an update is under way.
    virtual void Changed();
    virtual void Changing();

private:
    struct Item {
        QString string;
        TObject* object = nullptr;
    };

    void CheckIndex(int index) const;
    void InsertItem(int index, const QString& s, TObject* object);

    // Implicitly shared: a list copied whole into an empty one shares its lines until either changes.
    QList<Item> items_;
    TDuplicates duplicates_ = TDuplicates::dupIgnore;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    bool ownsObjects_ = false;
};

}  // namespace corvix
