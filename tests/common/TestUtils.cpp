/*
 * Holds TempFolder's setup, writing and reading, each raising std::runtime_error on failure, the
 * two format settings built from the invariant ones, and the encoding of a one-colour picture to
 * file bytes.
 */
#include "TestUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <stdexcept>

namespace corvix::test {

TempFolder::TempFolder()
{
    // Raises rather than let a test run without its folder.
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

void TempFolder::Write(const QString& name, const QByteArray& content) const
{
    const QString path = File(name);
    // Parent folders are made first, so a name such as "a/b.txt" works.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray TempFolder::Read(const QString& name) const
{
    QFile f(File(name));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + f.fileName().toStdString());
    return f.readAll();
}

TFormatSettings ItalianFormatSettings()
{
    // Starting from the invariant settings keeps every field not set here at its invariant value.
    TFormatSettings s = InvariantFormatSettings();
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    s.DateSeparator = u'/';
    s.TimeSeparator = u':';
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    return s;
}

TFormatSettings MonthFirstFormatSettings()
{
    TFormatSettings s = InvariantFormatSettings();
    s.DecimalSeparator = u'.';
    s.ThousandSeparator = u',';
    s.DateSeparator = u'-';
    s.TimeSeparator = u'.';
    s.ShortDateFormat = QStringLiteral("m-d-yy");
    return s;
}

QByteArray ImageFile(const char* format, int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // Every pixel gets the one colour, so the bytes depend only on the format, the size and the
    // colour.
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace corvix::test
