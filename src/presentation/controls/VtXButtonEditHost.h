#pragma once

// What the date and time drop-downs need of the button edit that opens them: its style, its
// field and whether its value may change, and a way to show the picked value.

#include "DateTime.h"

#include <QString>

class QLineEdit;

namespace corvix {

class TField;

// What the button of a button edit opens, and the edit mask and exit format of date and time
// styles.
enum TButtonEditStyle {
    besEllipsis,
    besDate,
    besDateHHMM,
    besDateHHMMSS,
    besTime,
    besTimeHHMMSS,
    besFind,
    besCalc,
    besFolder,
    besFile,
    besColor
};

class TVtXButtonEditHost {
public:
    virtual ~TVtXButtonEditHost() = default;
    virtual TButtonEditStyle ButtonEditStyle() const = 0;
    // The field of a data-aware edit; null for the plain edit.
    virtual TField* HostField() const { return nullptr; }
    virtual bool IsDataAware() const { return false; }
    // The value may change: for the data-aware edit its dataset edits or its data source edits by
    // itself; for the plain edit it is enabled.
    virtual bool CanChangeData() const = 0;
    // Shows a picked value's text (the data-aware edit takes it as a change of its field).
    virtual void SetPickedText(const QString& text) = 0;
};

// The button edit behind an edit; null when the edit is no button edit of the library.
TVtXButtonEditHost* ButtonEditHost(QLineEdit* edit);

// Writes a date or time picked in a drop-down back into the edit: a data-aware edit whose data may
// not change takes nothing; otherwise its dataset is put in edit state, and a date-time field with
// a display format gets the value in that format. Any other edit takes `defaultText`. The edit's
// text is then selected and it takes the focus.
void WritePickedDateTime(QLineEdit* edit, TDateTime value, const QString& defaultText);

// The owner edit of a drop-down as a button edit; EComponentError "la Funzione <routine> non è in
// grado di restituire un valore valido" when it is none.
TVtXButtonEditHost* CheckButtonEditOwner(QLineEdit* edit, const QString& routine);

}  // namespace corvix
