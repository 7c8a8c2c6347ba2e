#pragma once
// What the read-out, write-all and template flows need from the main window and the links.
// Every command goes through the link that ConnectionMode picks (1 module direct, 2 through
// the base, 0 none), so a further link only adds an adapter.
#include "ByteHelpers.h"

#include <QString>
#include <cstdint>
#include <functional>

class TSettingsLink {
public:
    virtual ~TSettingsLink() = default;
    virtual void GetFNandNN(uint8_t fn, uint8_t nn) = 0;
    virtual void GetWriteProg(uint8_t idx) = 0;
    virtual void GetGrPgr(uint16_t first) = 0;
    virtual void SetFN_NN(uint8_t fn, uint8_t value) = 0;
    virtual void SetPIN(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) = 0;
    virtual void RestoreRZ4MDefaults() = 0;
    // The base reports itself busy with an earlier command (the module link never is here:
    // its sends wait for the busy bit themselves).
    virtual bool Busy() const { return false; }
};

struct TSettingsHooks {
    // Main window link helpers
    std::function<int()> ConnectionMode;
    std::function<TSettingsLink *(int mode)> Link;
    std::function<int()> IsReading;
    // The device component captures a template (TemplateFlag).
    std::function<bool()> TemplateFlag;
    // The module's read sequence or the base's reading runs (SequenceActive, VykstaNuskaitymas).
    std::function<bool()> ReadingRuns;
    // ResetSequenceFlags of the device and ResetFlags of the base.
    std::function<void()> ResetSequenceFlags;
    // Starts Timer2: the connect-time reading.
    std::function<void()> StartReadAll;
    std::function<void(bool enabled)> SetMainWindowEnabled;
    // Title of the progress dialog before it is shown (messages 41 and 47).
    std::function<void(const QString &title)> SetProgressTitle;
    // The base's diagnostic list.
    std::function<void(const QString &line)> ListasAdd;
    // Hidden progress labels TntLabel66 and TntLabel67.
    std::function<void(const QString &)> SetLabel66, SetLabel67;
    // End of a read-out through the base: starts RZ4MPingTimer.
    std::function<void()> ReadOutEndedThroughBase;
    // Pumped pause; when empty, a pumped sleep that returns at once while capturing.
    std::function<void(int ms)> PauseMs;

    // Car page
    std::function<bool()> AutoSelected;
    // Puts the car page's program choice into the map (sends SetCar or ResetCar as needed).
    std::function<void()> CarApplyStep;
    std::function<void()> ClearProgramList;
    std::function<void(const tduomenys &page)> AddProgramPage;
    std::function<void(const tduomenys &chunk)> AddFn57Chunk;
    // Last program page or FN57 chunk read: set the car page's flag and start ApplyParamsTimer.
    std::function<void()> ProgramListComplete;
    std::function<void()> Fn57ListComplete;

    // Helpers with safe defaults for hooks left empty
    int mode() const { return ConnectionMode ? ConnectionMode() : 0; }
    TSettingsLink *link(int m) const { return Link && m != 0 ? Link(m) : nullptr; }
    bool capturing() const { return TemplateFlag && TemplateFlag(); }
    void pause(int ms) const;
    void log(const QString &line) const
    {
        if (ListasAdd)
            ListasAdd(line);
    }
    template <typename F, typename... A>
    static void call(const F &f, A &&...args)
    {
        if (f)
            f(std::forward<A>(args)...);
    }
};
