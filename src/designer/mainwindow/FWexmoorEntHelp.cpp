// The main window's help commands: the dictionary's help project written from a template of the
// dictionary folder, and one class's topic shown in the rich-text window.

#include "FWexmoorEnt.h"

#include "CorvixHelpGen.h"
#include "CursorGuard.h"
#include "DCorvix.h"
#include "DPermaHelpFunzioniEnt.h"
#include "FDesignerMessages.h"
#include "FProgressForm.h"
#include "FRichEditor.h"
#include "FVtXSelectOption.h"
#include "Files.h"
#include "MDictionary.h"
#include "Object.h"
#include "PermaXMLBroker.h"
#include "Shell.h"
#include "TextCodecs.h"
#include "VtCommonMessages.h"
#include "VtDialogs.h"
#include "VtLibMessages.h"
#include "VtPermaSelector.h"
#include "WexgGlobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QShortcut>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>

namespace corvix {

namespace {

// The dictionary folder without its trailing separator, in the form QDir compares.
QString DictionaryFolder()
{
    return QDir::cleanPath(QDir::fromNativeSeparators(WexgGlobal::DictionaryDir()));
}

}  // namespace

QString TfmWexmoorEnt::HelpTemplateFileName(bool userGuide)
{
    return WexgGlobal::DictionaryDir() +
           (userGuide ? WexgGlobal::MsgHelpUtenteVuoto() : WexgGlobal::MsgDizionarioVuoto());
}

QString TfmWexmoorEnt::HelpProjectFileName(bool userGuide)
{
    const WexgGlobal::TProgramSettings& settings = WexgGlobal::ProgramSettings();
    const QString setting = userGuide ? settings.HelpFile : settings.HelpDoc;
    // Settings files written on Windows separate folders with a backslash.
    const QString name = QString(setting).replace(u'\\', u'/');
    const QString folder = DictionaryFolder();
    // A name given from the root or a drive, or one climbing out with "..", would write another
    // folder's files.
    const bool rooted = name.startsWith(u'/') || (name.size() > 1 && name[1] == u':');
    const QString full = QDir::cleanPath(folder + u'/' + name);
    if (rooted || !full.startsWith(folder + u'/'))
        throw EInOutError(FDesignerMessages::MsgErrHelpFuoriCartella()(setting, WexgGlobal::DictionaryDir()));
    const QFileInfo info(full);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".hsc");
}

void TfmWexmoorEnt::ReplaceApplicationName(const QString& fileName, const QString& name)
{
    QString text = DecodeText(ReadFileBytes(fileName), TEncoding::ANSI);
    text.replace(QStringLiteral("[ApplicationName]"), name, Qt::CaseInsensitive);
    if (!CanEncodeText(text, TEncoding::ANSI))
        throw EWriteError(FDesignerMessages::MsgErrNomeHelpNonAnsi()(name));
    WriteFileAtomic(fileName, EncodeText(text, TEncoding::ANSI));
}

void TfmWexmoorEnt::AggHelpExecute()
{
    TdmCorvix* dm = dmCorvix;
    const QString options = WexgGlobal::MsgGenerateHelpApp()(WexgGlobal::MsgHelpUtenteVuoto()) + u'\n' +
                            WexgGlobal::MsgGenerateHelpModel()(WexgGlobal::MsgDizionarioVuoto());
    const QFont windowFont = font();
    const int choice = RunSelectOption(options, &windowFont, false, WexgGlobal::MsgGenerateHelpTitle(), 0, 0);
    if (choice < 0)
        return;
    // The help is written from the dictionary's objects: an edit of one is stored first.
    LeaveEdit(lvRecord);
    const bool userGuide = choice == 0;
    CorvixHelpGen::UserGuideHelp() = userGuide;
    // The project's place is checked before anything is read or written.
    const QString projectFile = HelpProjectFileName(userGuide);
    ReadHelpProject(HelpPrjOptions, HelpTemplateFileName(userGuide));
    const auto freeProject = Finally([this] { InitHelpPrjOptions(HelpPrjOptions); });
    CorvixHelpGen::HelpContextPrefix() = QStringLiteral("Scribble");
    const QString name = WexgGlobal::ProgramSettings().Name;
    {
        sb->setVisible(true);
        const auto hideStatusBar = Finally([this] { sb->setVisible(false); });
        if (ProgressWindow)
            ProgressWindow->ProgressStart(
                WexgGlobal::MsgGenerazioneHelpScribble(),
                2 * dm->tbTables()->ObjectCount() + dm->tbStoredProc()->ObjectCount() + dm->tbViews()->ObjectCount(), 0,
                1);
        const auto stop = Finally([this] {
            if (ProgressWindow)
                ProgressWindow->ProgressStop();
        });
        const TVtProgressEvent progress = [this](const QString& operation, int step) {
            return MainProgressEvent(operation, step);
        };
        bool done = false;
        if (userGuide) {
            Assert(dmPermaHelpFunzioni != nullptr, QStringLiteral("The help data module is not made"));
            done = dmPermaHelpFunzioni->CreaHelpMenu(dm->DictCacheList(), dm->icDictXML(), progress, HelpPrjOptions,
                                                     name, 1000, WexgGlobal::DictionaryDir());
        } else {
            done = CorvixHelpGen::GenerateModelHelp(dm->icDictXML(), 1000, name, progress, HelpPrjOptions);
        }
        if (!done)
            RaiseMessageException(VtLibMessages::ERR_OP_INTERROTTA());
    }
    WriteHelpProject(HelpPrjOptions, projectFile);
    ReplaceApplicationName(projectFile, name);
    const QString shown = QDir::toNativeSeparators(projectFile);
    if (!ConfirmMessageFmt(VtCommonMessages::STR_ASK_TO_OPEN_FILE(), {shown}))
        return;
    const bool opened = DocumentOpener ? DocumentOpener(projectFile) : ShellOpenDocument(projectFile);
    if (!opened)
        ShowInfoMessage(FDesignerMessages::MsgNessunProgrammaHelp()(shown));
}

void TfmWexmoorEnt::PrintExecute()
{
    TdmCorvix* dm = dmCorvix;
    if (!dm || SideBarIndex() != 1)
        return;
    TDictTable* table = dm->CurrentTable();
    if (!table)
        return;
    const QFont windowFont = font();
    if (RunSelectOption(WexgGlobal::MsgStampaRtf(), &windowFont, true, WexgGlobal::MsgSceltaStampa(), 0, 0) != 0)
        return;
    // The class is numbered and stored, then printed: an edit of it or of its parts is stored first.
    LeaveEdit(lvRecord);
    dm->AssignIdHelp();
    THelpPrjOptions project;
    InitHelpPrjOptions(project);
    const auto freeProject = Finally([&project] { FreeHelpPrjOptions(project); });
    const int number = table->GetId_help();
    {
        TCursorGuard hourglass;
        CorvixHelpGen::AddTableTopic(table, number, project, ttArchivio, false);
    }
    QStringList rows;
    GetHelpTopicText(number, project, rows);
    TfmRichEditor editor;
    editor.SetFileName(table->GetTabLgName() + QStringLiteral(".rtf"));
    LoadRichEditFromStrings(CorvixHelpGen::HideHelpMarkers(rows), editor.Editor);
    editor.Editor->document()->setModified(false);
    editor.Editor->moveCursor(QTextCursor::Start);
    // Shown as a modal window over the main one, it closes with Esc as a dialog does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &editor);
    connect(escape, &QShortcut::activated, &editor, &QWidget::close);
    if (RichEditorShower) {
        RichEditorShower(editor);
        return;
    }
    // The window is modal: the command waits until it is closed.
    editor.setWindowModality(Qt::ApplicationModal);
    editor.show();
    while (editor.isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace corvix
