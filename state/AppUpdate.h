#pragma once

#include <QString>

// The application's own version.
namespace AppUpdate {

// The short version text the application was built with; empty when it has none.
QString thisVersion();

} // namespace AppUpdate
