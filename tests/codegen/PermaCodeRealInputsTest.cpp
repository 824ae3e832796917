#include "CodeModelFixtures.h"
#include "FpcCorpus.h"
#include "PermaCodeUnitFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Of UnitMakerFixtures, whose unit maker names clash with the framework's attribute types.
namespace corvix::test {
QString CompileUnits(const QString& folder, const QStringList& units);
QByteArray FileBytes(const QString& fileName);
}  // namespace corvix::test

using namespace corvix;
using namespace codemodel;

namespace {

// Every object's span lies inside its owner's, and the children follow each other.
void ExpectNested(const TPermaCodeObject* object, const QString& where)
{
    qint64 previous = object->StartPos().Offset;
    for (int i = 0; i < object->ObjectCount(); ++i) {
        const TPermaCodeObject* child = object->Objects(i);
        if (!child->IsFiled() || child->StartPos().Offset == child->EndPos().Offset)
            continue;
        EXPECT_LE(child->StartPos().Offset, child->EndPos().Offset) << where.toStdString();
        if (object->IsFiled()) {
            EXPECT_GE(child->StartPos().Offset, object->StartPos().Offset) << where.toStdString();
            EXPECT_LE(child->EndPos().Offset, object->EndPos().Offset) << where.toStdString();
        }
        EXPECT_GE(child->StartPos().Offset, previous) << where.toStdString() << " " << child->Name().toStdString();
        previous = qMax(previous, child->StartPos().Offset);
        ExpectNested(child, where);
    }
}

// The template of the edits: a persistent class with a container, its members made by the tailor.
class TExtraClass {
public:
    explicit TExtraClass(const QString& name)
    {
        project_.LoadModule(
            QStringLiteral("unit T;\r\ninterface\r\ntype\r\n  %1 = class(TVtPermaObject)\r\n"
                           "  {POMETADATA stored 'EXTRA';\r\n    Items: Parts(TVtPermaObject); }\r\n  end;\r\n"
                           "implementation\r\nend.\r\n")
                .arg(name),
            QStringLiteral("T.pas"), scImplementation);
        cls_ = project_.FindClass(name);
        cls_->Attributes(0)->Realize();
    }
    TPermaCodeClass* Class() const { return cls_; }

private:
    TPermaCodeProject project_;
    TPermaCodeClass* cls_ = nullptr;
};

// Applies a change of the template to the text through one modifier.
void Apply(TPermaCodeModifier& modifier, TPermaCodeClass* cls, TPermaCodeChangeType type, const QString& oldName = {})
{
    TPermaCodeClassChangeInfo info;
    info.ChangeType = type;
    info.OldName = oldName.isEmpty() ? cls->Name() : oldName;
    info.Modifier = &modifier;
    cls->ApplyToSource(modifier.Source(), info);
}

// The fixed edits on a unit's text: after each, the model's spans are those of a fresh read, and
// undoing the log gives the text back. Each edited text is handed to Check.
template <class TCheck>
void EditAndUndo(const QString& original, const QString& where, TCheck check)
{
    QString text = original;
    TPermaCodeModifier modifier(text);
    const TExtraClass extra(QStringLiteral("TQxExtra"));
    const TExtraClass renamed(QStringLiteral("TQxExtraRenamed"));
    const auto step = [&](const char* what) {
        SCOPED_TRACE(where.toStdString() + ": " + what);
        ExpectFreshSpans(modifier);
        check(text, QString::fromLatin1(what));
    };
    Apply(modifier, extra.Class(), ctNew);
    step("added");
    Apply(modifier, renamed.Class(), ctEdit, QStringLiteral("TQxExtra"));
    step("renamed");
    Apply(modifier, renamed.Class(), ctDelete);
    step("deleted");
    modifier.AddUses({QStringLiteral("Contnrs"), QStringLiteral("StrUtils")}, scImplementation);
    modifier.RemoveUses({QStringLiteral("StrUtils")}, scImplementation);
    step("uses");
    modifier.UndoTo(0);
    EXPECT_EQ(text, original) << where.toStdString();
}

}  // namespace

TEST(PermaCodeRealInputsTest, CorpusUnitsLoadOrFailAtAPlace)
{
    int loaded = 0;
    for (const QString& path : fpccorpus::UnitPaths()) {
        ASSERT_FALSE(path.isEmpty()) << "fpc-source-3.2.2 is not installed";
        const QByteArray bytes = test::FileBytes(path);
        const TPermaCodeUnitFile unit = ReadUnitFile(path);
        TPermaCodeProject project;
        TPermaCodeModule* module = nullptr;
        try {
            module = project.LoadModule(unit.Text, path, scImplementation);
        } catch (const EPermaCodeError& error) {
            EXPECT_EQ(error.FileName(), path);
            EXPECT_GE(error.Position().Line, 1) << path.toStdString();
            EXPECT_GE(error.Position().Column, 1) << path.toStdString();
            EXPECT_LE(error.Position().Offset, unit.Text.size()) << path.toStdString();
            continue;
        }
        ++loaded;
        ExpectNested(module, path);
        for (int i = 0; i < module->ClassCount(); ++i) {
            const QString span = Span(unit.Text, module->Classes(i));
            EXPECT_TRUE(span.startsWith(module->Classes(i)->Name())) << span.left(40).toStdString();
            EXPECT_TRUE(span.endsWith(u';')) << span.right(40).toStdString();
        }
        TPermaCodeSection* implementation = module->ImplementationSection();
        for (int i = 0; i < implementation->ProcCount(); ++i)
            if (implementation->Procs(i)->HasBody()) {
                EXPECT_TRUE(Span(unit.Text, implementation->Procs(i)).endsWith(u';'));
            }
        // Read, modifier made, no edit, written: the same bytes.
        QString text = unit.Text;
        {
            TPermaCodeModifier modifier(text);
        }
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.pas"));
        WriteUnitFile(copy, {text, unit.Encoding, unit.HasBom});
        EXPECT_EQ(test::FileBytes(copy), bytes) << path.toStdString();
        if (module->ModuleType() == mtUnit) {
            EditAndUndo(unit.Text, path, [](const QString&, const QString&) {});
            continue;
        }
        // A program takes no class edits and stays as it was.
        TPermaCodeModifier modifier(text);
        const TExtraClass extra(QStringLiteral("TQxExtra"));
        EXPECT_THROW(Apply(modifier, extra.Class(), ctNew), EPermaCodeError);
        EXPECT_EQ(text, unit.Text);
    }
    EXPECT_GT(loaded, 0);
}

TEST(PermaCodeRealInputsTest, GoldenUnitsTakeTheEditsAndStillCompile)
{
    QTemporaryDir dir;
    const QDir golden(QStringLiteral("golden"));
    const QStringList units{QStringLiteral("MModel"), QStringLiteral("MOrder"), QStringLiteral("Lookups")};
    for (const QString& name : golden.entryList({QStringLiteral("*.pas")}))
        ASSERT_TRUE(QFile::copy(golden.filePath(name), dir.filePath(name)));
    QFile metadata(dir.filePath(QStringLiteral("PermaMetadata.pas")));
    ASSERT_TRUE(metadata.open(QIODevice::WriteOnly));
    metadata.write("unit PermaMetadata;\r\ninterface\r\nimplementation\r\nend.\r\n");
    metadata.close();
    for (const QString& name : units) {
        const QString path = dir.filePath(name + QStringLiteral(".pas"));
        const TPermaCodeUnitFile original = ReadUnitFile(path);
        EditAndUndo(original.Text, name, [&](const QString& text, const QString& what) {
            WriteUnitFile(path, {text, original.Encoding, original.HasBom});
            EXPECT_EQ(test::CompileUnits(dir.path(), {name}), QString()) << what.toStdString() << "\n"
                                                                         << text.toStdString();
        });
        WriteUnitFile(path, original);
    }
}
