#pragma once

#include "PermaCodeAttributes.h"

#include <QList>

#include <memory>
#include <vector>

namespace corvix {

class TPermaCodeProc;

// Builds the members that implement an attribute in its host class: the field, the value
// property with getter and setter, and for a container the count property and the container
// methods. It remembers only what it made, by links that clear when the member goes, and owns
// what it made without a host class.
class TPermaCodeAttributeTailor : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaCodeAttributeTailor(TPermaCodeAttribute* attribute);
    TPermaCodeAttributeTailor(const TPermaCodeAttributeTailor&) = delete;
    TPermaCodeAttributeTailor& operator=(const TPermaCodeAttributeTailor&) = delete;
    ~TPermaCodeAttributeTailor() override;

    TPermaCodeAttribute* Attribute() const { return attribute_; }
    TPermaCodeContainerMethodTypes MethodTypes() const { return methodTypes_; }
    void SetMethodTypes(TPermaCodeContainerMethodTypes value);
    bool IsArray() const { return isArray_; }
    void SetIsArray(bool value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);

    TPermaCodeField* Field() const;
    TPermaCodeProperty* ValueProp() const;
    TPermaCodeProperty* CountProp() const;
    TPermaCodeMethod* MethodByType(TPermaCodeContainerMethodType methodType) const;
    // The container methods made by the last Apply that still exist, in creation order.
    int MethodCount() const { return int(LiveMethods().size()); }
    TPermaCodeMethod* Methods(int index) const { return LiveMethods().at(index); }

    TPermaCodeClass* HostClass() const { return attribute_->HostClass(); }
    QString FieldName() const { return attribute_->FieldName(); }
    QString SingularName() const { return attribute_->SingularName(); }
    QString FieldValueName() const;
    QString CountGetterCode() const;
    QString ValueGetterCode() const;
    QString ValueSetterCode() const;

    // Replaces the members of the previous Apply by new ones.
    void Apply();

protected:
    virtual void Changed() {}
    TPermaCodeMethod* CreateMethod(TPermaCodeContainerMethodType methodType);

private:
    QList<TPermaCodeMethod*> LiveMethods() const;
    void RemoveMembers();
    // A method of the host class with its routine in the module's implementation section, or
    // both free-standing (and owned) without host class.
    TPermaCodeMethod* NewMethod(const QString& name, TPermaCodeVisibility visibility);
    TPermaCodeMethod* NewAccessor(const QString& name, const QString& resultType, bool setter, const QString& code);
    TPermaCodeProperty* NewProperty(const QString& name, const QString& typeName);

    TPermaCodeAttribute* attribute_;
    TPermaCodeContainerMethodTypes methodTypes_;
    bool isArray_ = false;
    bool readOnly_ = false;
    std::unique_ptr<TPermaCodeObjectLink> field_;
    std::unique_ptr<TPermaCodeObjectLink> valueProp_;
    std::unique_ptr<TPermaCodeObjectLink> countProp_;
    // Per method type, in the order of the types.
    std::vector<std::pair<TPermaCodeContainerMethodType, std::unique_ptr<TPermaCodeObjectLink>>> methods_;
    // Methods and routines made without host class.
    std::vector<std::unique_ptr<TPermaCodeObject>> owned_;
};

}  // namespace corvix
