#pragma once
// Which branches of a tree the user left open, kept in the profile from one run
// to the next. A record is known by a key its tree gives it (its path, or the
// names from the top down), so that records made anew next time are found again.

#include "platform/container.h"
#include "platform/profile.h"

#include <functional>
#include <string>

using RecordKey = std::function<std::string(const platform::ContainerRecord*)>;

// Writes the keys of the tree's open records under `name`. Window thread.
void saveOpenNodes(platform::Profile* profile, const std::string& name,
                   const platform::Container* tree, const RecordKey& key);

// Opens the records whose keys were written under `name`. False when nothing
// was ever written there: the first run. Window thread.
bool restoreOpenNodes(const platform::Profile* profile, const std::string& name,
                      platform::Container* tree, const RecordKey& key);

// The names of the record and of every record above it, from the top down, as
// one key (names hold no line breaks).
std::string namePathKey(const platform::ContainerRecord* record);
