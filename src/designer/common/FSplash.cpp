/*
 * Frameless fixed-size splash window: a white sunken panel with a line, the program's picture and
 * three panels for title, version and a loading note. The picture and colours are set once in the
 * constructor. The title comes from RecordedApplicationTitle, so it must be recorded before the
 * splash is made. The version panel's caption is a format pattern filled with the program's
 * version numbers when the window is shown.
 */
#include "FSplash.h"

#include "Colors.h"
#include "Formats.h"
#include "WexgGlobal.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace corvix {

namespace {

// A sunken, centred caption panel 25 pixels high. The picture's height is computed from this fixed
// height.
QLabel* Panel(QWidget* parent, const char* name, const QString& caption)
{
    auto* panel = new QLabel(caption, parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFixedHeight(25);
    return panel;
}

// Bold text in the given colour, set through the palette's WindowText role.
void SetPanelLook(QLabel* panel, const QColor& color)
{
    QFont font = panel->font();
    font.setBold(true);
    panel->setFont(font);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::WindowText, color);
    panel->setPalette(palette);
}

}  // namespace

// A function-local static: made empty on the first call and shared by every caller afterwards, so
// writing through the reference changes what later splashes show.
QString& RecordedApplicationTitle()
{
    static QString title;
    return title;
}

TSplashForm::TSplashForm(QWidget* owner) : TfmTrxBase(owner, QStringLiteral("SplashForm"))
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // Fixed size: the picture's scaling below depends on these numbers.
    setFixedSize(304, 281);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("paSplash"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    outer->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto* bevel = new QFrame(panel);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setFixedHeight(2);
    layout->addWidget(bevel);
    Image = new QLabel(panel);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    layout->addWidget(Image, 1);
    paTitle = Panel(panel, "paTitle", QString());
    // The caption is a pattern for three integers, filled in showEvent.
    paVersion = Panel(panel, "paVersion", QStringLiteral("Versione %d.%d.%d"));
    paCaricamento = Panel(panel, "paCaricamento", QStringLiteral("Caricamento in corso... attendere."));
    layout->addWidget(paTitle);
    layout->addWidget(paVersion);
    layout->addWidget(paCaricamento);
    EndCreate();

    // The picture stretched to the room left, keeping its proportions.
    const QPixmap picture(QStringLiteral(":/BITMAP/CORVIX"));
    // A missing resource leaves the picture area empty. Otherwise the picture fits a 296×188 box
    // (281 − 3×27 − 12), where 27 is a 25-pixel panel plus 2 of spacing.
    if (!picture.isNull())
        Image->setPixmap(picture.scaled(296, 281 - 3 * 27 - 12, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    SetPanelLook(paTitle, ColorToQColor(0xFF0000));
    SetPanelLook(paVersion, ColorToQColor(0x0000FF));
    paTitle->setText(RecordedApplicationTitle());
}

void TSplashForm::showEvent(QShowEvent* event)
{
    setWindowTitle(QStringLiteral(" "));
    // The version is filled in only when shown, from the program's major, minor and release
    // numbers.
    paVersion->setText(Format(paVersion->text(), {WexgGlobal::AppVersionMajor(), WexgGlobal::AppVersionMinor(),
                                                  WexgGlobal::AppVersionRelease()}));
    TfmTrxBase::showEvent(event);
}

}  // namespace corvix
