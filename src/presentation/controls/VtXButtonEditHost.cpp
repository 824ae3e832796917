/*
 * Finds the button edit behind a plain line edit by a dynamic cast, so a drop-down that knows only
 * its line edit can reach the edit's style, field and write-back. ButtonEditHost does the lookup,
 * and CheckButtonEditOwner turns a failed lookup into an EComponentError. WritePickedDateTime goes
 * through the host to decide whether the value may be written and in what text, then selects the
 * text and focuses the edit.
 */
#include "VtXButtonEditHost.h"

#include "Exceptions.h"
#include "Formats.h"
#include "db/DataSet.h"
#include "db/Fields.h"

#include <QLineEdit>

namespace corvix {

TVtXButtonEditHost* ButtonEditHost(QLineEdit* edit)
{
    return dynamic_cast<TVtXButtonEditHost*>(edit);
}

TVtXButtonEditHost* CheckButtonEditOwner(QLineEdit* edit, const QString& routine)
{
    TVtXButtonEditHost* host = ButtonEditHost(edit);
    if (!host)
        throw EComponentError(
            QStringLiteral("la Funzione %1 non è in grado di restituire un valore valido").arg(routine));
    return host;
}

void WritePickedDateTime(QLineEdit* edit, TDateTime value, const QString& defaultText)
{
    TVtXButtonEditHost* host = ButtonEditHost(edit);
    if (!host)
        return;
    QString text = defaultText;
    if (host->IsDataAware()) {
        TField* field = host->HostField();
        if (!field || !host->CanChangeData())
            return;
        TDataSet* dataSet = field->DataSet();
        // A dataset already in insert or edit state is left as it is, so a pending insert does not
        // become an edit.
        if (dataSet && dataSet->State() != dsEdit && dataSet->State() != dsInsert)
            dataSet->Edit();
        if (const auto* dateTimeField = qobject_cast<const TDateTimeField*>(field);
            dateTimeField && !dateTimeField->DisplayFormat().isEmpty())
            text = FormatDateTime(dateTimeField->DisplayFormat(), value);
    }
    host->SetPickedText(text);
    edit->selectAll();
    edit->activateWindow();
    edit->setFocus();
}

}  // namespace corvix
