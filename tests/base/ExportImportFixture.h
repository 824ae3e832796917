#pragma once

// The dataset the export and import tests write and read, and a real-reader check of workbooks.

#include "DateTime.h"
#include "Files.h"
#include "TestUtils.h"
#include "VtDB.h"
#include "VtFields.h"
#include "VtMultiLanguage.h"

#include <QProcess>

#include <memory>

namespace corvix::test {

// Two records holding what exports get wrong: ";" and a quote in a text, a negative integer,
// dates and times, Booleans, currency, a memo with CR LF, a character outside Windows-1252.
inline std::unique_ptr<TVtClientDataSet> MakeExportFixture()
{
    RegisterVtFieldClasses();
    auto data = std::make_unique<TVtClientDataSet>();
    data->setObjectName(QStringLiteral("Fixture"));
    TFieldDefs& defs = data->FieldDefs();
    defs.Add(QStringLiteral("ID"), ftInteger);
    defs.Add(QStringLiteral("NAME"), ftString, 12);
    defs.Add(QStringLiteral("PRICE"), ftCurrency);
    defs.Add(QStringLiteral("RATE"), ftFloat);
    defs.Add(QStringLiteral("DAY"), ftDate);
    defs.Add(QStringLiteral("AT"), ftTime);
    defs.Add(QStringLiteral("STAMP"), ftDateTime);
    defs.Add(QStringLiteral("OK"), ftBoolean);
    defs.Add(QStringLiteral("NOTE"), ftMemo);
    defs.Add(QStringLiteral("QTY"), ftSmallint);
    data->CreateDataSet();
    data->AppendRecord({1, QStringLiteral("a;b\""), 12.5, 12.0, EncodeDate(2024, 3, 15), EncodeTime(13, 45, 30, 0),
                        EncodeDateTime(2024, 3, 15, 8, 5, 0, 0), true, QStringLiteral("uno\r\ndue"), 7});
    data->AppendRecord({-7, QStringLiteral("\u03A9mega & co"), -3.25, -1.5, EncodeDate(1999, 12, 31),
                        EncodeTime(0, 0, 1, 0), EncodeDateTime(2000, 1, 2, 23, 59, 59, 0), false,
                        QStringLiteral("<memo>"), -7});
    return data;
}

// English messages for the life of the object.
class TEnglishMessages {
    Override<TAppLanguage> language_{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};
};

// The field values of every record, as texts, one line per record ("|" between values).
inline QStringList RecordTexts(TDataSet& data, const QStringList& fields)
{
    QStringList lines;
    for (data.First(); !data.Eof(); data.Next()) {
        QStringList values;
        for (const QString& name : fields)
            values << data.FieldByName(name)->AsString();
        lines << values.join(u'|');
    }
    return lines;
}

// What openpyxl reads in a sheet: one line per row, cells "|"-separated as kind:value
// (n number, s text, b Boolean, d date and time in ISO form, - empty).
inline QString OpenpyxlSheet(const QString& fileName, const QString& sheet)
{
    static const QString program = QStringLiteral(R"(
import sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], data_only=True)
print(','.join(wb.sheetnames))
def cell(v):
    if v is None: return '-'
    if isinstance(v, bool): return 'b:' + str(v)
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)): return 'd:' + v.isoformat()
    if isinstance(v, (int, float)): return 'n:' + repr(v)
    return 's:' + v.replace('\n', '\\n')
for row in wb[sys.argv[2]].iter_rows(values_only=True):
    print('|'.join(cell(v) for v in row))
)");
    return RunPython(program, {fileName, sheet});
}

}  // namespace corvix::test
