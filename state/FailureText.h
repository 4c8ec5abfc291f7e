#pragma once

#include "UserError.h"

#include <QString>

#include <exception>

// The sentence a failure shows the user: a UserError's own text, else the system's description.
inline QString failureText(const std::exception& failure)
{
    if (const auto* user = dynamic_cast<const UserError*>(&failure))
        return user->userText();
    return QString::fromUtf8(failure.what());
}
