#include "DesignerPlaceholders.h"

#include "FSplash.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace corvix {

TfmWexmoorEnt::TfmWexmoorEnt(const QString& folder, QWidget* owner)
    : TfmTrxMainBase(owner, QStringLiteral("fmWexmoorEnt"))
{
    RecordedApplicationTitle() = QApplication::applicationDisplayName();
    setWindowTitle(QApplication::applicationDisplayName());
    meInfo = new QPlainTextEdit(this);
    meInfo->setObjectName(QStringLiteral("meInfo"));
    meInfo->setReadOnly(true);
    meInfo->setPlainText(folder);
    setCentralWidget(meInfo);
    resize(800, 560);
    EndCreate();
}

}  // namespace corvix
