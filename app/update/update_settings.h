// Where the update keeps its downloads and the update server settings as the
// program's settings file holds them.
#pragma once

#include <string>

#include "app/update/update_service.h"

class IniFile;

// Download folder: "loadfile" in the user's settings folder; empty when
// that folder is unknown.
std::string UpdateDownloadFolder();
// The update server settings of the "tivon.ini" section.
UpdateServerSettings LoadUpdateServerSettings(const IniFile& ini);
