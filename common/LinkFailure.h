#pragma once
// Why an operation on a module link failed, and at which step: what the window and the tool
// tell the installer. The words come from the language file; this is only what to say.

struct LinkFailure {
    enum class Step {
        None,
        ListPage,      // a: page (1-based), b: pages
        Fn57List,      // a: chunk (1-based), b: chunks (0: not known yet)
        ProgramCount,
        Value,         // a: function number
        ProgramPage,   // a: page (1-based), b: pages
        WriteFn,       // a: function number, b: value
        Pin,
        EndMark,
        Fn57PreStep,
        BaseScan,      // looking for modules through the base
    };
    enum class What {
        None,
        Silent,        // no answer within limitMs
        Busy,          // busy past limitMs
        Refused,
        Garbled,
        Disconnected,
        OwnMessage,    // the module's own message came inside the reading
        BaseSilent,    // the base itself said nothing within limitMs
        BaseBusy,      // the base stayed busy past limitMs
    };
    Step step = Step::None;
    int a = 0;
    int b = 0;
    What what = What::None;
    int limitMs = 0;

    bool Known() const { return what != What::None; }
};
