#pragma once

#include "OptionTable.h"

#include <QString>

// Texts made from the option table: the help of the program and of each command, the man page,
// and the bash, zsh and fish completions.
namespace plumo::cli {

// "plumo-cli 0.1.0".
QString versionText();

QString programHelp();
QString commandHelp(const Command& command);

// The man page plumo-cli(1), in roff.
QString manPage();

// The completion script for "bash", "zsh" or "fish"; empty for another shell.
QString completionScript(const QString& shell);

}  // namespace plumo::cli
