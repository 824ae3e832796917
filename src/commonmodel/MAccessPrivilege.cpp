/*
 * Matches stored access privileges against requested resource URIs and modes. All privileges share
 * one generation counter: InvalidateAccessCaches moves it, and each privilege's State() rebuilds
 * its cached fields and parsed pattern only when its stored generation differs. So edits to a
 * privilege reach matching only after InvalidateAccessCaches. A pattern whose parameters have an
 * empty or repeated name is malformed: a malformed request simply fails to match, while a
 * malformed stored pattern throws when reached and is also reported by CheckValues.
 */
#include "MAccessPrivilege.h"

#include "Formats.h"
#include "QxModelMessages.h"
#include "StringList.h"

#include <QSet>

namespace corvix {

namespace {

// One counter shared by every privilege, created on its first use.
quint64& Generation()
{
    static quint64 generation = 1;
    return generation;
}

// The parameter part after "?": empty, or pieces each with a non-empty, unrepeated name and "=".
bool IsMalformedParams(const QString& params)
{
    // No parameters at all is well formed.
    if (params.isEmpty())
        return false;
    QSet<QString> names;
    for (const QString& piece : params.split(QLatin1Char('&'))) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        // equals is -1 when there is no '=' and 0 when nothing comes before it, so "a=1&b" and
        // "a=1&=2" are both malformed.
        if (equals <= 0)
            return true;
        QString name = piece.left(equals);
        // Only ASCII letters are upper-cased, so "id=1&ID=2" counts as a repeat while other
        // letters are compared as they stand.
        for (QChar& c : name)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - u'a' + u'A');
        if (names.contains(name))
            return true;
        names.insert(name);
    }
    return false;
}

QString ParamsOf(const QString& uri)
{
    // The fragment is cut first, so a '?' inside it is not taken for parameters: "x?a=1#y?b" gives
    // "a=1".
    const qsizetype hash = uri.indexOf(QLatin1Char('#'));
    const QString rest = hash < 0 ? uri : uri.left(hash);
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    return question < 0 ? QString() : rest.mid(question + 1);
}

// A denial: each of its parameters that the request has must match.
bool NamedParamsMatch(const TVtURI& pattern, const TVtURI& request)
{
    // Each request parameter with the pattern's name (any case) must match; a name the request
    // lacks is passed over, so a pattern without parameters matches any request.
    for (int i = 0; i < pattern.ParamCount(); ++i) {
        const QString name = pattern.GetParamName(i);
        for (int j = 0; j < request.ParamCount(); ++j)
            if (SameTextNoCase(request.GetParamName(j), name) &&
                !MatchParamValue(request.GetParamValue(j), pattern.GetParamValue(i)))
                return false;
    }
    return true;
}

}  // namespace

quint64 AccessCacheGeneration()
{
    return Generation();
}

void InvalidateAccessCaches()
{
    ++Generation();
}

bool IsMalformedAccessRequest(const QString& resourceURI, const QString& mode)
{
    // Blanks around the URI or the mode make the request malformed, as do malformed parameters.
    return TrimText(resourceURI) != resourceURI || TrimText(mode) != mode || IsMalformedParams(ParamsOf(resourceURI));
}

bool IsMalformedResourcePattern(const QString& pattern)
{
    return IsMalformedParams(ParamsOf(pattern));
}

bool TQxAccessPrivilegeInfo::IsAccessGrantedToAction(const QString& actionName, const QString& accessMode) const
{
    // These two actions are refused whatever the mode; every other action falls to the base rule.
    if (SameTextNoCase(actionName, QStringLiteral("DetachDetail")) ||
        SameTextNoCase(actionName, QStringLiteral("LinkDetail")))
        return false;
    return TQxModelInfo::IsAccessGrantedToAction(actionName, accessMode);
}

// --- matching ----------------------------------------------------------------------------------

const TQxAccessPrivilege::TMatchState& TQxAccessPrivilege::State()
{
    if (state_.Generation != AccessCacheGeneration()) {
        state_.Denied = GetAccessDenied();
        state_.Modes = GetGrantModes();
        state_.AnyMode = state_.Modes.contains(QLatin1Char('*'));
        state_.Text = TrimText(GetResourceURI());
        state_.AnyResource = state_.Text == u"*";
        // The wildcard skips the check; a malformed pattern is only recorded here and raised when
        // UriMatches reaches it.
        state_.Malformed = !state_.AnyResource && IsMalformedResourcePattern(state_.Text);
        state_.Pattern.SetURI(state_.Text);
        state_.Generation = AccessCacheGeneration();
    }
    return state_;
}

bool TQxAccessPrivilege::UriMatches(const TVtURI& request)
{
    const TMatchState& state = State();
    if (state.AnyResource)
        return true;
    // A malformed stored pattern throws rather than failing to match.
    if (state.Malformed)
        throw EPermaError(Format(QxModelMessages::ERR_INVALID_RESOURCE_URI(),
                                 {VtInfo().GetDisplayLabel(QStringLiteral("ResourceURI")), state.Text}));
    const TVtURI& pattern = state.Pattern;
    if (!MatchParamValue(request.Protocol(), pattern.Protocol()) || !MatchParamValue(request.Host(), pattern.Host()) ||
        !MatchParamValue(request.Path(), pattern.Path()) || !MatchParamValue(request.Document(), pattern.Document()))
        return false;
    // A grant needs pattern.ParamsMatch; a denial only needs the parameters it shares with the
    // request to match, so a denial with "?id=1" also covers a request that has no id.
    return state.Denied ? NamedParamsMatch(pattern, request) : pattern.ParamsMatch(request);
}

bool TQxAccessPrivilege::Matches(const QString& resourceURI)
{
    // An empty mode passes the blank check, so only the URI decides here.
    if (IsMalformedAccessRequest(resourceURI, QString()))
        return false;
    return UriMatches(TVtURI(resourceURI));
}

bool TQxAccessPrivilege::Matches(const QString& resourceURI, const QString& mode)
{
    return Matches(resourceURI) && MatchesGrantMode(mode);
}

bool TQxAccessPrivilege::Matches(const QString& resourceURI, const QString& mode, bool accessDenied)
{
    return GetAccessDenied() == accessDenied && Matches(resourceURI, mode);
}

bool TQxAccessPrivilege::MatchesRequest(const TVtURI& request, const QString& mode, bool accessDenied)
{
    return State().Denied == accessDenied && UriMatches(request) && MatchesGrantMode(mode);
}

bool TQxAccessPrivilege::MatchesGrantMode(const QString& mode)
{
    const TMatchState& state = State();
    // An empty mode matches only a '*' privilege; otherwise the mode must occur within the grant
    // modes as a substring, so "R" is found in "RW".
    return state.AnyMode || (!mode.isEmpty() && state.Modes.contains(mode));
}

void TQxAccessPrivilege::SetResourceURI(const QString& value)
{
    // Stored trimmed, so blanks around a set value never reach matching.
    TAccessPrivilege::SetResourceURI(TrimText(value));
}

void TQxAccessPrivilege::CheckValues(TStringList* errorList)
{
    TAccessPrivilege::CheckValues(errorList);
    const QString text = TrimText(GetResourceURI());
    // The same test State makes, reported on this object as a validation error instead of thrown.
    if (text != u"*" && IsMalformedResourcePattern(text))
        errorList->AddObject(Format(QxModelMessages::ERR_INVALID_RESOURCE_URI(),
                                    {VtInfo().GetDisplayLabel(QStringLiteral("ResourceURI")), text}),
                             this);
}

// --- life cycle --------------------------------------------------------------------------------

void TQxAccessPrivilege::AfterCreate()
{
    TAccessPrivilege::AfterCreate();
    // A new privilege starts out covering every resource in every mode.
    SetResourceURI(QStringLiteral("*"));
    SetGrantModes(QStringLiteral("*"));
}

}  // namespace corvix
