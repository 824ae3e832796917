// The source model over real and generated units, each beside its floor in the same run:
// - LoadModule of the fpc corpus units against the bare token loop over the same characters;
// - ChangeClass (a class renamed, one attribute added, one deleted) in generated units of about
//   1,000, 4,000 and 10,000 lines, by a modifier made beforehand, against a bare editor's way to
//   the same text: the splices of a line diff between the text before and after, made on a bare
//   QString.
//
//     code_model [measures of each change, best kept] [lines: one size only, any]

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

// One splice of a text: at Pos (in the text as the splices before it left it), Removed
// characters taken out and Inserted put in.
struct TSplice {
    qsizetype Pos = 0;
    qsizetype Removed = 0;
    QString Inserted;
};

// The lines of text, each with its line break.
std::vector<QStringView> Lines(const QString& text)
{
    std::vector<QStringView> lines;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf(u'\n', at);
        end = end < 0 ? text.size() : end + 1;
        lines.push_back(QStringView(text).mid(at, end - at));
        at = end;
    }
    return lines;
}

// The pairs of equal lines a shortest edit script between a and b keeps, in order (Myers's
// greedy walk of the diagonals, traced back).
std::vector<std::pair<int, int>> KeptLines(const std::vector<QStringView>& a, const std::vector<QStringView>& b)
{
    const int n = int(a.size());
    const int m = int(b.size());
    const int offset = n + m + 1;
    std::vector<int> v(size_t(2 * offset + 1), 0);
    std::vector<std::vector<int>> trace;
    const auto down = [&](const std::vector<int>& at, int k, int d) {
        return k == -d || (k != d && at[size_t(offset + k - 1)] < at[size_t(offset + k + 1)]);
    };
    for (int d = 0; d <= n + m; ++d) {
        trace.push_back(v);
        bool reached = false;
        for (int k = -d; k <= d && !reached; k += 2) {
            int x = down(v, k, d) ? v[size_t(offset + k + 1)] : v[size_t(offset + k - 1)] + 1;
            int y = x - k;
            while (x < n && y < m && a[size_t(x)] == b[size_t(y)])
                ++x, ++y;
            v[size_t(offset + k)] = x;
            reached = x >= n && y >= m;
        }
        if (reached)
            break;
    }
    std::vector<std::pair<int, int>> kept;
    int x = n;
    int y = m;
    for (int d = int(trace.size()) - 1; d >= 0; --d) {
        const std::vector<int>& at = trace[size_t(d)];
        const int k = x - y;
        const int prior = d == 0 ? k : down(at, k, d) ? k + 1 : k - 1;
        const int priorX = d == 0 ? 0 : at[size_t(offset + prior)];
        const int priorY = priorX - prior;
        while (x > priorX && y > priorY)
            kept.emplace_back(--x, --y);
        x = priorX;
        y = priorY;
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

// The splices that turn before into after, in text order: each run of lines the edit script
// changes is one splice.
std::vector<TSplice> LineDiff(const QString& before, const QString& after)
{
    const std::vector<QStringView> a = Lines(before);
    const std::vector<QStringView> b = Lines(after);
    std::vector<qsizetype> offsets{0};
    for (const QStringView line : a)
        offsets.push_back(offsets.back() + line.size());
    std::vector<std::pair<int, int>> kept = KeptLines(a, b);
    kept.emplace_back(int(a.size()), int(b.size()));
    std::vector<TSplice> splices;
    qsizetype shift = 0;
    int i = 0;
    int j = 0;
    for (const auto& [x, y] : kept) {
        if (x > i || y > j) {
            TSplice splice{offsets[size_t(i)] + shift, offsets[size_t(x)] - offsets[size_t(i)], {}};
            for (int line = j; line < y; ++line)
                splice.Inserted += b[size_t(line)];
            shift += splice.Inserted.size() - splice.Removed;
            splices.push_back(std::move(splice));
        }
        i = x + 1;
        j = y + 1;
    }
    return splices;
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

    // The modifier's text after one run, and a bare editor's splices from the text before to it.
    QString text = original;
    TPermaCodeModifier first(text);
    first.ChangeClass(info, changed.Class());
    const qsizetype edits = first.EditLog().size();
    const std::vector<TSplice> splices = LineDiff(original, text);
    QString bare = original;
    for (const TSplice& splice : splices)
        bare.replace(splice.Pos, splice.Removed, splice.Inserted);
    if (bare != text) {
        std::fprintf(stderr, "the line diff's splices do not give the modifier's text\n");
        std::exit(1);
    }
    // Each measure is one change of a fresh copy of the unit, made just before it (by a modifier
    // made beforehand for the path): both start from the same text, alone in memory and at hand
    // in the cache, and end at the same text. The best of `rounds` measures of each: a change
    // takes some microseconds, and on a busy machine a few dozen measures in a row can all meet a
    // core shared at the time, which slows the change's code more than the floor's copy; a
    // thousand find the moments it is not.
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
                                 for (const TSplice& splice : splices)
                                     copy.replace(splice.Pos, splice.Removed, splice.Inserted);
                                 changedLength += copy.size();
                             },
                             freshCopy},
                            rounds);
    const QByteArray what = QStringLiteral("ChangeClass at %1 lines / splice").arg(original.count(u'\n')).toUtf8();
    std::printf("%d classes, %lld edits by the modifier, %lld splices of the line diff (%lld)\n", classes,
                static_cast<long long>(edits), static_cast<long long>(splices.size()),
                static_cast<long long>(changedLength));
    benchratio::Report(what.constData(), pair, "3x", 1e6, "us");
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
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
    for (const int lines : onlyLines > 0 ? std::vector<int>{onlyLines} : std::vector<int>{1000, 4000, 10000})
        ChangeClassBench(lines, rounds);
    FinalizePermaCode();
    return 0;
}
