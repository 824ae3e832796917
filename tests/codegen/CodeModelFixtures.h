/*
 * Helpers for the code-model tests. They build unit text, cut out the text an object spans, put
 * object lists in a fixed order, and compare a modified model with a fresh parse of its own
 * source. ExpectFreshSpans is the main check: it loads modifier.Source() into a new
 * TPermaCodeProject and pairs each class, member, metadata comment, forward declaration, routine
 * and used unit with its counterpart. Each pair must match in name, start offset and end offset.
 * TTemplates reads another unit into a project of its own so that tests can look its classes up by
 * name.
 */
#pragma once

#include "PermaCodeClasses.h"
#include "PermaCodeModifier.h"
#include "PermaCodeProject.h"
#include "PermaCodeRoutines.h"
#include "TestUtils.h"

#include <QString>

#include <algorithm>

#include <gtest/gtest.h>

namespace codemodel {

using namespace corvix;

// The text an object spans.
inline QString Span(const QString& text, const TPermaCodeObject* object)
{
    // Offsets count characters from the start of text, and the end is one past the last character,
    // so the length is end minus start.
    return text.mid(object->StartPos().Offset, object->EndPos().Offset - object->StartPos().Offset);
}

// A unit with the interface declarations, implementation text and initialization text.
inline QString Unit(const QString& interfaceText, const QString& implementationText = {},
                    const QString& initializationText = {})
{
    // Sections are separated by CR LF. For Unit("X;"), the text starts with "unit U;", a blank
    // line, "interface", a blank line, then "X;" and "implementation".
    QString text = QStringLiteral("unit U;\r\n\r\ninterface\r\n\r\n") + interfaceText +
                   QStringLiteral("\r\nimplementation\r\n\r\n") + implementationText;
    // A null initialization leaves the section out. An empty but non-null string writes the
    // "initialization" heading with nothing after it.
    if (!initializationText.isNull())
        text += QStringLiteral("initialization\r\n") + initializationText;
    return text + QStringLiteral("\r\nend.\r\n");
}

// The objects in text order (by start, then name).
template <typename T>
QList<T*> InTextOrder(QList<T*> list)
{
    // The name tie-break gives both models the same order, so objects that share a start offset
    // still pair up by index.
    std::stable_sort(list.begin(), list.end(), [](T* a, T* b) {
        if (a->StartPos().Offset != b->StartPos().Offset)
            return a->StartPos().Offset < b->StartPos().Offset;
        return a->Name() < b->Name();
    });
    return list;
}

// Every class, member, routine and used unit of the modifier's model spans what a fresh read of
// its text gives it.
inline void ExpectFreshSpans(const TPermaCodeModifier& modifier)
{
    TPermaCodeProject project;
    // The fresh module is parsed from the modifier's current source with no file name.
    TPermaCodeModule* fresh = project.LoadModule(modifier.Source(), QString(), scImplementation);
    TPermaCodeModule* module = modifier.Module();
    // ASSERT ends this function when the class counts differ; the source text is printed to show
    // what was parsed.
    ASSERT_EQ(module->ClassCount(), fresh->ClassCount()) << modifier.Source().toStdString();
    const auto same = [&](const TPermaCodeObject* a, const TPermaCodeObject* b, const QString& what) {
        // An ASSERT inside a lambda returns only from the lambda. A missing counterpart skips that
        // pair's field checks, but the loops go on.
        ASSERT_NE(b, nullptr) << what.toStdString();
        EXPECT_EQ(a->Name(), b->Name()) << what.toStdString();
        EXPECT_EQ(a->StartPos().Offset, b->StartPos().Offset) << what.toStdString();
        EXPECT_EQ(a->EndPos().Offset, b->EndPos().Offset) << what.toStdString();
    };
    const auto sameLists = [&](const auto& mine, const auto& theirs, const QString& what) {
        ASSERT_EQ(mine.size(), theirs.size()) << what.toStdString();
        for (qsizetype i = 0; i < mine.size(); ++i)
            same(mine[i], theirs[i], what + u' ' + mine[i]->Name());
    };
    for (int i = 0; i < module->ClassCount(); ++i) {
        TPermaCodeClass* cls = module->Classes(i);
        // Classes are paired by name, not by index. A class that the fresh read lacks fails in
        // same and is then skipped.
        TPermaCodeClass* other = fresh->FindClass(cls->Name());
        same(cls, other, cls->Name());
        if (!other)
            continue;
        sameLists(InTextOrder(cls->Members()), InTextOrder(other->Members()), cls->Name());
        EXPECT_EQ(cls->HasMetadata(), other->HasMetadata()) << cls->Name().toStdString();
        if (cls->HasMetadata())
            same(cls->MetadataInfo(), other->MetadataInfo(), cls->Name() + QStringLiteral(" metadata"));
    }
    for (const TPermaCodeObjectClass* kind :
         {&TPermaCodeInterfaceSection::CodeClass(), &TPermaCodeImplementationSection::CodeClass()}) {
        TPermaCodeSection* section = module->FindSection(*kind);
        TPermaCodeSection* freshSection = fresh->FindSection(*kind);
        // Only sections present in both models are compared.
        if (!section || !freshSection)
            continue;
        // The forward declarations of the first type paragraph, in order.
        const auto forwards = [](TPermaCodeSection* of) {
            QList<TPermaCodeObject*> list;
            TPermaCodeTypes* types = of->FindTypes();
            // A null types list gives an empty list of forwards.
            for (int i = 0; types && i < types->Count(); ++i)
                if (dynamic_cast<TPermaCodeClassForward*>(types->Items(i)))
                    list.append(types->Items(i));
            return list;
        };
        sameLists(forwards(section), forwards(freshSection), QStringLiteral("forward"));
        QList<TPermaCodeProc*> procs;
        QList<TPermaCodeProc*> freshProcs;
        for (int i = 0; i < section->ProcCount(); ++i)
            procs.append(section->Procs(i));
        for (int i = 0; i < freshSection->ProcCount(); ++i)
            freshProcs.append(freshSection->Procs(i));
        sameLists(InTextOrder(procs), InTextOrder(freshProcs), QStringLiteral("routine"));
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
    // The name is read as Latin-1 and searched across the whole project, not only within this
    // unit.
    TPermaCodeClass* Class(const char* name) { return project_.FindClass(QString::fromLatin1(name)); }
    TPermaCodeProject* Project() { return &project_; }

private:
    TPermaCodeProject project_;
    TPermaCodeModule* module_ = nullptr;
};

}  // namespace codemodel
