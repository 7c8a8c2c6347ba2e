#pragma once
// What the base link flow asks of the program, answered from the loader's module links, read-out
// and connection supervision. ModuleStack builds it; header only, on Qt Core alone.
#include "BaseLinkFlow.h"
#include "BaseModuleLink.h"
#include "ConnectionSupervision.h"
#include "DirectLink.h"
#include "ModuleLinks.h"
#include "ReadOut.h"

class LinkedBaseHost : public BaseLinkHost {
public:
    LinkedBaseHost(DirectLink &direct, ModuleLinks &links, TReadOut &readOut)
        : m_direct(direct), m_links(links), m_readOut(readOut)
    {
    }

    // Supervision exists only after the flow (it stops the flow's ping timers): the flow is
    // attached to it once both are there, before the event loop delivers anything to the flow.
    void Attach(BaseLinkFlow &flow, BaseModuleLink &baseLink, ConnectionSupervisor &connection)
    {
        m_connection = &connection;
        flow.UseState(m_links.baseState());
        QObject::connect(&baseLink, &BaseModuleLink::PingAgain, &flow, &BaseLinkFlow::RestartPinging);
        QObject::connect(&flow, &BaseLinkFlow::settingsControlsShown, &connection,
                         &ConnectionSupervisor::ShowSettingsControls);
        QObject::connect(&connection, &ConnectionSupervisor::directModuleTookOver, &flow,
                         &BaseLinkFlow::ModuleConnectedDirectly);
    }

    bool DirectModuleConnected() const override { return m_direct.Connected(); }
    bool ReadingRuns() const override { return m_links.ActiveReadingRuns(); }
    bool ReadOutActive() const override { return m_readOut.ReadOutActive(); }
    // Pings wait while the window is disabled: a step of its own runs.
    bool WindowEnabled() const override { return m_connection->WindowEnabled(); }
    void ClearReadOutFailed() override { m_readOut.ForgetFailure(); }
    void StartConnectReading() override { m_connection->StartReadAll(); }
    // The scan left the base on the common address with no module chosen: the settings in view
    // belong to no module in use, so they go as if that module had been unplugged, and no edit
    // of them can reach another module.
    void ModuleDropped() override { m_connection->OnDisconnect(); }
    void PauseMs(int ms) override { m_connection->PauseMs(ms); }
    LinkOperations &Operations() override { return m_links.Operations(); }

private:
    DirectLink &m_direct;
    ModuleLinks &m_links;
    TReadOut &m_readOut;
    ConnectionSupervisor *m_connection = nullptr;
};
