#pragma once

// The physical definition of a dictionary class: its columns with their defaults and its
// indexes, as the database build compares them with the database; and the framework's base
// classes, whose tables the designer and the build treat specially.

#include <QString>

#include <functional>
#include <vector>

namespace corvix {

class TDictTable;
class TFieldDefs;
class TIndexDefs;
class TPermaConnector;
class TStringList;

// A base class of the persistence framework and its storage.
class TFrameworkBaseClass {
public:
    QString BaseClassName;
    QString InheritedClassName;
    QString StorageName;
    qint32 Id = 0;
};

// The registered framework base classes in registration order; TVtPermaObject and
// TVtSelectObject first.
const std::vector<TFrameworkBaseClass>& FrameworkBaseClasses();
void RegisterFrameworkBaseClass(const QString& baseClassName, const QString& inheritedClassName,
                                const QString& storageName, qint32 id);
// Whether a registered base class has that name (without regard to case).
bool IsFrameworkBaseClass(const QString& className);

// Receives each warning of a definition build (a reference to a class the dictionary lacks,
// an index without fields). Without a receiver the warnings go to Qt's message log.
using TDictDefsWarningEvent = std::function<void(const QString& warning)>;

// Appends the columns of the table to fieldDefs and one default per column to defaultValues
// (empty: none). In framework mode (forPermaObjects) the table gets CLASS, ID and UPDATECOUNT,
// references their CLASS and ID pair (an embedded class one blob), containers one blob or
// memo, and inherited fields stay with the ancestor's table. multilanguage adds a copy of each
// localized column per data language.
void DictTableToFieldDefs(TDictTable* table, TFieldDefs& fieldDefs, TStringList& defaultValues, bool forPermaObjects,
                          bool multilanguage, bool containersAsMemo, const TDictDefsWarningEvent& onWarning = {});
// Appends the indexes of the table to indexDefs; fieldDefs are the table's columns built with
// the same mode, from which reference keys are recognised. Raises EDictionaryError for an
// index of more than 101 fields.
void DictTableToIndexDefs(TDictTable* table, const TFieldDefs& fieldDefs, TIndexDefs& indexDefs, bool forPermaObjects,
                          const TDictDefsWarningEvent& onWarning = {});
// The definitions of the stored table of that class name: fieldDefs and indexDefs are emptied
// and filled; defaultValues is appended to (the caller empties it). Raises EDictionaryError
// when the dictionary has no such table.
void GetDictTableDefs(TPermaConnector* connector, const QString& className, TFieldDefs& fieldDefs,
                      TIndexDefs& indexDefs, TStringList& defaultValues, bool forPermaObjects, bool multilanguage,
                      bool containersAsMemo, const TDictDefsWarningEvent& onWarning = {});

}  // namespace corvix
