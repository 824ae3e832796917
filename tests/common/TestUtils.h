#pragma once

#include "Exceptions.h"
#include "Formats.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <type_traits>

// Test failures show texts as texts (beside QString, in the global namespace, where lookup finds it).
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace corvix::test {

// Runs a Python program with Debian's python3 (which has openpyxl and xml.etree); its output, or
// a failure naming what it printed on error.
inline QString RunPython(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), program} + arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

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

// Sets a process-wide setting or registry entry for the life of the object and puts the previous
// value back when it goes, so a failing test leaves nothing changed:
//     Override root(RegistryRootFolder, SetRegistryRootFolder, folder.Path());
template <class T>
class Override {
public:
    template <class Get, class Set, class V>
    Override(Get get, Set set, V&& value) : restore_([set, old = T(get())] { set(old); })
    {
        set(std::forward<V>(value));
    }
    // Keeps the value of the moment, for a test that sets it through other calls.
    template <class Get, class Set>
    Override(Get get, Set set) : restore_([set, old = T(get())] { set(old); })
    {}
    ~Override() { restore_(); }
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

private:
    std::function<void()> restore_;
};

template <class Get, class Set, class V>
Override(Get, Set, V&&) -> Override<std::decay_t<std::invoke_result_t<Get>>>;
template <class Get, class Set>
Override(Get, Set) -> Override<std::decay_t<std::invoke_result_t<Get>>>;

// The file image of a width x height picture of one colour in a Qt image format ("BMP", "ICO").
QByteArray ImageFile(const char* format, int width, int height, Qt::GlobalColor colour);

// The text the call answers, or "ClassName: message" of what it raises.
template <class Call>
QString TextOrError(Call call)
{
    try {
        return call();
    } catch (const Exception& e) {
        return QLatin1String(e.ClassName()) + QLatin1String(": ") + e.Message();
    }
}

// "ClassName: message" of what the call raises, or "no error".
template <class Call>
QString ErrorOf(Call call)
{
    return TextOrError([&] {
        call();
        return QStringLiteral("no error");
    });
}

}  // namespace corvix::test
