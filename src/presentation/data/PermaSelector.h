#pragma once

// The object selector: an object dataset whose subject is an object query. The query text is in
// Command, its parameters in Params; the selector's connector makes the query when the dataset
// opens, and the query is dropped when it closes, so that every opening runs it anew.

#include "PermaExposer.h"
#include "db/Provider.h"

#include <memory>

namespace corvix {

class TParams;
class TPermaConnector;
class TPermaQuery;
class TStringList;

class TPermaSelector : public TPermaCustomExposer, public IProviderSupport {
    Q_OBJECT
    CORVIX_QCLASS
public:
    Q_INVOKABLE explicit TPermaSelector(corvix::TComponent* owner = nullptr);
    ~TPermaSelector() override;

    bool AutoOpen() const { return autoOpen_; }
    void SetAutoOpen(bool value) { autoOpen_ = value; }
    // The query text in the object query language; any change of the list reaches the query.
    TStringList* Command();
    // Takes the lines only when their text differs from the current text.
    void SetCommand(const TStrings* value);
    void SetCommandText(const QString& value);
    // The own connector, else the process default connector (may be null).
    TPermaConnector* Connector() const;
    void SetConnector(TPermaConnector* value);
    int MaxCount() const { return maxCount_; }
    void SetMaxCount(int value);
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool value) { paramCheck_ = value; }
    TParams* Params();
    // Copies the values of the given parameters into Params by name.
    void SetParams(const TParams* value);
    // Stored plainly: it reaches the next query made, after a close.
    TPermaLoadMode RequestedLoadMode() const { return requestedLoadMode_; }
    void SetRequestedLoadMode(TPermaLoadMode value) { requestedLoadMode_ = value; }
    TPermaLoadMode ActualLoadMode();
    // The query, made on first use: the connector's, or a placeholder without connector.
    TPermaQuery* Query();
    // Refills Params from the command text, keeping the values of the parameters that keep
    // their names.
    virtual void UpdateParams();
    // The end of the set-up: applies the command and, with AutoOpen and a connector, opens.
    virtual void Loaded();

    bool IsSelector() const override { return true; }

    // --- provider support ---
    TParams* PSGetParams() { return Params(); }
    // Assigns the parameters (when there is at least one) and closes the selector.
    void PSSetParams(const TParams* value);
    void PSSetCommandText(const QString& value);
    QString PSGetTableName() override { return {}; }
    QStringList PSGetKeyFields() override { return {}; }
    int PSExecuteStatement(const QString&, const TParams&) override { return 0; }
    bool PSInTransaction() override;
    void PSStartTransaction() override;
    void PSEndTransaction(bool commit) override;

protected:
    TObject* GetSubject() override;
    // Gives the query the command and resets; a command the query refuses leaves the selector
    // closed, its error going on.
    virtual void CommandChanged();
    void DestroyQuery();
    void InternalOpen() override;
    void DoSetActive(bool value) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool autoOpen_ = false;
    std::unique_ptr<TStringList> command_;
    TPermaConnector* connector_ = nullptr;
    int maxCount_ = 0;
    bool paramCheck_ = true;
    std::unique_ptr<TParams> params_;
    std::unique_ptr<TPermaQuery> query_;
    TPermaLoadMode requestedLoadMode_ = lmKeysFirst;
};

}  // namespace corvix
