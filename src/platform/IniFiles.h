#pragma once

#include "Exceptions.h"
#include "TextCodecs.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvix {

CORVIX_EXCEPTION_CLASS(EIniFileException, Exception)

class TIniDocument;

// Ini files: "[Section]" lines, "Key=Value" lines, comments starting with ";".
//
// - Section and key names are compared without regard to case (Unicode case folding).
// - A value is the text after the first "=", with the key and the value trimmed of surrounding
//   blanks. A value enclosed in a matching pair of double quotes loses the quotes and keeps the
//   blanks inside them; a written value that starts or ends with a blank, or that starts and
//   ends with a double quote, is quoted so that it reads back unchanged.
// - Lines before the first section, comments, blank lines, lines that are not entries, and the
//   spelling and order of everything untouched are kept when the file is written again. When a
//   section or key occurs twice, the first one counts.
// - Files are read as Windows-1252 unless they start with a byte-order mark (UTF-8, UTF-16) or an
//   encoding is given; they are written back in the encoding they were read in (with their mark),
//   except that text the encoding cannot hold switches the file to UTF-8 with a mark, so that
//   nothing is lost. Line ends are the file's own (CR LF for a new file).
// - A missing file reads as empty. Writing creates the folder when needed and replaces the file
//   at once (a failed write leaves the old file whole).
// - Names and values holding a line break, keys that are empty, hold "=" or start with "[" or
//   ";", and section names holding "]" cannot be written: EIniFileException.
class TCustomIniFile {
public:
    explicit TCustomIniFile(const QString& fileName);
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const QString& FileName() const { return fileName_; }

    virtual QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const = 0;
    virtual void WriteString(const QString& section, const QString& ident, const QString& value) = 0;
    // Key names of a section, in file order.
    virtual QStringList ReadSection(const QString& section) const = 0;
    // Section names, in file order.
    virtual QStringList ReadSections() const = 0;
    // "Name=Value" lines of a section, in file order.
    virtual QStringList ReadSectionValues(const QString& section) const = 0;
    virtual void EraseSection(const QString& section) = 0;
    virtual void DeleteKey(const QString& section, const QString& ident) = 0;
    // Writes pending changes to the file.
    virtual void UpdateFile() = 0;

    virtual bool SectionExists(const QString& section) const;
    virtual bool ValueExists(const QString& section, const QString& ident) const;

    // Decimal, or hexadecimal after "$" or "0x"; a missing key or a value that is not a 32-bit
    // integer gives the default.
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    void WriteInteger(const QString& section, const QString& ident, int value);
    // An integer, non-zero meaning true; anything else gives the default. Written as "1"/"0".
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
    void WriteBool(const QString& section, const QString& ident, bool value);
    // With a full stop as decimal separator.
    double ReadFloat(const QString& section, const QString& ident, double defaultValue) const;
    void WriteFloat(const QString& section, const QString& ident, double value);

protected:
    void SetFileName(const QString& fileName) { fileName_ = fileName; }

private:
    QString fileName_;
};

// The whole file in memory; changes reach the disk through UpdateFile.
class TMemIniFile : public TCustomIniFile {
public:
    // Raises EFOpenError when the file exists but cannot be read.
    explicit TMemIniFile(const QString& fileName, std::optional<TEncoding> encoding = std::nullopt);
    ~TMemIniFile() override;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    QStringList ReadSection(const QString& section) const override;
    QStringList ReadSections() const override;
    QStringList ReadSectionValues(const QString& section) const override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    // Raises EFCreateError when the file cannot be written.
    void UpdateFile() override;

    // Empties the content (the file is untouched until UpdateFile).
    void Clear();
    // The content as lines of text, and its replacement.
    QStringList GetStrings() const;
    void SetStrings(const QStringList& lines);
    // Takes another file name; with reload, the content is read from that file.
    void Rename(const QString& fileName, bool reload);

    TEncoding Encoding() const;

private:
    std::optional<TEncoding> encoding_;
    std::unique_ptr<TIniDocument> doc_;
};

// Every operation reads the file anew, and every change is written to it at once. A file that
// cannot be read gives defaults; it is never overwritten (EIniFileException).
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const QString& fileName, std::optional<TEncoding> encoding = std::nullopt);
    ~TIniFile() override;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    QStringList ReadSection(const QString& section) const override;
    QStringList ReadSections() const override;
    QStringList ReadSectionValues(const QString& section) const override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    // Nothing is pending: every change is on disk already.
    void UpdateFile() override {}

private:
    TIniDocument Load() const;
    void Save(const TIniDocument& doc);

    std::optional<TEncoding> encoding_;
};

}  // namespace corvix
