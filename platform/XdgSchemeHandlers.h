#pragma once

#include "SchemeHandlers.h"

// Scheme handlers as the freedesktop MIME-apps rules find them for "x-scheme-handler/<scheme>":
// first the defaults of the mimeapps.list files (the desktop-specific ones before the plain one,
// configuration folders before data folders), then the added associations and the desktop files
// whose MimeType names the type, less the removed associations. Only applications that are
// installed and can start count.
class XdgSchemeHandlers : public SchemeHandlers {
public:
    std::optional<QString> handlerFor(const QString& scheme) const override;
};
