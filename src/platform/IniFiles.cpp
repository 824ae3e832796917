/*
 * Reads and writes ini files while keeping their text. TIniDocument splits a file into preamble
 * lines and sections; each line keeps its raw text, so Lines and Serialize rebuild the file with
 * untouched lines as they were. Lookups scan the sections in order, comparing names without regard
 * to case, so the first match wins. Write rewrites an existing entry's raw text or inserts a new
 * line. TMemIniFile holds one document and saves it on UpdateFile; TIniFile loads a fresh document
 * for each call and saves after every change.
 */
#include "IniFiles.h"

#include "Files.h"
#include "Formats.h"

#include <QLocale>

#include <vector>

namespace corvix {

// The parsed file: every line kept with its original text, entries also split into key and value.
class TIniDocument {
public:
    // raw is what gets written back; key and value are the parsed view of an entry.
    struct Line {
        QString raw;
        QString key;  // empty for anything but an entry
        QString value;
        bool IsEntry() const { return !key.isEmpty(); }
    };
    // header is the raw header line; name is the trimmed text between the brackets.
    struct Section {
        QString name;
        QString header;
        std::vector<Line> lines;
    };

    static TIniDocument Parse(const QByteArray& bytes, std::optional<TEncoding> encoding);
    QByteArray Serialize() const;

    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    void Clear();

    const Line* Find(const QString& section, const QString& key) const;
    QString Value(const QString& section, const QString& key, const QString& defaultValue) const;
    bool HasSection(const QString& section) const;
    QStringList SectionNames() const;
    QStringList Keys(const QString& section) const;
    QStringList NameValues(const QString& section) const;

    void Write(const QString& section, const QString& key, const QString& value);
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);

    TEncoding encoding = TEncoding::ANSI;
    bool bom = false;
    // CR LF stays for a new or single-line file; Parse changes it only when the text holds a line
    // end.
    QString eol = QStringLiteral("\r\n");
    // Set only by TIniFile::Load; Save then refuses to overwrite the file.
    bool unreadable = false;  // the file exists but could not be read

private:
    Line* FindMutable(const QString& section, const QString& key);
    bool LastLineBlank() const;

    // Lines before the first header, written first by Lines.
    std::vector<Line> preamble_;  // lines before the first section
    std::vector<Section> sections_;
};

namespace {

bool SameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString Dequote(const QString& value)
{
    // Only a pair of quotes at both ends is removed: "\" a \"" gives " a ", while a lone "\""
    // stays.
    if (value.size() >= 2 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"'))
        return value.mid(1, value.size() - 2);
    return value;
}

QString QuoteIfNeeded(const QString& value)
{
    if (value.isEmpty())
        return value;
    const bool blankEdge = value.front().isSpace() || value.back().isSpace();
    const bool quoted = value.size() >= 2 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"');
    // " x" becomes "\" x\"" and "\"q\"" becomes "\"\"q\"\"", so Dequote gives back the value
    // written.
    return blankEdge || quoted ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

bool HasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

void CheckWritable(const QString& section, const QString& key, const QString& value)
{
    // Keys are checked trimmed because the parser trims before classifying; a key starting with
    // "[" or ";" would read back as a header or comment.
    const QString k = key.trimmed();
    if (HasLineBreak(section) || section.contains(QLatin1Char(']')))
        throw EIniFileException(QStringLiteral("Invalid section name \"%1\"").arg(section));
    if (k.isEmpty() || HasLineBreak(key) || key.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('[')) ||
        k.startsWith(QLatin1Char(';')))
        throw EIniFileException(QStringLiteral("Invalid key name \"%1\"").arg(key));
    if (HasLineBreak(value))
        throw EIniFileException(QStringLiteral("Invalid value for key \"%1\": line breaks are not allowed").arg(key));
}

// Classifies one line: section header (returns true and sets name), entry, or other text.
bool ParseLine(const QString& raw, QString& sectionName, TIniDocument::Line& line)
{
    line.raw = raw;
    const QString text = raw.trimmed();
    // "]" must follow the "[", so "[]" gives an empty name and "[abc" stays plain text with no
    // key.
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            sectionName = text.mid(1, close - 1).trimmed();
            return true;
        }
        return false;
    }
    if (text.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // eq must be above zero, so a line starting with "=" stays text; the split is at the first
    // "=", so "a=b=c" has value "b=c".
    if (eq > 0) {
        line.key = text.left(eq).trimmed();
        line.value = Dequote(text.mid(eq + 1).trimmed());
    }
    return false;
}

}  // namespace

// ---- TIniDocument

TIniDocument TIniDocument::Parse(const QByteArray& bytes, std::optional<TEncoding> encoding)
{
    TIniDocument doc;
    int bomLength = 0;
    // Without a given encoding and without a byte-order mark, ANSI is assumed; bomLength reports
    // the mark's size.
    doc.encoding = DetectEncoding(bytes, encoding.value_or(TEncoding::ANSI), &bomLength);
    if (doc.encoding == TEncoding::Default)
        doc.encoding = TEncoding::ANSI;
    // A missing file with a given encoding that has a mark gets the mark on its first write.
    doc.bom = bomLength > 0 || (bytes.isEmpty() && encoding && !Preamble(*encoding).isEmpty());
    const QString text = DecodeText(bytes.mid(bomLength), doc.encoding);
    // CR LF is tested first because text containing CR LF also contains LF.
    if (text.contains(QLatin1String("\r\n")))
        doc.eol = QStringLiteral("\r\n");
    else if (text.contains(QLatin1Char('\n')))
        doc.eol = QStringLiteral("\n");
    // CR LF, LF and a lone CR each end a line, as the writer, which refuses a CR in a value,
    // expects.
    QStringList lines =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n').split(u'\n');
    // The final line end leaves an empty last piece; dropping it makes "a\n" one line and an empty
    // file no lines.
    if (lines.back().isEmpty())
        lines.removeLast();
    doc.SetLines(lines);
    return doc;
}

QByteArray TIniDocument::Serialize() const
{
    QString text;
    // Every line, the last one included, ends with the file's line end.
    for (const QString& l : Lines())
        text += l + eol;
    TEncoding enc = encoding;
    bool mark = bom;
    // Encoding and decoding again shows whether a single-byte encoding drops characters; if it
    // does, the file becomes UTF-8 with a mark.
    if (enc == TEncoding::ANSI || enc == TEncoding::ASCII || enc == TEncoding::Default) {
        if (DecodeText(EncodeText(text, enc), enc) != text) {
            enc = TEncoding::UTF8;
            mark = true;
        }
    }
    return (mark ? Preamble(enc) : QByteArray()) + EncodeText(text, enc);
}

QStringList TIniDocument::Lines() const
{
    QStringList result;
    for (const Line& l : preamble_)
        result << l.raw;
    for (const Section& s : sections_) {
        result << s.header;
        for (const Line& l : s.lines)
            result << l.raw;
    }
    return result;
}

void TIniDocument::SetLines(const QStringList& lines)
{
    // Everything is rebuilt; a repeated header starts a separate Section.
    Clear();
    std::vector<Line>* target = &preamble_;
    for (const QString& raw : lines) {
        QString name;
        Line line;
        if (ParseLine(raw, name, line)) {
            sections_.push_back(Section{name, raw, {}});
            target = &sections_.back().lines;
        } else {
            target->push_back(std::move(line));
        }
    }
}

void TIniDocument::Clear()
{
    preamble_.clear();
    sections_.clear();
}

// Every section of that name is searched in order, so a key missing from the first [A] is still
// found in a later [A].
const TIniDocument::Line* TIniDocument::Find(const QString& section, const QString& key) const
{
    for (const Section& s : sections_)
        if (SameName(s.name, section))
            for (const Line& l : s.lines)
                if (l.IsEntry() && SameName(l.key, key))
                    return &l;
    return nullptr;
}

QString TIniDocument::Value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Line* line = Find(section, key);
    return line ? line->value : defaultValue;
}

TIniDocument::Line* TIniDocument::FindMutable(const QString& section, const QString& key)
{
    // The const_cast is valid because this overload runs on a non-const document.
    return const_cast<Line*>(Find(section, key));
}

bool TIniDocument::HasSection(const QString& section) const
{
    for (const Section& s : sections_)
        if (SameName(s.name, section))
            return true;
    return false;
}

QStringList TIniDocument::SectionNames() const
{
    QStringList result;
    // Names are deduplicated without regard to case, keeping the first spelling.
    for (const Section& s : sections_)
        if (!result.contains(s.name, Qt::CaseInsensitive))
            result << s.name;
    return result;
}

QStringList TIniDocument::Keys(const QString& section) const
{
    QStringList result;
    for (const Section& s : sections_)
        if (SameName(s.name, section))
            for (const Line& l : s.lines)
                if (l.IsEntry() && !result.contains(l.key, Qt::CaseInsensitive))
                    result << l.key;
    return result;
}

QStringList TIniDocument::NameValues(const QString& section) const
{
    QStringList result;
    for (const QString& key : Keys(section))
        result << key + QLatin1Char('=') + Find(section, key)->value;
    return result;
}

bool TIniDocument::LastLineBlank() const
{
    if (!sections_.empty()) {
        const auto& lines = sections_.back().lines;
        return !lines.empty() && lines.back().raw.trimmed().isEmpty();
    }
    // A document with no lines counts as ending blank, so a new file does not start with a blank
    // line; a section with no lines does not.
    return preamble_.empty() || preamble_.back().raw.trimmed().isEmpty();
}

void TIniDocument::Write(const QString& section, const QString& key, const QString& value)
{
    CheckWritable(section, key, value);
    const QString name = key.trimmed();
    if (Line* line = FindMutable(section, name)) {
        // The existing key keeps its spelling; the whole raw line is rebuilt from it.
        line->raw = line->key + QLatin1Char('=') + QuoteIfNeeded(value);
        line->value = value;
        return;
    }
    Line line{name + QLatin1Char('=') + QuoteIfNeeded(value), name, value};
    for (Section& s : sections_) {
        if (!SameName(s.name, section))
            continue;
        // After the last entry; in a section without entries, after its last non-blank line.
        auto pos = s.lines.end();
        for (auto it = s.lines.begin(); it != s.lines.end(); ++it)
            if (it->IsEntry())
                pos = it + 1;
        if (pos == s.lines.end()) {
            pos = s.lines.begin();
            for (auto it = s.lines.begin(); it != s.lines.end(); ++it)
                if (!it->raw.trimmed().isEmpty())
                    pos = it + 1;
        }
        s.lines.insert(pos, std::move(line));
        return;
    }
    // A new section is set apart by a blank line unless the text already ends with one.
    if (!LastLineBlank())
        (sections_.empty() ? preamble_ : sections_.back().lines).push_back(Line{});
    // The header is built from the section name as given.
    sections_.push_back(Section{section, QLatin1Char('[') + section + QLatin1Char(']'), {}});
    sections_.back().lines.push_back(std::move(line));
}

bool TIniDocument::EraseSection(const QString& section)
{
    // Every section of that name is removed, duplicates included; the result tells TIniFile
    // whether to save.
    return std::erase_if(sections_, [&](const Section& s) { return SameName(s.name, section); }) > 0;
}

bool TIniDocument::DeleteKey(const QString& section, const QString& key)
{
    bool removed = false;
    for (Section& s : sections_)
        if (SameName(s.name, section))
            removed |= std::erase_if(s.lines, [&](const Line& l) { return l.IsEntry() && SameName(l.key, key); }) > 0;
    return removed;
}

// ---- TCustomIniFile

TCustomIniFile::TCustomIniFile(const QString& fileName) : fileName_(fileName) {}

TCustomIniFile::~TCustomIniFile() = default;

bool TCustomIniFile::SectionExists(const QString& section) const
{
    // Goes through ReadSections, so for TIniFile this reads the file.
    return ReadSections().contains(section, Qt::CaseInsensitive);
}

bool TCustomIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return ReadSection(section).contains(ident, Qt::CaseInsensitive);
}

int TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    // A missing key reads as an empty string, which gives the default.
    return StrToIntDef(ReadString(section, ident, QString()).trimmed(), defaultValue);
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    // The default is passed as 1 or 0, so an unparsable value yields the default itself.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString& section, const QString& ident, double defaultValue) const
{
    bool ok = false;
    QLocale c = QLocale::c();
    // The C locale parses "1.5" whatever the user's locale; rejecting group separators makes
    // "1,000" give the default.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double value = c.toDouble(ReadString(section, ident, QString()).trimmed(), &ok);
    return ok ? value : defaultValue;
}

void TCustomIniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    // The shortest text that reads back as the same double, so 0.1 is written "0.1".
    WriteString(section, ident, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

// ---- TMemIniFile

namespace {

TIniDocument LoadDocument(const QString& fileName, std::optional<TEncoding> encoding)
{
    // A missing file is parsed as empty bytes, so the encoding and mark rules still apply.
    if (!FileExists(fileName))
        return TIniDocument::Parse({}, encoding);
    return TIniDocument::Parse(ReadFileBytes(fileName), encoding);
}

void SaveDocument(const QString& fileName, const TIniDocument& doc)
{
    const QString folder = ExtractFilePath(fileName);
    // Only a path with a folder part needs its folders created.
    if (!folder.isEmpty())
        ForceDirectories(folder);
    WriteFileAtomic(fileName, doc.Serialize());
}

}  // namespace

// The file is read at once, in the constructor.
TMemIniFile::TMemIniFile(const QString& fileName, std::optional<TEncoding> encoding)
    : TCustomIniFile(fileName),
      encoding_(encoding),
      doc_(std::make_unique<TIniDocument>(LoadDocument(fileName, encoding)))
{}

TMemIniFile::~TMemIniFile() = default;

QString TMemIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    return doc_->Value(section, ident, defaultValue);
}

void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    doc_->Write(section, ident, value);
}

QStringList TMemIniFile::ReadSection(const QString& section) const
{
    return doc_->Keys(section);
}

QStringList TMemIniFile::ReadSections() const
{
    return doc_->SectionNames();
}

QStringList TMemIniFile::ReadSectionValues(const QString& section) const
{
    return doc_->NameValues(section);
}

void TMemIniFile::EraseSection(const QString& section)
{
    doc_->EraseSection(section);
}

void TMemIniFile::DeleteKey(const QString& section, const QString& ident)
{
    doc_->DeleteKey(section, ident);
}

void TMemIniFile::UpdateFile()
{
    SaveDocument(FileName(), *doc_);
}

void TMemIniFile::Clear()
{
    doc_->Clear();
}

QStringList TMemIniFile::GetStrings() const
{
    return doc_->Lines();
}

void TMemIniFile::SetStrings(const QStringList& lines)
{
    QStringList split;
    // An element may hold line breaks; it is split the way Parse splits, so "a\r\nb" becomes two
    // lines.
    for (const QString& l : lines)
        split << QString(l).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n').split(u'\n');
    doc_->SetLines(split);
}

void TMemIniFile::Rename(const QString& fileName, bool reload)
{
    SetFileName(fileName);
    // Without reload, the content is kept and UpdateFile will write it under the new name.
    if (reload)
        *doc_ = LoadDocument(fileName, encoding_);
}

TEncoding TMemIniFile::Encoding() const
{
    return doc_->encoding;
}

// ---- TIniFile

TIniFile::TIniFile(const QString& fileName, std::optional<TEncoding> encoding)
    : TCustomIniFile(fileName), encoding_(encoding)
{}

TIniFile::~TIniFile() = default;

TIniDocument TIniFile::Load() const
{
    try {
        return LoadDocument(FileName(), encoding_);
    } catch (const EFOpenError&) {
        TIniDocument doc;
        doc.unreadable = true;
        return doc;
    }
}

void TIniFile::Save(const TIniDocument& doc)
{
    if (doc.unreadable)
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(FileName()));
    try {
        SaveDocument(FileName(), doc);
    } catch (const EFCreateError& e) {
        // The create error is kept as the inner exception of the one raised.
        EIniFileException error(QStringLiteral("Unable to write to %1").arg(FileName()));
        error.CaptureInner(&e);
        throw error;
    }
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    return Load().Value(section, ident, defaultValue);
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    TIniDocument doc = Load();
    doc.Write(section, ident, value);
    Save(doc);
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    return Load().Keys(section);
}

QStringList TIniFile::ReadSections() const
{
    return Load().SectionNames();
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    return Load().NameValues(section);
}

void TIniFile::EraseSection(const QString& section)
{
    TIniDocument doc = Load();
    // Saving only after a removal leaves the file untouched when the section is absent.
    if (doc.EraseSection(section))
        Save(doc);
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    TIniDocument doc = Load();
    if (doc.DeleteKey(section, ident))
        Save(doc);
}

}  // namespace corvix
