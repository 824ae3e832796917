#pragma once

// The answers a test gives to the dialogs a window runs through the dialog runner, in order; the
// texts of the messages asked are kept.

#include "Dialogs.h"
#include "MessageForms.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>

#include <deque>
#include <functional>

namespace corvix::test {

// Each answer gets the dialog and gives its result.
class TAnswers {
public:
    using TAnswer = std::function<int(QDialog*)>;

    TAnswers()
        : runner_(DialogRunner, SetDialogRunner, [this](QDialog* dialog) {
              if (auto* task = qobject_cast<TTaskDialog*>(dialog))
                  messages << task->Text;
              else if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("Message")))
                  messages << label->text();
              if (answers_.empty()) {
                  ADD_FAILURE() << "an unexpected dialog: " << dialog->metaObject()->className();
                  return int(mrCancel);
              }
              TAnswer answer = std::move(answers_.front());
              answers_.pop_front();
              return answer(dialog);
          })
    {}
    ~TAnswers() { EXPECT_TRUE(answers_.empty()) << answers_.size() << " dialogs were not shown"; }

    TAnswers& Message(TModalResult result)
    {
        answers_.push_back([result](QDialog* dialog) {
            // A message reads its answer from the dialog.
            if (auto* modal = qobject_cast<TModalDialog*>(dialog))
                modal->SetModalResult(result);
            return int(result);
        });
        return *this;
    }
    // A file dialog answered with the file (and the read-only box ticked when asked).
    TAnswers& File(const QString& fileName, bool readOnly = false)
    {
        answers_.push_back([fileName, readOnly](QDialog* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            EXPECT_NE(files, nullptr);
            if (!files)
                return int(QDialog::Rejected);
            files->selectFile(fileName);
            if (auto* box = files->findChild<QCheckBox*>(QStringLiteral("OpenReadOnly")))
                box->setChecked(readOnly);
            return int(QDialog::Accepted);
        });
        return *this;
    }
    TAnswers& Dialog(TAnswer answer)
    {
        answers_.push_back(std::move(answer));
        return *this;
    }

    QStringList messages;

private:
    std::deque<TAnswer> answers_;
    test::Override<TDialogRunner> runner_;
};

}  // namespace corvix::test
