// The source model over real and generated units, each beside its floor in the same run:
// - LoadModule of the fpc corpus units against the bare token loop over the same characters;
// - ChangeClass (a class renamed, one attribute added, one deleted) in generated units of about
//   1,000 and 10,000 lines, by a modifier made beforehand, against the same text changes made on a
//   bare QString.
//
//     code_model [rounds]

#include "BareTokens.h"
#include "FpcCorpus.h"
#include "PermaCodeModifier.h"
#include "PermaCodeTypeNames.h"

#include <QTextStream>

#include <algorithm>
#include <cstdio>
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

double Median(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + qsizetype(times.size() / 2), times.end());
    return times[times.size() / 2];
}

void ChangeClassBench(int lines, int rounds, QTextStream& out)
{
    const QString original = GeneratedUnit(lines);
    const int classes = int(original.count(QStringLiteral(" = class(TVtPermaObject)")));
    const QString oldName = QStringLiteral("TC%1").arg(classes / 2);
    const TTemplate changed(oldName + QStringLiteral("Renamed"),
                            {attributes[0], attributes[2], QStringLiteral("Extra: Float;")});
    TPermaCodeClassChangeInfo info;
    info.OldName = oldName;
    info.NewAttributes.append(changed.Class()->FindAttribute(QStringLiteral("Extra")));

    QElapsedTimer timer;
    // Per round; the medians are compared, as one round is well under a millisecond at the
    // smaller size and a busy machine stretches single rounds many times.
    std::vector<double> modelTimes;
    std::vector<double> bareTimes;
    qsizetype edits = 0;
    for (int round = 0; round < rounds; ++round) {
        QString text = original;
        TPermaCodeModifier modifier(text);
        timer.start();
        modifier.ChangeClass(info, changed.Class());
        modelTimes.push_back(Seconds(timer));
        const QList<TPermaCodeModifier::TEdit> log = modifier.EditLog();
        const QStringList inserted = InsertedTexts(log, text);
        edits = log.size();
        QString bare = original;
        timer.start();
        for (qsizetype i = 0; i < log.size(); ++i)
            bare.replace(log[i].Pos, log[i].Removed.size(), inserted[i]);
        bareTimes.push_back(Seconds(timer));
        if (bare != text) {
            std::fprintf(stderr, "the bare changes do not give the modifier's text\n");
            std::exit(1);
        }
    }
    const double modelTime = Median(modelTimes);
    const double bareTime = Median(bareTimes);
    out << "ChangeClass, " << original.count(u'\n') << " lines, " << classes << " classes, " << edits
        << " edits (median of " << rounds << " rounds): modifier " << modelTime * 1e3 << " ms, bare QString "
        << bareTime * 1e3 << " ms, ratio " << modelTime / bareTime << '\n';
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    InitializePermaCode();
    QTextStream out(stdout);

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
    QElapsedTimer timer;
    double loadTime = 0;
    double bareTime = 0;
    int failed = 0;
    TTally bare;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        for (const QString& text : texts) {
            TPermaCodeProject project;
            try {
                project.LoadModule(text, QStringLiteral("U.pas"), scImplementation);
            } catch (const EPermaCodeError&) {
                failed += round == 0;
            }
        }
        loadTime += Seconds(timer);
        timer.start();
        for (const QByteArray& bytes : units)
            BareTokens(bytes, bare);
        bareTime += Seconds(timer);
    }
    out << "LoadModule, " << texts.size() << " units (" << failed << " refused): " << loadTime / rounds * 1e3
        << " ms, bare token loop " << bareTime / rounds * 1e3 << " ms, ratio " << loadTime / bareTime << '\n';
    ChangeClassBench(1000, rounds, out);
    ChangeClassBench(10000, rounds, out);
    FinalizePermaCode();
    return 0;
}
