#include "Application.h"
#include "Registry.h"
#include "VtMultiLanguage.h"
#include "WexgGlobal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Opening a dictionary loads its settings file into the process-wide settings (its data
// languages included) and remembers its folder, whoever opens it (a window, the data module, a
// fixture). Each test leaves them as it found them, so that no test sees the settings of a
// dictionary another test opened.
class TKeptDictionarySettings : public ::testing::EmptyTestEventListener {
    struct TKept {
        corvix::WexgGlobal::TProgramSettings settings;
        QString folder;
        QString dataLanguages;
    };
    std::optional<TKept> kept_;

    void OnTestStart(const ::testing::TestInfo&) override
    {
        kept_ =
            TKept{corvix::WexgGlobal::ProgramSettings(), corvix::WexgGlobal::DictionaryDir(), corvix::DataLanguages()};
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        corvix::WexgGlobal::ProgramSettings() = kept_->settings;
        corvix::WexgGlobal::DictionaryDir() = kept_->folder;
        corvix::DataLanguages() = kept_->dataLanguages;
        kept_.reset();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // The designer's handlers report to the program's application object; tests never need a
    // display, and never read or write the user's own settings.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    corvix::TApplication application(argc, argv);
    QTemporaryDir settings;
    corvix::SetRegistryRootFolder(settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TKeptDictionarySettings);
    return RUN_ALL_TESTS();
}
