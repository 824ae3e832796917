#pragma once

// Form translators: a window's texts replaced, after the window is made, by the translations of
// its form files in the translation repository (one file per inheritance level), or harvested
// into those files in update mode. Which properties of which classes are translated comes from
// the definition list ("TrxDefine.xml"), which names classes and properties of the original
// component library ("TLabel", "Caption"); the tables below bind those names to Qt classes and
// to readers and writers of each translation kind.

#include "Component.h"
#include "VtTrxClientDataSet.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace corvix {

class TStringList;

// The translation kinds of the definition list (PropertyTrxKind).
enum TTrxPropertyKind : int {
    pkText,         // a text property
    pkStrings,      // a list of texts, one per line
    pkLabel,        // the caption of the label whose buddy the widget is
    pkListColumns,  // the header texts of a tree or table widget
    pkPanels,       // the panel texts of a status bar (TVtPanelTexts)
    pkGridColumns,  // the column titles of a grid (TVtColumnTitles)
    pkMenuBar,      // the captions of a menu bar's top-level items
};

// The panels of a status bar, as a translator reads and writes them.
class TVtPanelTexts {
public:
    virtual ~TVtPanelTexts() = default;
    virtual int PanelCount() const = 0;
    virtual QString PanelText(int index) const = 0;
    virtual void SetPanelText(int index, const QString& text) = 0;
};

// The columns of a grid, as a translator reads and writes their titles.
class TVtColumnTitles {
public:
    virtual ~TVtColumnTitles() = default;
    virtual int ColumnCount() const = 0;
    virtual QString ColumnTitle(int index) const = 0;
    virtual void SetColumnTitle(int index, const QString& title) = 0;
};

// ---- the class table ---------------------------------------------------------------------------

// Class names of the definition list (upper case) with the Qt class each stands for.
using TTrxClassTable = QHash<QString, TTrxClass>;
TTrxClassTable TrxClassTable();
void SetTrxClassTable(const TTrxClassTable& table);
// Registers a class name for a Qt class (replacing an earlier one of that name).
void RegisterTrxClass(const QString& className, TTrxClass qtClass);
// Registers a name of the built-in table ("TLabel", "TCheckBox", "TAction", "TField", "TForm"
// for a window, "TTabSheet" for a tab page ...); false for a name the table lacks.
bool RegisterTrxClassName(const QString& className);
// The registered class of a name (without regard to case), else a class registered with the
// platform under that name; no class when neither knows it.
TTrxClass GetTrxClass(const QString& className);

// ---- the property table ------------------------------------------------------------------------

// How the text of a property of a Qt class is read and written.
struct TTrxPropertyAccess {
    // False when the object holds no such text.
    std::function<bool(QObject* object, QString& text)> Read;
    std::function<void(QObject* object, const QString& text)> Write;
};
// Registers the access of a property name (empty: any name) of a kind for a Qt class and its
// descendants, replacing an earlier one.
void RegisterTrxProperty(TClass qtClass, const QString& propertyName, int trxKind, TTrxPropertyAccess access);
// The access for an object: its own class first, then its ancestors, each by the exact name
// (without regard to case) before any name; nullptr when none is registered.
const TTrxPropertyAccess* FindTrxProperty(const QObject* object, const QString& propertyName, int trxKind);

// ---- translators ----------------------------------------------------------------------------------

// A form level's translation file over Qt objects: the property table, else for kinds 0 and 1 a
// Qt property of that name (a text or a list of texts; a property of another type reads empty).
class TCDSTranslatorVCL : public TCDSTranslator {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TCDSTranslatorVCL(corvix::TComponent* owner = nullptr);
    bool GetPropertyText(QObject* component, const QString& propertyName, int trxKind, QString& text) override;
    void SetPropertyText(QObject* component, const QString& propertyName, int trxKind, const QString& text) override;

protected:
    bool NeedsFormColumns() const override { return true; }
};

// The translator of a form (a window, or a data module that owns components): one translation
// file per inheritance level, registered with AddForm (base level first); the form's components
// are its named descendants in creation order, Qt's own ("qt_...") left out. A child of its form,
// so it lives as long as the form.
class TFormTranslator : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
public:
    explicit TFormTranslator(QObject* form);
    ~TFormTranslator() override;

    QObject* Form() const { return form_; }
    TAppLanguage TranslateLang() const { return GetCurrentLanguage(); }
    // The levels by form name (without case), each with its translation file, base level first.
    TStringList* GetFormList() const { return formList_.get(); }

    // Registers a level under a form name (an instance suffix "_<n>" dropped) and answers its
    // index; -1 when translation is not active or the name is no plain file name. In update mode
    // the levels from it on are harvested.
    int AddForm(const QString& formName);
    // Harvests the current texts into the files of the levels from inheritedLevel on.
    void UpdateFiles(int inheritedLevel);
    // Applies the translations of the levels to the form and its components.
    void DoFormTranslation();
    // Whether a level file holds a record of the component; formIndex the last level that does.
    bool GotoComponent(const QObject* activeComponent, int& formIndex);

    // The form name without a trailing "_" and integer.
    static QString StripInstanceSuffix(const QString& formName);
    // The named components of a form, in creation order.
    std::vector<QObject*> FormComponents() const;

protected:
    // A new unopened translation file of a level, owned by this translator.
    virtual TCDSTranslator* CreateLevelTranslator(const QString& fileName, TAppLanguage language) = 0;
    // Applies (or harvests) every translatable property of a component recorded under a name;
    // whether any was found.
    bool ProcessComponent(TCDSTranslator* level, QObject* component, const QString& recordName, bool harvest);

private:
    struct TDefinition {
        TTrxClass Class;
        QString PropertyName;
        int Kind;
    };
    TCDSTranslator* Level(int index) const;
    void LinkLevel(int index);
    void ProcessForm(TCDSTranslator* level, bool harvest);
    void ApplyText(TCDSTranslator* level, QObject* component, const TDefinition& definition, const QString& recordName);
    void HarvestText(TCDSTranslator* level, QObject* component, const TDefinition& definition,
                     const QString& recordName, const QString& text);
    // Takes the definition list's records whose class resolves, each class looked up once.
    void ReadDefinitions();

    QObject* form_;
    std::unique_ptr<TStringList> formList_;
    std::vector<TDefinition> definitions_;
};

// The form translator whose levels are TCDSTranslatorVCL files.
class TFormTranslatorVCL : public TFormTranslator {
    Q_OBJECT
    CORVIX_QCLASS
public:
    using TFormTranslator::TFormTranslator;

protected:
    TCDSTranslator* CreateLevelTranslator(const QString& fileName, TAppLanguage language) override;
};

}  // namespace corvix
