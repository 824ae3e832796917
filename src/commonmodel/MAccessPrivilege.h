#pragma once

// The access privilege: grants, or with AccessDenied denies, the modes of GrantModes on the
// resources whose URI matches ResourceURI. Also the process-wide version of the access answers,
// by which every profile drops its cached answers.

#include "MFramework.h"
#include "VtStrUtils.h"

#include <QString>

namespace corvix {

// The version of everything access answers depend on: raised by any change, store, dispose or
// refresh of a privilege, role or profile and by any change of the checks' process-wide state.
quint64 AccessCacheGeneration();
// Drops every cached access answer (an application calls it when its own filter or check events
// answer differently from now on).
void InvalidateAccessCaches();

// A request URI or mode the checks refuse: blanks or control characters at either end, or a
// parameter part with an empty piece, a piece without "=", an empty or repeated name (names
// compared with A-Z folded).
bool IsMalformedAccessRequest(const QString& resourceURI, const QString& mode);
// A privilege URI with such a parameter part.
bool IsMalformedResourcePattern(const QString& pattern);

// A class whose objects access answers depend on: any change, store, dispose, read or refresh
// of one raises the access version.
template <class Base>
class TQxAccessVersioned : public Base {
protected:
    void AfterRetrieve() override
    {
        Base::AfterRetrieve();
        InvalidateAccessCaches();
    }
    void AfterRefresh() override
    {
        Base::AfterRefresh();
        InvalidateAccessCaches();
    }
    void AfterStore() override
    {
        Base::AfterStore();
        InvalidateAccessCaches();
    }
    void AfterDispose() override
    {
        Base::AfterDispose();
        InvalidateAccessCaches();
    }
    void AttributeChanged(TPermaAttribute* attribute) override
    {
        Base::AttributeChanged(attribute);
        InvalidateAccessCaches();
    }
    void AfterContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                            TPermaObject* object) override
    {
        Base::AfterContentChange(container, changeType, index, object);
        InvalidateAccessCaches();
    }
};

class TQxAccessPrivilegeInfo : public TQxModelInfo {
public:
    using TQxModelInfo::TQxModelInfo;
    // False for "DetachDetail" and "LinkDetail" (A-Z folded).
    bool IsAccessGrantedToAction(const QString& actionName, const QString& accessMode) const override;
};

class TQxAccessPrivilege : public TQxAccessVersioned<TAccessPrivilege> {
    Q_GADGET
    CORVIX_CLASS
public:
    template <class T>
    static std::unique_ptr<TPermaClassInfo> MakeClassInfo()
    {
        return std::make_unique<TVtPermaObjectInfoOf<T, TQxAccessPrivilegeInfo>>();
    }

    // The URI, taken trimmed, matches: "*" everything; otherwise protocol, host, path and
    // document as patterns (MatchParamValue), then the parameters: a grant takes ParamsMatch, a
    // denial checks only the parameters it names that the request has. A malformed request
    // matches nothing; a malformed pattern raises EPermaError.
    bool Matches(const QString& resourceURI);
    bool Matches(const QString& resourceURI, const QString& mode);
    bool Matches(const QString& resourceURI, const QString& mode, bool accessDenied);
    // The same for a request already parsed and found well formed.
    bool MatchesRequest(const TVtURI& request, const QString& mode, bool accessDenied);
    // The mode is part of GrantModes (case-sensitive), or GrantModes holds "*".
    bool MatchesGrantMode(const QString& mode);
    // Stores the value trimmed.
    void SetResourceURI(const QString& value) override;
    // A malformed resource URI is one more line.
    void CheckValues(TStringList* errorList) override;

protected:
    // A new privilege matches every resource in every mode.
    void AfterCreate() override;

private:
    // What matching reads, made again from the attributes whenever the access version moved
    // (every change, read or refresh of a privilege moves it).
    struct TMatchState {
        quint64 Generation = 0;
        bool Denied = false;
        QString Modes;
        bool AnyMode = false;
        QString Text;
        bool AnyResource = false;
        bool Malformed = false;
        TVtURI Pattern;
    };
    const TMatchState& State();
    bool UriMatches(const TVtURI& request);

    TMatchState state_;
};

}  // namespace corvix
