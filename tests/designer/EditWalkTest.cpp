// A seeded random walk of the main window over a copy of the sample: each step is taken from the
// window as it stands (a command of its action list or pop-up menu, a grid clicked or double
// clicked, a tab, a side-bar item, a pick window opened, Insert or Ctrl+Delete in a grid, a unique
// token typed into an editor, Confirm, Cancel), and every question is answered at random. After
// every step the files are read: a token its record holds while that record is not in edit is in
// its record's file and in no other; a token still in edit, cancelled or answered No is in no file.
// A failure names the seed and the steps taken, so that it replays as a road.
//
// CORVIX_WALK_SEEDS ("1-200" or "7") and CORVIX_WALK_STEPS choose a longer walk
// (scripts/walk-main-window runs one).

#include "DCorvix.h"
#include "Dialogs.h"
#include "FWexmoorEnt.h"
#include "MainRoadFixture.h"
#include "MessageForms.h"
#include "PermaAttributes.h"
#include "PermaContainers.h"
#include "PermaModel.h"
#include "PermaObject.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXActnList.h"
#include "VtXButtonEdit.h"
#include "VtXDBControls.h"
#include "VtXDbGrid.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>
#include <random>

using namespace corvix;

namespace {

QString Str(const char* text)
{
    return QString::fromUtf8(text);
}

// The seeds and the steps of a walk: the fixed ones CI runs, or those the environment names.
QList<unsigned> Seeds()
{
    const QString named = qEnvironmentVariable("CORVIX_WALK_SEEDS");
    if (named.isEmpty())
        return {1, 2, 3, 4};
    const QStringList range = named.split(u'-');
    const unsigned first = range.first().toUInt();
    const unsigned last = range.size() > 1 ? range.last().toUInt() : first;
    QList<unsigned> seeds;
    for (unsigned seed = first; seed <= last; ++seed)
        seeds << seed;
    return seeds;
}

int StepCount()
{
    const int named = qEnvironmentVariableIntValue("CORVIX_WALK_STEPS");
    return named > 0 ? named : 40;
}

// Commands that leave the window or the walk's folder (exit, restart, another folder), or open
// windows of their own that the walk does not drive (the structure window, the SQL console).
bool OutsideTheWalk(const QString& name)
{
    static const QStringList outside = {Str("Esci"),       Str("actnTrxForm"),     Str("actnHelp"),
                                        Str("DBStruct"),   Str("acDbManager"),     Str("CambiaDirectory"),
                                        Str("CambiaFont"), Str("acStyleSelection")};
    return outside.contains(name);
}

bool IsEditing(const TDataSet* dataSet)
{
    return dataSet->State() == dsEdit || dataSet->State() == dsInsert;
}

TPermaObject* StoredUnit(TPermaObject* object)
{
    while (object->Owner())
        object = object->Owner();
    return object;
}

class EditWalkTest : public mainroad::MainRoadSampleTest {
protected:
    // A token typed: the record and the object stored with it (one count held on each), and the
    // field it was typed into.
    struct TToken {
        QString text;
        TDataSet* dataSet;
        TPermaObject* record;
        TPermaObject* unit;
        QString field;
        bool name;                    // typed into a name, which the module's list of classes may repeat
        bool settled = false;         // its edit ended: a later edit of the record is another's
        QList<TPermaObject*> copies;  // classes Duplicate made of its class, which carry its values
        QStringList copyFiles;        // the files those copies have been stored in, under each name
        QStringList unitFiles;        // the files of its class under each name it had (a rename typed
                                      // and not yet stored leaves the file under the old one)
    };

    void TearDown() override
    {
        ReleaseTokens();
        MainRoadSampleTest::TearDown();
    }
    void ReleaseTokens()
    {
        for (const TToken& token : std::as_const(tokens)) {
            token.record->Free();
            token.unit->Free();
            for (TPermaObject* copy : token.copies)
                copy->Free();
        }
        tokens.clear();
    }

    // Every dialog the window runs is answered by a random button of its own (a file dialog is
    // cancelled); the answer is a step of the road.
    int Answer(QDialog* dialog)
    {
        if (qobject_cast<QFileDialog*>(dialog)) {
            steps << Str("  file dialog cancelled");
            return int(QDialog::Rejected);
        }
        if (auto* task = qobject_cast<TTaskDialog*>(dialog); task && !task->Buttons.isEmpty()) {
            const TTaskDialog::TButton button = task->Buttons.at(int(random() % task->Buttons.size()));
            steps << Str("  \"%1\" answered \"%2\"").arg(task->Text.left(60), button.Caption);
            task->SetModalResult(button.Result);
            return int(button.Result);
        }
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (ButtonModalResult(button) != mrNone)
                buttons << button;
        auto* modal = qobject_cast<TModalDialog*>(dialog);
        if (buttons.isEmpty() || !modal) {
            steps << Str("  %1 cancelled").arg(QString::fromLatin1(dialog->metaObject()->className()));
            return int(mrCancel);
        }
        QAbstractButton* button = buttons.at(int(random() % buttons.size()));
        const TModalResult result = ButtonModalResult(button);
        steps << Str("  answered \"%1\"").arg(button->text());
        modal->SetModalResult(result);
        return int(result);
    }

    QWidget* CurrentPage() const { return window->pcMain->currentWidget(); }
    QList<TVtXDbGrid*> Grids() const
    {
        QList<TVtXDbGrid*> shown;
        for (TVtXDbGrid* grid :
             {window->dgModels, window->dgTables, window->dgFields, window->dgIndex, window->dgLayouts,
              window->dgRelations, window->dgTriggers, window->dgStoredProc, window->dgViews, window->dgScripts})
            if (grid->isVisible() && grid->isEnabled())
                shown << grid;
        return shown;
    }
    // The text editors of the page shown over a text field; not those of a name another object
    // must bear (a parent class, a referenced table) or of a module's folders.
    QList<QWidget*> TextEditors() const
    {
        static const QStringList named = {Str("ParentClassName"), Str("FldLkClass"),   Str("FldLkTable"),
                                          Str("RelLookTab"),      Str("FldContainer"), Str("ScriptObject"),
                                          Str("ModName"),         Str("SourcePath"),   Str("RepositoryPath")};
        QList<QWidget*> editors;
        QWidget* page = CurrentPage();
        for (TDBEdit* edit : page->findChildren<TDBEdit*>())
            if (edit->isVisible() && edit->isEnabled() && !edit->ReadOnly() && edit->Field() &&
                IsStringType(edit->Field()->DataType()) &&
                !named.contains(edit->Field()->FieldName(), Qt::CaseInsensitive))
                editors << edit;
        for (TDBMemo* memo : page->findChildren<TDBMemo*>())
            if (memo->isVisible() && memo->isEnabled() && !memo->ReadOnly() && memo->Field())
                editors << memo;
        return editors;
    }
    template <class T>
    T* Pick(const QList<T*>& list)
    {
        return list.isEmpty() ? nullptr : list.at(int(random() % list.size()));
    }

    // The steps the window offers now; each answers its description, or nothing when not offered.
    using TStep = std::function<std::optional<QString>()>;
    QList<TStep> Steps()
    {
        return {
            [this]() -> std::optional<QString> {
                QList<TContainedAction*> offered;
                window->ActionList->UpdateActions();
                for (int i = 0; i < window->ActionList->ActionCount(); ++i) {
                    TContainedAction* action = window->ActionList->Actions(i);
                    if (action->isVisible() && action->isEnabled() && !OutsideTheWalk(action->objectName()))
                        offered << action;
                }
                TContainedAction* action = Pick(offered);
                if (!action)
                    return std::nullopt;
                // Confirm and Cancel also by their keys, the others by their actions.
                const QString name = action->objectName();
                action->Execute();
                return Str("command ") + name;
            },
            [this]() -> std::optional<QString> {
                window->ActionList->UpdateActions();
                QList<QAction*> offered;
                for (QAction* action : window->pmActions->actions())
                    if (!action->isSeparator() && action->isVisible() && action->isEnabled() &&
                        !OutsideTheWalk(action->objectName()))
                        offered << action;
                QAction* action = Pick(offered);
                if (!action)
                    return std::nullopt;
                action->trigger();
                return Str("pop-up ") + action->objectName();
            },
            [this]() -> std::optional<QString> {
                TVtXDbGrid* grid = Pick(Grids());
                if (!grid || grid->DataSource()->DataSet()->IsEmpty())
                    return std::nullopt;
                const int rows = std::max(1, std::min(grid->VisibleRowCount(), 4));
                const int row = int(random() % (rows + 1));  // 0: the title
                const int col = grid->IndicatorOffset() + int(random() % 2);
                const QPoint at = grid->CellRect(col, row).center();
                if (at.isNull())
                    return std::nullopt;
                const bool twice = random() % 3 == 0;
                if (twice)
                    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
                else
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                return Str("%1 %2 row %3").arg(twice ? Str("double click") : Str("click"), grid->objectName()).arg(row);
            },
            [this]() -> std::optional<QString> {
                QList<int> tabs;
                for (int index = 0; index < window->pcMain->count(); ++index)
                    if (window->pcMain->isTabVisible(index) && window->pcMain->isTabEnabled(index))
                        tabs << index;
                if (tabs.isEmpty())
                    return std::nullopt;
                const int index = tabs.at(int(random() % tabs.size()));
                QTabBar* bar = window->pcMain->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
                return Str("tab ") + window->pcMain->widget(index)->objectName();
            },
            [this]() -> std::optional<QString> {
                if (!window->IconView->isEnabled())
                    return std::nullopt;
                const int item = int(random() % window->IconView->count());
                const QRect rect = window->IconView->visualItemRect(window->IconView->item(item));
                QTest::mouseClick(window->IconView->viewport(), Qt::LeftButton, {}, rect.center());
                return Str("side bar %1").arg(item);
            },
            [this]() -> std::optional<QString> {
                QList<QAbstractButton*> buttons;
                for (TVtXDBButtonEdit* edit : CurrentPage()->findChildren<TVtXDBButtonEdit*>())
                    if (edit->isVisible() && edit->isEnabled())
                        if (auto* button = edit->findChild<QAbstractButton*>(); button && button->isVisible())
                            buttons << button;
                QAbstractButton* button = Pick(buttons);
                if (!button)
                    return std::nullopt;
                const QString name = button->parentWidget()->objectName();
                QTest::mouseClick(button, Qt::LeftButton);
                return Str("pick window of ") + name;
            },
            [this]() -> std::optional<QString> {
                TVtXDbGrid* grid = Pick(Grids());
                if (!grid)
                    return std::nullopt;
                grid->setFocus();
                const bool insert = random() % 2 == 0;
                QTest::keyClick(grid, insert ? Qt::Key_Insert : Qt::Key_Delete,
                                insert ? Qt::NoModifier : Qt::ControlModifier);
                return Str("%1 in %2").arg(insert ? Str("Insert") : Str("Ctrl+Delete"), grid->objectName());
            },
            [this]() -> std::optional<QString> { return TypeToken(); },
            [this]() -> std::optional<QString> { return TypeToken(); },
            [this]() -> std::optional<QString> { return TypeToken(); },
            [this]() -> std::optional<QString> {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : window.get(), Qt::Key_Return, Qt::ControlModifier);
                return Str("Ctrl+Return (Confirm)");
            },
            [this]() -> std::optional<QString> {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : window.get(), Qt::Key_Escape, Qt::ShiftModifier);
                return Str("Shift+Esc (Cancel)");
            },
        };
    }

    // A unique token typed into the focused text editor, else into one of the page's.
    std::optional<QString> TypeToken()
    {
        const QList<QWidget*> editors = TextEditors();
        QWidget* editor = editors.contains(QApplication::focusWidget()) ? QApplication::focusWidget() : Pick(editors);
        if (!editor)
            return std::nullopt;
        TField* field = nullptr;
        if (auto* edit = qobject_cast<TDBEdit*>(editor))
            field = edit->Field();
        else
            field = static_cast<TDBMemo*>(editor)->Field();
        TDataSet* dataSet = field->DataSet();
        const QString token = Str("Tw%1x%2q").arg(seed).arg(++typed);
        QTest::mouseClick(editor, Qt::LeftButton);
        if (QApplication::focusWidget() != editor)
            return Str("click into %1 (not focused)").arg(editor->objectName());
        // A name takes the token in place of its text (names have a length limit), any other text
        // takes it at its end.
        const bool name = field->FieldName().contains(Str("Name"), Qt::CaseInsensitive);
        QTest::keyClick(editor, name ? Qt::Key_A : Qt::Key_End, name ? Qt::ControlModifier : Qt::NoModifier);
        QTest::keyClicks(editor, token);
        auto* exposer = static_cast<TPermaCustomExposer*>(dataSet);
        auto* record = IsEditing(dataSet) ? dynamic_cast<TPermaObject*>(exposer->CurrentObject()) : nullptr;
        if (record && record->FindAttribute(field->FieldName())) {
            TPermaObject* unit = StoredUnit(record);
            record->AddRef();
            unit->AddRef();
            tokens.append({token, dataSet, record, unit, field->FieldName(), name});
        }
        return Str("typed %1 into %2 (%3)").arg(token, editor->objectName(), field->FieldName());
    }

    // The files against what the window shows; the faults found.
    QStringList Oracle()
    {
        QStringList faults;
        QMap<QString, QByteArray> files;
        const QMap<QString, QByteArray> all = mainroad::FolderFiles(Folder());
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it.key().endsWith(Str(".xml"), Qt::CaseInsensitive))
                files.insert(it.key(), it.value().toLower());
        for (TToken& token : tokens) {
            NoteFileName(token.unitFiles, token.unit);
            for (TPermaObject* copy : std::as_const(token.copies))
                NoteFileName(token.copyFiles, copy);
            const QByteArray text = token.text.toLower().toUtf8();
            QStringList holding;
            for (auto it = files.begin(); it != files.end(); ++it)
                if (it.value().contains(text))
                    holding << it.key();
            auto* exposer = static_cast<TPermaCustomExposer*>(token.dataSet);
            // A part read again with its class (a Refresh) is another object with the same id; a
            // copy made by Duplicate shares its source's id but not its place.
            const auto* current = dynamic_cast<TPermaObject*>(exposer->CurrentObject());
            const bool readAgain = !token.record->Owner() && !exposer->IsSelector();
            const bool inEdit =
                IsEditing(token.dataSet) && current &&
                (current == token.record || (readAgain && current->ClassName() == token.record->ClassName() &&
                                             current->GetId() == token.record->GetId()));
            if (inEdit) {
                if (!token.settled && !holding.isEmpty())
                    faults << Str("%1 in edit, yet in %2").arg(token.text, holding.join(u' '));
                continue;
            }
            token.settled = true;
            // A part read again with its class is looked for among the class's parts; one taken out
            // of its class, or a record never stored, is in no file.
            TPermaObject* unit = token.unit;
            const bool shown =
                unit->IsPersistent() && (token.record->Owner() || exposer->IsSelector() ? Holds(token.record, token)
                                                                                        : HeldByAPart(unit, token));
            const QString file = unit->ClassName() + u'.' + unit->GetId() + Str(".1.xml");
            const bool own = std::any_of(holding.begin(), holding.end(),
                                         [&](const QString& path) { return OneOf(token.unitFiles, path); });
            const bool others = std::any_of(holding.begin(), holding.end(), [&](const QString& path) {
                return !OneOf(token.unitFiles, path) && !OneOf(token.copyFiles, path) &&
                       !(token.name && path.startsWith(Str("XMLModules/"), Qt::CaseInsensitive));
            });
            if (shown && !own)
                faults << Str("%1 shown as confirmed in %2, not in its file %3%4")
                              .arg(token.text, token.field, file,
                                   unit->IsChanged() ? Str(" (its class counts as changed)") : QString());
            if (!shown && own)
                faults << Str("%1 not shown (cancelled, deleted or answered No), yet in %2; its record holds \"%3\"")
                              .arg(token.text, file, token.record->FindAttribute(token.field)->AsString());
            if (others)
                faults << Str("%1 written into another record's file than %2: %3")
                              .arg(token.text, file, holding.join(u' '));
        }
        return faults;
    }

    // Whether the path is one of the files.
    static bool OneOf(const QStringList& files, const QString& path)
    {
        return std::any_of(files.begin(), files.end(),
                           [&](const QString& file) { return path.endsWith(file, Qt::CaseInsensitive); });
    }
    static void NoteFileName(QStringList& files, TPermaObject* object)
    {
        if (const QString file = object->ClassName() + u'.' + object->GetId() + Str(".1.xml");
            !files.contains(file, Qt::CaseInsensitive))
            files << file;
    }
    // After Duplicate: the copy carries the values of the class it was made from.
    void NoteCopy(TPermaObject* source)
    {
        auto* copy = dynamic_cast<TPermaObject*>(dm->tbTables()->CurrentObject());
        if (!source || !copy || copy == source || copy->IsPersistent())
            return;
        for (TToken& token : tokens)
            if (token.unit == source) {
                copy->AddRef();
                token.copies << copy;
            }
    }

    static bool Holds(TPermaObject* object, const TToken& token)
    {
        TPermaAttribute* attribute = object->FindAttribute(token.field);
        return attribute && attribute->AsString().contains(token.text, Qt::CaseInsensitive);
    }
    // Whether a part of the object, or a part of a part, holds the token.
    static bool HeldByAPart(TPermaObject* object, const TToken& token)
    {
        TPermaAttributeMap* members = object->Metadata()->MemberMap();
        for (int i = 0; i < members->Count(); ++i)
            if (auto* parts = dynamic_cast<TPermaParts*>(object->FindAttribute(members->Items(i)->GetName())))
                for (int item = 0; item < parts->Count(); ++item)
                    if (TPermaObject* part = parts->Items(item);
                        part && (Holds(part, token) || HeldByAPart(part, token)))
                        return true;
        return false;
    }

    unsigned random() { return unsigned(engine()); }

    std::mt19937 engine;
    unsigned seed = 0;
    int typed = 0;
    QList<TToken> tokens;
    QStringList steps;
};

TEST_F(EditWalkTest, FilesHoldWhatTheWindowShowsAsConfirmedAfterEveryStep)
{
    const int stepCount = StepCount();
    for (const unsigned walked : Seeds()) {
        seed = walked;
        engine.seed(seed);
        typed = 0;
        steps.clear();
        errors.clear();
        test::CopyFolder(QStringLiteral("../../samples"), Folder());
        Open(Folder());
        window->DocumentOpener = [](const QString&) { return true; };
        window->RichEditorShower = [](TfmRichEditor&) {};
        const test::Override<TDialogRunner> answers(DialogRunner, SetDialogRunner,
                                                    [this](QDialog* dialog) { return Answer(dialog); });
        // A window opened past the runner is closed.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && modal != window.get()) {
                steps << Str("  closed ") + QString::fromLatin1(modal->metaObject()->className());
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        closer.start(20);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        const QList<TStep> offered = Steps();
        QStringList faults;
        for (int step = 0; step < stepCount && faults.isEmpty(); ++step) {
            std::optional<QString> done;
            auto* current = dynamic_cast<TPermaObject*>(dm->tbTables()->CurrentObject());
            for (int tries = 0; tries < 20 && !done; ++tries)
                done = offered.at(int(random() % offered.size()))();
            if (done && done->endsWith(Str("actnClone")))
                NoteCopy(current);
            steps << Str("%1. %2").arg(step + 1).arg(done.value_or(Str("nothing offered")));
            for (const QString& error : std::as_const(errors))
                steps << Str("  error: ") + error;
            errors.clear();
            if (!window->isVisible()) {
                faults << Str("the window closed");
                break;
            }
            faults << Oracle();
        }
        closer.stop();
        if (qEnvironmentVariableIsSet("CORVIX_WALK_VERBOSE"))
            std::cout << "seed " << seed << ", " << tokens.size() << " tokens:\n"
                      << steps.join(u'\n').toStdString() << std::endl;
        EXPECT_TRUE(faults.isEmpty()) << "seed " << seed << ": " << faults.join(u'\n').toStdString() << "\nsteps:\n"
                                      << steps.join(u'\n').toStdString();
        // The next seed starts on the sample as copied, with no edit left.
        for (TDataSet* dataSet : dm->EditedDataSets())
            if (IsEditing(dataSet))
                dataSet->Cancel();
        ReleaseTokens();
        window.reset();
        dm.reset();
        QDir(Folder()).removeRecursively();
        if (HasFailure() && !qEnvironmentVariableIsSet("CORVIX_WALK_SEEDS"))
            break;
    }
}

}  // namespace
