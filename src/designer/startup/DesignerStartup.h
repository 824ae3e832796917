#pragma once

// The program's start-up in its fixed order: the units' initialisations (with the designer's
// own two: the grid's alternate-row colour and the drag-copy cursor), the title, the programme-
// wide settings and style, the language, then the long-lived data modules and windows, each
// owned by the start-up and freed in reverse order when it ends; then the loop.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace corvix {

class Exception;
class TApplication;
class TfmLogResult;
class TfmProgressForm;
class TfmLoginDB;

// The title of this build.
inline constexpr const char* DesignerTitle = "Corvix - Delphi 10.4 Sydney";
// The number under which the drag-copy cursor is registered.
inline constexpr int crDragCopy = -23;

// The long-lived windows, set while the start-up holds them (null before and after).
extern TfmLogResult* fmLogResult;
extern TfmProgressForm* fmProgressForm;
extern TfmLoginDB* fmLoginDB;

// The initialisations of the libraries' units, level by level; once per process.
void InitializeLibraryUnits();
// The two start-up effects of the designer's units and their undoing at exit.
void InitializeDesignerUnits();
void FinalizeDesignerUnits();
// The class names of the translation definition list that the designer's windows use.
void RegisterDesignerTrxClasses();

class TDesignerStartup {
public:
    // Each step's name, in order, when set (tests follow the order through it).
    using TRecorder = std::function<void(const QString& step)>;
    // How a cause of the settings or language steps is shown.
    using TCauseShower = std::function<void(const QString& cause)>;

    TDesignerStartup(TApplication& application, TRecorder recorder = {}, TCauseShower showCause = {});
    ~TDesignerStartup();
    TDesignerStartup(const TDesignerStartup&) = delete;
    TDesignerStartup& operator=(const TDesignerStartup&) = delete;

    // Everything but the loop: the units, the title, style, version and language, the data modules
    // and windows.
    void Start(const QStringList& arguments);
    // Shows the main form and runs the loop until it closes; answers the exit code.
    int Run();

    QWidget* MainForm() const { return mainForm_; }
    // The objects made, in creation order.
    const std::vector<QObject*> Created() const;

private:
    void Record(const QString& step) const;
    template <class T>
    T* Make(const QString& step, std::unique_ptr<T> object);

    TApplication& application_;
    TRecorder recorder_;
    TCauseShower showCause_;
    std::vector<std::unique_ptr<QObject>> objects_;
    QWidget* mainForm_ = nullptr;
    bool unitsInitialized_ = false;
    std::function<void(const Exception& error)> previousHandler_;
};

}  // namespace corvix
