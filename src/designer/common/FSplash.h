#pragma once

// The splash window the main window shows while a dictionary folder opens: the program's
// picture, its title and its version.

#include "FTrxBase.h"

class QLabel;

namespace corvix {

class TSplashForm : public TfmTrxBase {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* owner = nullptr);

    QLabel* Image = nullptr;
    QLabel* paTitle = nullptr;
    QLabel* paVersion = nullptr;
    QLabel* paCaricamento = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// The application title as the main window recorded it when it was made (before a dictionary's
// name is added to it).
QString& RecordedApplicationTitle();

}  // namespace corvix
