#include "ModuleLinks.h"

ModuleLink *ModuleLinks::Active() const
{
    if (direct_.Connected())
        return &direct_;
    if (throughBase_ && throughBase_->Connected() && baseState_.moduleSelected() && !baseState_.pingTimedOut())
        return throughBase_;
    return nullptr;
}

QList<ModuleLink *> ModuleLinks::All() const
{
    QList<ModuleLink *> links{&direct_};
    if (throughBase_)
        links << throughBase_;
    return links;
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
