#pragma once
// The one place that chooses the link in use: the first of the links that is connected and, if a
// scan chooses its module (the base's), chosen and still answering the pings. The module plugged
// in directly comes first, so it wins over the base.
#include "BaseLinkState.h"
#include "LinkOperations.h"
#include "ModuleLink.h"

#include <QList>

class ModuleLinks {
public:
    // links: in the order of preference.
    explicit ModuleLinks(QList<ModuleLink *> links) : links_(std::move(links)) {}

    // The base link's state, kept by the base link flow: a module was chosen, its pings are lost.
    BaseLinkState &baseState() { return baseState_; }
    const BaseLinkState &baseState() const { return baseState_; }

    // One operation at a time over every link.
    LinkOperations &Operations() const { return operations_; }

    // The link in use, nullptr without one.
    ModuleLink *Active() const;
    // The link whose module a scan chooses (the base's), nullptr without one.
    ModuleLink *ThroughBase() const;
    const QList<ModuleLink *> &All() const { return links_; }

    // The link in use runs its connect-time reading.
    bool ActiveReadingRuns() const;
    // Over every link, in use or not: a reading that runs or failed, and its reset.
    bool AnyReadingRuns() const;
    bool AnyReadingFailed() const;
    void ResetReadingFlags() const;

private:
    QList<ModuleLink *> links_;
    BaseLinkState baseState_;
    mutable LinkOperations operations_;
};
