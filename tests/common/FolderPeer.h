#pragma once

// The second copy of the program on a dictionary folder, in a process of its own: the test program
// run again for its disabled test that calls RunFolderPeer. It opens the folder as the program does,
// then takes one command a line on its input and answers "peer: ok" or "peer: " and the error:
//   add <class> <module>     a new class of the module, numbered above every class
//   describe <class> <text>  the class's description confirmed
//   delete <class>           the class deleted

#include "DictionaryFolder.h"
#include "DictionaryObjects.h"
#include "MDictionary.h"
#include "PermaXMLBroker.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace corvix::test {

inline constexpr char kFolderPeer[] = "CORVIX_FOLDER_PEER";

// The child's loop, on the folder the environment names; ends with its input.
inline void RunFolderPeer()
{
    using namespace dictionary;
    const QString root = qEnvironmentVariable(kFolderPeer);
    ASSERT_FALSE(root.isEmpty());
    TDictionaryFolder folder;
    folder.Open(root);
    TPermaConnector* connector = folder.Connector();
    for (std::string line; std::getline(std::cin, line);) {
        const QStringList words = QString::fromStdString(line).split(u'\t');
        const QString& command = words.value(0);
        try {
            if (command == QLatin1String("add")) {
                int highest = 0;
                ForEachStored<TDictTable>(connector, [&highest](TDictTable* table) {
                    highest = std::max(highest, table->GetId_help());
                    return false;
                });
                TPermaHolder<TDictTable> table = CreateNew<TDictTable>(connector);
                table->SetTabLgName(words.value(1));
                table->SetDescription(words.value(1));
                table->SetModuleName(words.value(2));
                table->SetId_help(highest + 1);
                table->Store(caFail);
            } else if (command == QLatin1String("describe")) {
                TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(connector, words.value(1));
                table->SetDescription(words.value(2));
                table->Store(caFail);
            } else if (command == QLatin1String("delete")) {
                RetrieveStored<TDictTable>(connector, words.value(1))->Dispose(caFail);
            }
            std::cout << "peer: ok" << std::endl;
        } catch (const Exception& e) {
            std::cout << "peer: " << e.Message().toStdString() << std::endl;
        }
    }
}

// The second copy, started on a folder by the test that names the peer's test.
class TFolderPeer {
public:
    TFolderPeer(const QString& root, const char* peerTest)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kFolderPeer), root);
        process_.setProcessEnvironment(environment);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=") + QString::fromLatin1(peerTest),
                        QStringLiteral("--gtest_also_run_disabled_tests")});
        EXPECT_TRUE(process_.waitForStarted());
    }
    ~TFolderPeer()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60000))
            process_.kill();
    }
    TFolderPeer(const TFolderPeer&) = delete;
    TFolderPeer& operator=(const TFolderPeer&) = delete;

    // Gives the command (its words separated by tabs) and answers the copy's answer.
    QString Command(const QString& command)
    {
        process_.write((command + u'\n').toUtf8());
        while (process_.state() == QProcess::Running) {
            while (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith("peer: "))
                    return QString::fromUtf8(line.mid(6));
            }
            process_.waitForReadyRead(60000);
        }
        return QStringLiteral("the other copy ended: ") + QString::fromUtf8(process_.readAll());
    }

private:
    QProcess process_;
};

}  // namespace corvix::test
