// The English walk: every window of the designer opened in Italian and then in English over the
// shipped translation repository, and no text of the English windows still the Italian one
// (unless the two languages share it).
#include "BaseLibrary.h"
#include "FAboutWexmoor.h"
#include "FDBStructureEnt.h"
#include "FDbManager.h"
#include "FDefIndiceEnt.h"
#include "FElencoBase.h"
#include "FElencoCampiEnt.h"
#include "FElencoModelliEnt.h"
#include "FElencoTabelleEnt.h"
#include "FLogin.h"
#include "MainRoadFixture.h"
#include "VtFormTranslator.h"
#include "VtPermaSelector.h"
#include "VtTrxClientDataSet.h"
#include "WexgGlobalWidgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>

#include <functional>
#include <map>

using namespace corvix;

namespace {

// The texts a window shows of its own: its title, captions, hints, page and column titles; the
// data it shows is left out.
// The lines of a text that hold a word, without accelerators and the ellipsis a tool button
// leaves out.
QSet<QString> Lines(QString text)
{
    QSet<QString> lines;
    text.remove(u'&');
    for (QString line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        if (line.endsWith(QLatin1String("...")))
            line.chop(3);
        if (line.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
            lines.insert(line.trimmed());
    }
    return lines;
}

QSet<QString> WindowTexts(QWidget* window)
{
    QSet<QString> texts;
    const auto add = [&texts](const QString& text) { texts += Lines(text); };
    add(window->windowTitle());
    for (QObject* object : window->findChildren<QObject*>()) {
        // A data-aware control shows data, the about box the system's; a file dialog is a window
        // of its own.
        if (object->metaObject()->indexOfProperty("DataField") >= 0 ||
            QStringList{"OS", "PhysMem"}.contains(object->objectName()))
            continue;
        if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->window() != window)
            continue;
        if (auto* label = qobject_cast<QLabel*>(object))
            add(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(object))
            add(button->text());
        else if (auto* box = qobject_cast<QGroupBox*>(object))
            add(box->title());
        else if (auto* edit = qobject_cast<QLineEdit*>(object))
            add(edit->placeholderText());
        else if (auto* menu = qobject_cast<QMenu*>(object))
            add(menu->title());
        else if (auto* action = qobject_cast<QAction*>(object)) {
            add(action->text());
            add(action->toolTip());
        } else if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        } else if (auto* table = qobject_cast<QTableWidget*>(object)) {
            for (int i = 0; i < table->columnCount(); ++i)
                if (QTableWidgetItem* item = table->horizontalHeaderItem(i))
                    add(item->text());
        }
        if (auto* grid = dynamic_cast<TVtColumnTitles*>(object))
            for (int i = 0; i < grid->ColumnCount(); ++i)
                add(grid->ColumnTitle(i));
    }
    return texts;
}

// The texts English shares with Italian: the records of the shipped repository translated with
// their own text.
const QSet<QString>& Shared()
{
    static const QSet<QString> shared = [] {
        QSet<QString> texts;
        const QDir forms(QDir(TrxRepositoryFolder()).filePath(QStringLiteral("ENG/Forms")));
        for (const QString& file : forms.entryList({QStringLiteral("*.xml")})) {
            auto records = TCDSTranslator::CreateCDSTranslator(nullptr, forms.filePath(file), mlEnglish);
            records->OpenCDS();
            for (records->First(); !records->Eof(); records->Next())
                if (records->OrigValueField()->AsString() == records->TrxField()->AsString())
                    texts += Lines(records->OrigValueField()->AsString());
        }
        return texts;
    }();
    return shared;
}

class EnglishWalkTest : public mainroad::MainRoadSampleTest {
protected:
    using TWalk = std::map<QString, QSet<QString>>;

    // Opens every window in the language and answers each one's texts by its name; the English
    // windows are saved as pictures.
    TWalk Walk(TAppLanguage language)
    {
        SetCurrentLanguage(language);
        WexgGlobal::InitTranslationRepository(language);
        RegisterDesignerTrxClasses();
        TWalk walk;
        const QString suffix = language == mlEnglish ? QStringLiteral("_english") : QString();
        const auto look = [&](QWidget* window, const QString& name) {
            window->show();
            QCoreApplication::processEvents();
            if (language == mlEnglish)
                test::SaveScreenshot(window, QStringLiteral("EnglishWalk_") + name);
            walk[name] = WindowTexts(window);
        };
        Open(Folder());
        // Each page of the main window, with its grid and editors over the sample.
        for (int i = 0; i < window->pcMain->count(); ++i) {
            window->pcMain->setCurrentIndex(i);
            QCoreApplication::processEvents();
            const QString page = window->pcMain->widget(i)->objectName();
            if (language == mlEnglish)
                test::SaveScreenshot(window.get(), QStringLiteral("EnglishWalk_fmWexmoorEnt_") + page);
            walk[QStringLiteral("fmWexmoorEnt")] += WindowTexts(window.get());
        }
        // The other windows, closed before the dictionary they show.
        {
            TfmDBStructureEnt structure;
            look(&structure, QStringLiteral("fmDBStructureEnt"));
            TfmDbManager console;
            look(&console, QStringLiteral("fmDbManager"));
            TfmElencoModelli modules;
            modules.tbModels->SetConnector(DictionaryConnector());
            modules.tbModels->Open();
            look(&modules, QStringLiteral("fmElencoModelli"));
            TfmElencoTabelle tables;
            tables.tbTables->SetConnector(DictionaryConnector());
            tables.tbTables->Open();
            look(&tables, QStringLiteral("fmElencoTabelle"));
            TfmElencoCampi fields;
            fields.DictConnector = DictionaryConnector();
            fields.ShowClass(QStringLiteral("TProduct"));
            look(&fields, QStringLiteral("fmElencoCampi"));
            TfmDefIndice fieldList;
            look(&fieldList, QStringLiteral("fmDefIndice"));
            TfmLogResult log;
            look(&log, QStringLiteral("fmLogResult"));
            TfmProgressForm progressWindow;
            look(&progressWindow, QStringLiteral("fmProgressForm"));
            TfmLoginDB login;
            look(&login, QStringLiteral("fmLoginDB"));
            TSplashForm splash;
            look(&splash, QStringLiteral("SplashForm"));
            TfmAboutCorvix about;
            look(&about, QStringLiteral("fmAboutCorvix"));
        }
        window.reset();
        dm.reset();
        return walk;
    }
};

TEST_F(EnglishWalkTest, NoEnglishWindowShowsAnItalianText)
{
    const TWalk italian = Walk(mlItalian);
    const TWalk english = Walk(mlEnglish);
    FinalizeMultiLanguage();
    InitializeMultiLanguage();
    ASSERT_EQ(english.size(), 12u);
    for (const auto& [name, texts] : english) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(texts.isEmpty());
        QStringList left;
        // A text both walks show is Italian unless English has the same word for it.
        for (const QString& text : texts)
            if (italian.at(name).contains(text) && !Shared().contains(text))
                left << text;
        left.sort();
        EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(" | ")).toStdString();
    }
    // Texts the English windows once showed in Italian.
    for (const char* text : {"Salva come...", "Esegui la query", "Commit operazioni", "Nome classe",
                             "Nome fisico tabella", "Descrizione Tabella", "Nome", "Descrizione", "Ubicazione"})
        for (const auto& [name, texts] : english)
            EXPECT_FALSE(texts.contains(QString::fromUtf8(text))) << name.toStdString() << ": " << text;
    EXPECT_TRUE(english.at(QStringLiteral("fmDbManager")).contains(QStringLiteral("Run query")));
    EXPECT_TRUE(english.at(QStringLiteral("fmElencoTabelle")).contains(QStringLiteral("Class name")));
}

}  // namespace
