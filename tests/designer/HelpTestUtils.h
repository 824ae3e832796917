#pragma once

// What the help tests share: files as bytes, revision times taken out of a project's text, and
// unrtf reading a topic's rows.

#include "TestUtils.h"
#include "TextCodecs.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace corvix::test {

inline QByteArray ReadBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The project's text with every last-revision time read as "<time>".
inline QByteArray WithoutRevisionTimes(const QByteArray& bytes)
{
    static const QRegularExpression revision(QStringLiteral("(Ultima revisione: |Last revision )[^\\r\\n]*"));
    return QString::fromLatin1(bytes).replace(revision, QStringLiteral("\\1<time>")).toLatin1();
}

struct TUnrtfResult {
    int ExitCode = -1;
    QString Text;
    QString Errors;
    bool Ok() const { return ExitCode == 0 && !Errors.contains(QStringLiteral("rror")); }
};

// The topic's rows joined as the topic's text, written in Windows-1252 and read by unrtf as text.
inline TUnrtfResult RunUnrtf(const QStringList& rows, const TempFolder& folder)
{
    const QString file = folder.File(QStringLiteral("topic.rtf"));
    WriteBytes(file, EncodeText(rows.join(QString()), TEncoding::ANSI));
    QProcess unrtf;
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), file});
    unrtf.waitForFinished(30000);
    TUnrtfResult result;
    result.ExitCode = unrtf.exitStatus() == QProcess::NormalExit ? unrtf.exitCode() : -1;
    result.Text = QString::fromUtf8(unrtf.readAllStandardOutput());
    result.Errors = QString::fromUtf8(unrtf.readAllStandardError());
    return result;
}

// The lines of unrtf's text as rows of cells: unrtf puts each cell a tab ends on a line of its
// own, padded with blanks, so a row is its lines up to the first that ends without a blank.
inline QList<QStringList> UnrtfRows(const QString& text)
{
    QList<QStringList> rows;
    QStringList cells;
    for (const QString& line : text.split(u'\n')) {
        cells << line.trimmed();
        if (!line.endsWith(u' ')) {
            rows << cells;
            cells.clear();
        }
    }
    return rows;
}

}  // namespace corvix::test
