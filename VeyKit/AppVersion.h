#pragma once

#include <QString>

#include <optional>

namespace vey::AppVersion {

// The version the footer shows: the build's, else the VERSION= line of scripts/bundle.sh in
// the working folder (a development run), else none.
std::optional<QString> text();

// Both sources given, for tests.
std::optional<QString> text(const QString& buildVersion, const QString& bundleScript);

// The first line starting with "VERSION=", its value stripped of quotes and spaces.
std::optional<QString> fromBundleScript(const QString& path);

}  // namespace vey::AppVersion
