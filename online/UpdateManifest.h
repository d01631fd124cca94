#pragma once
// The update description as the download host serves it: an INI text read in memory, and the
// version comparison that decides whether it offers anything. Nothing here touches the network,
// the disk or the settings.
#include "frame/UpdateCheck.h"

#include <QString>

#include <map>
#include <string>

// Private-profile text: [section] headers and key=value lines; section and key names compare
// without case; values are trimmed and cut at 259 characters; the first of repeated keys counts.
class CIniText {
public:
    explicit CIniText(const std::string& text);
    QString Value(const QString& section, const QString& key) const;

private:
    std::map<QString, std::map<QString, QString>> m_sections; // names in lower case
};

// -1 running older, 0 equal, 1 running newer: parts compared as numbers, a missing part counts
// as 0. 2 when either text is not a version (empty, a part that is not a number).
int CompareVersionText(const QString& running, const QString& server);

// Reads a description: true and a filled record when it offers a version newer than running
// with everything needed to fetch and check it (an https file address, a size, a digest);
// false otherwise. languageId picks the localised notes.
bool ParseUpdateManifest(const std::string& text, const QString& running, int languageId, UpdateInfoRecord* record);
