/*
 * Builds the About dialog at fixed positions, fills its captions and system details (OS name and
 * version, available memory), and shows the program folder's splash picture and a logo that opens
 * the project address. Three process-wide slots hold overrides for the program folder, the address
 * opener and the form factory; each has a setter, and an empty slot falls back to a default.
 * ShowAboutBox creates the form, formats the version caption, fits the title and shows the form
 * modally. The version caption is used as a format string, so FormCreate must have set it before
 * ShowAboutBox runs.
 */
#include "FVtXAboutVCL.h"

#include "Application.h"
#include "CorvixVersion.h"
#include "Formats.h"
#include "Graphics.h"
#include "ImageView.h"
#include "SystemInfo.h"
#include "VtLibMessages.h"
#include "VtXButtons.h"
#include "VtXControls.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QUrl>

#include <memory>

namespace corvix {

namespace {

// Function-local statics are built on first use, so the slots are ready even when a setter runs
// during static initialisation.
QString& ProgramFolderSlot()
{
    static QString folder;
    return folder;
}

TfmVtAbout::TAddressOpener& OpenerSlot()
{
    static TfmVtAbout::TAddressOpener opener;
    return opener;
}

TAboutFormClass& AboutClassSlot()
{
    static TAboutFormClass formClass;
    return formClass;
}

// The logo: the program's initial in a rounded square.
QPixmap LogoPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1F, 0x4E, 0x8C));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("C"));
    return pixmap;
}

// Vertical centring is always added, so callers pass only the horizontal alignment.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& bounds, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(bounds);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

void SetBold(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

// A title wider than its line is broken onto as many lines as it needs, rather than cut at the
// left: the lines below it move down and the box grows by as much.
void ShowWholeTitle(TfmVtAbout* form)
{
    // Example: a 20-pixel title that needs 40 when wrapped gives grown = 20, so every direct child
    // whose top is at or below 244 moves down 20. The title and the dialog both grow by 20.
    // Widgets inside paImage move with it because only direct children are checked.
    QLabel* title = form->lbAppName;
    if (title->fontMetrics().horizontalAdvance(title->text()) <= title->width())
        return;
    title->setWordWrap(true);
    const int grown = title->heightForWidth(title->width()) - title->height();
    // Wrapping that adds no height keeps the title wrapped but moves nothing.
    if (grown <= 0)
        return;
    const int below = title->y() + title->height();
    for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->y() >= below)
            child->move(child->x(), child->y() + grown);
    title->resize(title->width(), title->height() + grown);
    form->setFixedSize(form->width(), form->height() + grown);
}

}  // namespace

TfmVtAbout::TfmVtAbout(QWidget* owner) : TfmVtAbout(owner, false) {}

// With deferCreate set, the widgets are built but the captions stay empty until the caller runs
// FormCreate.
TfmVtAbout::TfmVtAbout(QWidget* owner, bool deferCreate) : TModalDialog(owner)
{
    setObjectName(QStringLiteral("fmVtAbout"));
    setFixedSize(394, 388);
    setFont(QFont(QStringLiteral("Arial"), 9));

    paImage = new TVtXPanel(this);
    paImage->setObjectName(QStringLiteral("paImage"));
    paImage->SetBevelOuter(bvLowered);
    paImage->setGeometry(46, 12, 302, 202);
    Image = new TImageView(paImage);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(1, 1, 300, 200);
    Image->SetTransparent(true);
    lbAppName = MakeLabel(this, "lbAppName", {12, 224, 370, 20}, Qt::AlignRight);
    lbVersion = MakeLabel(this, "lbVersion", {190, 248, 192, 18}, Qt::AlignRight);
    lbRights = MakeLabel(this, "lbRights", {12, 248, 176, 18});
    lbRights->setText(QStringLiteral("Tutti i diritti riservati"));
    OS = MakeLabel(this, "OS", {12, 280, 370, 18});
    Label3 = MakeLabel(this, "Label3", {12, 302, 180, 18});
    PhysMem = MakeLabel(this, "PhysMem", {192, 302, 190, 18}, Qt::AlignRight);
    ImageLogo = new TImageView(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setGeometry(12, 340, 32, 32);
    ImageLogo->SetPicture(LogoPicture());
    ImageLogo->setCursor(Qt::PointingHandCursor);
    ImageLogo->setToolTip(QString::fromLatin1(ProjectAddress));
    auto* ok = new TVtXBitBtn(this);
    ok->setObjectName(QStringLiteral("bbOK"));
    ok->SetKind(bkOK);
    ok->SetCancel(true);
    ok->setGeometry(302, 346, 80, 26);

    // The opener slot is read at click time, so an opener set after the form was built still
    // applies.
    connect(ImageLogo, &TImageView::Clicked, this, [] {
        RunGuarded([] {
            const QString address = QString::fromLatin1(ProjectAddress);
            if (const TAddressOpener opener = OpenerSlot())
                opener(address);
            else
                QDesktopServices::openUrl(QUrl(address));
        });
    });
    if (!deferCreate)
        FormCreate();
}

void TfmVtAbout::FormCreate()
{
    setWindowTitle(VtLibMessages::STR_ABOUT());
    lbVersion->setText(VtLibMessages::STR_VERSION());
    Label3->setText(VtLibMessages::STR_MEMORY_AVAIL());
    ShowSystemInfo();
    SetBold(lbAppName);
    SetBold(lbVersion);
    SetBold(lbRights);
}

QString TfmVtAbout::FormatOSVersion()
{
    int major = 0;
    int minor = 0;
    KernelVersion(major, minor);
    // Example: major 5 and minor 15 give the system name followed by " 5.15".
    return Format(QStringLiteral("%s %d.%d"), {SystemName(), major, minor});
}

QString TfmVtAbout::FormatMemory(qint64 bytes)
{
    // The integer division truncates before the conversion: 8,590,983,168 bytes become 8,389,632,
    // shown as "8,389,632 KB".
    return FormatFloat(QStringLiteral("#,###' KB'"), double(bytes / 1024));
}

void TfmVtAbout::ShowSystemInfo()
{
    OS->setText(FormatOSVersion());
    // The memory available now, as the caption says.
    PhysMem->setText(FormatMemory(AvailablePhysicalMemory()));
}

QString TfmVtAbout::ProgramFolder()
{
    const QString folder = ProgramFolderSlot();
    // An empty stored folder means the executable's folder.
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void TfmVtAbout::SetProgramFolder(const QString& folder)
{
    ProgramFolderSlot() = folder;
}

TfmVtAbout::TAddressOpener TfmVtAbout::AddressOpener()
{
    return OpenerSlot();
}

void TfmVtAbout::SetAddressOpener(TAddressOpener opener)
{
    OpenerSlot() = std::move(opener);
}

void TfmVtAbout::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring the window after it was
    // minimised, so the splash is loaded only when the program shows the form.
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TfmVtAbout::FormShow()
{
    const QString splash = QDir(ProgramFolder()).filePath(QStringLiteral("Splash.jpg"));
    // When the file is missing, the image view stays empty.
    if (QFileInfo::exists(splash))
        Image->SetPicture(QPixmap::fromImage(LoadPictureFromFile(splash)));
}

TAboutFormClass AboutFormClass()
{
    const TAboutFormClass formClass = AboutClassSlot();
    // With no registered factory, a plain TfmVtAbout is created.
    return formClass ? formClass : [] { return new TfmVtAbout; };
}

void SetAboutFormClass(TAboutFormClass formClass)
{
    AboutClassSlot() = std::move(formClass);
}

void ShowAboutBox(const TAboutFormClass& formClass, int major, int minor, int release, int build, int helpContext)
{
    // An explicit factory takes precedence over the registered one. The unique_ptr deletes the
    // form once ShowModal returns.
    std::unique_ptr<TfmVtAbout> form((formClass ? formClass : AboutFormClass())());
    form->lbVersion->setText(Format(form->lbVersion->text(), {major, minor, release, build}));
    form->lbAppName->setText(ApplicationTitle());
    QFont font = form->lbAppName->font();
    font.setBold(true);
    font.setPointSize(10);
    form->lbAppName->setFont(font);
    ShowWholeTitle(form.get());
    // A help context of zero sets no property.
    if (helpContext != 0)
        form->setProperty("HelpContext", helpContext);
    form->ShowModal();
}

}  // namespace corvix
