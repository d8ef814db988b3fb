#pragma once
// What the version check and the online help make of the service's rows.
#include <optional>
#include <string>

#include "online/online.h"

// A newer version as the service describes it.
struct VersionOffer {
  std::string version;   // its number, e.g. "11.8"
  std::string link;      // its download page (https)
  std::string message;   // a short description
  std::string notice;    // shown before a forced update
  bool forced = false;
};

// Reads the first row of the version query.  nullopt when the record is
// malformed: a column missing, "tzbb" not an integer, "version" or "tzbbh"
// not a decimal number, a version not newer than the running one, or a
// download link that is not an https address.  The update is forced when
// "tzbb" is 1 and "tzbbh" is at least the running version.
std::optional<VersionOffer> readVersionRecord(const OnlineRow& row);

// "digits" or "digits.digits" (at most 15 characters): true with its value.
bool parseDecimalText(const std::string& s, long double& value);
// An optional sign and 1 to 9 digits.
bool parseIntegerText(const std::string& s, long& value);

// Whether a text from the service may be opened in the browser: an https
// address with a host and no user name, no longer than 2000 characters.
bool isWebLink(const std::string& url);

// The text cut to `maxChars` characters (an ellipsis marks the cut).
std::string shortText(const std::string& utf8, int maxChars);

// The download question of the version check.
std::string downloadQuestion(const VersionOffer& offer);
