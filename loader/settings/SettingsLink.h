#pragma once
// What the read-out, write-all and template flows need from the main window. The module itself
// they reach through the link in use (ModuleLinks); these are the window's parts.
#include "ByteHelpers.h"

#include <QString>
#include <cstdint>
#include <functional>

struct TSettingsHooks {
    // The device component captures a template (TemplateFlag).
    std::function<bool()> TemplateFlag;
    // Starts Timer2: the connect-time reading.
    std::function<void()> StartReadAll;
    std::function<void(bool enabled)> SetMainWindowEnabled;
    // Title of the progress dialog before it is shown (messages 41 and 47).
    std::function<void(const QString &title)> SetProgressTitle;
    // The base's diagnostic list.
    std::function<void(const QString &line)> ListasAdd;
    // Hidden progress labels TntLabel66 and TntLabel67.
    std::function<void(const QString &)> SetLabel66, SetLabel67;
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
