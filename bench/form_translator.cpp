// Translating a window of 1,000 named widgets over two inheritance levels with a definition list
// of 40 records, beside a bare floor that reads the same level files into a hash with
// QXmlStreamReader and sets the same texts from it. Prints both times and their ratio.

#include "BaseLibrary.h"
#include "BenchRatio.h"
#include "Files.h"
#include "VtFormTranslator.h"
#include "VtMessageTranslator.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace corvix;

namespace {

constexpr int kWidgets = 1000;
constexpr int kDefinitions = 40;

QString WidgetName(int i)
{
    return QStringLiteral("w%1").arg(i);
}

// Labels, check boxes and buttons in turn, each with an Italian caption.
std::unique_ptr<QWidget> MakeForm()
{
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QStringLiteral("fmDerived"));
    for (int i = 0; i < kWidgets; ++i) {
        QWidget* widget = nullptr;
        const QString caption = QStringLiteral("Testo %1").arg(i);
        switch (i % 3) {
        case 0: widget = new QLabel(caption, form.get()); break;
        case 1: widget = new QCheckBox(caption, form.get()); break;
        default: widget = new QPushButton(caption, form.get()); break;
        }
        widget->setObjectName(WidgetName(i));
    }
    return form;
}

// Every caption in the base level, every other one again in the derived level.
void WriteLevel(const QString& fileName, int step, const QString& prefix)
{
    auto file = TCDSTranslator::CreateCDSTranslator(nullptr, fileName, mlGerman);
    file->OpenCDS();
    for (int i = 0; i < kWidgets; i += step) {
        file->Append();
        file->TypeField()->SetAsString(QStringLiteral("F"));
        file->CompNameField()->SetAsString(WidgetName(i));
        file->PropNameField()->SetAsString(QStringLiteral("Caption"));
        file->OrigValueField()->SetAsString(QStringLiteral("Testo %1").arg(i));
        file->TrxField()->SetAsString(prefix + QString::number(i));
        file->StatusField()->SetAsString(QStringLiteral("*"));
        file->DeletedField()->SetAsBoolean(false);
        file->Post();
    }
    file->SaveReformatXMLUTF8(true);
}

// Four records that apply, the rest of classes and properties the form does not have.
void WriteDefinitions(const QString& fileName)
{
    TCDSTrxPropList list;
    list.SetFileName(fileName);
    list.OpenCDS();
    list.AppendRecord({QStringLiteral("TForm"), QStringLiteral("Caption"), 0});
    list.AppendRecord({QStringLiteral("TLabel"), QStringLiteral("Caption"), 0});
    list.AppendRecord({QStringLiteral("TCheckBox"), QStringLiteral("Caption"), 0});
    list.AppendRecord({QStringLiteral("TButton"), QStringLiteral("Caption"), 0});
    for (int i = 4; i < kDefinitions; ++i)
        list.AppendRecord({i % 2 ? QStringLiteral("TOther%1").arg(i) : QStringLiteral("TComboBox"),
                           QStringLiteral("Items%1").arg(i), i % 7});
    list.SaveReformatXMLUTF8(true);
}

// (component, property) -> translation of a level file's rows.
void ReadLevel(const QString& fileName, QHash<QString, QString>& translations)
{
    QFile file(fileName);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("ROW")) {
            const QXmlStreamAttributes a = xml.attributes();
            const QString key = a.value(QLatin1String("ComponentName")).toString() + u'.' +
                                a.value(QLatin1String("PropertyName")).toString();
            if (!translations.contains(key)) {
                // A memo column holds its UTF-16 text in base64.
                const QByteArray bytes = QByteArray::fromBase64(a.value(QLatin1String("Translation")).toLatin1());
                translations.insert(
                    key, QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
            }
        }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializeBaseLibrary();
    QTemporaryDir folder;
    const QString repo = IncludeTrailingPathDelimiter(folder.path());
    WriteDefinitions(repo + QStringLiteral("TrxDefine.xml"));
    const QString baseFile = TrxFormFileName(repo, mlGerman, QStringLiteral("fmBase"));
    const QString derivedFile = TrxFormFileName(repo, mlGerman, QStringLiteral("fmDerived"));
    WriteLevel(baseFile, 1, QStringLiteral("Basis "));
    WriteLevel(derivedFile, 2, QStringLiteral("Abgeleitet "));
    InitTranslator(repo, mlGerman, false, mlItalian);
    for (const char* name : {"TForm", "TLabel", "TCheckBox", "TButton", "TComboBox"})
        RegisterTrxClassName(QString::fromLatin1(name));

    // The path and the floor each translate a window of their own, made afresh for each measure.
    std::unique_ptr<QWidget> form;
    std::unique_ptr<QWidget> floorForm;
    const benchratio::Pair pair = benchratio::Compare(
        {[&] {
             auto* translator = new TFormTranslatorVCL(form.get());
             translator->AddForm(QStringLiteral("fmBase"));
             translator->AddForm(QStringLiteral("fmDerived"));
             translator->DoFormTranslation();
         },
         [&] { form = MakeForm(); }},
        {[&] {
             QHash<QString, QString> translations;
             ReadLevel(derivedFile, translations);
             ReadLevel(baseFile, translations);
             for (QObject* child : floorForm->children()) {
                 const QString translation = translations.value(child->objectName() + QStringLiteral(".Caption"));
                 if (translation.isEmpty())
                     continue;
                 if (auto* label = qobject_cast<QLabel*>(child))
                     label->setText(translation);
                 else if (auto* button = qobject_cast<QAbstractButton*>(child))
                     button->setText(translation);
             }
         },
         [&] { floorForm = MakeForm(); }});
    const QString sample = form->findChild<QLabel*>(WidgetName(3))->text();
    const QString floorSample = floorForm->findChild<QLabel*>(WidgetName(3))->text();
    if (sample != floorSample) {
        std::fprintf(stderr, "different texts: %s / %s\n", qPrintable(sample), qPrintable(floorSample));
        return 1;
    }
    std::printf("%d widgets, 2 levels, %d definitions (best of %d runs, path and floor in turn)\n", kWidgets,
                kDefinitions, benchratio::kRuns);
    benchratio::Report("translate / bare level read", pair, "-", 1e3, "ms");
    return 0;
}
