// The source model over real and generated units, each beside its floor in the same run:
// - LoadModule of the fpc corpus units against the bare token loop over the same characters;
// - ChangeClass (a class renamed, one attribute added, one deleted) in generated units of about
//   1,000 and 10,000 lines, by a modifier made beforehand, against the same text changes made on a
//   bare QString.
//
//     code_model [measures of each change, best kept] [lines: one size only]

#include "BareTokens.h"
#include "BenchRatio.h"
#include "FpcCorpus.h"
#include "PermaCodeModifier.h"
#include "PermaCodeTypeNames.h"

#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace corvix;
using namespace baretokens;

namespace {

const QString baseUnit = QStringLiteral(
    "unit MGen;\r\n\r\ninterface\r\n\r\nuses\r\n  Classes;\r\n\r\n"
    "implementation\r\n\r\nend.\r\n");

// A persistent class of the attributes, "Name: Type;" lines, with the members the tailor makes.
class TTemplate {
public:
    TTemplate(const QString& name, const QStringList& attributes)
    {
        QString comment;
        for (const QString& attribute : attributes)
            comment += QStringLiteral("\r\n    ") + attribute;
        project_.LoadModule(QStringLiteral("unit T;\r\ninterface\r\ntype\r\n  %1 = class(TVtPermaObject)\r\n"
                                           "  {POMETADATA stored 'T';%2 }\r\n  end;\r\nimplementation\r\nend.\r\n")
                                .arg(name, comment),
                            QStringLiteral("T.pas"), scImplementation);
        cls_ = project_.FindClass(name);
        for (int i = 0; i < cls_->AttributeCount(); ++i)
            cls_->Attributes(i)->Realize();
    }
    TPermaCodeClass* Class() const { return cls_; }

private:
    TPermaCodeProject project_;
    TPermaCodeClass* cls_ = nullptr;
};

const QStringList attributes{QStringLiteral("Code: String(20);"), QStringLiteral("Amount: Integer;"),
                             QStringLiteral("Lines: Parts(TLine);")};

// A unit of persistent classes of about that many lines.
QString GeneratedUnit(int lines)
{
    QString text = baseUnit;
    TPermaCodeModifier modifier(text);
    for (int k = 0; text.count(u'\n') < lines; ++k) {
        const TTemplate cls(QStringLiteral("TC%1").arg(k), attributes);
        modifier.AddClass(cls.Class());
    }
    return text;
}

// The inserted texts of the log, from the text after it.
QStringList InsertedTexts(const QList<TPermaCodeModifier::TEdit>& log, QString text)
{
    QStringList inserted;
    for (qsizetype i = log.size() - 1; i >= 0; --i) {
        inserted.prepend(text.mid(log[i].Pos, log[i].InsertedLength));
        text.replace(log[i].Pos, log[i].InsertedLength, log[i].Removed);
    }
    return inserted;
}

void ChangeClassBench(int lines, int rounds)
{
    const QString original = GeneratedUnit(lines);
    const int classes = int(original.count(QStringLiteral(" = class(TVtPermaObject)")));
    const QString oldName = QStringLiteral("TC%1").arg(classes / 2);
    const TTemplate changed(oldName + QStringLiteral("Renamed"),
                            {attributes[0], attributes[2], QStringLiteral("Extra: Float;")});
    TPermaCodeClassChangeInfo info;
    info.OldName = oldName;
    info.NewAttributes.append(changed.Class()->FindAttribute(QStringLiteral("Extra")));

    // The changes of one modifier's run, made again on the bare text as the floor.
    QString text = original;
    TPermaCodeModifier first(text);
    first.ChangeClass(info, changed.Class());
    const QList<TPermaCodeModifier::TEdit> log = first.EditLog();
    const QStringList inserted = InsertedTexts(log, text);
    QString bare = original;
    for (qsizetype i = 0; i < log.size(); ++i)
        bare.replace(log[i].Pos, log[i].Removed.size(), inserted[i]);
    if (bare != text) {
        std::fprintf(stderr, "the bare changes do not give the modifier's text\n");
        std::exit(1);
    }
    // Each measure is one change of a fresh copy of the unit, made just before it (by a modifier
    // made beforehand for the path): both start from the same text, alone in memory and at hand
    // in the cache, and make the same splices of it. The best of `rounds` measures of each.
    QString copy;
    std::unique_ptr<TPermaCodeModifier> modifier;
    const auto freshCopy = [&] {
        modifier.reset();
        copy = QString(original.constData(), original.size());
    };
    qsizetype changedLength = 0;
    const benchratio::Pair pair =
        benchratio::Compare({[&] {
                                 modifier->ChangeClass(info, changed.Class());
                                 changedLength += copy.size();
                             },
                             [&] {
                                 freshCopy();
                                 modifier = std::make_unique<TPermaCodeModifier>(copy);
                             }},
                            {[&] {
                                 for (qsizetype i = 0; i < log.size(); ++i)
                                     copy.replace(log[i].Pos, log[i].Removed.size(), inserted[i]);
                                 changedLength += copy.size();
                             },
                             freshCopy},
                            rounds);
    const QByteArray what = QStringLiteral("ChangeClass at %1 lines / splice").arg(original.count(u'\n')).toUtf8();
    std::printf("%d classes, %lld edits (%lld)\n", classes, static_cast<long long>(log.size()),
                static_cast<long long>(changedLength));
    benchratio::Report(what.constData(), pair, "3x", 1e3, "ms");
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 25;
    const int onlyLines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    InitializePermaCode();

    QStringList texts;
    QList<QByteArray> units;
    for (const QString& path : fpccorpus::UnitPaths()) {
        if (path.isEmpty()) {
            std::fprintf(stderr, "fpc-source-3.2.2 is not installed completely\n");
            return 1;
        }
        texts.append(fpccorpus::ReadUnit(path));
        QByteArray bytes(texts.last().size() * 2, Qt::Uninitialized);
        qToLittleEndian<char16_t>(texts.last().utf16(), texts.last().size(), bytes.data());
        units.append(bytes);
    }
    int failed = 0;
    TTally bare;
    const benchratio::Pair load =
        benchratio::Compare({[&] {
                                failed = 0;
                                for (const QString& text : texts) {
                                    TPermaCodeProject project;
                                    try {
                                        project.LoadModule(text, QStringLiteral("U.pas"), scImplementation);
                                    } catch (const EPermaCodeError&) {
                                        ++failed;
                                    }
                                }
                            }},
                            {[&] {
                                for (const QByteArray& bytes : units)
                                    BareTokens(bytes, bare);
                            }});
    std::printf("%lld units, %d refused (best of %d runs, path and floor in turn)\n",
                static_cast<long long>(texts.size()), failed, benchratio::kRuns);
    benchratio::Report("LoadModule / bare token loop", load, "-", 1e3, "ms");
    for (const int lines : {1000, 10000})
        if (onlyLines == 0 || onlyLines == lines)
            ChangeClassBench(lines, rounds);
    FinalizePermaCode();
    return 0;
}
