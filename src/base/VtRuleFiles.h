#pragma once

// Rule files of the exporters and importers: ini files that name the component's class (and the
// data it serves), so that a file is refused by a component of another kind.

#include "Object.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace corvix {

class TCustomIniFile;

// EReadError FILE_NON_COMPATIBILE naming the rule file.
[[noreturn]] void RaiseRulesNotCompatible(const QString& fileName);
// [Component] ClassName and the data id under idKey.
void WriteRulesOwner(TCustomIniFile& ini, const QString& className, const QString& idKey, const QString& id);
// Refuses a file of another class, or one naming another data id (letters compared without case).
void CheckRulesOwner(const TCustomIniFile& ini, const QString& className, const QString& idKey, const QString& id);
// The registered class the file names, when it derives from base; refuses the file otherwise.
TClass RulesClass(const QString& fileName, TClass base);
// Writes through write and saves the file; reads through read.
void SaveRules(const QString& fileName, const std::function<void(TCustomIniFile&)>& write);
void LoadRules(const QString& fileName, const std::function<void(TCustomIniFile&)>& read);
// The first character of a value; ERangeError for an empty one.
QChar RuleChar(const QString& value);
// A list written as items each followed by ";", and read back.
QString JoinRuleList(const QStringList& items);
QStringList SplitRuleList(const QString& text);
// EPropertyError PROPERTY_REQUIRED naming the property.
[[noreturn]] void RaisePropertyRequired(const char* property);
// The value, which may not be empty (PROPERTY_REQUIRED).
QString RequiredText(const QString& value, const char* property);

}  // namespace corvix
