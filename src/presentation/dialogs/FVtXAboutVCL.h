#pragma once

// The library's about box: a picture, the application's title, its version, the system and the
// memory available, and a logo that opens the project's address.

#include "Dialogs.h"

#include <functional>

class QLabel;

namespace corvix {

class TImageView;
class TVtXPanel;

class TfmVtAbout : public TModalDialog {
    Q_OBJECT
public:
    explicit TfmVtAbout(QWidget* owner = nullptr);

    TVtXPanel* paImage = nullptr;
    TImageView* Image = nullptr;
    QLabel* lbAppName = nullptr;
    QLabel* lbVersion = nullptr;
    QLabel* lbRights = nullptr;
    QLabel* OS = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* PhysMem = nullptr;
    TImageView* ImageLogo = nullptr;

    // The system's line: its name and the kernel's major and minor numbers.
    static QString FormatOSVersion();
    // The memory line: kilobytes grouped in thousands, then " KB".
    static QString FormatMemory(qint64 bytes);
    // The folder "Splash.jpg" is looked for in (the program's folder unless set).
    static QString ProgramFolder();
    static void SetProgramFolder(const QString& folder);
    // Opens an address with the desktop (the desktop's handler unless replaced).
    using TAddressOpener = std::function<void(const QString& address)>;
    static TAddressOpener AddressOpener();
    static void SetAddressOpener(TAddressOpener opener);

protected:
    // A descendant that translates its texts first defers the creation's texts and runs
    // FormCreate itself.
    TfmVtAbout(QWidget* owner, bool deferCreate);
    void FormCreate();
    void showEvent(QShowEvent* event) override;

private:
    void ShowSystemInfo();
    void FormShow();
};

using TAboutFormClass = std::function<TfmVtAbout*()>;

// The program's about box; the library's own until the program sets its class.
TAboutFormClass AboutFormClass();
void SetAboutFormClass(TAboutFormClass formClass);

// Shows an about box of the class with the version numbers in its version line and the
// application's title in bold; a help context other than 0 becomes the box's.
void ShowAboutBox(const TAboutFormClass& formClass, int major, int minor, int release, int build, int helpContext);

}  // namespace corvix
