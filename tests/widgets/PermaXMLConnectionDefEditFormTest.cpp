/*
 * Checks that editing a connection definition opens the registered edit form, fills it from the
 * definition, discards changes on Cancel and writes them back on OK. OnModal queues the checks so
 * they run while the dialog's modal loop is running. The test replaces the static editor hook and
 * the form's folder chooser through getter and setter pairs, so the folder button can be tested
 * without a real file dialog.
 */
#include "PermaXMLConnectionDefEditForm.h"

#include "PermaXMLBroker.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace corvix;

namespace {

// Runs body on the modal dialog once it shows.
void OnModal(std::function<void(TPermaXMLConnectionDefEditForm*)> body)
{
    // A zero-delay single shot runs only once an event loop turns, which is the modal loop that
    // Edit starts; calling body directly would find no active modal widget yet.
    QTimer::singleShot(0, [body] {
        auto* form = qobject_cast<TPermaXMLConnectionDefEditForm*>(QApplication::activeModalWidget());
        // ASSERT inside the lambda returns only from the lambda, so body is skipped when no form
        // is showing.
        ASSERT_NE(form, nullptr);
        body(form);
    });
}

TEST(PermaXMLConnectionDefEditFormTest, EditDialogLoadsAndSavesTheDefinition)
{
    test::Override<TPermaXMLConnectionDef::TEditor> editor(
        [] { return TPermaXMLConnectionDef::Editor; },
        [](const TPermaXMLConnectionDef::TEditor& e) { TPermaXMLConnectionDef::Editor = e; });
    RegisterPermaXMLConnectionDefEditForm();
    TPermaXMLConnectionDef def;
    def.SetRootFolder("/data/dict");
    OnModal([](TPermaXMLConnectionDefEditForm* form) {
        EXPECT_EQ(form->windowTitle(), "XML Connection");
        EXPECT_EQ(form->RootDirEdit->text(), "/data/dict");
        EXPECT_EQ(form->EncodingComboBox->count(), 2);
        EXPECT_EQ(form->EncodingComboBox->itemText(1), "xffIso");
        EXPECT_EQ(form->EncodingComboBox->currentIndex(), 0);
        form->RootDirEdit->setText("/elsewhere");
        form->CancelButton->click();
    });
    // Cancel makes Edit return false, and the text typed into RootDirEdit is not copied back to
    // the definition.
    EXPECT_FALSE(def.Edit());
    EXPECT_EQ(def.RootFolder(), "/data/dict");

    test::Override<TPermaXMLConnectionDefEditForm::TSelectFolder> chooser(
        [] { return TPermaXMLConnectionDefEditForm::SelectFolder; },
        [](const TPermaXMLConnectionDefEditForm::TSelectFolder& f) {
            TPermaXMLConnectionDefEditForm::SelectFolder = f;
        },
        [](const QString& caption, QString& chosen) {
            EXPECT_EQ(caption, "XML data root directory");
            EXPECT_EQ(chosen, "/data/dict");
            chosen = "/picked";
            return true;
        });
    OnModal([](TPermaXMLConnectionDefEditForm* form) {
        form->FolderButton->click();
        // Index 1 is the "xffIso" entry checked in the first dialog, so XMLFileFormat must become
        // xffIso after OK.
        form->EncodingComboBox->setCurrentIndex(1);
        form->OkButton->click();
    });
    EXPECT_TRUE(def.Edit());
    EXPECT_EQ(def.RootFolder(), "/picked");
    EXPECT_EQ(def.XMLFileFormat(), xffIso);
}

}  // namespace
