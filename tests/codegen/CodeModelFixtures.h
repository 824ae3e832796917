#pragma once

#include "PermaCodeClasses.h"
#include "PermaCodeModifier.h"
#include "PermaCodeProject.h"
#include "PermaCodeRoutines.h"
#include "TestUtils.h"

#include <QString>

#include <gtest/gtest.h>

namespace codemodel {

using namespace corvix;

// The text an object spans.
inline QString Span(const QString& text, const TPermaCodeObject* object)
{
    return text.mid(object->StartPos().Offset, object->EndPos().Offset - object->StartPos().Offset);
}

// A unit with the interface declarations, implementation text and initialization text.
inline QString Unit(const QString& interfaceText, const QString& implementationText = {},
                    const QString& initializationText = {})
{
    QString text = QStringLiteral("unit U;\r\n\r\ninterface\r\n\r\n") + interfaceText +
                   QStringLiteral("\r\nimplementation\r\n\r\n") + implementationText;
    if (!initializationText.isNull())
        text += QStringLiteral("initialization\r\n") + initializationText;
    return text + QStringLiteral("\r\nend.\r\n");
}

// Every class, member, routine and used unit of the modifier's model spans what a fresh read of
// its text gives it.
inline void ExpectFreshSpans(const TPermaCodeModifier& modifier)
{
    TPermaCodeProject project;
    TPermaCodeModule* fresh = project.LoadModule(modifier.Source(), QString(), scImplementation);
    TPermaCodeModule* module = modifier.Module();
    ASSERT_EQ(module->ClassCount(), fresh->ClassCount()) << modifier.Source().toStdString();
    const auto same = [&](const TPermaCodeObject* a, const TPermaCodeObject* b, const QString& what) {
        ASSERT_NE(b, nullptr) << what.toStdString();
        EXPECT_EQ(a->StartPos().Offset, b->StartPos().Offset) << what.toStdString();
        EXPECT_EQ(a->EndPos().Offset, b->EndPos().Offset) << what.toStdString();
    };
    for (int i = 0; i < module->ClassCount(); ++i) {
        TPermaCodeClass* cls = module->Classes(i);
        TPermaCodeClass* other = fresh->FindClass(cls->Name());
        same(cls, other, cls->Name());
        if (!other)
            continue;
        const QList<TPermaCodeMember*> members = cls->Members();
        EXPECT_EQ(members.size(), other->Members().size()) << cls->Name().toStdString();
        for (TPermaCodeMember* member : members)
            same(member, other->FindMember(member->GetCodeClass(), member->Name()),
                 cls->Name() + u'.' + member->Name());
        EXPECT_EQ(cls->HasMetadata(), other->HasMetadata());
        if (cls->HasMetadata())
            same(cls->MetadataInfo(), other->MetadataInfo(), cls->Name() + QStringLiteral(" metadata"));
    }
    for (const TPermaCodeObjectClass* kind :
         {&TPermaCodeInterfaceSection::CodeClass(), &TPermaCodeImplementationSection::CodeClass()}) {
        TPermaCodeSection* section = module->FindSection(*kind);
        TPermaCodeSection* freshSection = fresh->FindSection(*kind);
        if (!section || !freshSection)
            continue;
        EXPECT_EQ(section->ProcCount(), freshSection->ProcCount());
        for (int i = 0; i < section->ProcCount(); ++i)
            same(section->Procs(i), freshSection->FindProc(section->Procs(i)->Name()), section->Procs(i)->Name());
        TPermaCodeUsesClause* uses = section->FindUsesClause();
        TPermaCodeUsesClause* freshUses = freshSection->FindUsesClause();
        EXPECT_EQ(uses != nullptr, freshUses != nullptr);
        if (uses && freshUses) {
            same(uses, freshUses, QStringLiteral("uses"));
            ASSERT_EQ(uses->Count(), freshUses->Count());
            for (int i = 0; i < uses->Count(); ++i)
                same(uses->Items(i), freshUses->Find(uses->Items(i)->Name()), uses->Items(i)->Name());
        }
    }
}

// Classes of a caller's model, read from a unit of their own.
class TTemplates {
public:
    explicit TTemplates(const QString& text)
    {
        module_ = project_.LoadModule(text, QStringLiteral("T.pas"), scImplementation);
    }
    TPermaCodeClass* Class(const char* name) { return project_.FindClass(QString::fromLatin1(name)); }
    TPermaCodeProject* Project() { return &project_; }

private:
    TPermaCodeProject project_;
    TPermaCodeModule* module_ = nullptr;
};

}  // namespace codemodel
