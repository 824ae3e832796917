#pragma once

// Shared building blocks of the base library: lists that own their objects, the field layout of
// automatic editors and grids, field tests, version information and the progress callback.

#include "Lists.h"
#include "StringList.h"
#include "db/DB.h"

#include <QHash>
#include <QObject>

#include <functional>

namespace corvix {

class TDataSet;
class TField;

namespace vtclasses_enums {
Q_NAMESPACE

// What the items of a multi-value string field are.
enum TMultiValueContentType { mcReference, mcDate, mcInteger, mcCurrency, mcFloat, mcString };
Q_ENUM_NS(TMultiValueContentType)

// Character case of string and memo fields.
enum TVtCharCase { ccNormal, ccUpperCase, ccLowerCase };
Q_ENUM_NS(TVtCharCase)

// Where a caption stands beside its control; written in layouts without the "lp" prefix.
enum TVtXLabelPosition {
    lpTopLeft,
    lpTopCenter,
    lpTopRight,
    lpBottomLeft,
    lpBottomCenter,
    lpBottomRight,
    lpLeftTop,
    lpLeftMiddle,
    lpLeftBottom,
    lpRightTop,
    lpRightMiddle,
    lpRightBottom
};
Q_ENUM_NS(TVtXLabelPosition)

}  // namespace vtclasses_enums

using namespace vtclasses_enums;

// The progress callback of long operations: the text of the step that starts (empty when none)
// and the units of work done since the last call; false asks the operation to stop.
using TVtProgressEvent = std::function<bool(const QString& operation, int step)>;

// A pointer list that owns its objects.
class TVtObjectList : public TObjectList {
    Q_GADGET
    CORVIX_CLASS
public:
    TVtObjectList() : TObjectList(true) {}
};

// A string list that owns the objects of its lines.
class TVtObjectStringList : public TStringList {
    Q_GADGET
    CORVIX_CLASS
public:
    TVtObjectStringList() : TStringList(true) {}
    // The object of the line with that name (binary search: the list must be sorted); null
    // when there is none.
    TObject* FindObject(const QString& name) const;
};

// One parsed layout line:
// FieldName|Width|Top|Left|Height|"Caption"|Position|CaptionWidth|Alignment, the parts before the
// caption optional from the right, those after it optional.
class TVtLayoutInfo : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    // Raises EPropertyError ERRORE_DEFINIZIONE_CAMPO for a malformed line and EConvertError for
    // a number that is none.
    TVtLayoutInfo(int index, const QString& line);

    QString FieldName;
    int index = 0;  // 1-based among the non-empty lines
    QString Left;
    QString Top;
    int Width = 0;
    int Height = 0;
    QString Caption;
    TVtXLabelPosition CaptionPosition = lpTopLeft;
    int CaptionWidth = -1;
    TAlignment CaptionAlignment = taRightJustify;
};

// The field layout of an automatic editor or grid: one line per field, parsed into
// TVtLayoutInfo items after every change of the lines (outside an update).
class TVtCustomLayout : public TStringList {
    Q_GADGET
    CORVIX_CLASS
public:
    TVtCustomLayout() = default;

    // The item at the 0-based index; null beyond the last.
    TVtLayoutInfo* GetLayoutItem(int index) const;
    // The last item of that field name (letters a-z compared without case); null when none.
    TVtLayoutInfo* GetLayoutInfo(const QString& fieldName) const;
    bool isEmpty() const { return layoutInfo_.Count() == 0; }
    int ItemCount() const { return layoutInfo_.Count(); }

    void AddLayoutInfo(const QString& fieldName, const QString& top, const QString& left, int width, int height,
                       const QString& caption, TVtXLabelPosition captionPosition, int captionWidth,
                       TAlignment captionAlignment);
    // Replaces the layout by one line per field of the dataset (nothing for a null dataset or
    // one without fields).
    void CreateLayoutFromDataSet(TDataSet* dataSet, TVtXLabelPosition labelPosition, const QString& captionPropertyName,
                                 TAlignment captionAlignment, int captionWidth);
    // Replaces the layout by one line per listed field the dataset has, in list order.
    void CreateLayoutFromFieldList(TDataSet* dataSet, const QString& fieldList, QChar delimiter,
                                   TVtXLabelPosition labelPosition, const QString& captionPropertyName,
                                   TAlignment captionAlignment, int captionWidth);

protected:
    void Changed() override;

private:
    struct TBuildState {
        QString Top;
        QString Left;
    };
    void Rebuild();
    // Runs build with the rebuild suspended, then rebuilds once (also after an error).
    template <class Build>
    void Building(Build&& build);
    void AddFieldToLayout(TBuildState& state, TField* field, TVtXLabelPosition labelPosition,
                          const QString& captionPropertyName, TAlignment captionAlignment, int captionWidth);

    bool updating_ = false;
    TVtObjectList layoutInfo_;
    QHash<QString, int> indexByName_;  // field name, letters a-z folded -> last item
};

// Layout texts of positions and alignments.
QString LabelPositionToStr(TVtXLabelPosition position);
QString CaptionAlignmentToStr(TAlignment alignment);
// The position written as Name (ignoring case); lpTopLeft when none is.
TVtXLabelPosition StrToLabelPosition(const QString& name);
// The alignment written as Name (ignoring case); taLeftJustify when none is.
TAlignment StrToCaptionAlignment(const QString& name);
bool IsTopLabelPosition(TVtXLabelPosition position);
bool IsBottomLabelPosition(TVtXLabelPosition position);
bool IsTopOrBottomLabelPosition(TVtXLabelPosition position);

// Field tests of layouts and editors (null fields answer false).
bool IsIdField(const TField* field);
bool IsDescriptionField(const TField* field);
bool IsSubDescriptionField(const TField* field);
bool IsPasswordField(const TField* field);
// The name of a password field or property.
bool IsPasswordFieldName(const QString& name);
bool IsDateField(const TField* field);
// The display width (or the Origin when it holds an integer), a non-positive one replaced by the
// type's default display size; 0 for null.
int GetFieldDisplaySize(const TField* field);
// Frees the lines' objects and clears the list; null does nothing.
void FreeStringListObjects(TStringList* list);

// The four version numbers of a file and, when strings is given, its 13 version texts
// (OriginalFileName ... Email-Support) appended. Only the running program has version data,
// compiled in from the build; any other file leaves the numbers at 0 and strings untouched.
void ReadFileVersionInfo(const QString& fileName, int& major, int& minor, int& release, int& build, TStrings* strings);

}  // namespace corvix
