/*
 * Runs a QColorDialog seeded with the component's colour and with custom colours parsed from its
 * "ColorX=hex" lines. The dialog goes through a runner held in one function-local static shared by
 * every instance. On acceptance it reads back the current colour and rewrites the line of every
 * custom slot, so the next Execute restores the slots the user left.
 */
#include "ColorDialog.h"

#include "Colors.h"

#include <QApplication>
#include <QColorDialog>

namespace corvix {

namespace {

TColorDialog::TRunner& RunnerSlot()
{
    static TColorDialog::TRunner runner;
    return runner;
}

QString SlotName(int index)
{
    // Index 0 gives "ColorA", index 3 gives "ColorD".
    return QStringLiteral("Color") + QChar(u'A' + index);
}

}  // namespace

TColorDialog::TColorDialog(QObject* owner, const QString& name) : QObject(owner)
{
    setObjectName(name);
}

TColorDialog::TRunner TColorDialog::Runner()
{
    return RunnerSlot();
}

void TColorDialog::SetRunner(TRunner runner)
{
    RunnerSlot() = std::move(runner);
}

bool TColorDialog::Execute()
{
    QColorDialog dialog(ColorToQColor(color_), QApplication::activeWindow());
    dialog.setObjectName(objectName());
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    // At most sixteen slots, fewer when Qt offers fewer. Each line's name is matched against each
    // slot name without regard to case, so "colora=FF" sets slot 0; a line without '=' is skipped,
    // and so is a value that is not hexadecimal.
    const int slotCount = std::min(QColorDialog::customCount(), 16);
    for (const QString& line : std::as_const(customColors_)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString name = line.left(equals).trimmed();
        for (int i = 0; i < slotCount; ++i) {
            if (name.compare(SlotName(i), Qt::CaseInsensitive) != 0)
                continue;
            bool ok = false;
            // Only the low 24 bits are kept: "ColorB=FF0000FF" gives 0x0000FF, which is red.
            const uint value = line.mid(equals + 1).trimmed().toUInt(&ok, 16);
            if (ok)
                QColorDialog::setCustomColor(i, ColorToQColor(TColor(value & 0xFFFFFF)));
        }
    }
    // A copy, so a runner that calls SetRunner while it runs does not destroy the function being
    // run.
    const TRunner runner = RunnerSlot();
    const bool accepted = runner ? runner(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return false;
    color_ = QColorToColor(dialog.currentColor());
    // Every slot is written back as six upper-case hexadecimal digits padded with zeros, so slot 0
    // holding 0x00FF00 becomes "ColorA=00FF00".
    QStringList lines;
    for (int i = 0; i < slotCount; ++i)
        lines << SlotName(i) + u'=' +
                     QStringLiteral("%1")
                         .arg(uint(QColorToColor(QColorDialog::customColor(i))) & 0xFFFFFF, 6, 16, QChar(u'0'))
                         .toUpper();
    customColors_ = lines;
    return true;
}

}  // namespace corvix
