#pragma once

// The print dialog answered as a user does: the printer's drop-down is read, its last choice (a
// PDF file) taken by the keyboard, the file name typed, and "Print" clicked.

#include "DialogAnswers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>

namespace corvix::test {

// The choices of a print dialog's printer drop-down, as the shown dialog offers them.
inline QStringList PrintChoices(QDialog* dialog)
{
    dialog->show();
    QStringList choices;
    if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
        for (int i = 0; i < printers->count(); ++i)
            choices << printers->itemText(i);
    return choices;
}

// Prints to the PDF file; the dialog's choices go to `choices` when given.
inline TAnswers::TAnswer PrintToPdf(const QString& pdf, QStringList* choices = nullptr)
{
    return [pdf, choices](QDialog* dialog) {
        EXPECT_NE(qobject_cast<QPrintDialog*>(dialog), nullptr) << dialog->metaObject()->className();
        dialog->show();
        if (choices)
            *choices = PrintChoices(dialog);
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (!printers || !fileName || !buttons) {
            ADD_FAILURE() << "the print dialog has no printer choice, file name or buttons";
            return int(QDialog::Rejected);
        }
        printers->setFocus();
        QTest::keyClick(printers, Qt::Key_End);
        QTest::keyClick(fileName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(fileName, pdf);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return dialog->result();
    };
}

}  // namespace corvix::test
