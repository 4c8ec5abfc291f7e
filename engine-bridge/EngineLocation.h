#pragma once

#include <QProcessEnvironment>
#include <QString>

// Where the engine and Node.js are, and the environment the engine runs in. Nothing is cached:
// a change of the environment variables or of the resources counts at the next command.
namespace EngineLocation {

// share/quorvane/ beside the executable's bin/ folder (a build tree and an installed tree have the
// same shape); "/" when there is none.
QString resources();
// QUORVANE_ENGINE when set, else engine/bin.js in the resources.
QString bin();
// The program that is started: QUORVANE_NODE, the resources' node, engine/defaults.json's "node",
// the well-known places, else /usr/bin/env.
QString node();
// The launcher's environment with PATH rebuilt around the node that is started.
QProcessEnvironment environment();
// The user's home folder; engines run in it.
QString home();
// The folder the engine keeps its companies' logs in, one "<id>.log" a company.
QString logsFolder();

// The same rules given what they read, so each can be checked on its own.
QString resourcesBeside(const QString& executableFolder);
QString findNode(const QString& resources, const QProcessEnvironment& launcher, const QString& home);
QProcessEnvironment environmentFor(const QString& node, QProcessEnvironment launcher, const QString& home);

} // namespace EngineLocation
