#pragma once

#include <QStringList>

// Each sub-command of plumo-cli: its arguments after the command name, its exit status.
// 0: everything done; 1: a file failed; 2: a usage error.
namespace plumo::cli {

int convertCommand(const QStringList& args);
int infoCommand(const QStringList& args);
int toolsCommand(const QStringList& args);
int presetsCommand(const QStringList& args);
int watchCommand(const QStringList& args);

// Text for the terminal, UTF-8 whatever the locale.
void out(const QString& line);
void err(const QString& line);

}  // namespace plumo::cli
