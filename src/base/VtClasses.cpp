/*
 * Parses and writes the bar-separated field layouts of automatic editors and grids, and supplies
 * the name conversions, field tests and version data they use. A TVtCustomLayout keeps its text
 * lines as the source: each change outside an update or a build reparses every non-empty line into
 * TVtLayoutInfo items and a name index. The layout generators add lines through AddLayoutInfo
 * inside Building, which suspends the reparse and runs it once at the end, also after an error.
 * Label positions map to text by their enum key names, alignments by a fixed table.
 */
#include "VtClasses.h"

#include "AsciiText.h"
#include "CorvixVersion.h"
#include "Exceptions.h"
#include "Formats.h"
#include "VtCommonMessages.h"
#include "VtDbLib.h"
#include "VtStrUtils.h"
#include "db/DataSet.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <array>
#include <cmath>

namespace corvix {

namespace {

// True when text ends with suffix, letters compared without ASCII case: "Customer.ID" ends with
// ".Id"; a text shorter than the suffix never does.
bool EndsWithNoCase(const QString& text, QStringView suffix)
{
    return text.size() >= suffix.size() && SameTextAscii(QStringView(text).right(suffix.size()), suffix);
}

// Structural errors in a layout line all raise this one translated message.
[[noreturn]] void LayoutLineError()
{
    throw EPropertyError(VtCommonMessages::ERRORE_DEFINIZIONE_CAMPO());
}

// The value from first to last whose name (by nameOf) is name in any case; first when none is.
template <class E, class NameOf>
E ValueNamed(const QString& name, E first, E last, NameOf nameOf)
{
    // Walks the enum values as ints from first to last and compares each with nameOf's text:
    // "center" gives taCenter under StrToCaptionAlignment, and an unknown name falls back to
    // first.
    for (int v = first; v <= last; ++v)
        if (name.compare(nameOf(E(v)), Qt::CaseInsensitive) == 0)
            return E(v);
    return first;
}

// Indexed by the TAlignment value, so the order must stay taLeftJustify, taRightJustify, taCenter;
// at() throws for any other value.
constexpr std::array<const char16_t*, 3> AlignmentNames = {u"LeftJustify", u"RightJustify", u"Center"};

}  // namespace

// ---- lists ------------------------------------------------------------------------------------

TObject* TVtObjectStringList::FindObject(const QString& name) const
{
    int index = 0;
    return Find(name, index) ? Objects(index) : nullptr;
}

void FreeStringListObjects(TStringList* list)
{
    if (!list)
        return;
    // Each object is detached from its line before it is deleted, so the list does not point at
    // freed memory while the delete runs.
    for (int i = 0; i < list->Count(); ++i) {
        TObject* object = list->Objects(i);
        list->SetObjects(i, nullptr);
        delete object;
        list->SetStrings(i, QString());
    }
    list->Clear();
}

// ---- positions and alignments -------------------------------------------------------------

QString LabelPositionToStr(TVtXLabelPosition position)
{
    // The enum key without its two-letter prefix: lpTopLeft becomes "TopLeft", the form written in
    // layout lines.
    return QString::fromLatin1(QMetaEnum::fromType<TVtXLabelPosition>().valueToKey(position)).mid(2);
}

QString CaptionAlignmentToStr(TAlignment alignment)
{
    return QString::fromUtf16(AlignmentNames.at(alignment));
}

TVtXLabelPosition StrToLabelPosition(const QString& name)
{
    return ValueNamed(name, lpTopLeft, lpRightBottom, LabelPositionToStr);
}

TAlignment StrToCaptionAlignment(const QString& name)
{
    return ValueNamed(name, taLeftJustify, taCenter, CaptionAlignmentToStr);
}

bool IsTopLabelPosition(TVtXLabelPosition position)
{
    // These tests rely on the enum order: the three top positions come first, then the three
    // bottom ones, then the side ones.
    return position <= lpTopRight;
}

bool IsBottomLabelPosition(TVtXLabelPosition position)
{
    return position >= lpBottomLeft && position <= lpBottomRight;
}

bool IsTopOrBottomLabelPosition(TVtXLabelPosition position)
{
    return position <= lpBottomRight;
}

// ---- layout items -------------------------------------------------------------------------

TVtLayoutInfo::TVtLayoutInfo(int index, const QString& line) : index(index)
{
    // Example: Code|10|+1|0|"Code"|TopLeft|80|Center gives FieldName Code, Width 10, Top "+1",
    // Left "0", no Height, Caption Code, lpTopLeft, caption width 80 and taCenter.
    if (!line.contains(QLatin1Char('|')))
        LayoutLineError();
    std::array<QString, 101> parts;
    // The count stays within the array's 101 parts.
    const int count = std::min(SplitStringByChar(u'|', line, parts) + 1, int(parts.size()));
    if (parts[0].isEmpty())
        LayoutLineError();
    FieldName = parts[0];
    Width = StrToInt(parts[1].trimmed());
    int afterCaption = 0;
    bool captionSeen = false;
    // Before the caption the parts are positional (2 Top, 3 Left, 4 Height) and a fifth unquoted
    // part raises; the first part starting with a quote is the caption wherever it stands.
    for (int k = 2; k < count; ++k) {
        const QString& part = parts[k];
        if (!captionSeen) {
            if (part.startsWith(QLatin1Char('"'))) {
                // Drops the first and the last character, the quotes; a caption cannot hold a bar,
                // since the bar splits the line.
                Caption = part.mid(1, part.size() - 2);
                captionSeen = true;
            } else if (k == 2) {
                Top = part;
            } else if (k == 3) {
                Left = part;
            } else if (k == 4) {
                Height = StrToInt(part.trimmed());
            } else {
                LayoutLineError();
            }
            continue;
        }
        // After the caption the parts are counted again from 1; the fourth and any later ones are
        // ignored.
        switch (++afterCaption) {
        case 1: CaptionPosition = StrToLabelPosition(part); break;
        case 2: CaptionWidth = StrToInt(part.trimmed()); break;
        case 3: CaptionAlignment = StrToCaptionAlignment(part); break;
        default: break;
        }
    }
}

// ---- layout -------------------------------------------------------------------------------

TVtLayoutInfo* TVtCustomLayout::GetLayoutItem(int index) const
{
    if (index < 0 || index >= layoutInfo_.Count())
        return nullptr;
    return static_cast<TVtLayoutInfo*>(layoutInfo_.Items(index));
}

TVtLayoutInfo* TVtCustomLayout::GetLayoutInfo(const QString& fieldName) const
{
    // The name is folded before lookup, matching how Rebuild stores it.
    const auto found = indexByName_.constFind(FoldAsciiText(fieldName));
    return found == indexByName_.constEnd() ? nullptr : GetLayoutItem(*found);
}

void TVtCustomLayout::Changed()
{
    TStringList::Changed();
    // Inside BeginUpdate or a Building call the reparse waits; otherwise every single Add of a
    // build would reparse all lines.
    if (UpdateCount() == 0 && !updating_)
        Rebuild();
}

void TVtCustomLayout::Rebuild()
{
    // Starts from nothing each time; a malformed line raises midway and leaves items only for the
    // lines before it.
    layoutInfo_.Clear();
    indexByName_.clear();
    int number = 0;
    for (int i = 0; i < Count(); ++i) {
        const QString line = Strings(i);
        if (line.isEmpty())
            continue;
        auto item = std::make_unique<TVtLayoutInfo>(++number, line);
        // A repeated field name overwrites the earlier index, so lookups find the last item of
        // that name.
        indexByName_.insert(FoldAsciiText(item->FieldName), layoutInfo_.Count());
        layoutInfo_.Add(item.release());
    }
}

template <class Build>
void TVtCustomLayout::Building(Build&& build)
{
    {
        // The rollback restores updating_ when the block ends; the guard is destroyed before it,
        // so on an exception the guard clears updating_ itself before rebuilding.
        QScopedValueRollback<bool> suspended(updating_, true);
        // After a failure the items still follow the lines; the first error is the one raised.
        auto rebuildAfterFailure = qScopeGuard([this] {
            updating_ = false;
            // A rebuild error is swallowed so the build's own exception is the one that
            // propagates.
            try {
                Rebuild();
            } catch (...) {
            }
        });
        build();
        rebuildAfterFailure.dismiss();
    }
    // Runs after updating_ is restored, so the lines are parsed once for the whole build.
    Rebuild();
}

void TVtCustomLayout::AddLayoutInfo(const QString& fieldName, const QString& top, const QString& left, int width,
                                    int height, const QString& caption, TVtXLabelPosition captionPosition,
                                    int captionWidth, TAlignment captionAlignment)
{
    const QChar bar = QLatin1Char('|');
    // The parts are written in the order the constructor reads them: name, width, top, left, then
    // height only when it is non-zero.
    QString line = fieldName + bar + QString::number(width) + bar + top + bar + left;
    if (height != 0)
        line += bar + QString::number(height);
    line += bar + QLatin1Char('"') + caption + QLatin1Char('"');
    // Trailing defaults are left out, and a part is written whenever a later one is:
    // ("Code","+1","0",-1,0,"Code",lpTopLeft,-1,taRightJustify) gives Code|-1|+1|0|"Code", while
    // taCenter gives Code|-1|+1|0|"Code"|TopLeft|-1|Center.
    const bool alignmentSet = captionAlignment != taRightJustify;
    const bool widthSet = captionWidth != -1 || alignmentSet;
    if (captionPosition != lpTopLeft || widthSet)
        line += bar + LabelPositionToStr(captionPosition);
    if (widthSet)
        line += bar + QString::number(captionWidth);
    if (alignmentSet)
        line += bar + CaptionAlignmentToStr(captionAlignment);
    Add(line);
}

void TVtCustomLayout::CreateLayoutFromDataSet(TDataSet* dataSet, TVtXLabelPosition labelPosition,
                                              const QString& captionPropertyName, TAlignment captionAlignment,
                                              int captionWidth)
{
    if (!dataSet)
        return;
    Building([&] {
        // A dataset without fields returns before Clear, so the old lines stay and Building parses
        // them again.
        if (dataSet->FieldCount() == 0)
            return;
        Clear();
        TBuildState state;
        for (TField* field : dataSet->Fields())
            AddFieldToLayout(state, field, labelPosition, captionPropertyName, captionAlignment, captionWidth);
    });
}

void TVtCustomLayout::CreateLayoutFromFieldList(TDataSet* dataSet, const QString& fieldList, QChar delimiter,
                                                TVtXLabelPosition labelPosition, const QString& captionPropertyName,
                                                TAlignment captionAlignment, int captionWidth)
{
    if (!dataSet)
        return;
    Building([&] {
        // Cleared even when no listed field exists; names the dataset lacks are skipped.
        Clear();
        TStringList names;
        names.SetDelimiter(delimiter);
        names.SetDelimitedText(fieldList);
        TBuildState state;
        for (int i = 0; i < names.Count(); ++i)
            if (TField* field = dataSet->FindField(names[i]))
                AddFieldToLayout(state, field, labelPosition, captionPropertyName, captionAlignment, captionWidth);
    });
}

void TVtCustomLayout::AddFieldToLayout(TBuildState& state, TField* field, TVtXLabelPosition labelPosition,
                                       const QString& captionPropertyName, TAlignment captionAlignment,
                                       int captionWidth)
{
    const QString name = field->FieldName();
    // Nested dataset fields and update time stamps never get a line.
    if (field->DataType() == ftDataSet || SameTextNoCase(name, QStringLiteral("UpdateTimeStamp")) ||
        name.contains(QLatin1String(".UpdateTimeStamp")))
        return;

    // A sub-attribute of a referenced object: its Id starts a row, its Description continues it,
    // other attributes start an indented row.
    bool newRow = true;
    int offset = 0;
    // Example offsets: Customer.Id starts a row with offset 0, Customer.City one with 2,
    // Customer.Address.City one with 2 + 2 = 4, while Customer.Description continues the row.
    const int dots = CountChar(name, u'.');
    if (dots > 0) {
        if (EndsWithNoCase(name, u".Description"))
            newRow = false;
        else if (!EndsWithNoCase(name, u".Id"))
            offset = 2;
        if (newRow)
            offset += 2 * (dots - 1);
    }

    const bool boolean = field->DataType() == ftBoolean;
    const QString captionLeft = QString::number(captionWidth);
    // For the first field with a top label, a non-boolean field gets Top "+1" and a boolean "+0";
    // with any other label position Left is the caption width.
    if (state.Top.isEmpty() && state.Left.isEmpty()) {
        const bool top = IsTopLabelPosition(labelPosition);
        state.Top = top ? (boolean ? QStringLiteral("+0") : QStringLiteral("+1")) : QStringLiteral("+0");
        state.Left = top ? QStringLiteral("0") : captionLeft;
    } else if (newRow) {
        const bool topOrBottom = IsTopOrBottomLabelPosition(labelPosition);
        state.Top = topOrBottom && !boolean ? QStringLiteral("+1") : QStringLiteral("+0");
        state.Left = topOrBottom ? QStringLiteral("0") : captionLeft;
    } else {
        state.Top = QStringLiteral("-1");
        state.Left = QStringLiteral("+1");
    }
    // The offset is added only when Left is a non-negative number: Left "0" becomes "2" for
    // Customer.City, while a Left of "-1" from a caption width of -1 stays.
    bool isNumber = false;
    const int left = state.Left.toInt(&isNumber);
    if (offset != 0 && isNumber && left >= 0)
        state.Left = QString::number(left + offset);

    QString caption;
    int width = 0;
    // A continuation with a side label gets no caption and width 0. The caption written is a
    // property name: the given one when the field has a non-empty published string property of
    // that name, else DisplayLabel.
    if (IsTopOrBottomLabelPosition(labelPosition) || newRow) {
        caption = !captionPropertyName.isEmpty() &&
                          !VtCommonMessages::GetStrPropIfPublished(field, captionPropertyName).isEmpty()
                      ? captionPropertyName
                      : QStringLiteral("DisplayLabel");
        width = captionWidth;
    }
    // Width and height -1 are both written: Customer.City with a TopLeft label and default width
    // and alignment gives Customer.City|-1|+1|2|-1|"DisplayLabel".
    AddLayoutInfo(name, state.Top, state.Left, -1, -1, caption, labelPosition, width, captionAlignment);
}

// ---- field tests --------------------------------------------------------------------------

bool IsIdField(const TField* field)
{
    // Matches the field Id itself or any sub-attribute ending in .Id, such as Customer.Id.
    return field &&
           (SameTextNoCase(field->FieldName(), QStringLiteral("Id")) || EndsWithNoCase(field->FieldName(), u".Id"));
}

bool IsDescriptionField(const TField* field)
{
    return field && (SameTextNoCase(field->FieldName(), QStringLiteral("Description")) ||
                     EndsWithNoCase(field->FieldName(), u".Description"));
}

bool IsSubDescriptionField(const TField* field)
{
    // Unlike IsDescriptionField, a plain Description field does not count.
    return field && EndsWithNoCase(field->FieldName(), u".Description");
}

bool IsPasswordFieldName(const QString& name)
{
    return SameTextNoCase(name, QStringLiteral("password"));
}

bool IsPasswordField(const TField* field)
{
    // Both the field name and the display name are checked against "password", ignoring case.
    return field && (IsPasswordFieldName(field->FieldName()) || IsPasswordFieldName(field->DisplayName()));
}

bool IsDateField(const TField* field)
{
    return qobject_cast<const TDateTimeField*>(field) != nullptr;
}

int GetFieldDisplaySize(const TField* field)
{
    if (!field)
        return 0;
    int size = field->DisplayWidth();
    // A non-empty Origin that parses as an integer replaces the display width.
    if (!field->Origin().isEmpty())
        TryStrToInt(field->Origin(), size);
    return GetDefaultFieldSize(field->DataType(), size);
}

// ---- version information ------------------------------------------------------------------

void ReadFileVersionInfo(const QString& fileName, int& major, int& minor, int& release, int& build, TStrings* strings)
{
    major = minor = release = build = 0;
    // Without an application object, or for any other file, the numbers stay 0 and strings is
    // untouched.
    if (!QCoreApplication::instance() || !SameFileName(fileName, QCoreApplication::applicationFilePath()))
        return;
    major = VersionMajor;
    minor = VersionMinor;
    release = VersionRelease;
    build = VersionBuild;
    if (!strings)
        return;
    const QString version = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
    const QString program = QString::fromLatin1(ProgramName);
    // The program file's name, the program name twice, the version twice, the program name, the
    // company name, then six empty texts.
    const QStringList values = {ExtractFileName(QCoreApplication::applicationFilePath()),
                                program,
                                program,
                                version,
                                version,
                                program,
                                QString::fromLatin1(CompanyName),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString()};
    strings->AddStrings(values);
}

}  // namespace corvix
