#pragma once
// The one place that chooses the link in use: a module plugged in directly wins; otherwise the
// module behind the base, once "Select base" chose it and while it answers the pings.
#include "BaseLinkState.h"
#include "LinkOperations.h"
#include "ModuleLink.h"

#include <QList>

class ModuleLinks {
public:
    explicit ModuleLinks(ModuleLink &direct, ModuleLink *throughBase = nullptr)
        : direct_(direct), throughBase_(throughBase)
    {
    }

    // The base link's state, kept by the base link flow: a module was chosen, its pings are lost.
    BaseLinkState &baseState() { return baseState_; }
    const BaseLinkState &baseState() const { return baseState_; }

    // One operation at a time over every link.
    LinkOperations &Operations() const { return operations_; }

    // The link in use, nullptr without one.
    ModuleLink *Active() const;
    ModuleLink &Direct() const { return direct_; }
    ModuleLink *ThroughBase() const { return throughBase_; }
    QList<ModuleLink *> All() const;

    // The link in use runs its connect-time reading.
    bool ActiveReadingRuns() const;
    // Over every link, in use or not: a reading that runs or failed, and its reset.
    bool AnyReadingRuns() const;
    bool AnyReadingFailed() const;
    void ResetReadingFlags() const;

private:
    ModuleLink &direct_;
    ModuleLink *throughBase_;
    BaseLinkState baseState_;
    mutable LinkOperations operations_;
};
