#pragma once
// The words for a failed operation, in the chosen language: which step, what happened.
#include "LinkFailure.h"
#include <QString>

QString FailureStepText(const LinkFailure &failure);
QString FailureCauseText(const LinkFailure &failure);
// "Stopped while <step>: <what happened>."; without a step, the cause alone; empty when no
// cause is known.
QString FailureText(const LinkFailure &failure);
