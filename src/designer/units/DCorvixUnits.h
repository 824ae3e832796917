#pragma once

// The generation of model units from the dictionary: one unit maker per module, filled with a
// class per table of the module and an attribute per field, each unit written into the module's
// source folder. Errors of single fields become lines of the result log and the run goes on.

#include "StringList.h"
#include "VtClasses.h"
#include "VtMultiLanguage.h"
#include "VtUnitMakerModel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvix {

class TDictField;
class TPermaCustomExposer;

// The attribute type of a dictionary field-type code (0-51); atUnknown for the codes that have
// none and for codes outside the table.
vtunitmaker_enums::TPOAttributeType AttributeTypeOfFieldType(int fieldType);
// The field-type codes whose display size is the field's display width.
bool TakesDisplayWidth(int fieldType);
// The field-type codes (dates and times) whose attribute may be null when it is not required.
bool AllowsNull(int fieldType);
// The unit of a module: an empty source path puts it into the dictionary folder, one that starts
// with "." goes below the dictionary folder, any other stands alone. A "\" written on Windows
// is a folder separator.
QString ModuleUnitFileName(const QString& dictionaryDir, const QString& sourcePath, const QString& moduleName);

class TModelUnitGenerator {
public:
    TModelUnitGenerator();
    ~TModelUnitGenerator();
    TModelUnitGenerator(const TModelUnitGenerator&) = delete;
    TModelUnitGenerator& operator=(const TModelUnitGenerator&) = delete;

    // The datasets walked: the modules and the tables of the open dictionary.
    TPermaCustomExposer* tbModels = nullptr;
    TPermaCustomExposer* tbTables = nullptr;
    // Sees each module's filled unit maker just before it writes the unit.
    std::function<void(TVtUnitMaker& maker)> OnFilled;

    // Writes the unit of every module in the order of tbModels; false when the progress event
    // asked to stop (the module in progress is not written, the later ones are not visited).
    // A run that ends ends its log with the files written, their count and the time taken.
    bool GeneraPOUnits(const TVtProgressEvent& progressEvent, const QString& poChildClassPrefix,
                       const QString& dictionaryDir, const QString& dbLanguages);
    // The steps of GeneraPOUnits: one for each table of each module of tbModels, whatever the
    // filters show.
    int GeneratedTablesCount();
    // Writes the unit of the module under the cursor of tbModels from its tables; false when
    // stopped. tbTables is enabled again and goes to its first record however this ends. A
    // missing folder of the unit is made; one that cannot be made raises EInOutError naming it.
    bool GenerateModuleUnit(const QString& moduleName, const QString& fileName, const TVtProgressEvent& progressEvent,
                            const QString& childUnitPrefix, const QString& poChildClassPrefix,
                            const QString& dbLanguages);
    // Adds one attribute for the field to the class. A failure (EDictionaryError for an unknown
    // attribute type or a wrong container reference) takes the attribute out again.
    void AddAttributeFromDictField(TDictField* field, TVtPOClass* poClass, const QString& storageName,
                                   const QString& name, bool isInherited, TAppLanguage trxLang, bool defaultTrx,
                                   vtunitmaker_enums::TAttributeTranslate translate, int helpContext, bool getOnly,
                                   bool required, bool hidden);

    void ClearLogResult();
    void AddLogError(const QString& line);
    TStringList* LogResult() const { return logResult_.get(); }
    int Errors() const { return errors_; }
    int Warnings() const { return warnings_; }
    // The files the last run wrote, in the order written.
    const QStringList& WrittenFiles() const { return writtenFiles_; }

private:
    // The class of a table with its attributes.
    void AddTableClass(TVtUnitMaker& maker, const QString& childUnitPrefix, const QString& dbLanguages);

    std::unique_ptr<TStringList> logResult_;
    int errors_ = 0;
    int warnings_ = 0;
    QStringList writtenFiles_;
};

}  // namespace corvix
