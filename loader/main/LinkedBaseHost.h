#pragma once
// The base link flow on the loader's module links, read-out and connection supervision: one
// wiring for the window, rz4m-tool and the end-to-end tests. Header only, on Qt Core alone, so
// that a program without widgets can use it. Whether the window takes input is the one answer
// left to the program: the tool has no window.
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
    }

    bool DirectModuleConnected() const override { return m_direct.Connected(); }
    bool ReadingRuns() const override { return m_links.ActiveReadingRuns(); }
    bool ReadOutActive() const override { return m_readOut.ReadOutActive; }
    void ClearReadOutFailed() override { m_readOut.ReadOutFailed = false; }
    void StartConnectReading() override { m_connection->StartReadAll(); }
    // The scan left the base on the common address with no module chosen: the settings in view
    // belong to no module in use, so they go as if that module had been unplugged, and no edit
    // of them can reach another module.
    void ModuleDropped() override { m_connection->OnDisconnect(); }
    void PauseMs(int ms) override { m_connection->PauseMs(ms); }

private:
    DirectLink &m_direct;
    ModuleLinks &m_links;
    TReadOut &m_readOut;
    ConnectionSupervisor *m_connection = nullptr;
};
