// The dataset protocol suite over the object exposer: the people are objects in a parts container.
#include "DataSetProtocolSuite.h"

#include "PermaExposer.h"
#include "PresentationLibrary.h"

#include <array>

#include "ExposerTestModel.h"
#include "PermaTestBroker.h"

namespace corvix::test {

using namespace permatest;

// An exposer over the People of a family, stored by the test broker as they are posted.
template <>
struct DataSetKind<TPermaExposer> {
    DataSetKind()
    {
        InitializePresentation();
        RegisterProtoModel();
    }
    void Make(TPermaExposer& ds, const std::vector<QVariantList>& rows, bool nameRequired)
    {
        family = NewPermaObject<TProtoFamily>(connector.Get());
        for (const QVariantList& row : rows) {
            TPermaHolder<TProtoPerson> person = NewPermaObject<TProtoPerson>(connector.Get());
            person->SetNumber(row[0].toInt());
            person->SetName(row[1].toString());
            person->SetStatus(row[2].toString());
            family->People_->Add(person.Release());
        }
        ds.OnInitFieldDef = [nameRequired](TPermaCustomExposer*, TFieldDef* def) {
            if (def->Name == QLatin1String("Name"))
                def->SetRequired(nameRequired);
        };
        ds.SetMode(amContent);
        ds.SetContainerName(QStringLiteral("People"));
        // The suite opens the dataset itself: the exposer opens on its subject unseen.
        const std::array<TDataSetNotifyEvent*, 5> events{&ds.BeforeOpen, &ds.AfterOpen, &ds.BeforeClose, &ds.AfterClose,
                                                         &ds.AfterScroll};
        std::array<TDataSetNotifyEvent, 5> kept;
        for (size_t i = 0; i < events.size(); ++i)
            kept[i] = std::exchange(*events[i], nullptr);
        ds.SetSubject(family.Get());
        ds.Close();
        for (size_t i = 0; i < events.size(); ++i)
            *events[i] = kept[i];
    }
    QStringList Names(const TPermaExposer&) const
    {
        QStringList names;
        for (int i = 0; i < family->People_->Count(); ++i)
            names << static_cast<TProtoPerson*>(family->People_->Items(i))->Name();
        return names;
    }
    void SetReadOnly(TPermaExposer& ds) { ds.SetReadOnly(true); }

    TDefaultTestConnector connector;
    TPermaHolder<TProtoFamily> family;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Presentation, DataSetProtocolTest, ::testing::Types<TPermaExposer>);

}  // namespace corvix::test
