#pragma once

#include <QLocale>
#include <QString>

#include <functional>

// The language Plumo speaks: French under a French locale, English under any other. The texts
// are written in French in the code; English is their translation (translations/plumo_en.ts).
namespace plumo::Language {

// One environment variable's value, empty when it is not set.
using Variable = std::function<QString(const char* name)>;

// The locale of the words, and of the dates, numbers and sizes that go with them, chosen the way
// gettext chooses: LANGUAGE (a list, ignored under the C locale), then LC_ALL, LC_MESSAGES, LANG.
QLocale choose(const Variable& variable);

// The same, read from this process's environment.
QLocale fromEnvironment();

// Makes `locale` the default QLocale and installs its translation on the running application
// (none for French, the texts' own language). `qtToo` adds Qt's own texts (its dialogs and
// buttons; Qt's English is built in). Calling it again replaces what it installed.
void install(const QLocale& locale, bool qtToo = false);

// Whether the texts are shown in French.
bool french();

}  // namespace plumo::Language
