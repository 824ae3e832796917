#pragma once

#include "Component.h"

namespace corvix {

// A connection component: opened and closed through Connected, Open and Close; descendants
// say what connecting means.
class TCustomConnection : public TComponent {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(bool, Connected, STORED false)
    CORVIX_PUBLISHED_DEFAULT(bool, LoginPrompt, "False")
public:
    explicit TCustomConnection(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TCustomConnection() override;

    bool Connected() const { return GetConnected(); }
    // Connects or disconnects when the value differs from the state.
    virtual void SetConnected(bool value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool value) { loginPrompt_ = value; }

protected:
    virtual bool GetConnected() const { return false; }
    virtual void DoConnect() {}
    virtual void DoDisconnect() {}

private:
    bool loginPrompt_ = false;
};

}  // namespace corvix
