#pragma once
// Whether the module behind the base is the one in use: the scan chose it, and whether its pings
// went unanswered. The base link flow keeps it; the choice of the link in use reads it.
#include "ChangeSignal.h"

#include <QObject>

class BaseLinkState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool moduleSelected READ moduleSelected WRITE setModuleSelected NOTIFY moduleSelectedChanged)
    Q_PROPERTY(bool pingTimedOut READ pingTimedOut WRITE setPingTimedOut NOTIFY pingTimedOutChanged)

public:
    using QObject::QObject;

    bool moduleSelected() const { return m_moduleSelected; }
    bool pingTimedOut() const { return m_pingTimedOut; }
    void setModuleSelected(bool on) { SetAndSignal(this, m_moduleSelected, on, &BaseLinkState::moduleSelectedChanged); }
    void setPingTimedOut(bool on) { SetAndSignal(this, m_pingTimedOut, on, &BaseLinkState::pingTimedOutChanged); }

signals:
    void moduleSelectedChanged(bool selected);
    void pingTimedOutChanged(bool timedOut);

private:
    bool m_moduleSelected = false;
    bool m_pingTimedOut = false;
};
