#pragma once

#include "Exceptions.h"
#include "Formats.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace corvix::test {

// A fresh temporary folder for one test, removed with the object.
class TempFolder {
public:
    TempFolder();
    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }
    void Write(const QString& name, const QByteArray& content) const;
    QByteArray Read(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Day-first settings of an Italian desktop: "," decimals, "." thousands, "/" and ":" separators,
// "dd/mm/yyyy".
TFormatSettings ItalianFormatSettings();
// Month-first settings: "." decimals, "," thousands, "-" and "." separators, "m-d-yy".
TFormatSettings MonthFirstFormatSettings();

// "ClassName: message" of what the call raises, or "no error".
template <class Call>
QString ErrorOf(Call call)
{
    try {
        call();
    } catch (const Exception& e) {
        return QLatin1String(e.ClassName()) + QLatin1String(": ") + e.Message();
    }
    return QStringLiteral("no error");
}

}  // namespace corvix::test
