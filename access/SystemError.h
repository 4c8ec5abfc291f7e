#pragma once

#include "UserError.h"

// A file or process failure passed on with the system's own reason (key folders, handle files,
// the export tool), as opposed to the fixed sentences of MasterKey::Failure.
class SystemError : public UserError {
public:
    using UserError::UserError;
};
