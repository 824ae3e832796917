#include "DesignerStartup.h"

#include "Application.h"
#include "BaseLibrary.h"
#include "CommonModel.h"
#include "CursorGuard.h"
#include "DCorvix.h"
#include "DDBStructure.h"
#include "DPermaHelpFunzioniEnt.h"
#include "FAboutWexmoor.h"
#include "FDBStructureEnt.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"
#include "FWexmoorEnt.h"
#include "FileDialogs.h"
#include "MDictionary.h"
#include "Panels.h"
#include "PermaCodeTypeNames.h"
#include "PermaXMLBroker.h"
#include "PermaXMLConnectionDefEditForm.h"
#include "PresentationLibrary.h"
#include "StringList.h"
#include "VtDialogs.h"
#include "VtFormTranslator.h"
#include "VtPermaPersistence.h"
#include "VtPermaStartup.h"
#include "VtStrUtils.h"
#include "VtXDbGrid.h"
#include "WexgGlobal.h"
#include "WexgGlobalWidgets.h"

#include <QPixmap>

// The designer's pictures live in its library, so they are registered by hand.
static void InitDesignerResources()
{
    Q_INIT_RESOURCE(designer);
}

namespace corvix {

TfmLogResult* fmLogResult = nullptr;
TfmProgressForm* fmProgressForm = nullptr;
TfmLoginDB* fmLoginDB = nullptr;

namespace {

// The process's units start once, whatever number of start-ups a test makes.
bool& LibraryUnitsStarted()
{
    static bool started = false;
    return started;
}

}  // namespace

void InitializeLibraryUnits()
{
    if (std::exchange(LibraryUnitsStarted(), true))
        return;
    InitializeBaseLibrary();
    InitializePermaObjects();
    InitializePermaXMLBroker();
    InitializeVtPermaPersistence();
    InitializePresentation();
    InitializeCommonModel();
    InitializeDictionary();
    InitializeDBStructure();
    RegisterPermaXMLConnectionDefEditForm();
}

void InitializeDesignerUnits()
{
    InitDesignerResources();
    // The main window's unit: the alternate rows of every data-aware grid.
    SetDbGridAlternateRowColor(0x00F0F0F0);
    // The cursor unit: the drag-copy cursor, its hot spot at the arrow's tip.
    RegisterScreenCursor(crDragCopy, QCursor(QPixmap(QStringLiteral(":/CURSOR/CAT_DRAG_COPY")), 0, 0));
    RegisterDesignerTrxClasses();
    RegisterAboutCorvix();
}

void FinalizeDesignerUnits()
{
    UnregisterScreenCursor(crDragCopy);
}

void RegisterDesignerTrxClasses()
{
    for (const char* name : {"TForm", "TLabel", "TButton", "TBitBtn", "TCheckBox", "TGroupBox", "TEdit", "TLabeledEdit",
                             "TListBox", "TAction", "TTabSheet", "TPopupMenu", "TRadioGroup", "TField"})
        RegisterTrxClassName(QString::fromLatin1(name));
    RegisterTrxClass(QStringLiteral("TOpenDialog"), {&TOpenDialog::staticMetaObject, {}});
    RegisterTrxClass(QStringLiteral("TSaveDialog"), {&TSaveDialog::staticMetaObject, {}});
    // A radio group's items are its list as well as its buttons' texts: the grids that show a coded
    // field as its group does read the list.
    RegisterTrxProperty(&TRadioGroup::staticMetaObject, QStringLiteral("Items"), pkStrings,
                        {[](QObject* object, QString& text) {
                             text.clear();
                             for (const QString& item : static_cast<TRadioGroup*>(object)->Items())
                                 text += item + QStringLiteral("\r\n");
                             return true;
                         },
                         [](QObject* object, const QString& text) {
                             auto* group = static_cast<TRadioGroup*>(object);
                             TStringList lines;
                             lines.SetText(text);
                             QStringList items = group->Items();
                             for (int i = 0; i < items.size() && i < lines.Count(); ++i)
                                 items[i] = lines.Strings(i);
                             const int chosen = group->ItemIndex();
                             group->SetItems(items);
                             group->SetItemIndex(chosen);
                         }});
}

TDesignerStartup::TDesignerStartup(TApplication& application, TRecorder recorder, TCauseShower showCause)
    : application_(application), recorder_(std::move(recorder)), showCause_(std::move(showCause))
{
    if (!showCause_)
        showCause_ = [](const QString& cause) { VtMessageDlg(cause, mtWarning, mbOK, 0); };
}

TDesignerStartup::~TDesignerStartup()
{
    fmLogResult = nullptr;
    fmProgressForm = nullptr;
    fmLoginDB = nullptr;
    while (!objects_.empty()) {
        Record(QStringLiteral("Free ") + objects_.back()->objectName());
        objects_.pop_back();
    }
    if (unitsInitialized_) {
        application_.OnException = previousHandler_;
        FinalizePermaCode();
        FinalizeDesignerUnits();
        Record(QStringLiteral("FinalizeUnits"));
    }
}

void TDesignerStartup::Record(const QString& step) const
{
    if (recorder_)
        recorder_(step);
}

const std::vector<QObject*> TDesignerStartup::Created() const
{
    std::vector<QObject*> created;
    for (const auto& object : objects_)
        created.push_back(object.get());
    return created;
}

template <class T>
T* TDesignerStartup::Make(const QString& step, std::unique_ptr<T> object)
{
    T* made = object.get();
    objects_.push_back(std::move(object));
    Record(step);
    return made;
}

void TDesignerStartup::Start(const QStringList& arguments)
{
    // The units.
    InitializeLibraryUnits();
    InitializePermaCode();
    InitializeDesignerUnits();
    unitsInitialized_ = true;
    // Every error that ends a handler, from here on, reaches the program's error dialog.
    previousHandler_ = std::exchange(application_.OnException, AppException);
    Record(QStringLiteral("InitializeUnits"));
    // The title, then the application object's own set-up.
    application_.SetTitle(QString::fromLatin1(DesignerTitle));
    Record(QStringLiteral("Title"));
    Record(QStringLiteral("Initialize"));
    // Style and version, then the language; a cause is shown and passed over.
    const QString globalsCause = WexgGlobal::InitApplicationGlobals();
    Record(QStringLiteral("InitApplicationGlobals"));
    if (!globalsCause.isEmpty())
        showCause_(globalsCause);
    const QString languageCause = WexgGlobal::SetupLanguage();
    Record(QStringLiteral("SetupLanguage"));
    if (!languageCause.isEmpty())
        showCause_(languageCause);
    // The data modules and windows, in the order the later ones rely on.
    const QString folder = arguments.size() > 1 && !IsSwitchParam(arguments[1]) ? arguments[1] : QString();
    Make(QStringLiteral("dmCorvix"), std::make_unique<TdmCorvix>());
    Make(QStringLiteral("dmPermaHelpFunzioni"), std::make_unique<TdmPermaHelpFunzioni>());
    auto* mainForm = Make(QStringLiteral("fmWexmoorEnt"), std::make_unique<TfmWexmoorEnt>(folder));
    mainForm_ = mainForm;
    application_.SetMainForm(mainForm_);
    fmLogResult = Make(QStringLiteral("fmLogResult"), std::make_unique<TfmLogResult>());
    fmProgressForm = Make(QStringLiteral("fmProgressForm"), std::make_unique<TfmProgressForm>());
    SetDBManagerClass(&TdmDBStructure::staticMetaObject);
    Record(QStringLiteral("SetDBManagerClass"));
    fmLoginDB = Make(QStringLiteral("fmLoginDB"), std::make_unique<TfmLoginDB>());
    Make(QStringLiteral("fmDBStructureEnt"), std::make_unique<TfmDBStructureEnt>());
    // The main window hands them on to the structure window as it shows it.
    mainForm->ProgressWindow = fmProgressForm;
    mainForm->LogWindow = fmLogResult;
    mainForm->LoginWindow = fmLoginDB;
}

int TDesignerStartup::Run()
{
    // The loop, until the main form closes.
    Record(QStringLiteral("Run"));
    if (mainForm_)
        mainForm_->show();
    return application_.Run();
}

}  // namespace corvix
