/*
 * Builds the unit-maker models that the code-generation tests feed to TVtUnitMaker, and offers
 * helpers to compile the generated Pascal units with Free Pascal and to snapshot a folder's
 * contents. FillOrderMaster and FillLookups each clear the maker first, then set the output unit,
 * the path and the classes, with AddAttribute appending each attribute. CompileUnits returns an
 * empty string on success and otherwise a message. FolderState gives a sorted text listing for
 * comparing a folder before and after a run.
 */
#include "UnitMakerFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace corvix::test {

using namespace vtunitmaker_enums;

// Appends a new attribute to the class's attribute list and returns it, so callers can chain
// further setters.
TVtPOAttribute* AddAttribute(TVtPOClass& poClass, const QString& name, TPOAttributeType type,
                             const QString& storageName)
{
    TVtPOAttribute* attribute = poClass.AttributeList()->Add();
    attribute->SetAttributeName(name);
    attribute->SetAttributeType(type);
    attribute->SetStorageName(storageName);
    return attribute;
}

namespace {

// TOrder covers almost every attribute setting: a multi-language description pair, numeric ranges,
// masks, containers and an attribute with no name.
void FillOrder(TVtPOClass& order)
{
    order.SetPOClassName(QStringLiteral("TOrder"));
    order.SetPOClassDesc(QStringLiteral("Ordine \u00E8"));
    order.SetPOClassDesc2(QStringLiteral("Customer's order"));
    order.SetHelpContext(10000);
    order.SetBaseClass(QStringLiteral("TVtPermaObject"));
    order.SetChildUnitPrefix(QStringLiteral("M"));
    order.SetStorageName(QStringLiteral("ORDERS"));
    order.SetisSystemClass(true);
    order.SetHasMultiLangAttr(true);
    order.SetHasDescriptionLocalized(true);

    TVtPOAttribute* id = AddAttribute(order, QStringLiteral("Id"), atString, QStringLiteral("ID"));
    id->SetAttributeSize(20);
    id->SetAttributeDisplaySize(20);
    id->SetAttributeRequired(true);
    id->SetAttributeDesc(QStringLiteral("Codice"));
    id->SetAttributeDesc2(QStringLiteral("Code"));

    // Description is the master field of the translation pair; ENG_Description below is its
    // English translation field.
    TVtPOAttribute* description = AddAttribute(order, QStringLiteral("Description"), atString, QStringLiteral("DX"));
    description->SetAttributeInherited(true);
    description->SetAttributeTranslate(atMasterField);
    description->SetAttributeDefaultTrx(true);
    description->SetAttributeRequired(true);
    description->SetAttributeDesc(QStringLiteral("Descrizione"));
    description->SetAttributeDesc2(QStringLiteral("Description"));

    TVtPOAttribute* english =
        AddAttribute(order, QStringLiteral("ENG_Description"), atString, QStringLiteral("ENG_DX"));
    english->SetAttributeTranslate(atTranslateField);
    english->SetAttributeTrxLang(mlEnglish);
    english->SetAttributeSize(200);
    english->SetAttributeDesc(QStringLiteral("Descrizione"));
    english->SetAttributeDesc2(QStringLiteral("Description"));

    TVtPOAttribute* quantity = AddAttribute(order, QStringLiteral("Quantity"), atInteger, QStringLiteral("QTY"));
    quantity->SetAttributeMinValue(1);
    quantity->SetAttributeMaxValue(1000);
    quantity->SetAttributeDisplaySize(8);
    quantity->SetAttributeHelpContext(10003);
    quantity->SetAttributeHidden(true);
    quantity->SetAttributeEditCaption(QStringLiteral("Quantit\u00E0"));

    TVtPOAttribute* price = AddAttribute(order, QStringLiteral("Price"), atFloat, QStringLiteral("PRICE"));
    price->SetAttributeSize(15);
    price->SetAttributeMinValue(0.001);
    price->SetAttributeMaxValue(99999.5);
    price->SetAttributeEditMask(QStringLiteral("#,##0.00"));
    price->SetAttributeDesc(QStringLiteral("Prezzo"));
    price->SetAttributeDesc2(QStringLiteral("Price"));

    TVtPOAttribute* total = AddAttribute(order, QStringLiteral("Total"), atCurrency, QStringLiteral("TOTAL"));
    total->SetAttributeGetOnly(true);
    total->SetAttributeMinValue(-1000);
    total->SetAttributeMaxValue(1000000.25);
    total->SetAttributeDisplaySize(12);

    TVtPOAttribute* paid = AddAttribute(order, QStringLiteral("Paid"), atBoolean, QStringLiteral("PAID"));
    paid->SetAttributeUseNull(true);
    paid->SetAttributeDefValue(QStringLiteral("False"));

    TVtPOAttribute* date = AddAttribute(order, QStringLiteral("OrderDate"), atDateTime, QStringLiteral("ORDDATE"));
    date->SetAttributeEditMask(QStringLiteral("99/99/0000"));
    date->SetAttributeDisplaySize(10);
    date->SetAttributeColumnTitle(QStringLiteral("Data"));
    date->SetAttributeColumnTitle2(QStringLiteral("Date"));

    AddAttribute(order, QStringLiteral("Attachment"), atBlob, QStringLiteral("ATTACH"));

    TVtPOAttribute* notes = AddAttribute(order, QStringLiteral("Notes"), atMemo, QStringLiteral("NOTES"));
    notes->SetAttributeCharCase(ccUpperCase);
    notes->SetAttributeValidChars(QStringLiteral("A..Z"));
    notes->SetAttributeDesc(QStringLiteral("Note"));
    notes->SetAttributeDesc2(QStringLiteral("Notes"));
    notes->SetAttributeHelpContext(10009);

    AddAttribute(order, QStringLiteral("Logo"), atGraphic, QStringLiteral("LOGO"));
    AddAttribute(order, QStringLiteral("Address"), atPart, QStringLiteral("ADDRESS"))
        ->SetReferenceClass(QStringLiteral("TVtPermaObject"));

    // Lines has no storage name. Its master attribute "Order" is the reference in TOrderLine whose
    // ReferenceContainer is "Lines", so the two sides name each other.
    TVtPOAttribute* lines = AddAttribute(order, QStringLiteral("Lines"), atReferences);
    lines->SetReferenceClass(QStringLiteral("TOrderLine"));
    lines->SetAttributeMasterAttr(QStringLiteral("Order"));
    lines->SetAttributeContainer(QStringLiteral("ORDERLINES"));
    lines->SetAttributeDesc(QStringLiteral("Righe"));
    lines->SetAttributeDesc2(QStringLiteral("Lines"));

    // Archive uses the same ORDERLINES container as Lines but links through the master field OWNER
    // and is get-only.
    TVtPOAttribute* archive = AddAttribute(order, QStringLiteral("Archive"), atReferences);
    archive->SetAttributeGetOnly(true);
    archive->SetReferenceClass(QStringLiteral("TOrderLine"));
    archive->SetAttributeContainer(QStringLiteral("ORDERLINES"));
    archive->SetAttributeMasterField(QStringLiteral("OWNER"));

    AddAttribute(order, QStringLiteral("Extras"), atParts, QStringLiteral("EXTRAS"))
        ->SetReferenceClass(QStringLiteral("TOrderLine"));
    AddAttribute(order, QStringLiteral("DetailDescription"), atString, QStringLiteral("DETDESC"))->SetAttributeSize(80);
    // A field the driver could not describe: left out of every text.
    AddAttribute(order, QString(), atString, QStringLiteral("BROKEN"))->SetAttributeDesc(QStringLiteral("x"));
}

// TOrderLine is the other side of TOrder's Lines. Its Product description holds single quotes, and
// UpdateTimeStamp is inherited and hidden.
void FillOrderLine(TVtPOClass& line)
{
    line.SetPOClassName(QStringLiteral("TOrderLine"));
    line.SetHelpContext(20000);
    line.SetBaseClass(QStringLiteral("TVtPermaObject"));
    line.SetStorageName(QStringLiteral("ORDERLINES"));

    TVtPOAttribute* order = AddAttribute(line, QStringLiteral("Order"), atReference, QStringLiteral("ORDERID"));
    order->SetReferenceClass(QStringLiteral("TOrder"));
    order->SetReferenceContainer(QStringLiteral("Lines"));
    order->SetAttributeRequired(true);
    order->SetAttributeDisplaySize(10);
    order->SetAttributeDesc(QStringLiteral("Ordine"));
    order->SetAttributeDesc2(QStringLiteral("Order"));

    TVtPOAttribute* product = AddAttribute(line, QStringLiteral("Product"), atString, QStringLiteral("PRODUCT"));
    product->SetAttributeSize(40);
    product->SetAttributeCharCase(ccLowerCase);
    product->SetAttributeDesc(QStringLiteral("Prodotto 'x'"));
    product->SetAttributeDesc2(QStringLiteral("Product"));

    TVtPOAttribute* stamp =
        AddAttribute(line, QStringLiteral("UpdateTimeStamp"), atDateTime, QStringLiteral("UPDTIMESTAMP"));
    stamp->SetAttributeInherited(true);
    stamp->SetAttributeHidden(true);
}

}  // namespace

void FillOrderMaster(TVtUnitMaker& maker, const QString& folder)
{
    maker.ClearAll();
    maker.SetOutUnitName(QStringLiteral("MModel.pas"));
    maker.SetPathName(folder + u'/');
    maker.SetChildPrefix(QStringLiteral("Qx"));
    maker.InterfaceConsts()->Add(QStringLiteral("MODEL_VERSION = 2;"));
    maker.ResourceStrings()->Add(QStringLiteral("STR_TITLE = 'Modello';"));
    FillOrder(*maker.Classes()->Add());
    FillOrderLine(*maker.Classes()->Add());
}

// The interface uses text mixes comma and line separators, lower case, a repeated
// VtPermaPersistence and blank lines. The unit name has no extension, and Name's description
// contains a CRLF while its caption contains quotes.
void FillLookups(TVtUnitMaker& maker, const QString& folder)
{
    maker.ClearAll();
    maker.SetOutUnitName(QStringLiteral("Lookups"));
    maker.SetPathName(folder + u'/');
    maker.InterfaceUses()->SetText(QStringLiteral(
        "PermaPersistence, VtPermaPersistence\r\nVtPermaAttributes\r\nclasses\r\nVtPermaPersistence\r\n\r\n"));
    maker.ImplementationUses()->Add(QStringLiteral("SysUtils"));
    TVtPOClass& colour = *maker.Classes()->Add();
    colour.SetPOClassName(QStringLiteral("TColour"));
    colour.SetPOClassDesc(QStringLiteral("Colore"));
    colour.SetBaseClass(QStringLiteral("TVtPermaObject"));
    colour.SetStorageName(QStringLiteral("COLOURS"));
    TVtPOAttribute* name = AddAttribute(colour, QStringLiteral("Name"), atString, QStringLiteral("NAME"));
    name->SetAttributeSize(30);
    name->SetAttributeRequired(true);
    name->SetAttributeDesc(QStringLiteral("Nome\r\ndel colore"));
    name->SetAttributeEditCaption(QStringLiteral("Nome 'breve'"));
    TVtPOAttribute* code = AddAttribute(colour, QStringLiteral("Code"), atInteger, QStringLiteral("CODE"));
    code->SetAttributeMaxValue(255);
}

// The default stub folder "pascal" is relative, so QFileInfo resolves it against the current
// working directory.
QString CompileUnits(const QString& folder, const QStringList& units)
{
    return CompileUnits(folder, units, QStringLiteral("pascal"));
}

// Each unit is given without ".pas" and is compiled in list order in Delphi mode (-Mdelphi) with
// -Sh. The stub folder and the unit folder are search paths, and compiled output goes to a
// temporary folder removed on return.
QString CompileUnits(const QString& folder, const QStringList& units, const QString& stubFolder)
{
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    // A missing compiler gives a non-empty message, so callers that expect an empty string treat
    // it like a compile failure.
    if (fpc.isEmpty())
        return QStringLiteral("fpc is not installed (package fp-compiler)");
    const QString stubs = QFileInfo(stubFolder).absoluteFilePath();
    QTemporaryDir output;
    for (const QString& unit : units) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(fpc, {QStringLiteral("-Mdelphi"), QStringLiteral("-Sh"), "-Fu" + stubs, "-Fu" + folder,
                            "-FU" + output.path(), folder + u'/' + unit + ".pas"});
        // Each unit gets up to 120000 ms, two minutes. A timeout, crash or non-zero exit stops the
        // loop and returns the unit name with the merged compiler output.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return unit + ": " + QString::fromLocal8Bit(process.readAll());
    }
    return {};
}

QByteArray FileBytes(const QString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists the top level only, hidden and system entries included, sorted by name. Each line is the
// name, a space and the file's MD5 in hex, or "link" for symlinks and "folder" for any other
// entry, so two snapshots compare as plain string lists.
QStringList FolderState(const QString& folder)
{
    QStringList state;
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QByteArray digest =
            entry.isFile() && !entry.isSymLink()
                ? QCryptographicHash::hash(FileBytes(entry.filePath()), QCryptographicHash::Md5).toHex()
                : QByteArray(entry.isSymLink() ? "link" : "folder");
        state << entry.fileName() + u' ' + QString::fromLatin1(digest);
    }
    return state;
}

}  // namespace corvix::test
