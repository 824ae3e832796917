#pragma once

// What the designer's tests share: the window pictures, and the application's error handler
// recording what reaches it.

#include "Application.h"
#include "Screenshots.h"
#include "TestUtils.h"

#include <QWidget>

namespace corvix::test {

// The errors that reach the application's handler while the object lives.
class RecordedErrors {
public:
    RecordedErrors()
    {
        TApplication* application = TApplication::Instance();
        previous_ = application->OnException;
        application->OnException = [this](const Exception& e) {
            Messages << QLatin1String(e.ClassName()) + QLatin1String(": ") + e.Message();
        };
    }
    ~RecordedErrors() { TApplication::Instance()->OnException = previous_; }
    RecordedErrors(const RecordedErrors&) = delete;
    RecordedErrors& operator=(const RecordedErrors&) = delete;

    QStringList Messages;

private:
    TExceptionEvent previous_;
};

}  // namespace corvix::test

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace corvix::test {

// Copies the files of a folder, with its subfolders, into another.
inline void CopyFolder(const QString& from, const QString& to)
{
    const QDir root(QDir(from).absolutePath());
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + u'/' + root.relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

// A file's text (UTF-8); empty when it cannot be read.
inline QString FileText(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Answers the next modal window once it is up: the answer runs inside its loop.
template <class Answer>
void WhenModal(Answer answer)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

}  // namespace corvix::test
