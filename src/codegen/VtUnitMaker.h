#pragma once

// The unit maker: writes Object Pascal model units for persistent classes, the resource unit of
// their texts and the child units that applications extend by hand.

#include "Component.h"
#include "Object.h"
#include "StringList.h"
#include "VtUnitMakerModel.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace corvix {

namespace unitmaker {
class TResourceNames;
}

// Writes a model unit, and for a master its resource unit and child units.
class TVtUnitMaker : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, OutUnitName)
    CORVIX_PUBLISHED(QString, PathName)
    CORVIX_PUBLISHED(QString, ChildPrefix)
    CORVIX_PUBLISHED(QString, AppMultiLanguageUnit)
public:
    explicit TVtUnitMaker(TComponent* owner = nullptr);
    ~TVtUnitMaker() override;

    const QString& OutUnitName() const { return outUnitName_; }
    // Drops a final ".pas" in any letter case.
    void SetOutUnitName(const QString& value);
    const QString& PathName() const { return pathName_; }
    void SetPathName(const QString& value) { pathName_ = value; }
    TStringList* InterfaceUses() const { return interfaceUses_.get(); }
    void SetInterfaceUses(const TStrings* value) { interfaceUses_->Assign(value); }
    TStringList* InterfaceConsts() const { return interfaceConsts_.get(); }
    void SetInterfaceConsts(const TStrings* value) { interfaceConsts_->Assign(value); }
    TStringList* ImplementationUses() const { return implementationUses_.get(); }
    void SetImplementationUses(const TStrings* value) { implementationUses_->Assign(value); }
    TStringList* ResourceStrings() const { return resourceStrings_.get(); }
    void SetResourceStrings(const TStrings* value) { resourceStrings_->Assign(value); }
    TVtPOClasses* Classes() const { return classes_.get(); }
    // Takes the collection over; the previous one is freed.
    void SetClasses(std::unique_ptr<TVtPOClasses> value);
    const QString& ChildPrefix() const { return childPrefix_; }
    void SetChildPrefix(const QString& value) { childPrefix_ = value; }
    const QString& AppMultiLanguageUnit() const { return appMultiLanguageUnit_; }
    void SetAppMultiLanguageUnit(const QString& value) { appMultiLanguageUnit_ = value; }
    TAppLanguage AppDefaultLanguage() const { return appDefaultLanguage_; }
    void SetAppDefaultLanguage(TAppLanguage value) { appDefaultLanguage_ = value; }

    bool isMasterClass() const { return !childPrefix_.isEmpty(); }
    void ClearAll();
    // Writes the model unit (unless it exists and not overWrite), for a master also the
    // resource unit and the missing child units. The filling is checked whole first: every
    // problem is reported in one EComponentError and no file is touched.
    void CreateUnit(bool overWrite, bool storageNameForBaseClasses);
    void ReadUnit() {}
    // The files the last CreateUnit wrote, in the order written: the model unit, the resource
    // unit and the child units it made (none when it wrote nothing).
    const QStringList& WrittenFiles() const { return writtenFiles_; }

private:
    QString outUnitName_;
    QString pathName_;
    std::unique_ptr<TStringList> interfaceUses_;
    std::unique_ptr<TStringList> interfaceConsts_;
    std::unique_ptr<TStringList> implementationUses_;
    std::unique_ptr<TStringList> resourceStrings_;
    std::unique_ptr<TVtPOClasses> classes_;
    QString childPrefix_;
    QString appMultiLanguageUnit_;
    TAppLanguage appDefaultLanguage_ = mlEnglish;
    // A master's resource names, gathered anew by each run into the room the runs before left:
    // a large dictionary's names do not take fresh pages each time.
    std::unique_ptr<unitmaker::TResourceNames> resourceNames_;
    QStringList writtenFiles_;
};

}  // namespace corvix
