/*
 * Keeps one process-wide seam that both static functions share; PackageKitDevTools serves when no
 * installer was chosen.
 */
#include "DevToolsInstaller.h"

#include "PackageKitDevTools.h"
#include "ServiceSeam.h"

namespace {

ServiceSeam<DevToolsInstaller, PackageKitDevTools> seam;

}

DevToolsInstaller& DevToolsInstaller::current()
{
    return seam.current();
}

DevToolsInstaller* DevToolsInstaller::setCurrent(DevToolsInstaller* installer)
{
    return seam.choose(installer);
}
