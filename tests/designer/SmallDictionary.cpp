/*
 * Builds a small dictionary folder under root: first its settings and lookups, then three modules
 * and three tables in memory, with fields added to two of the tables. Each table is recorded as a
 * member of its module and written. The modules are written last.
 */
#include "SmallDictionary.h"

namespace corvix::test {

void WriteSmallDictionary(const QString& root)
{
    WriteDictSettingsAndLookups(root);

    DictObject sales = DictModule(QStringLiteral("Sales"));
    sales.Set("Description", "Customers and orders");
    DictObject services = DictModule(QStringLiteral("Services"));
    services.Set("Description", "Services sold").Set("SourcePath", "");
    DictObject stock = DictModule(QStringLiteral("Stock"));
    stock.Set("Description", "Goods in stock");

    DictObject alpha =
        DictTable(QStringLiteral("TAlpha"), QStringLiteral("TVtPermaObject"), QStringLiteral("Stock"), 1);
    alpha.Set("Description", "Zeta things");
    DictObject beta = DictTable(QStringLiteral("TBeta"), QStringLiteral("TVtPermaObject"), QStringLiteral("Stock"), 2);
    beta.Set("TabPhName", "ZULU").Set("Description", "Alpha notes");
    AddDictField(beta, DictFieldShape(QStringLiteral("Name")).Length(30));
    AddDictField(beta, DictFieldShape(QStringLiteral("Code")).Length(10));
    DictObject gamma =
        DictTable(QStringLiteral("TGamma"), QStringLiteral("TVtPermaObject"), QStringLiteral("Sales"), 3);
    gamma.Set("TabPhName", "BETA").Set("Description", "Gamma list");
    AddDictField(gamma, DictFieldShape(QStringLiteral("Name")).Length(30));
    // TGamma's Owner and Items fields refer to TAlpha and TBeta, so both of those tables must
    // exist in the same folder.
    AddDictField(gamma, DictFieldShape(QStringLiteral("Owner"), 28).Refer(QStringLiteral("TAlpha")));
    AddDictField(gamma, DictFieldShape(QStringLiteral("Items"), 29).Refer(QStringLiteral("TBeta")));
    AddDictField(gamma, DictFieldShape(QStringLiteral("DueDate"), 9));
    // TAlpha and TBeta join Stock, and TGamma joins Sales; Services gets no member.
    for (const DictObject* table : {&alpha, &beta}) {
        AddModuleMember(stock, table->ClassName, table->Id);
        WriteDictObject(root, *table);
    }
    AddModuleMember(sales, gamma.ClassName, gamma.Id);
    WriteDictObject(root, gamma);
    // The modules are written only after every AddModuleMember call, so their files hold their
    // full member lists.
    for (const DictObject* module : {&sales, &services, &stock})
        WriteDictObject(root, *module);
}

}  // namespace corvix::test
