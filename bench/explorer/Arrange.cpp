// Arrange: an automatic editor of 200 fields arranged again (RefreshLayout) in the single-column,
// horizontal and custom-layout modes, beside 200 line edits placed at positions computed in
// advance. Before each measure both sides' controls are moved to the corner, untimed, so that
// every measure really moves every control.

#include "../BenchRatio.h"
#include "ExplorerBench.h"
#include "VtXLayoutControls.h"
#include "db/DBClient.h"

#include <QLineEdit>
#include <QList>
#include <QRect>

using namespace corvix;

namespace {

// Sets both the editor's field count and the floor's line-edit count, so the two sides arrange the
// same number of controls; the report label spells out 200 on its own.
constexpr int kFields = 200;

void Arrange(int)
{
    TClientDataSet data;
    for (int i = 0; i < kFields; ++i)
        data.FieldDefs().Add(QStringLiteral("Field%1").arg(i), i % 4 == 3 ? ftInteger : ftString, i % 4 == 3 ? 0 : 20);
    data.CreateDataSet();
    QVariantList row;
    for (int i = 0; i < kFields; ++i)
        row << (i % 4 == 3 ? QVariant(i) : QVariant(QStringLiteral("Value %1").arg(i)));
    // Appends the one record whose values the editor's controls show.
    data.AppendRecord(row);
    TDataSource source;
    source.SetDataSet(&data);

    QWidget form;
    form.resize(1200, 800);
    auto* editor = new TVtXDBMultiEdit(&form);
    editor->setGeometry(form.rect());
    editor->SetDataSource(&source);
    form.show();

    QWidget floorForm;
    floorForm.resize(1200, 800);
    QList<QLineEdit*> edits;
    for (int i = 0; i < kFields; ++i) {
        // The floor's edits carry the same texts as the editor's string values and are never laid
        // out, only placed.
        auto* edit = new QLineEdit(QStringLiteral("Value %1").arg(i), &floorForm);
        edit->show();
        edits << edit;
    }
    floorForm.show();

    // Moving every control to (0, 0) undoes the last arrangement, so the next RefreshLayout or
    // setGeometry call has to move each control again.
    const auto toCorner = [](const QList<QWidget*>& controls) {
        for (QWidget* control : controls)
            control->move(0, 0);
    };
    for (auto [mode, name] : {std::pair{meSingleColumn, "single column"}, std::pair{meHorizontal, "horizontal"},
                              std::pair{meCustomLayout, "custom layout"}}) {
        editor->SetLayout(mode);
        if (mode == meCustomLayout)
            editor->CreateStandardLayout(lpLeftMiddle, taRightJustify, 20);
        // Read after SetLayout (and CreateStandardLayout in the custom mode), these rectangles are
        // where the editor put its controls. positions[i] below needs ControlList to yield at
        // least kFields controls.
        QList<QRect> positions;
        for (QWidget* control : editor->ControlList())
            positions << control->geometry();
        // The path is RefreshLayout, reset by toCorner. The floor copies the editor's rectangles
        // onto the line edits in the same order, reset by its own move to the corner.
        const benchratio::Pair pair =
            benchratio::Compare({[&] { editor->RefreshLayout(); }, [&] { toCorner(editor->ControlList()); }},
                                {[&] {
                                     for (int i = 0; i < kFields; ++i)
                                         edits[i]->setGeometry(positions[i]);
                                 },
                                 [&] {
                                     for (QLineEdit* edit : edits)
                                         edit->move(0, 0);
                                 }});
        benchratio::Report(qPrintable(QStringLiteral("arrange 200 fields, %1").arg(QLatin1String(name))), pair, "3x",
                           1000, "ms");
    }
}

const explorerbench::Register arrange(Arrange);

}  // namespace
