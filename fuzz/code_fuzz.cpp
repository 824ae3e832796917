// Feeds mutated Pascal units and metadata comments to the source readers, and mutated units to
// LoadModule and the class edits. Every input must be read to its end or fail with an
// EPermaCodeError at a place inside its text, and an edit that fails must leave the text as it
// was; anything else (a crash, a sanitizer report, another exception, an input taking too long)
// stops the run.
//
//     code_fuzz [inputs] [seed] [first input]
//
// With CODE_FUZZ_DUMP set to a folder, each input's unit and comment are written there first
// (F.pas, F.txt), so that the input that stops a run can be taken apart by hand.

#include "AsciiText.h"
#include "FpcCorpus.h"
#include "PermaCodeAttributes.h"
#include "PermaCodeModifier.h"
#include "PermaCodeRoutines.h"
#include "PermaCodeSections.h"
#include "PermaCodeTypeNames.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace corvix;

namespace {

// The number of the input being read, set by main before each input so that OnAlarm, Check, Run
// and Edit can name it when they stop the run.
quint64 currentInput = 0;

// Runs on SIGALRM when an input's readers outlast the alarm main sets; it leaves with std::_Exit,
// which runs no destructors or exit handlers inside the signal handler, and with status 2, apart
// from the status 1 that the other stops use.
void OnAlarm(int)
{
    std::fprintf(stderr, "input %llu takes too long: a reading loop does not end\n",
                 static_cast<unsigned long long>(currentInput));
    std::_Exit(2);
}

// The pieces Mutate inserts: comment and string delimiters, all three line endings, punctuation,
// Pascal keywords, the metadata opener with some of its words, a character code, a non-ASCII
// letter and a NUL character; built on the first call and kept.
const QStringList& Pieces()
{
    static const QStringList pieces{"{",
                                    "}",
                                    "(*",
                                    "*)",
                                    "//",
                                    "'",
                                    "\"",
                                    "''",
                                    "\r\n",
                                    "\n",
                                    "\r",
                                    ";",
                                    ":",
                                    ",",
                                    "(",
                                    ")",
                                    "[",
                                    "]",
                                    "=",
                                    ".",
                                    "-",
                                    "begin",
                                    " end",
                                    "end;",
                                    "record",
                                    "case",
                                    "class",
                                    "object",
                                    "of",
                                    "try",
                                    "asm",
                                    "procedure ",
                                    "function ",
                                    "interface",
                                    "type",
                                    "var",
                                    "{POMETADATA ",
                                    "Parts(",
                                    "default",
                                    "width",
                                    "0",
                                    "#13",
                                    "\u00e9",
                                    QString(QChar(0))};
    return pieces;
}

QString Mutate(QString text, QRandomGenerator& random)
{
    // bounded(8) gives 0 to 7, so each text gets one to eight edits; the loop stops early once the
    // text is empty, and an emptied text then stays empty.
    const int edits = 1 + int(random.bounded(8));
    for (int e = 0; e < edits && !text.isEmpty(); ++e) {
        // at runs from 0 to the size inclusive, so an insert can land after the last character and
        // a truncate there leaves the text whole.
        const qsizetype at = random.bounded(text.size() + 1);
        switch (random.bounded(4)) {
        // Removes up to 39 characters; QString::remove drops nothing when at is the end and clips
        // a count that runs past it.
        case 0: text.remove(at, random.bounded(40)); break;
        case 1: text.insert(at, Pieces()[random.bounded(Pieces().size())]); break;
        // Copies up to 199 characters from a random start inside the text to at; mid clips at the
        // end, and the loop's non-empty check keeps bounded from getting a zero bound.
        case 2: text.insert(at, text.mid(random.bounded(text.size()), random.bounded(200))); break;
        default: text.truncate(at); break;
        }
    }
    return text;
}

// An error is accepted only with a line and column of at least 1 and an offset from 0 to the
// text's size, the size itself standing for the end of the text; otherwise the input stops the run
// with status 1.
void Check(const EPermaCodeError& error, const QString& text, const char* reader)
{
    const TPermaTextPos& pos = error.Position();
    if (pos.Offset < 0 || pos.Offset > text.size() || pos.Line < 1 || pos.Column < 1) {
        std::fprintf(stderr, "input %llu, %s: error \"%s\" outside the text (line %d, column %d, offset %lld)\n",
                     static_cast<unsigned long long>(currentInput), reader, qPrintable(error.Message()), pos.Line,
                     pos.Column, static_cast<long long>(pos.Offset));
        std::exit(1);
    }
}

// EPermaCodeError is caught first so that it always reaches Check, even if it derives from
// std::exception; any other std::exception stops the run, and anything else is not caught here and
// ends the program.
template <class Read>
void Run(const QString& text, const char* reader, Read read)
{
    try {
        read();
    } catch (const EPermaCodeError& error) {
        Check(error, text, reader);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "input %llu, %s: %s\n", static_cast<unsigned long long>(currentInput), reader,
                     error.what());
        std::exit(1);
    }
}

// Reads until ReadToken returns an empty token; a reader that keeps returning tokens without
// ending is stopped by the alarm.
void ReadTokens(const QString& text)
{
    TPermaCodeReader reader(text);
    while (!reader.ReadToken().isEmpty()) {
    }
}

// Every routine heading of the text read as a routine of an implementation section.
void ReadRoutines(const QString& text)
{
    TPermaCodeImplementationSection section;
    TPermaCodeReader reader(text);
    // Tokens that do not start a routine heading are passed over one at a time, so every heading
    // in the text gets its own Read.
    while (!reader.SkipSpace()) {
        if (!TPermaCodeProc::CodeClass().AtInstance(reader)) {
            reader.ReadToken();
            continue;
        }
        try {
            section.AddProc()->Read(reader);
        } catch (const EPermaCodeError& error) {
            // A body that ran into the end of the text would take every later heading there as
            // well: the pass stops at its first failure.
            Check(error, text, "routines");
            return;
        }
    }
}

// Reads member lists one after another and writes each back with AsString; the ReadToken after
// each pass moves the reader on before the next list is read.
void ReadMembers(const QString& text)
{
    TPermaCodeReader reader(text);
    while (!reader.Finished()) {
        TPermaCodeMembers members;
        members.Read(reader);
        members.AsString();
        reader.ReadToken();
    }
}

// The first Read is outside the try, so its errors go to Run and are checked against the comment
// text; only writing the result out and reading it back sits inside.
void ReadComment(const QString& text)
{
    TPermaCodeMetadataInfo info;
    info.SetName(QStringLiteral("TFuzz"));
    TPermaCodeReader reader(text);
    info.Read(reader);
    try {
        const QString written = info.AsString();
        TPermaCodeMetadataInfo again;
        again.SetName(QStringLiteral("TFuzz"));
        TPermaCodeReader rereader(written);
        again.Read(rereader);
    } catch (const EPermaCodeError& error) {
        // Values that cannot be written are refused before anything is written.
        if (!error.Message().contains(QStringLiteral("cannot be written")))
            throw;
    }
}

// A persistent class with a container, its members made by the tailor.
class TExtraClass {
public:
    // The name fills both the class name and the Parts container's type; Realize is called on the
    // class's first attribute, the one its metadata comment declares.
    explicit TExtraClass(const QString& name)
    {
        project_.LoadModule(QStringLiteral("unit T;\r\ninterface\r\ntype\r\n  %1 = class(TVtPermaObject)\r\n"
                                           "  {POMETADATA stored 'EXTRA';\r\n    Items: Parts(%1); }\r\n  end;\r\n"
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

// One edit: done whole, or failed with the text as before it.
template <class TEditStep>
void Edit(TPermaCodeModifier& modifier, const char* what, TEditStep edit)
{
    // Kept so that a failed edit's text can be compared with it, and so that the error's place is
    // checked against the text the edit started from.
    const QString before = modifier.Source();
    try {
        edit();
    } catch (const EPermaCodeError& error) {
        Check(error, before, what);
        if (modifier.Source() != before) {
            std::fprintf(stderr, "input %llu, %s: the failed edit changed the text\n",
                         static_cast<unsigned long long>(currentInput), what);
            std::exit(1);
        }
    }
}

void LoadAndEdit(const QString& unit)
{
    // An error from LoadModule leaves this function before any edit and is checked by Run as the
    // module reader's.
    TPermaCodeProject project;
    project.LoadModule(unit, QStringLiteral("F.pas"), scImplementation);
    QString text = unit;
    TPermaCodeModifier modifier(text);
    // Static, so both classes are built once and every input's edits start from the same two
    // classes.
    static const TExtraClass extra(QStringLiteral("TQxExtra"));
    static const TExtraClass renamed(QStringLiteral("TQxRenamed"));
    const auto apply = [&](TPermaCodeClass* cls, TPermaCodeChangeType type, const QString& oldName) {
        TPermaCodeClassChangeInfo info;
        info.ChangeType = type;
        info.OldName = oldName;
        info.Modifier = &modifier;
        cls->ApplyToSource(text, info);
    };
    // The edits go in this order on the text each leaves: add TQxExtra, rename TQxRenamed from
    // TQxExtra, delete TQxRenamed, change the uses clauses, update the unit; Edit judges each
    // failure on its own and the next edit still runs.
    Edit(modifier, "add", [&] { apply(extra.Class(), ctNew, extra.Class()->Name()); });
    Edit(modifier, "rename", [&] { apply(renamed.Class(), ctEdit, extra.Class()->Name()); });
    Edit(modifier, "delete", [&] { apply(renamed.Class(), ctDelete, renamed.Class()->Name()); });
    Edit(modifier, "uses", [&] {
        modifier.AddUses({QStringLiteral("Contnrs")}, scInterface);
        modifier.RemoveUses({QStringLiteral("Classes"), QStringLiteral("SysUtils")}, scImplementation);
    });
    Edit(modifier, "unit", [&] { modifier.UpdateUnit(); });
}

// A file that cannot be opened is skipped; the text is written as UTF-8.
void Dump(const QString& path, const QString& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

}  // namespace

int main(int argc, char** argv)
{
    // Input count, seed and first input, by default 2000, 1 and 0; text that toULongLong cannot
    // read gives 0, so a bad count reads no inputs.
    const quint64 inputs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toULongLong() : 2000;
    const quint64 seed = argc > 2 ? QString::fromLocal8Bit(argv[2]).toULongLong() : 1;
    const quint64 first = argc > 3 ? QString::fromLocal8Bit(argv[3]).toULongLong() : 0;
    const QString dump = qEnvironmentVariable("CODE_FUZZ_DUMP");
    InitializePermaCode();
    std::signal(SIGALRM, OnAlarm);

    // Units come from the corpus paths, skipping empty ones, and from the golden .pas files, read
    // as Latin-1; with none found the run refuses to start.
    QStringList units;
    for (const QString& path : fpccorpus::UnitPaths())
        if (!path.isEmpty())
            units.append(fpccorpus::ReadUnit(path));
    const QDir golden(QStringLiteral(CORVIX_SOURCE_DIR "/tests/codegen/golden"));
    for (const QString& name : golden.entryList({QStringLiteral("*.pas")})) {
        QFile file(golden.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            units.append(QString::fromLatin1(file.readAll()));
    }
    if (units.isEmpty()) {
        std::fprintf(stderr, "fpc-source-3.2.2 is not installed\n");
        return 1;
    }
    const QStringList comments{
        QStringLiteral("{POMETADATA stored 'CUSTOMERS';\r\n  Name: String(50) index '  IDX  ' required;\r\n"
                       "  Orders: Parts(TOrder) external 'ORD' default;\r\n  Kind: Enum(TKind) default 'k''A';\r\n"
                       "  Born: DateTime('dd/mm/yyyy') width -1 label \"x\"; }"),
        QStringLiteral("{POMETADATA Owner: Reference(TPerson); Address: Part(TAddress) stored 'A' external; }"),
    };

    // Input numbers run from first to first + inputs - 1, so a run can resume at the input where
    // an earlier one stopped.
    for (quint64 input = first; input < first + inputs; ++input) {
        currentInput = input;
        // Each input's generator depends only on the seed and the input number, e.g. seed 1 and
        // input 5 give 1000008, so one input can be replayed alone with the same seed, a count of
        // 1 and its number as the first input.
        QRandomGenerator random(seed * 1000003 + input);
        // Twenty seconds for all five readers of this input; alarm(0) below cancels it before the
        // next input sets its own.
        alarm(20);
        // The unit is picked and mutated before the comment from the same generator, so this order
        // of draws fixes what each input number produces.
        const QString unit = Mutate(units[random.bounded(units.size())], random);
        const QString comment = Mutate(comments[random.bounded(comments.size())], random);
        // Written before any reader runs, so the files are there when an input stops the run.
        if (!dump.isEmpty()) {
            Dump(QDir(dump).filePath(QStringLiteral("F.pas")), unit);
            Dump(QDir(dump).filePath(QStringLiteral("F.txt")), comment);
        }
        Run(unit, "tokens", [&] { ReadTokens(unit); });
        Run(unit, "routines", [&] { ReadRoutines(unit); });
        Run(unit, "members", [&] { ReadMembers(unit); });
        Run(unit, "module", [&] { LoadAndEdit(unit); });
        Run(comment, "comment", [&] { ReadComment(comment); });
        alarm(0);
        if ((input + 1) % 100 == 0)
            std::fprintf(stderr, "%llu inputs\n", static_cast<unsigned long long>(input + 1));
    }
    FinalizePermaCode();
    // Prints the count of inputs read, which is not the last input number when first is not 0.
    std::printf("%llu inputs read without fault\n", static_cast<unsigned long long>(inputs));
    return 0;
}
