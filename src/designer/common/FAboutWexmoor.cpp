/*
 * Builds the about box on the library's box. It registers that box's form name, then its own as
 * fmAboutCorvix, sets the picture, and translates. Before FormCreate runs, it puts back the font
 * that EndCreate replaced.
 */
#include "FAboutWexmoor.h"

#include "BitmapResources.h"
#include "ImageView.h"
#include "VtFormTranslator.h"

#include <QFont>

namespace corvix {

TfmAboutCorvix::TfmAboutCorvix(QWidget* owner) : TfmVtAbout(owner, true), trx_(this)
{
    FormTranslator()->AddForm(objectName());
    trx_.BeginCreate(QStringLiteral("fmAboutCorvix"));
    setWindowTitle(QStringLiteral("Informazioni"));
    Image->SetTransparent(false);
    Image->SetPicture(BitmapResource(QStringLiteral("CORVIX")));
    const QFont font = this->font();
    trx_.EndCreate();
    // The box keeps its own font.
    setFont(font);
    FormCreate();
}

void RegisterAboutCorvix()
{
    SetAboutFormClass([] { return new TfmAboutCorvix; });
}

}  // namespace corvix
