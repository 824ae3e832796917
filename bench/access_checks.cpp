// Access checks of the common model over objects read once from an XML repository (1,000 users,
// 10 profiles of 100 roles of 10 privileges), beside the bare work on the same keys and patterns:
// - a cached check against a QHash lookup of the same (URI, mode) keys;
// - an uncached check that only the last role grants against a MatchParamValue loop over the
//   profile's patterns.
// Prints each time per check and its ratio to the floor.
// access_checks [uncached checks a measure] [measures of each]

#include "BenchRatio.h"
#include "CommonModel.h"
#include "MUser.h"
#include "PermaConnector.h"
#include "PermaXMLBroker.h"
#include "PermaXMLFiles.h"
#include "VtPermaPersistence.h"
#include "VtPermaStartup.h"
#include "VtStrUtils.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace corvix;

namespace {

constexpr int kUsers = 1000;
constexpr int kProfiles = 10;
constexpr int kRoles = 100;
constexpr int kPrivileges = 10;

struct TRepository {
    explicit TRepository(const QString& folder)
    {
        accessor.SetRootFolder(folder);
        connector.SetConnection(&accessor);
        connector.Connect();
    }
    TXMLFilesAccessor accessor;
    TPermaXMLConnector connector;
};

// Privilege k of role r of profile p: a class of its own; the last role also grants "R" on
// every object of TQxTarget.
QString PatternOf(int p, int r, int k)
{
    if (r == kRoles - 1 && k == kPrivileges - 1)
        return QStringLiteral("model://TQxTarget/?Id=*");
    return QStringLiteral("model://TQxItem%1_%2_%3/?Id=*").arg(p).arg(r).arg(k);
}

void StoreModel(TPermaConnector* connector)
{
    std::vector<TPermaHolder<TQxProfile>> profiles;
    for (int p = 0; p < kProfiles; ++p) {
        auto profile = NewPermaObject<TQxProfile>(connector);
        profile->SetId(QStringLiteral("P%1").arg(p));
        profile->SetDescription(profile->Id());
        for (int r = 0; r < kRoles; ++r) {
            auto role = NewPermaObject<TQxAccessRole>(connector);
            role->SetId(QStringLiteral("R%1_%2").arg(p).arg(r));
            role->SetDescription(role->Id());
            for (int k = 0; k < kPrivileges; ++k) {
                auto privilege = NewPermaObject<TQxAccessPrivilege>(connector);
                privilege->SetDescription(QStringLiteral("Privilege"));
                privilege->SetResourceURI(PatternOf(p, r, k));
                privilege->SetGrantModes(QStringLiteral("R"));
                role->AddAccessPrivileges(privilege.Get());
                privilege->Store();
            }
            role->Store();
            profile->AddAccessRoles(role.Get());
        }
        profile->Store();
        profiles.push_back(std::move(profile));
    }
    for (int u = 0; u < kUsers; ++u) {
        auto user = NewPermaObject<TQxUser>(connector);
        user->SetId(QStringLiteral("U%1").arg(u));
        user->SetDescription(user->Id());
        user->SetProfile(profiles[std::size_t(u % kProfiles)].Get());
        user->Store();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    InitializePermaObjects();
    InitializePermaXMLBroker();
    InitializeVtPermaPersistence();
    InitializeCommonModel();
    QTemporaryDir root;
    {
        TRepository repository(root.path());
        StoreModel(&repository.connector);
    }

    TRepository repository(root.path());
    std::vector<TPermaHolder<TQxUser>> users;
    for (int u = 0; u < kUsers; ++u)
        users.emplace_back(dynamic_cast<TQxUser*>(static_cast<TPermaObject*>(
            PermaObjectInfo(&TQxUser::staticMetaObject)
                .Retrieve(QStringLiteral("U%1").arg(u), false, false, &repository.connector, nullptr))));

    // Ten keys per user, asked once to read every object and fill the caches.
    QStringList uris;
    for (int i = 0; i < 10; ++i)
        uris << QStringLiteral("model://TQxTarget/?Id=%1").arg(i);
    const QString mode = QStringLiteral("R");
    int granted = 0;
    for (auto& user : users)
        for (const QString& uri : uris)
            granted += user->IsAccessGranted(uri, mode) ? 1 : 0;
    if (granted != kUsers * uris.size()) {
        std::fprintf(stderr, "unexpected answers: %d\n", granted);
        return 1;
    }

    constexpr int kRounds = 20;
    const int cachedChecks = kRounds * kUsers * int(uris.size());
    QHash<std::pair<QString, QString>, bool> bare;
    for (const QString& uri : uris)
        bare.insert({uri, mode}, true);
    const benchratio::Pair cached = benchratio::Compare({[&] {
                                                            for (int round = 0; round < kRounds; ++round)
                                                                for (auto& user : users)
                                                                    for (const QString& uri : uris)
                                                                        granted +=
                                                                            user->IsAccessGranted(uri, mode) ? 1 : 0;
                                                        }},
                                                        {[&] {
                                                            for (int round = 0; round < kRounds; ++round)
                                                                for (int u = 0; u < kUsers; ++u)
                                                                    for (const QString& uri : uris)
                                                                        granted += bare.value({uri, mode}) ? 1 : 0;
                                                        }});
    benchratio::Report("cached check", cached, "-", 1e9 / cachedChecks, "ns");

    // Uncached: a new Id each time, so every check visits all 1,000 privileges of the profile.
    // The best of fifty short measures of each side: on a busy machine five measures of a few
    // tenths of a second can all meet a shared core on the path's side (its branchy code loses
    // most there) and none on the floor's.
    const int kUncached = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    const int kUncachedRuns = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 50;
    TQxUser* user = users.front().Get();
    std::vector<TVtURI> patterns;
    for (int r = 0; r < kRoles; ++r)
        for (int k = 0; k < kPrivileges; ++k)
            patterns.emplace_back(PatternOf(0, r, k));
    // Each run asks Ids of its own, so that none was cached by an earlier run.
    int first = 0;
    const benchratio::Pair uncached = benchratio::Compare(
        {[&] {
            for (int i = 0; i < kUncached; ++i)
                granted +=
                    user->IsAccessGranted(QStringLiteral("model://TQxTarget/?Id=N%1").arg(first + i), mode) ? 1 : 0;
            first += kUncached;
        }},
        {[&] {
            for (int i = 0; i < kUncached; ++i) {
                const TVtURI request(QStringLiteral("model://TQxTarget/?Id=N%1").arg(i));
                for (const TVtURI& pattern : patterns)
                    if (MatchParamValue(request.Protocol(), pattern.Protocol()) &&
                        MatchParamValue(request.Host(), pattern.Host()) &&
                        MatchParamValue(request.Path(), pattern.Path()) &&
                        MatchParamValue(request.Document(), pattern.Document()) && pattern.ParamsMatch(request)) {
                        ++granted;
                        break;
                    }
            }
        }},
        kUncachedRuns);
    benchratio::Report("uncached check", uncached, "3x", 1e9 / kUncached, "ns");
    std::printf("(%d answers)\n", granted);
    return 0;
}
