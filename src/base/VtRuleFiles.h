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

// The element names of the XML exporter and importer, published by both, and their keys in the
// rule file's "XML" section. Every name but the child dataset's may not be empty; with
// fileNameSafe the root, record and header root names lose the characters a file name cannot
// hold, blanks included.
class TVtXmlNodeNames {
public:
    explicit TVtXmlNodeNames(bool fileNameSafe) : fileNameSafe_(fileNameSafe) {}

    QString RootNodeName() const { return root_; }
    void SetRootNodeName(const QString& value) { root_ = Checked(value, "RootNodeName"); }
    QString RecordNodeName() const { return record_; }
    void SetRecordNodeName(const QString& value) { record_ = Checked(value, "RecordNodeName"); }
    QString HeaderRootNodeName() const { return headerRoot_; }
    void SetHeaderRootNodeName(const QString& value) { headerRoot_ = Checked(value, "HeaderRootNodeName"); }
    QString HeaderFieldNodeName() const { return headerField_; }
    void SetHeaderFieldNodeName(const QString& value) { headerField_ = RequiredText(value, "HeaderFieldNodeName"); }
    QString HeaderChildDataSetNodeName() const { return headerChildDataSet_; }
    void SetHeaderChildDataSetNodeName(const QString& value) { headerChildDataSet_ = value; }

protected:
    // The header names back at their defaults.
    void ResetHeaderNodeNames();
    // RootNodeName and RecordNodeName.
    void WriteRecordNodeNames(TCustomIniFile& ini) const;
    void ReadRecordNodeNames(const TCustomIniFile& ini);
    // HeaderRootNodeName, HeaderFieldNodeName and HeaderChildDataSetNodeName.
    void WriteHeaderNodeNames(TCustomIniFile& ini) const;
    void ReadHeaderNodeNames(const TCustomIniFile& ini);

private:
    QString Checked(const QString& value, const char* property) const;

    bool fileNameSafe_;
    QString root_ = QStringLiteral("DataSet");
    QString record_ = QStringLiteral("Record");
    QString headerRoot_ = QStringLiteral("Header");
    QString headerField_ = QStringLiteral("Field");
    QString headerChildDataSet_ = QStringLiteral("ChildDataSet");
};

}  // namespace corvix
