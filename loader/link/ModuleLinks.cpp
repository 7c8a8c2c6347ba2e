/*
 * Chooses the link in use by walking links_ in order of preference, and folds each link's reading
 * flags into answers about all of them.
 */
#include "ModuleLinks.h"

ModuleLink *ModuleLinks::Active() const
{
    for (ModuleLink *link : links_) {
        if (!link->Connected())
            continue;
        // A link that is not scan-chosen counts once it is connected. The base's link also needs a
        // selected module whose pings have not timed out.
        if (!link->ChosenByScan() || (baseState_.moduleSelected() && !baseState_.pingTimedOut()))
            return link;
    }
    return nullptr;
}

ModuleLink *ModuleLinks::ThroughBase() const
{
    // This ignores Connected(), unlike Active().
    for (ModuleLink *link : links_)
        if (link->ChosenByScan())
            return link;
    return nullptr;
}

bool ModuleLinks::ActiveReadingRuns() const
{
    const ModuleLink *link = Active();
    return link && link->ReadingRuns();
}

bool ModuleLinks::AnyReadingRuns() const
{
    for (const ModuleLink *l : All())
        if (l->ReadingRuns())
            return true;
    return false;
}

bool ModuleLinks::AnyReadingFailed() const
{
    for (const ModuleLink *l : All())
        if (l->ReadingFailed())
            return true;
    return false;
}

void ModuleLinks::ResetReadingFlags() const
{
    for (ModuleLink *l : All())
        l->ResetReadingFlags();
}
